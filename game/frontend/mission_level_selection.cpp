/*
 * Runs the level lists of the level groups, from unlocked buttons to the gameplay scene.
 * StartScreen reads the group's unlock count into levelOpen, and UnlockButtons applies it on each
 * update. A press goes through PressLevel, which calls the variant's RunLoadingStep and sets the
 * global level index. The load itself comes later, from a full bar in FillBar or a delayed
 * NextScene, and both end in LoadGameplay. The group number given to the constructor selects the
 * stored key, the level indices and, for the panel variants, the way back.
 */
#include "game/frontend/mission_level_selection.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"
#include "game/frontend/button_sound.h"
#include "game/services/custom_analytics.h"

#include <cmath>

namespace game {

void LevelSelectionScreen::Sound() { PlayButtonSound(*this, buttonSound); }

void LevelSelectionScreen::StartScreen() {
    const char* key = keys::UnlockCountKey(group_);
    ic::Log::Info(logText_ + std::to_string(keys::ReadInt(key)));
    levelOpen = keys::RepairStored(key, keys::RepairUnlockCount);
}

void LevelSelectionScreen::UnlockButtons() {
    // The clamp to 0 comes before the cast, as a negative int would turn into a huge size_t. With
    // levelOpen 4 and ten buttons, entries 0 to 3 are opened; the loop never locks a button again.
    const size_t n = std::min(levelsContent.size(), size_t(std::max(0, levelOpen)));
    for (size_t i = 0; i < n; ++i) {
        ic::GameObject* b = levelsContent[i].get();
        if (!b) continue;
        if (auto* button = b->GetComponent<ic::ui::Button>()) button->interactable = true;
        if (ic::Transform* lock = b->transform().GetChild(0)) lock->gameObject().SetActive(false);
    }
}

void LevelSelectionScreen::PressLevel(int n) {
    Sound();
    RunLoadingStep();
    // Button 4 of group 3 gives 20 + 4 - 1 = 23. Setting it after the loading step is in time for
    // gameplay, because the loading steps here just start a bar or a timer; one that loaded at
    // once could start gameplay with the old index.
    GlobalScripts::CurrLevelIndex = FirstLevelIndexOfGroup(group_) + n - 1;
}

void LevelSelectionScreen::LoadGameplay(const char* scene) {
    // The full bar and the delayed call can both fall in the last frames
    // before the scene changes: the scene is asked for once.
    if (loadRequested_) return;
    loadRequested_ = true;
    ic::SceneManager::LoadScene(scene);
}

void LoadingBarScreen::ShowLoading() {
    SetShown(button_back, false);
    SetShown(loading, true);
    SetShown(back, false);
    loadcheck = true;
}

void LoadingBarScreen::FillBar(const char* scene) {
    ic::ui::Slider* bar = loadingslider.get();
    if (!bar) return;
    if (loadcheck) {
        // At 0.1 per second an empty bar takes ten seconds of game time to fill. A value of 0.374
        // is labelled 37%.
        bar->setValue(bar->value() + ic::Time::deltaTime() * 0.1f);
        if (loadingtext) loadingtext->text = std::to_string(int(std::lround(bar->value() * 100))) + "%";
        ic::Log::Debug("loadingslider = " + std::to_string(bar->value()));
    }
    // Tested outside the loadcheck branch, so a slider that is full for another reason also starts
    // the load. Later frames that get here again are stopped by loadRequested_.
    if (bar->value() >= 1) {
        loadcheck = false;
        LoadGameplay(scene);
    }
}

void MissionOneSelection::Update() {
    UnlockButtons();
    FillBar("GamePlay_GC02");
}

void MissionOneSelection::RunLoadingStep() { ShowLoading(); }

void MissionOneSelection::OnBtnBack() {
    Sound();
    ic::SceneManager::LoadScene(ic::SceneManager::GetActiveScene().buildIndex - 1);
}

void MissionOneSelectionFM01::Update() {
    UnlockButtons();
    FillBar("GamePlay");
}

void MissionOneSelectionFM01::RunLoadingStep() {
    CustomAnalytics::logLevelStarted("Level_NO", std::to_string(GlobalScripts::CurrLevelIndex));
    ShowLoading();
    // A second way to the same scene beside the bar, and the one left when loadingslider is not
    // set, since FillBar then returns early.
    Invoke("NextScene", 10);
}

void MissionOneSelectionFM01::OnBtnBack() {
    CustomAnalytics::logLevelStarted("Back", "MainMenu");
    Sound();
    Invoke("loaderback", 0.5f);
}

void PanelLoadingScreen::RunLoadingStep() {
    SetShown(backBtn, false);
    SetShown(back, false);
    SetShown(loading, true);
    Invoke("NextScene", 10);
}

void PanelLoadingScreen::OnBtnBack() {
    Sound();
    // group_ doubles as the distance in build order: group 2 goes back two scenes, group 4 four.
    // Moving one of these scenes in the build order changes where its back button leads.
    ic::SceneManager::LoadScene(ic::SceneManager::GetActiveScene().buildIndex - group_);
}

// The builder is typed on the concrete class, so callers can go on chaining their own fields and
// handlers. The template body lives in this source file, so the Register functions that use it
// have to be here too.
template <class T> ic::TypeBuilder<T> LevelSelectionScreen::RegisterCommon(const char* name) {
    auto b = ic::Registry::Get().Component<T>(name);
    b.Field("back", &LevelSelectionScreen::back)
        .Field("loading", &LevelSelectionScreen::loading)
        .Field("buttonSound", &LevelSelectionScreen::buttonSound)
        .Field("levelOpen", &LevelSelectionScreen::levelOpen, ic::StateOnly())
        .Field("levelsContent", &LevelSelectionScreen::levelsContent)
        .Handler("OnBtnLevel1", &LevelSelectionScreen::OnBtnLevel1)
        .Handler("OnBtnLevel2", &LevelSelectionScreen::OnBtnLevel2)
        .Handler("OnBtnLevel3", &LevelSelectionScreen::OnBtnLevel3)
        .Handler("OnBtnLevel4", &LevelSelectionScreen::OnBtnLevel4)
        .Handler("OnBtnLevel5", &LevelSelectionScreen::OnBtnLevel5)
        .Handler("OnBtnLevel6", &LevelSelectionScreen::OnBtnLevel6)
        .Handler("OnBtnLevel7", &LevelSelectionScreen::OnBtnLevel7)
        .Handler("OnBtnLevel8", &LevelSelectionScreen::OnBtnLevel8)
        .Handler("OnBtnLevel9", &LevelSelectionScreen::OnBtnLevel9)
        .Handler("OnBtnLevel10", &LevelSelectionScreen::OnBtnLevel10);
    return b;
}

void MissionOneSelection::Register() {
    RegisterCommon<MissionOneSelection>("MissionOneSelection")
        .Field("button_back", &LoadingBarScreen::button_back)
        .Field("loadingslider", &LoadingBarScreen::loadingslider)
        .Field("loadingtext", &LoadingBarScreen::loadingtext)
        .Field("loadcheck", &LoadingBarScreen::loadcheck)
        .Handler("OnLoading", &MissionOneSelection::OnLoading)
        .Handler("NextScene", &MissionOneSelection::NextScene)
        .Handler("OnBtnBack", &MissionOneSelection::OnBtnBack);
}

void MissionOneSelectionFM01::Register() {
    RegisterCommon<MissionOneSelectionFM01>("MissionOneSelectionFM01")
        .Field("button_back", &LoadingBarScreen::button_back)
        .Field("loadingslider", &LoadingBarScreen::loadingslider)
        .Field("loadingtext", &LoadingBarScreen::loadingtext)
        .Field("loadcheck", &LoadingBarScreen::loadcheck)
        .Handler("OnLoading", &MissionOneSelectionFM01::OnLoading)
        .Handler("NextScene", &MissionOneSelectionFM01::NextScene)
        .Handler("OnBtnBack", &MissionOneSelectionFM01::OnBtnBack)
        .Handler("loaderback", &MissionOneSelectionFM01::loaderback);
}

template <class T> void PanelLoadingScreen::RegisterPanel(const char* name) {
    // T only names the component type; the members come from the shared bases, as the panel
    // screens differ just in their constructor arguments and Register.
    RegisterCommon<T>(name)
        .Field("backBtn", &PanelLoadingScreen::backBtn)
        .Handler("OnLoading", &PanelLoadingScreen::OnLoading)
        .Handler("NextScene", &PanelLoadingScreen::NextScene)
        .Handler("OnBtnBack", &PanelLoadingScreen::OnBtnBack);
}

void MissionTwoSelection::Register() { RegisterPanel<MissionTwoSelection>("MissionTwoSelection"); }
void MissionThreeSelection::Register() { RegisterPanel<MissionThreeSelection>("MissionThreeSelection"); }
void MissionFourSelection::Register() { RegisterPanel<MissionFourSelection>("MissionFourSelection"); }

} // namespace game
