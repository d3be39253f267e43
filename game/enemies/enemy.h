// Enemy: a ground creature that wanders on its own. Every `timethink` frames
// it draws a random point of the level (x and z in [-200, 200)), a new
// decision length (100 to 499 frames) and a state by coin toss: run toward the
// point or stand idle. In both states it turns to face the point. It moves
// with its character controller under its own gravity (the fall speed is
// never cleared on landing) and shows the state through the clip player of
// `Myself`: `RunPose` or `IdlePose`, cross-faded over 0.3 s.
#pragma once

#include "engine/animation/animation.h"
#include "engine/physics/physics.h"

#include <string>

namespace game {

class Enemy : public ic::Behaviour {
  public:
    float GravityMult = 1;
    float Slip = 10; // steering rate per second
    ic::Ref<ic::Transform> Myself;
    float Speed = 3;
    ic::Vec3 targetPosition{0.0f};
    int timethink = 0; // frames until the next decision
    std::string RunPose = "Run";
    std::string IdlePose = "Idle";
    float DistanceToGround = 0.1f;

    void Start() override;
    void Update() override;
    bool GroundChecking();

    int state() const { return state_; }
    float fallVelocity() const { return fallvelocity; }
    bool grounded() const { return isGrounded; }

  private:
    float fallvelocity = 0;
    ic::Vec3 moveDirection{0.0f};
    int state_ = 0; // 0 run, 1 idle
    ic::Ref<ic::CharacterController> characterController;
    bool isGrounded = false;
};

// Component-wise quaternion blend, normalised, along the shorter way round.
ic::Quat NlerpRotation(ic::Quat a, ic::Quat b, float t);

} // namespace game
