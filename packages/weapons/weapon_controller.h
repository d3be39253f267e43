// WeaponController: a body's weapons. `currentWeapon` indexes `weapons`;
// LaunchWeapon fires the current one when the index is inside the list, the
// launcher exists, its interval has passed and it has ammunition (or unlimited
// ammunition); otherwise it does nothing, so callers may call it every frame.
// SwitchWeapon steps to the next index, wrapping after the last.
#pragma once

#include "packages/weapons/weapon_launcher.h"

#include <vector>

namespace kit {

class WeaponController : public ic::Behaviour {
  public:
    int currentWeapon = 0;
    std::vector<ic::Ref<WeaponLauncher>> weapons;

    void LaunchWeapon();
    void SwitchWeapon();
    void PreviousWeapon();
    void SelectWeapon(int index); // out-of-range indices are refused (logged)
    // The current launcher, or null.
    WeaponLauncher* current() const;
};

} // namespace kit
