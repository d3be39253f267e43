// Orbit camera: keeps its object `distance` behind a target, looking at it
// from yaw `x` and pitch `y`; the look input turns it, the scroll wheel (and a
// two-finger pinch) zooms in proportion to the distance. Glides toward its goal
// position, turns at once. Runs in LateUpdate, after animation and after a
// follow rig above it in the hierarchy has moved, so it sees where the target
// ended up this frame.
//
// Look input, in look units per frame (the scale of the mouse axes):
//   - a finger (or the mouse, which the input module turns into a touch) dragging
//     on the on-screen look pad, while the on-screen controls are up; a drag that
//     starts on the stick or a button does not turn the camera;
//   - with no look pad up: the platform's axes "Mouse X" / "Mouse Y" while the
//     primary pointer button is held;
//   - the same axes when the mouse did not move this frame: what is left is the
//     gamepad's right stick (and scripted look input).
// Nothing turns or zooms while game time stands still (waiting for play, paused,
// a dialog) or while this object's camera is switched off (another body's camera
// is showing).
//
// With `collisionLayers` set, a sphere of `collisionRadius` is cast from the
// target toward the camera after each glide; when it hits, the camera is pulled
// in at once to where the sphere touched, so it never sits behind a wall or
// inside a building. It glides back out when the way is free again.
//
// Heavy hits and explosions shake the camera (Shake): a small offset along the
// camera's own axes, added on top of its glide and gone within a second.
#pragma once

#include "engine/core/engine.h"

namespace joystick {
class TouchPad;
}

namespace game {

// A decaying shake: Add() raises the strength (at most 1); each Step() lowers it
// by `decay` per second and gives an offset of at most strength² × `amplitude`
// metres in the camera's x/y plane, zero once the strength has run out.
class CameraShake {
  public:
    float amplitude = 0.3f; // metres at full strength
    float decay = 1.8f;     // strength lost per second

    void Add(float amount);
    ic::Vec3 Step(float dt);
    float strength() const { return strength_; }

  private:
    float strength_ = 0;
    float time_ = 0;
};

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
    ic::LayerMask collisionLayers; // what the camera may not pass through; none = no check
    float collisionRadius = 0.3f;  // metres, the sphere cast from the target

    void Start() override;
    void LateUpdate() override;

    // Shakes every orbit camera within `reach` metres of `where`, by `strength`
    // (0..1) near it, less with the distance.
    static void Shake(const ic::Vec3& where, float strength, float reach);
    const CameraShake& shake() const { return shake_; }

    static float ClampAngle(float angle, float min, float max);
    static void Register();

  private:
    // The look pad's drag, the pointer's or the stick's, this frame.
    ic::Vec2 LookInput(bool pinching);
    // Zoom factor of a two-finger pinch this frame (1 = none); sets `pinching`.
    float PinchFactor(bool& pinching);
    bool CameraOn() const;

    ic::Ref<joystick::TouchPad> pad_; // the look pad of the on-screen controls, when there is one
    float pinchSpan_ = 0;             // finger distance of the previous pinch frame, pixels
    CameraShake shake_;
    ic::Vec3 shakeOffset_{0.0f}; // the offset added last frame, taken off before the glide
};

} // namespace game
