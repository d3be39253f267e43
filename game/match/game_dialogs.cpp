/*
 * Opens the panels that interrupt or end a match, and stores what a win unlocks. The openings
 * share one pattern: ClearUI takes the gun, HUD, controls and pause button away, the panel is
 * shown, and for a result or a pause the time scale drops to 0. GameManager1 drives most of this:
 * its delayed OnSuccess and OnFail and its button handlers call in here, and it does part of the
 * unfreezing and scene loading itself. The current level index is a static that outlives the
 * scene, while progress lives in stored keys.
 */
#include "game/match/game_dialogs.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"
#include "game/frontend/button_sound.h"
#include "game/frontend/group_progression.h"
#include "game/hud/game_ui.h"
#include "game/match/game_manager1.h"
#include "game/match/match_rules.h"
#include "game/services/custom_analytics.h"
#include "packages/first_person/gun_handler.h"

namespace game {

namespace {

// The index is read at the moment of the call, so an event has to be sent before the index moves
// on to another level.
void LevelEvent(const char* what) { CustomAnalytics::logLevelStarted(what, std::to_string(GlobalScripts::CurrLevelIndex)); }

// Null both when no object carries the tag and when that object has no audio source, so callers
// test the result before using it.
ic::AudioSource* MainCameraAudio() {
    ic::GameObject* cam = ic::FindWithTag("MainCamera");
    return cam ? cam->GetComponent<ic::AudioSource>() : nullptr;
}

} // namespace

void GameDialogs_GC02::Awake() { instance = this; }

// rateUsFlag is static and outlasts the component; without this reset, an answer given in the
// previous match would still be set in the new one.
void GameDialogs_GC02::Start() {
    diaCalled = false;
    rateUsFlag = false;
}

void GameDialogs_GC02::Play(const ic::AudioClipRef& clip) { PlayButtonSound(*this, clip); }

void GameDialogs_GC02::SetHudEnabled(bool on) {
    if (!maincamera) return;
    // Passes on a real change only. A tap on pause runs ClearUI twice, once in OnTapPause and
    // again in Dia_Paused, and the second pass leaves the HUD component alone.
    if (auto* hud = maincamera->GetComponent<GameUI>(); hud && hud->enabled() != on) hud->setEnabled(on);
}

void GameDialogs_GC02::ClearUI() {
    fps::GunHandler::drawGun = false;
    SetShown(PauseBtn, false);
    SetHudEnabled(false);
    SetShown(GameControls, false);
}

void GameDialogs_GC02::ShowUI() {
    SetHudEnabled(true);
    fps::GunHandler::drawGun = true;
    SetShown(PauseBtn, true);
}

// The event and the stored 0 come before the diaCalled test, so they happen on each call. The
// unlocking comes after it: if Dia_Failed opened its panel first, a late success unlocks nothing.
void GameDialogs_GC02::Dia_Success() {
    LevelEvent("GamePlay_Success_Level");
    keys::WriteInt(keys::kInventoryStoredToLoad, 0);
    ic::Log::Info("misionsucess");
    ic::Log::Info("Tank2 " + std::to_string(keys::ReadInt(keys::kTank2)));
    ic::Log::Info("level index " + std::to_string(GlobalScripts::CurrLevelIndex));
    if (diaCalled) return;
    diaCalled = true;
    ClearUI();
    Play(lvlComplete);
    SetShown(successPanel, true);
    const int level = GlobalScripts::CurrLevelIndex;
    // The key is null for a level outside the groups, and the count comes back empty unless the
    // level won is the newest open one. With a stored count of 2, winning the group's second level
    // writes 3; winning it again finds 3 and writes nothing.
    if (const char* key = UnlockKeyForLevel(level)) {
        if (auto raised = UnlockCountAfterWin(level, keys::ReadInt(key))) {
            keys::WriteInt(key, *raised);
            ic::Log::Info(std::string(key) + " = " + std::to_string(*raised));
        }
    }
    RaiseLevelOpenAfterWin(level); // the last level of the highest open group opens the next group
    ic::Log::Info("LevelOpen " + std::to_string(keys::ReadInt(keys::kLevelOpen)));
    SetShown(PauseBtn, false);
    ic::Log::Info("successads");
    // The game stays frozen behind the panel; OnTapRestart and OnTapNext set the scale back to 1.
    ic::Time::setTimeScale(0);
}

void GameDialogs_GC02::Dia_Failed() {
    LevelEvent("GamePlay_Fail_Level");
    if (ic::AudioSource* a = MainCameraAudio()) a->Stop();
    if (diaCalled) return;
    diaCalled = true;
    Play(lvlFail);
    SetShown(GameControls, false);
    ClearUI();
    SetShown(failedPanel, true);
    // Sits behind the diaCalled test, so one match moves the counter by one step at most. The
    // counter runs 0, 1, 2, 3, 4 and then back to 0.
    keys::WriteInt(keys::kOnfail, NextOnfail(keys::ReadInt(keys::kOnfail)));
    SetShown(PauseBtn, false);
    ic::Time::setTimeScale(0);
}

void GameDialogs_GC02::Dia_TimesUp() {
    LevelEvent("GamePlay_TimesUp_Level");
    keys::WriteInt(keys::kInventoryStoredToLoad, 0);
    StopAllCoroutines();
    ic::Time::setTimeScale(0);
    SetShown(GameControls, false);
    SetShown(PauseBtn, false);
    ClearUI();
    SetShown(failedPanel, true);
}

// Repeats the freeze and the ClearUI that OnTapPause has already done, so the handler also works
// when a scene binding calls it directly. It does not touch diaCalled: a match can be paused many
// times and still get its result dialog.
void GameDialogs_GC02::Dia_Paused() {
    Play(buttonSound);
    ic::Time::setTimeScale(0);
    SetShown(GameControls, false);
    SetShown(pausedPanel, true);
    ClearUI();
}

// Leaves the time scale alone. OnTapResume sets it to 1 before calling this, and any other caller
// has to do the same.
void GameDialogs_GC02::Dia_Resume() {
    Play(buttonSound);
    ShowUI();
    SetShown(PauseBtn, true);
    // Hidden whether or not a control panel is set: resuming must never leave the paused panel up.
    SetShown(pausedPanel, false);
}

// Unlike the pause and result dialogs, this one does not freeze the game. Clearing rateUsFlag
// means that a true value afterwards comes from an OnRated that followed this break.
void GameDialogs_GC02::Dia_CommercialBreak() {
    ClearUI();
    SetShown(commercialpanel, true);
    rateUsFlag = false;
}

// Just the click; OnTapMain does the scene change.
void GameDialogs_GC02::Btn_Main() { Play(buttonSound); }

// Prepares the restart but loads nothing: OnTapRestart starts the load after this returns.
void GameDialogs_GC02::Btn_Restart() {
    keys::WriteInt(keys::kInventoryStoredToLoad, 0);
    Play(buttonSound);
    ic::Time::setTimeScale(1);
}

void GameDialogs_GC02::Btn_Next() {
    ic::Log::Info("Next Press");
    Play(buttonSound);
    // The index has to change before the load, because it is what carries the choice into the
    // reloaded scene: 4 becomes 5, and 13 goes back to 0.
    GlobalScripts::CurrLevelIndex = NextLevelIndex(GlobalScripts::CurrLevelIndex);
    // The gameplay scenes are loaded by name and have no build index of their own.
    const ic::SceneInfo& scene = ic::SceneManager::GetActiveScene();
    if (scene.buildIndex >= 0) ic::SceneManager::LoadScene(scene.buildIndex);
    else ic::SceneManager::LoadScene(scene.name);
}

// Restarts time and the main camera's sound, but leaves hiding the paused panel to Dia_Resume.
void GameDialogs_GC02::Btn_Resume() {
    ic::Log::Info("btn_resue");
    Play(buttonSound);
    SetShown(PauseBtn, true);
    ic::Time::setTimeScale(1);
    if (ic::AudioSource* a = MainCameraAudio()) a->Play();
}

void GameDialogs_GC02::resetLevel() {
    ic::Log::Info("Restet");
    ic::SceneManager::LoadScene("GamePlay");
    if (GameManager1* gm = GameManager1::instance.get()) gm->StartGame();
}

// The strings are the names that bindings look up, so renaming one cuts off whatever refers to it,
// even if the C++ method keeps its name.
void GameDialogs_GC02::Register() {
    ic::Registry::Get()
        .Component<GameDialogs_GC02>("GameDialogs_GC02")
        .Field("successPanel", &GameDialogs_GC02::successPanel)
        .Field("failedPanel", &GameDialogs_GC02::failedPanel)
        .Field("pausedPanel", &GameDialogs_GC02::pausedPanel)
        .Field("commercialpanel", &GameDialogs_GC02::commercialpanel)
        .Field("GameControls", &GameDialogs_GC02::GameControls)
        .Field("PauseBtn", &GameDialogs_GC02::PauseBtn)
        .Field("mobileControls", &GameDialogs_GC02::mobileControls)
        .Field("RccCanvas", &GameDialogs_GC02::RccCanvas)
        .Field("maincamera", &GameDialogs_GC02::maincamera)
        .Field("lvlComplete", &GameDialogs_GC02::lvlComplete)
        .Field("lvlFail", &GameDialogs_GC02::lvlFail)
        .Field("buttonSound", &GameDialogs_GC02::buttonSound)
        .Field("diaCalled", &GameDialogs_GC02::diaCalled, ic::StateOnly())
        .Handler("ClearUI", &GameDialogs_GC02::ClearUI)
        .Handler("ShowUI", &GameDialogs_GC02::ShowUI)
        .Handler("Dia_Success", &GameDialogs_GC02::Dia_Success)
        .Handler("Dia_Failed", &GameDialogs_GC02::Dia_Failed)
        .Handler("Dia_TimesUp", &GameDialogs_GC02::Dia_TimesUp)
        .Handler("Dia_Paused", &GameDialogs_GC02::Dia_Paused)
        .Handler("Dia_Resume", &GameDialogs_GC02::Dia_Resume)
        .Handler("Dia_CommercialBreak", &GameDialogs_GC02::Dia_CommercialBreak)
        .Handler("Btn_Main", &GameDialogs_GC02::Btn_Main)
        .Handler("Btn_Restart", &GameDialogs_GC02::Btn_Restart)
        .Handler("Btn_Next", &GameDialogs_GC02::Btn_Next)
        .Handler("Btn_Resume", &GameDialogs_GC02::Btn_Resume)
        .Handler("resetLevel", &GameDialogs_GC02::resetLevel)
        .Handler("PlayGame", &GameDialogs_GC02::PlayGame)
        .Handler("HideBanner", &GameDialogs_GC02::HideBanner)
        .Handler("ShowAdd", &GameDialogs_GC02::ShowAdd);
}

} // namespace game
