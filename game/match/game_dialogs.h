// GameDialogs_GC02: the dialog controller of a gameplay scene. It owns the
// success, failed, paused and commercial-break panels, switches the gameplay
// UI off and on around them (ClearUI / ShowUI) and applies the unlock rule
// when a level is won. Reached through `instance` by the match controller,
// the HUD and the fail volume.
//
// A result dialog opens at most once per scene load (`diaCalled`): the first
// of Dia_Success and Dia_Failed shows its panel; later calls of either only
// send their analytics event (and Dia_Success stores "InventoryStoredToLoad"
// = 0, Dia_Failed stops the main camera's sound). Dia_TimesUp ignores the flag.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

class GameDialogs_GC02 : public ic::Behaviour {
  public:
    static inline ic::Ref<GameDialogs_GC02> instance;
    static inline bool rateUsFlag = false;

    ic::Ref<ic::GameObject> successPanel, failedPanel, pausedPanel, commercialpanel;
    ic::Ref<ic::GameObject> GameControls; // may be unset
    ic::Ref<ic::GameObject> PauseBtn;
    ic::Ref<ic::GameObject> mobileControls;
    ic::Ref<ic::GameObject> RccCanvas;
    ic::Ref<ic::GameObject> maincamera; // carries the HUD (GameUI)
    ic::AudioClipRef lvlComplete, lvlFail, buttonSound;
    bool diaCalled = false;

    void Awake() override;
    void Start() override;

    void ClearUI();
    void ShowUI();

    void Dia_Success();
    void Dia_Failed();
    void Dia_TimesUp();
    void Dia_Paused();
    void Dia_Resume();
    void Dia_CommercialBreak();

    void Btn_Main();
    void Btn_Restart();
    void Btn_Next();
    void Btn_Resume();
    void resetLevel();

    void PlayGame() {}
    void HideBanner() {}
    void ShowAdd() {}

    static void Register();

  private:
    void Play(const ic::AudioClipRef& clip);
    void SetHudEnabled(bool on);
};

} // namespace game
