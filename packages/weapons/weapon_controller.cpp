/*
 * Keeps an index into the weapon list and fires through it; current() does the bounds check for
 * LaunchWeapon, while the stepping methods wrap and SelectWeapon refuses bad indices.
 */
#include "packages/weapons/weapon_controller.h"

#include "engine/core/log.h"

namespace kit {

WeaponLauncher* WeaponController::current() const {
    // Also covers an empty list, where index 0 is already out of range.
    if (currentWeapon < 0 || currentWeapon >= int(weapons.size())) return nullptr;
    return weapons[size_t(currentWeapon)].get();
}

void WeaponController::LaunchWeapon() {
    if (WeaponLauncher* w = current()) w->Shoot();
}

void WeaponController::SwitchWeapon() {
    if (weapons.empty()) return;
    currentWeapon = (currentWeapon + 1) % int(weapons.size());
}

void WeaponController::PreviousWeapon() {
    if (weapons.empty()) return;
    // Adding the size first keeps the sum from going negative: with three weapons, index 0 gives
    // (0 + 3 - 1) % 3 = 2.
    currentWeapon = (currentWeapon + int(weapons.size()) - 1) % int(weapons.size());
}

void WeaponController::SelectWeapon(int index) {
    if (index < 0 || index >= int(weapons.size())) {
        ic::Log::Warning("WeaponController '" + gameObject().name + "': no weapon " + std::to_string(index) +
                         " (it has " + std::to_string(weapons.size()) + ")");
        return;
    }
    currentWeapon = index;
}

} // namespace kit
