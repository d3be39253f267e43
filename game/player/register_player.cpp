// Registration of the player robot's behaviours and the packages they drive.
#include "game/player/camera_controll.h"
#include "game/player/footstep_surface.h"
#include "game/player/level_bounds.h"
#include "game/player/melee_weapon_handler.h"
#include "game/player/my_third_person_character.h"
#include "game/player/my_third_person_user_control.h"
#include "game/player/robot_controll.h"
#include "game/player/weaponswitch.h"
#include "packages/camera_rig/free_look_cam.h"
#include "packages/joystick/virtual_input.h"

namespace game {

// RegisterGameTypes calls this after the combat and enemy types and before RegisterHealthTypes.
void RegisterPlayerTypes() {
    joystick::RegisterJoystickTypes();
    camera_rig::FreeLookCam::Register();
    MyThirdPersonUserControl::Register();
    MyThirdPersonCharacter::Register();
    FootstepSurface::Register();
    RobotControll::Register();
    // PlayerController1 and ButtonShortcut are both declared in robot_controll.h, so they have no
    // include of their own above.
    PlayerController1::Register();
    ButtonShortcut::Register();
    MeleeWeaponHandler::Register();
    // Despite its lower-case name, weaponswitch is a class, so this is a static member call like
    // its neighbours.
    weaponswitch::Register();
    CameraControll::Register();
    LevelBounds::Register();
}

} // namespace game
