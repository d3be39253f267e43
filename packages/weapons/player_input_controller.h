// PlayerInputController: hands player input to one body's weapons while
// `active` (the HUD switches it on for the body the player is in). Holding
// `fireButton` fires the weapon controller's current weapon; `switchButton`
// going down steps to the next weapon. On-screen buttons bind to the handlers
// Fire (one shot), FireDown / FireUp (hold) and NextWeapon.
#pragma once

#include "packages/weapons/weapon_controller.h"

#include <string>

namespace kit {

class PlayerInputController : public ic::Behaviour {
  public:
    bool active = true;
    std::string fireButton = "Fire1";
    std::string switchButton = "Fire2";
    ic::Ref<WeaponController> weapon; // the controller on this object when unset

    void Start() override;
    void Update() override;

    void Fire();
    void FireDown() { held_ = true; }
    void FireUp() { held_ = false; }
    void NextWeapon();

  private:
    bool held_ = false;
};

} // namespace kit
