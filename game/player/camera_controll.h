// Orbit camera: keeps its object `distance` behind a target, looking at it
// from yaw `x` and pitch `y`; dragging with the primary pointer turns it, the
// scroll wheel zooms in proportion to the distance. Glides toward its goal
// position, turns at once. Reads the platform's axes "Mouse X", "Mouse Y" and
// "Mouse ScrollWheel", not the on-screen joystick.
// Hooks: Start (angles from the object's rotation), Update (camera step).
#pragma once

#include "engine/core/engine.h"

namespace game {

class CameraControll : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> target;
    ic::Ref<ic::Transform> cam; // must be set for the camera to work
    float distance = 10;
    int cameraSpeed = 5;  // glide rate toward the goal, per second
    float xSpeed = 175;   // yaw sensitivity
    float ySpeed = 75;    // pitch sensitivity
    int yMinLimit = 20;   // degrees
    int yMaxLimit = 80;   // degrees
    int minDistance = 5;
    int maxDistance = 20;
    float x = 0; // yaw, degrees
    float y = 0; // pitch, degrees

    void Start() override;
    void Update() override;

    static float ClampAngle(float angle, float min, float max);
    static void Register();
};

} // namespace game
