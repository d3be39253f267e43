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
// Engine sound (the AudioSource on this object, when there is one): a gearbox
// of `gearCount` forward gears splits 0..maxSpeed into equal bands (reverse is
// one gear up to maxReverseSpeed). The engine's revs are the speed over the
// engaged gear's top speed, so the note (idlePitch at rest to topPitch at the
// top of a gear) climbs through each gear, drops as it shifts up near the top
// and rises as it shifts down; the throttle raises the revs a little at a
// stand. The volume goes from idleVolume (a share of the source's own volume)
// with the throttle released to the full volume at full throttle.
//
// Input (the joystick package's named axes and buttons, so keyboard, gamepad
// and on-screen stick all work): `throttleAxis` forward / backward (backward
// brakes while rolling forward, then reverses), `steerAxis`, `brakeButton`.
// Input is read only while `control` (the body's player input controller,
// which the HUD switches on for the body the player is in; the one on this
// object when unset) is active, when there is one. Handlers for code and scene bindings: SetThrottle / SetSteer (fixed
// values that replace the axes until ReleaseControls), BrakeDown / BrakeUp.
//
// Righting: a bike tipped further than `rightingAngle` from upright (thrown on
// its tail or its side by a crash, or turned over) turns back towards upright
// at `rightingRate` about the level axis that takes it there most directly, so
// it keeps its heading, until it is within half that angle or on both wheels;
// then it rides on as before.
//
// Knocks: the bike's centre of mass is at its origin, on the road, so a blow on
// its nose (riding head-on into a robot) would spin it up on its tail and its
// tail into the road would throw it up. A physics step that turns the nose of a
// bike with a wheel on the road (and not pointing down) up faster than
// `knockPitchRate` is taken back: the bike keeps the speed the blow left it and
// its attitude before it.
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
    float knockPitchRate = 400;        // degrees per second of nose-up pitch one step may add on the road (see knocks)
    // --- righting
    float rightingAngle = 60;          // degrees of tilt from upright beyond which the bike rights itself
    float rightingRate = 180;          // degrees per second while it rights itself
    ic::Ref<ic::Transform> fork;       // turned about its up axis by the steering (visual)
    // --- engine sound
    int gearCount = 4;           // forward gears
    float idlePitch = 0.8f;      // pitch at rest
    float topPitch = 1.8f;       // pitch at the top of a gear
    float idleVolume = 0.55f;    // share of the source's volume with the throttle released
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
    int engineGear = 1;     // gearbox gear engaged, 1..gearCount (reverse and neutral count as 1)
    float engineRevs = 0;   // 0 at idle, 1 at the top of the engaged gear
    bool righting = false;  // turning back towards upright after tipping past rightingAngle
    int knocks = 0;         // physics steps whose knock on the bike was taken back (see knockPitchRate)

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
    ic::Routine AfterEachStep();
    WheelContact Suspend(ic::Rigidbody& rb, ic::Vec3 localCenter);
    void UpdateGear(float throttle);
    void UpdateEngineSound(float throttle, float dt);

    float scriptThrottle_ = 0, scriptSteer_ = 0;
    bool scripted_ = false;
    bool brakeHeld_ = false;
    float steerInput_ = 0; // smoothed -1..1
    float throttleLevel_ = 0;  // smoothed |throttle|, for the engine's volume
    uint64_t watch_ = 0;          // the routine of AfterEachStep
    bool armed_ = false;          // the coming physics step is checked for a knock
    ic::Quat stepRotation_{1, 0, 0, 0};
    ic::Vec3 stepAngular_{0}, stepSide_{1, 0, 0};
    float stepNoseY_ = 0; // the forward axis's height before the step
    float sourceVolume_ = -1;  // the engine source's own volume, read once (negative until then)
};

} // namespace bike
