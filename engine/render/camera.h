// Camera component: a view drawn every frame by the render subsystem, in
// depth order (lowest first). Screen points are in pixels, origin at the
// bottom-left (see camera_math.h); the GUI uses top-left.
#pragma once

#include "engine/core/object.h"
#include "engine/render/camera_math.h"

#include <vector>

namespace ic {

class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60;        // vertical, degrees (0..180)
    bool orthographic = false;
    float orthographicSize = 5;    // half the view height, metres
    float nearClipPlane = 0.3f;    // metres
    float farClipPlane = 1000;     // metres
    float depth = 0;               // draw order, lower first
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    Rect rect{0, 0, 1, 1};         // normalised viewport, origin bottom-left
    LayerMask cullingMask{0xffffffffu};
    bool renderShadows = true;     // false: drawn without the sun's shadows (cheap extra views)

    // Parameters for the render server from the current transform.
    CameraParams params() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const; // z = metres in front of the camera
    Ray ScreenPointToRay(Vec2 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const; // x, y 0..1 over the viewport

    // The first enabled camera on an active object tagged "MainCamera" (or null).
    static Camera* main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Camera*> allCameras();
};

// The six frustum planes of a camera (left, right, bottom, top, near, far).
FrustumPlanes CalculateFrustumPlanes(const Camera& cam);

} // namespace ic
