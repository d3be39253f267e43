// MotorBike: a ridable motorbike on the physics engine (arcade handling).
//
// The bike is one rigid body. Each physics step it:
//   - holds itself up on two suspension rays (front and rear wheel), each a
//     spring and damper measured straight down and pushing straight up at the
//     wheel;
//   - with a wheel on the ground: drives (rear wheel), brakes, reverses and
//     removes sideways slip, so it rolls where it points;
//   - steers with the bicycle rule (yaw rate = speed * tan(steer) / wheel base),
//     the steering lock shrinking with speed, and leans into the turn by the
//     angle that balances the turn (clamped to maxLeanAngle); in the air it
//     keeps its yaw and pitch and only levels its lean.
// Gear direction (`gear`): 1 while driving forward or rolling forward in gear,
// -1 in reverse, 0 (neutral) once it stands still without throttle.
//
// Input (the joystick package's named axes and buttons, so keyboard, gamepad
// and on-screen stick all work): `throttleAxis` forward / backward (backward
// brakes while rolling forward, then reverses), `steerAxis`, `brakeButton`.
// Input is read only while `control` (the body's player input controller,
// which the HUD switches on for the body the player is in; the one on this
// object when unset) is active, when there is one. Handlers for code and scene bindings: SetThrottle / SetSteer (fixed
// values that replace the axes until ReleaseControls), BrakeDown / BrakeUp.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

#include <string>

namespace kit {
class PlayerInputController;
}

namespace bike {

class MotorBike final : public ic::Behaviour {
  public:
    // --- drive
    float motorForce = 2600;     // newtons at full throttle
    float reverseForce = 900;    // newtons at full reverse throttle
    float brakeForce = 3600;     // newtons with the brake held (or throttle against the motion)
    float maxSpeed = 26;         // metres per second forward
    float maxReverseSpeed = 4;   // metres per second backward
    float rollingResistance = 0.6f; // metres per second squared while coasting
    float lateralGrip = 10;      // per second: share of sideways slip removed each second
    // --- steering and lean
    float maxSteerAngle = 25;    // degrees of steering lock at a standstill
    float highSpeedSteerAngle = 4; // degrees of steering lock at maxSpeed
    float steerRate = 4;         // per second: how fast the steering follows the input
    float wheelBase = 1.5f;      // metres between the axles
    float maxLeanAngle = 35;     // degrees
    float leanResponse = 5;      // per second: how fast the lean follows its target
    // --- suspension (wheel centres in the bike's own space)
    ic::Vec3 frontWheelCenter{0, 0.33f, 0.75f}; // metres
    ic::Vec3 rearWheelCenter{0, 0.33f, -0.75f}; // metres
    float wheelRadius = 0.33f;         // metres
    float suspensionTravel = 0.3f;     // metres of spring above the wheel's rest centre
    float suspensionSpring = 28000;    // newtons per metre
    float suspensionDamper = 2600;     // newton-seconds per metre
    float pitchDamping = 4;            // per second: how fast rocking dies out on the road
    ic::Ref<ic::Transform> fork;       // turned about its up axis by the steering (visual)
    // --- input names
    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    std::string brakeButton = "Jump";
    ic::Ref<kit::PlayerInputController> control; // its active switch gates the input; this object's when unset

    // --- readings (updated every physics step)
    float forwardSpeed = 0; // metres per second along the bike's forward axis (negative backward)
    int gear = 0;           // 1 in gear, -1 reverse, 0 neutral
    float steerAngle = 0;   // degrees, positive to the right
    float leanAngle = 0;    // degrees, positive leaning right
    int groundedWheels = 0; // 0, 1 or 2

    void OnEnable() override;
    void FixedUpdate() override;

    void SetThrottle(float value);
    void SetSteer(float value);
    void ReleaseControls();
    void BrakeDown() { brakeHeld_ = true; }
    void BrakeUp() { brakeHeld_ = false; }

    static void Register();

  private:
    struct WheelContact {
        bool grounded = false;
        ic::Vec3 normal{0, 1, 0};
    };
    void ReadInput(float& throttle, float& steer, bool& brake) const;
    WheelContact Suspend(ic::Rigidbody& rb, ic::Vec3 localCenter);
    void UpdateGear(float throttle);

    float scriptThrottle_ = 0, scriptSteer_ = 0;
    bool scripted_ = false;
    bool brakeHeld_ = false;
    float steerInput_ = 0; // smoothed -1..1
};

} // namespace bike
