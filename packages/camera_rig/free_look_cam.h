// Free-look camera rig: follows a target transform and orbits it with look
// input (the joystick package's look pad, the mouse, a gamepad's right stick:
// the virtual axes "Mouse X" / "Mouse Y").
//
// Hierarchy of a rig:
//   Rig    (FreeLookCam)  glides toward the target's position, turns by yaw
//     Pivot               tilts by pitch; its local position lifts the view
//       Camera            sits behind the pivot (its local position, e.g. [0, 0, -6])
//
// The target can be read and replaced at any time (Target / SetTarget); the rig
// glides to the new one at moveSpeed. When the target's object is shown again
// after being hidden, the rig jumps to it. With turnSpeed 0 the rig only
// follows: a camera behaviour below it (CameraControll) can do the orbiting. Runs in LateUpdate, after animation, so
// it sees where the target ended up this frame.
#pragma once

#include "engine/core/engine.h"

#include <string>

namespace camera_rig {

class FreeLookCam final : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> target;   // what the rig follows
    bool autoTargetPlayer = true;    // with no target, follow the object tagged "Player"
    ic::Ref<ic::Transform> pivot;    // tilted by pitch; a child of the rig
    float moveSpeed = 6;             // follow rate per second (fraction of the remaining way)
    float turnSpeed = 1.5f;          // degrees per look unit
    float tiltMax = 60;              // highest downward look, degrees
    float tiltMin = 30;              // highest upward look, degrees
    std::string lookXAxisName = "Mouse X";
    std::string lookYAxisName = "Mouse Y";
    bool lookNeedsPointer = false;   // read the mouse axes only while the primary pointer is held
    float lookAngle = 0;             // yaw, degrees
    float tiltAngle = 10;            // pitch, degrees (positive looks down)

    ic::Transform* Target() const { return target.get(); }
    void SetTarget(ic::Transform* newTarget) { target = newTarget; }

    void Start() override;
    void LateUpdate() override;

    static void Register();

  private:
    bool targetShown_ = true; // the target's object was active in the last frame
};

} // namespace camera_rig
