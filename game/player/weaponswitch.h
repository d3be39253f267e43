// Cycles the visible weapon through six weapon objects with one button: each
// press shows the next one and hides the other five. A list of fewer than six
// cycles through the entries it holds (the robot's rack carries four).
// Hooks: Start (shows weapons[0]). Handler: weaponswitcher (button).
#pragma once

#include "engine/core/engine.h"

#include <vector>

namespace game {

class weaponswitch : public ic::Behaviour {
  public:
    int i = 1; // index of the weapon the next press shows
    std::vector<ic::Ref<ic::GameObject>> weapons; // six entries take part

    void Start() override;
    void weaponswitcher();

    static void Register();
};

} // namespace game
