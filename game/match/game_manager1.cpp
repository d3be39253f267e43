/*
 * Steers a match between frozen and running, with the time scale as the switch, and passes its
 * outcome to the dialog controller. Start freezes the scene behind the play button, StartGame
 * releases it, and the end of a match comes back as a delayed OnSuccess or OnFail. Delays are
 * booked by handler name through Invoke and count game time, so a freeze holds back those not yet
 * due. The dialog controller is looked up again for each action and may be absent; time scale
 * changes and scene loads then still go ahead.
 */
#include "game/match/game_manager1.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"
#include "game/frontend/button_sound.h"
#include "game/match/game_dialogs.h"
#include "game/services/custom_analytics.h"

namespace game {

namespace {

void LevelEvent(const char* what) { CustomAnalytics::logLevelStarted(what, std::to_string(GlobalScripts::CurrLevelIndex)); }

// Logs a warning on each failed lookup, so a method that needs the controller twice keeps the
// pointer, as OnTapPause does.
GameDialogs_GC02* Dialogs() {
    GameDialogs_GC02* d = GameDialogs_GC02::instance.get();
    if (!d) ic::Log::Warning("GameManager1: no dialog controller in the scene");
    return d;
}

} // namespace

void GameManager1::Awake() {
    restart = false;
    addcall = 0;
    instance = this;
}

void GameManager1::Start() { StartCoroutine(StartWait()); }

ic::Routine GameManager1::StartWait() {
    ic::Log::Info("GameManager1: waiting to freeze");
    // This wait counts game time, so it must come before the time scale drops to 0; placed after
    // the freeze it would not end.
    co_await ic::WaitForSeconds{0.5f};
    if (GameDialogs_GC02* d = Dialogs()) {
        SetShown(d->RccCanvas, false);
        SetShown(PlayButton, true);
        SetShown(d->PauseBtn, true);
    } else {
        // The play button is shown even without a dialog controller, since StartGame behind it is
        // what ends the freeze below.
        SetShown(PlayButton, true);
    }
    ic::Time::setTimeScale(0);
    ic::Log::Info("GameManager1: frozen behind the play button");
}

// Leaves 1 in the stored value that Dia_Success, Dia_TimesUp and Btn_Restart set to 0.
void GameManager1::OnApplicationQuit() { keys::WriteInt(keys::kInventoryStoredToLoad, 1); }

void GameManager1::StartGame() {
    PlayButtonSound(*this, buttonSound);
    StartTheGamePlay();
    if (GameDialogs_GC02* d = Dialogs()) SetShown(d->RccCanvas, true);
}

// Time is released first and without a condition, so the match runs even if there is no dialog
// controller to bring the HUD back.
void GameManager1::StartTheGamePlay() {
    ic::Time::setTimeScale(1);
    if (GameDialogs_GC02* d = Dialogs()) d->ShowUI();
}

void GameManager1::OnSuccessAfter() {
    if (GameDialogs_GC02* d = Dialogs()) SetShown(d->PauseBtn, false);
    if (keys::ReadInt(keys::kMode) == kModeFreeBattle) SetShown(ContinueBtn, false);
    // The same 5 seconds as the hook booked by ShowAltAddsAfter. Dia_Success freezes game time, so
    // a hook with a longer delay would be left waiting behind the dialog.
    Invoke("OnSuccess", 5);
    ShowAltAddsAfter();
}

// The caller decides about the next-level button here, not the stored mode. False leaves the
// button as it is; it does not show it again.
void GameManager1::OnSuccessAfterNoNext(bool NoNext) {
    if (NoNext) SetShown(ContinueBtn, false);
    if (GameDialogs_GC02* d = Dialogs()) {
        SetShown(d->mobileControls, false);
        SetShown(d->PauseBtn, false);
    }
    Invoke("OnSuccess", 5);
    ShowAltAddsAfter();
}

void GameManager1::OnSuccess() {
    if (GameDialogs_GC02* d = Dialogs()) d->Dia_Success();
}

// The controller is looked up when OnFail runs, not when the delay is booked.
void GameManager1::OnFailAfter(float seconds) { Invoke("OnFail", seconds); }

void GameManager1::OnFail() {
    if (GameDialogs_GC02* d = Dialogs()) d->Dia_Failed();
}

void GameManager1::OnTapPause() {
    LevelEvent("GamePlay_Pause_Level");
    GameDialogs_GC02* d = Dialogs();
    if (d) d->ClearUI();
    ic::Time::setTimeScale(0);
    if (d) d->Dia_Paused();
}

void GameManager1::OnTapResume() {
    // Has to be done here, because Dia_Resume does not change the time scale.
    ic::Time::setTimeScale(1);
    if (GameDialogs_GC02* d = Dialogs()) d->Dia_Resume();
}

void GameManager1::OnTapRestart() {
    LevelEvent("GamePlay_Restart_Level");
    // The load is asynchronous, so the old scene can still receive taps while it runs. The flag
    // stops a second tap from starting another load; the event above is still sent for each tap.
    if (restart) return;
    restart = true;
    ic::Time::setTimeScale(1);
    if (GameDialogs_GC02* d = Dialogs()) d->Btn_Restart();
    ic::SceneManager::LoadSceneAsync(ic::SceneManager::GetActiveScene().name);
}

void GameManager1::OnTapMain() {
    LevelEvent("GamePlay_Home_Level");
    if (GameDialogs_GC02* d = Dialogs()) d->Btn_Main();
    ic::SceneManager::LoadScene(2); // robot selection
}

void GameManager1::OnTapNext() {
    // Sent before Btn_Next raises the index, so the event names the level just finished: after
    // level 4 it reports 4, and the index then becomes 5.
    LevelEvent("GamePlay_Next_Level");
    if (GameDialogs_GC02* d = Dialogs()) d->Btn_Next();
    ic::Time::setTimeScale(1);
}

void GameManager1::HideAttempts() { SetShown(AttemptImage, false); }

void GameManager1::closeCAdds() {
    GameDialogs_GC02* d = Dialogs();
    // ShowAltAddsAfter hid the controls. They return only if obj1 is set and active in the
    // hierarchy, while the pause button below returns regardless of obj1.
    if (d && obj1 && obj1->activeInHierarchy() && d->mobileControls) SetShown(d->mobileControls, true);
    SetShown(CAdd, false);
    if (d) SetShown(d->PauseBtn, true);
    ic::Time::setTimeScale(1);
}

void GameManager1::ShowAltAddsAfter() {
    if (GameDialogs_GC02* d = Dialogs()) {
        SetShown(d->mobileControls, false);
        SetShown(d->PauseBtn, false);
    }
    // The rating hook needs 2 or 5 ad hooks already run in this scene, fewer than two "later"
    // answers and no rating yet. OnSuccessRate does not raise addcall, so at 2 the rating hook is
    // chosen again on the next call, until RateSeen reaches 2 or Rated becomes 1.
    if ((addcall == 2 || addcall == 5) && keys::ReadInt(keys::kRateSeen) <= 1 && keys::ReadInt(keys::kRated) != 1) {
        if (addcall == 2) ic::Log::Info("rateShow");
        Invoke("OnSuccessRate", 5);
    } else {
        Invoke("ShowAltAdds", 5);
    }
}

// Counts when the hook runs, not when it is booked: two calls of ShowAltAddsAfter within 5 seconds
// see the same addcall.
void GameManager1::ShowAltAdds() { addcall += 1; }

void GameManager1::OnRated() {
    GameDialogs_GC02::rateUsFlag = true;
    keys::WriteInt(keys::kRated, 1);
}

// The first answer stores 1, which still allows another prompt; the second stores 2, which ends
// them.
void GameManager1::OnLater() { keys::WriteInt(keys::kRateSeen, keys::ReadInt(keys::kRateSeen) + 1); }

// Names given to Invoke in this class must match a handler string here. "OnSuccessAfter" leads to
// the variant with the bool argument; the one without it is called from C++.
void GameManager1::Register() {
    ic::Registry::Get()
        .Component<GameManager1>("GameManager1")
        .Field("PlayButton", &GameManager1::PlayButton)
        .Field("AttemptImage", &GameManager1::AttemptImage)
        .Field("CAdd", &GameManager1::CAdd)
        .Field("obj1", &GameManager1::obj1)
        .Field("ContinueBtn", &GameManager1::ContinueBtn)
        .Field("buttonSound", &GameManager1::buttonSound)
        .Field("addcall", &GameManager1::addcall, ic::StateOnly())
        .Field("restart", &GameManager1::restart, ic::StateOnly())
        .Handler("StartGame", &GameManager1::StartGame)
        .Handler("StartTheGamePlay", &GameManager1::StartTheGamePlay)
        .Handler("OnSuccessAfter", &GameManager1::OnSuccessAfterNoNext)
        .Handler("OnSuccess", &GameManager1::OnSuccess)
        .Handler("OnFailAfter", &GameManager1::OnFailAfter)
        .Handler("OnFail", &GameManager1::OnFail)
        .Handler("OnTapPause", &GameManager1::OnTapPause)
        .Handler("OnTapResume", &GameManager1::OnTapResume)
        .Handler("OnTapRestart", &GameManager1::OnTapRestart)
        .Handler("OnTapMain", &GameManager1::OnTapMain)
        .Handler("OnTapNext", &GameManager1::OnTapNext)
        .Handler("HideAttempts", &GameManager1::HideAttempts)
        .Handler("closeCAdds", &GameManager1::closeCAdds)
        .Handler("ShowAltAddsAfter", &GameManager1::ShowAltAddsAfter)
        .Handler("ShowAltAdds", &GameManager1::ShowAltAdds)
        .Handler("OnSuccessRate", &GameManager1::OnSuccessRate)
        .Handler("OnRated", &GameManager1::OnRated)
        .Handler("OnLater", &GameManager1::OnLater);
}

} // namespace game
