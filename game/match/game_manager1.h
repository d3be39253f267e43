// GameManager1: the match controller of a gameplay scene.
//
// Start: the scene runs 0.5 s of game time, then the controller hides the
// control canvas, shows the play button and the pause button and freezes the
// game (time scale 0) until the play button's StartGame. The end of a match
// becomes a result dialog after a delay: OnSuccessAfter (the objective
// tracker, after the last step) opens the success dialog 5 s later,
// OnFailAfter (the timer, with 5) the failed dialog. The buttons of the pause
// and result dialogs land here (OnTapPause, OnTapResume, OnTapRestart,
// OnTapMain, OnTapNext) and go on to the dialog controller; each sends its
// analytics event with the level index. Also the rating decision
// (ShowAltAddsAfter) and the rating prompt's answers.
//
// The rating decision runs when a level is won, right after the success
// dialog is scheduled: its hook (the rating hook, or the ad hook that counts
// `addcall`) falls due with the dialog, in the frame that opens it. It runs
// again with each commercial break (the step transitions of a level, a scene
// binding), whose panel's button comes back through closeCAdds.
//
// In free battle the success dialog offers no next level: the next-level
// button would lead to level indices 11..13, which have no content.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

class GameManager1 : public ic::Behaviour {
  public:
    static inline ic::Ref<GameManager1> instance;

    ic::Ref<ic::GameObject> PlayButton;
    ic::Ref<ic::GameObject> AttemptImage;
    ic::Ref<ic::GameObject> CAdd;
    ic::Ref<ic::GameObject> obj1;
    ic::Ref<ic::GameObject> ContinueBtn; // the success dialog's next-level button
    ic::AudioClipRef buttonSound;
    int addcall = 0;     // ad hooks since the scene loaded
    bool restart = false; // a restart has been requested

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    void StartGame();
    void StartTheGamePlay();
    void OnSuccessAfter();                // the objective tracker
    void OnSuccessAfterNoNext(bool NoNext); // scene bindings ("OnSuccessAfter" with an argument)
    void OnSuccess();
    void OnFailAfter(float seconds);
    void OnFail();

    void OnTapPause();
    void OnTapResume();
    void OnTapRestart();
    void OnTapMain();
    void OnTapNext();
    void HideAttempts();
    void closeCAdds();
    void ShowAltAddsAfter();
    void ShowAltAdds();
    void OnSuccessRate() {}
    void OnRated();
    void OnLater();

    static void Register();

  private:
    ic::Routine StartWait();
};

} // namespace game
