// MainMenu_GC02: the main menu's button handlers. Every handler plays the
// button sound; Play, FeedBack, moreapps, Exit, ButtonYes and ButtonNo send
// their analytics event (labels "Play ", "Rate ", "More ", "Exit " keep their
// trailing space). Play and Continue load the scene after this one (robot
// selection). Exit swaps the three main buttons for the confirmation dialog,
// ButtonNo swaps back, ButtonYes quits. OpenSettings opens the settings
// screen (the scene "Settings", which comes back here).
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

class MainMenu_GC02 : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> dialogexit; // exit confirmation, hidden at first
    ic::Ref<ic::GameObject> play;
    ic::Ref<ic::GameObject> feedback;
    ic::Ref<ic::GameObject> exitbt;
    ic::AudioClipRef buttonSound;

    void Play();
    void Continue();
    void FeedBack();
    void moreapps();
    void Exit();
    void ButtonYes();
    void ButtonNo();
    void OpenSettings();

    static void Register();

  private:
    void Sound();
};

} // namespace game
