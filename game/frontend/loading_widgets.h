// Small behaviours of the front-end scenes.
//
// SetLoadingOn: whenever its object is switched on, shows loadingPanal.
// loadingscreen1: a loading overlay. Switched on: waitTime = 10, the bar
//   (an Image fill) emptied, coolingDown set, and a countdown from 10 that logs
//   "Countdown: N" and waits 0.5 s of real time per step down to 2; then the
//   overlay's object is switched off (unless it is named "MainLoading") and
//   coolingDown cleared: 4 s of real time. While coolingDown, the fill grows by
//   (2 / waitTime) x frame time (game time), so it is 0.8 full at time scale 1.
//   After that the bar keeps moving: it fills the rest evenly so that it is
//   full loadSeconds of game time after the switch-on (when the screen behind
//   it loads the next scene), instead of standing still at 0.8.
// spinloader: loadspin loads the prize-wheel scene "SpinWheel".
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

namespace game {

class SetLoadingOn : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> loadingPanal;
    void OnEnable() override;
    static void Register();
};

class loadingscreen1 : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Image> loadingBar;
    float waitTime = 10;
    bool coolingDown = false;
    float loadSeconds = 10; // game seconds from switch-on until the next scene loads

    void OnEnable() override;
    void Update() override;
    static void Register();

  private:
    ic::Routine Countdown();
    float elapsed_ = 0; // game seconds since switch-on
};

class spinloader : public ic::Behaviour {
  public:
    void loadspin();
    static void Register();
};

} // namespace game
