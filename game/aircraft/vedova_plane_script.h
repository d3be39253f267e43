// VEDOVA_PLANE_SCRIPT, on the flyable fighter plane: an arcade flight model
// driven by gamepad-style named inputs (read through the on-screen joystick
// package, so touch, keyboard and gamepad feed the same names).
//
// Hooks: Start finds the cannons "VEDOVA CANNON ANIMATED" and
// "VEDOVA CANNON ANIMATED (1)", the camera pivot "vedova plane main camera
// parent object", the three animation controllers and the engine sound.
// Update runs the flight step `xboxOneControllerUpdate` once per 1/60 s of
// game time that has passed (none while the time scale is 0, two in a frame of
// 1/30 s), then the camera step `plane_camera_class` once. The flight model's
// rates are per such tick: at 60 frames per second one tick is one frame.
// OnCollisionEnter puts the plane back at the start point at rest.
//
// Axes: the nose points along local -X, so speeds are negative; roll is about
// local X, yaw about Y, pitch about Z. Speeds are units per tick, rates degrees
// per tick.
#pragma once

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

class VEDOVA_PLANE_SCRIPT : public ic::Behaviour {
  public:
    // The game time of one flight step, seconds.
    static constexpr double kStepSeconds = 1.0 / 60.0;
    static constexpr float kResetX = 203, kResetY = 55, kResetZ = 180;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const ic::Collision& collision) override;

    // Read by the flight HUD.
    float forwardSpeed() const { return forward_speed; } // units per tick, <= 0
    bool flying() const { return is_flying; }
    bool bayOpen() const { return xbutton_current == 1; }
    bool gearDown() const { return dpad_down_select == 0; }
    int resetCount() const { return resets_; } // collisions that put the plane back

    static void Register();

  private:
    void xboxOneControllerUpdate(float frameTime, bool xWentDown);
    void plane_camera_class();
    void reset_plane();
    void SetBayParameters(bool open);

    ic::Ref<ic::GameObject> spartacannon1;
    ic::Ref<ic::GameObject> spartacannon2;
    ic::Ref<ic::GameObject> plane_camera_parent;
    ic::Ref<ic::Animator> spartacannonanim1;
    ic::Ref<ic::Animator> spartacannonanim2;
    ic::Ref<ic::Animator> anim;
    ic::Ref<ic::AudioSource> plane_audio;
    bool dpad_down_ready = true;
    bool xbutton_ready = true;
    bool is_flying = false;
    bool is_accelerating = false;
    int xbutton_current = 0;
    int dpad_down_select = 0;
    float forward_speed = 0;
    float stall_speed = -0.15f;
    float forward_constant = 0;
    float dpad_down_current = 0;
    float dpad_down_delaytime = 0;
    float plane_enginesound_pitch = 1.0f;
    float plane_pitch_volume = 0.2f;
    float gyroX = 0;
    float gyroY = 0;
    float roll_speed = 0;
    float pitch_speed = 0;
    float yaw_speed = 0;
    float gyromultiX = 0, gyromultiY = 0; // not used
    float gyrotiming = 0;
    float exaustfloat = 0;
    float delaytime_forcannonweapondoor = 0;
    float verticalaxis_pos = 0;
    float horizontalaxis_pos = 0;
    float max_speed = -0.5f;
    ic::Vec3 temp{0.0f};
    float plane_rot_X = 0, plane_rot_Y = 0, plane_rot_Z = 0;
    float right_stick_horizontal = 0, right_stick_vertical = 0;
    float camera_multiplier = 179;

    double unstepped_ = 0;      // game time not yet flown, seconds
    bool xDownPending_ = false; // a bay press in a frame that had no flight step yet
    int resets_ = 0;
};

// Markers: no fields, nothing at start-up or per frame.
class Plane_AI : public ic::Behaviour {
  public:
    static void Register();
};
class Plane_Player : public ic::Behaviour {
  public:
    static void Register();
};

} // namespace game
