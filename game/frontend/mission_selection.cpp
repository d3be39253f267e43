/*
 * Runs the mode selection screen, where the player picks a level group, the weather or a free
 * battle. The choices pass to later scenes through the store and GlobalScripts::CurrLevelIndex.
 * Awake reads how many groups are open and Start sets missions mode; Update then turns that count
 * and the stored weather into button and marker states. The way forward is either ChangeScene,
 * which loads at once, or OnLoading1, which shows the loading panel and loads gameplay after a
 * delay.
 */
#include "game/frontend/mission_selection.h"

#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"
#include "game/frontend/button_sound.h"

namespace game {

void MissionSelection::Sound() { PlayButtonSound(*this, buttonSound); }

void MissionSelection::Awake() {
    ic::Log::Info("Levlssss" + std::to_string(keys::ReadInt(keys::kLevelOpen)));
    levelOpen = keys::RepairStored(keys::kLevelOpen, keys::RepairLevelOpen);
    ic::Log::Info(std::to_string(levelOpen));
}

// Clears a free-battle mode left from an earlier visit; without it a mission played next would
// still count as free battle, and LevelOpenAfterWin would open nothing.
void MissionSelection::Start() { keys::WriteInt(keys::kMode, kModeMissions); }

void MissionSelection::Update() {
    // levelOpen is a count here: 2 makes entries 0 and 1 clickable.
    const size_t n = std::min(levelsContent.size(), size_t(std::max(0, levelOpen)));
    for (size_t i = 0; i < n; ++i) {
        if (!levelsContent[i]) continue;
        if (auto* b = levelsContent[i]->GetComponent<ic::ui::Button>()) b->interactable = true;
    }
    if (!weatherMarks.empty()) {
        // Read from the store on every update, so the marks follow SelectWeather without being
        // told. The repaired value is used for the display and not written back here.
        const int chosen = keys::RepairEnviroment(keys::ReadInt(keys::kEnviroment));
        for (size_t i = 0; i < weatherMarks.size(); ++i)
            if (weatherMarks[i] && weatherMarks[i]->activeSelf() != (int(i) == chosen))
                weatherMarks[i]->SetActive(int(i) == chosen);
    }
}

void MissionSelection::OnBtnBack() {
    Sound();
    ic::SceneManager::LoadScene(ic::SceneManager::GetActiveScene().buildIndex - 1);
}

void MissionSelection::SelectWeather(int n) {
    keys::WriteInt(keys::kEnviroment, n);
    ic::Log::Info("Enviroment " + std::to_string(keys::ReadInt(keys::kEnviroment)));
}

void MissionSelection::Missions() {
    SetShown(scroll, true);
    SetShown(missions, false);
    SetShown(freebattle, false);
}

void MissionSelection::ChangeScene(std::string name) {
    Sound();
    levelLoaded = name;
    ic::SceneManager::LoadScene(name);
}

void MissionSelection::FreeBattle() {
    Sound();
    keys::WriteInt(keys::kMode, kModeFreeBattle);
    // This index, 10, is also the first level of group 2, so the stored mode is what tells the two
    // apart.
    GlobalScripts::CurrLevelIndex = kFreeBattleLevelIndex;
    // Replaces the weather picked through SelectWeather; it is stored before OnLoading1 starts the
    // delayed load, so gameplay finds it in place.
    keys::WriteInt(keys::kEnviroment, 3);
    OnLoading1();
    ic::Log::Info("Mode " + std::to_string(keys::ReadInt(keys::kMode)));
}

void MissionSelection::OnLoading1() {
    SetShown(missions, false);
    SetShown(freebattle, false);
    SetShown(bg, false);
    SetShown(scroll, false);
    SetShown(btns, false);
    SetShown(loading, true);
    Invoke("NextScene", 10);
}

void MissionSelection::NextScene() { ic::SceneManager::LoadScene("GamePlay"); }

void MissionSelection::Register() {
    ic::Registry::Get()
        .Component<MissionSelection>("MissionSelection")
        .Field("buttonSound", &MissionSelection::buttonSound)
        .Field("loading", &MissionSelection::loading)
        .Field("bg", &MissionSelection::bg)
        .Field("scroll", &MissionSelection::scroll)
        .Field("btns", &MissionSelection::btns)
        .Field("missions", &MissionSelection::missions)
        .Field("freebattle", &MissionSelection::freebattle)
        .Field("levelsContent", &MissionSelection::levelsContent)
        .Field("levelOpen", &MissionSelection::levelOpen, ic::StateOnly())
        .Field("weatherMarks", &MissionSelection::weatherMarks)
        .Handler("OnBtnBack", &MissionSelection::OnBtnBack)
        .Handler("SelectWeather", &MissionSelection::SelectWeather)
        .Handler("Missions", &MissionSelection::Missions)
        .Handler("ChangeScene", &MissionSelection::ChangeScene)
        .Handler("FreeBattle", &MissionSelection::FreeBattle)
        .Handler("OnLoading1", &MissionSelection::OnLoading1)
        .Handler("NextScene", &MissionSelection::NextScene);
}

} // namespace game
