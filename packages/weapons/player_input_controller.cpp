/*
 * Turns polled buttons and handler calls into calls on one WeaponController, and does nothing
 * while inactive or without a weapon.
 */
#include "packages/weapons/player_input_controller.h"

#include "engine/input/input.h"

namespace kit {

void PlayerInputController::Start() {
    if (!weapon) weapon = GetComponent<WeaponController>();
}

void PlayerInputController::Update() {
    if (!active || !weapon) return;
    ic::Input& in = ic::Input::Get();
    if (!switchButton.empty() && in.GetButtonDown(switchButton)) weapon->SwitchWeapon();
    // Runs every frame while held, so the launcher's own interval sets the rate of fire.
    if (held_ || (!fireButton.empty() && in.GetButton(fireButton))) weapon->LaunchWeapon();
}

void PlayerInputController::Fire() {
    if (active && weapon) weapon->LaunchWeapon();
}

void PlayerInputController::NextWeapon() {
    if (active && weapon) weapon->SwitchWeapon();
}

} // namespace kit
