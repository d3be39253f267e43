// The first-person shooting package.
//
//   CharacterMotor         walks an upright body on the engine's character
//                          controller: a move direction (world, m/s per unit of
//                          `speed`), gravity, and a jump input that lifts it
//                          off the ground.
//   FirstPersonController  aim (2D look input: yaw the body, pitch the view),
//                          move (x sideways, z forwards, relative to the body's
//                          heading) and jump, handed on to the motor.
//   Gun                    one gun: a weapon-kit launcher (fire interval,
//                          rounds loaded, reload, the shot itself), a
//                          semi-automatic flag, a muzzle flash and zoom levels
//                          that narrow the view camera's field of view.
//   GunHandler             the body's current gun: shoot, zoom toggle, zoom step.
//                          Its drawing reads the class-wide switch `drawGun`;
//                          the game's dialogs turn it off while a panel covers
//                          the play and on again when play resumes.
//
// A shot of a gun that is not semi-automatic tells `Gun::roundSpent` (the game
// keeps its shared bullet count there).
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "packages/weapons/weapon_launcher.h"

#include <functional>
#include <vector>

namespace fps {

class CharacterMotor : public ic::Behaviour {
  public:
    float gravity = 20;   // m/s^2
    float jumpSpeed = 6;  // m/s upwards when a jump starts
    ic::Vec3 inputMoveDirection{0, 0, 0}; // world, m/s
    bool inputJump = false;

    void Update() override;
    bool grounded() const { return grounded_; }

  private:
    float verticalSpeed_ = 0; // m/s, up positive
    bool grounded_ = false;
};

class FirstPersonController : public ic::Behaviour {
  public:
    float speed = 5;              // m/s at full move input
    float lookSensitivity = 2;    // degrees per look unit
    float minPitch = -70, maxPitch = 70; // degrees, looking up is negative
    ic::Ref<ic::Transform> view;  // the camera (pitched); the body yaws

    void Awake() override;
    void Update() override;

    void aim(ic::Vec2 look) { look_ = look; }
    void move(ic::Vec3 direction) { move_ = direction; }
    void jump(bool held) { jump_ = held; }

    ic::Vec2 lookInput() const { return look_; }
    ic::Vec3 moveInput() const { return move_; }
    bool jumpInput() const { return jump_; }
    float pitch() const { return pitch_; }

  private:
    ic::Vec2 look_{0, 0};
    ic::Vec3 move_{0, 0, 0};
    bool jump_ = false;
    float pitch_ = 0;
};

class Gun : public ic::Behaviour {
  public:
    static inline std::function<void()> roundSpent; // told once per shot of a gun that is not semi-automatic

    ic::Ref<kit::WeaponLauncher> launcher; // fire interval, rounds loaded, reload and the shot
    bool semiAutomatic = false;
    ic::Ref<ic::GameObject> muzzleFlash;   // shown for `flashSeconds` after a shot
    float flashSeconds = 0.06f;
    ic::Ref<ic::Camera> camera;            // the view whose field of view the zoom narrows
    std::vector<float> zoomFieldOfViews{40, 28, 18, 10}; // degrees, one per zoom level
    int zoomLevel = 0;                     // index into zoomFieldOfViews
    bool zoomed = false;

    void Start() override;
    void Update() override;

    // Enabled, the fire interval passed, not reloading, a round loaded.
    bool CanFire() const;
    // One shot when allowed; true when it fired.
    bool Fire();
    void ToggleZoom();
    void StepZoom(int step);
    int shotCount() const { return shots_; }

  private:
    void ApplyZoom();
    float normalFieldOfView_ = 60;
    float flashLeft_ = 0; // seconds
    int shots_ = 0;
};

class GunHandler : public ic::Behaviour {
  public:
    static inline bool drawGun = true; // the gun is drawn over the view

    ic::Ref<Gun> currentGun;

    void Awake() override;

    void Shoot();
    void ZoomToggle();
    void ZoomStep(int step);

  private:
    Gun* gun() const;
};

void RegisterFirstPersonTypes();

} // namespace fps
