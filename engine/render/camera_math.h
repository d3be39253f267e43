// Camera projection in the engine's left-handed frame, frustum planes and
// screen/world conversions.
//
// Screen points are in pixels with the origin at the bottom-left of the
// screen (x right, y up); z of WorldToScreenPoint is the distance in metres
// along the camera's forward axis. GUI coordinates (origin top-left) are
// y_gui = screenHeight - y_screen.
#pragma once

#include "engine/math/math.h"
#include "engine/render/bounds.h"

#include <array>

namespace ic {

enum class ClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

struct CameraParams {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    bool orthographic = false;
    float fieldOfView = 60;    // vertical, degrees
    float orthographicSize = 5; // half the view height, metres
    float nearClip = 0.3f;
    float farClip = 1000;
    Rect viewport{0, 0, 1, 1}; // normalised, origin bottom-left
    float depth = 0;           // lower depths draw first
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color background{0.19f, 0.30f, 0.47f, 1};
    uint32_t cullingMask = 0xffffffffu; // layers drawn
    bool shadows = true;       // receives the sun's shadows (false: drawn unshadowed)

    // Pixel rectangle of the viewport on a target of the given size (origin bottom-left).
    Rect PixelRect(int targetWidth, int targetHeight) const;
    float Aspect(int targetWidth, int targetHeight) const;
    Mat4 View() const;
    // OpenGL clip space (z in -1..1), from the left-handed view space.
    Mat4 Projection(float aspect) const;
};

// Plane: dot(normal, p) + distance = 0; normal points into the frustum.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    float SignedDistance(Vec3 p) const { return glm::dot(normal, p) + distance; }
};

// Planes in the order left, right, bottom, top, near, far.
using FrustumPlanes = std::array<Plane, 6>;

FrustumPlanes CalculateFrustumPlanes(const Mat4& viewProjection);
FrustumPlanes CalculateFrustumPlanes(const CameraParams& cam, float aspect);
// True when the box is inside or intersects the frustum (conservative: a box
// near a frustum corner may test true while just outside).
bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& box);

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float d) const { return origin + direction * d; }
};

Vec3 WorldToScreenPoint(const CameraParams& cam, int screenWidth, int screenHeight, Vec3 world);
Ray ScreenPointToRay(const CameraParams& cam, int screenWidth, int screenHeight, Vec2 screen);
Vec3 ScreenToWorldPoint(const CameraParams& cam, int screenWidth, int screenHeight, Vec3 screen);

} // namespace ic
