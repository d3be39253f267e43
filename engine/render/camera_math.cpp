/*
 * Turns camera parameters into matrices, frustum planes and point conversions. The pixel rectangle
 * of the viewport comes first, since it fixes the aspect ratio that the projection needs. World
 * points go through view and projection to the -1..1 range and then into that rectangle; the way
 * back inverts the same product, and rays are built from two such points.
 */
#include "engine/render/camera_math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace ic {

Rect CameraParams::PixelRect(int w, int h) const {
    // Clamps the edges rather than the size, so a part hanging off the target is cut away: x -0.5
    // with width 1 covers 0..0.5, or 500 of 1000 pixels.
    float x0 = std::clamp(viewport.x, 0.0f, 1.0f), y0 = std::clamp(viewport.y, 0.0f, 1.0f);
    float x1 = std::clamp(viewport.x + viewport.width, 0.0f, 1.0f);
    float y1 = std::clamp(viewport.y + viewport.height, 0.0f, 1.0f);
    return {std::round(x0 * static_cast<float>(w)), std::round(y0 * static_cast<float>(h)),
            std::round((x1 - x0) * static_cast<float>(w)), std::round((y1 - y0) * static_cast<float>(h))};
}

float CameraParams::Aspect(int w, int h) const {
    Rect r = PixelRect(w, h);
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 CameraParams::View() const {
    Mat4 world = TRS(position, rotation, Vec3(1));
    return glm::inverse(world);
}

Mat4 CameraParams::Projection(float aspect) const {
    // Keeps near above zero and far beyond near, as the projection divides by their difference:
    // near 5 with far 2 uses far 5.001.
    float n = std::max(nearClip, 1e-4f);
    float f = std::max(farClip, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect, n, f);
}

FrustumPlanes CalculateFrustumPlanes(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is in view when -w <= x <= w, and likewise for y and z, so the sums and differences
    // with the w row are the planes.
    Vec4 eq[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    FrustumPlanes out;
    for (int i = 0; i < 6; ++i) {
        Vec3 n(eq[i]);
        float len = glm::length(n);
        if (len > 0) out[static_cast<size_t>(i)] = {n / len, eq[i].w / len};
    }
    return out;
}

FrustumPlanes CalculateFrustumPlanes(const CameraParams& cam, float aspect) {
    return CalculateFrustumPlanes(cam.Projection(aspect) * cam.View());
}

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& box) {
    if (!box.valid()) return false;
    Vec3 c = box.Center(), e = box.Extents();
    for (const Plane& p : planes) {
        // Half the box's reach along the normal. Extents (1, 2, 3) against normal (1, 0, 0) give
        // 1, so a centre 0.5 behind the plane still counts as touching.
        float r = e.x * std::abs(p.normal.x) + e.y * std::abs(p.normal.y) + e.z * std::abs(p.normal.z);
        if (p.SignedDistance(c) + r < 0) return false;
    }
    return true;
}

Vec3 WorldToScreenPoint(const CameraParams& cam, int w, int h, Vec3 world) {
    Rect px = cam.PixelRect(w, h);
    float aspect = px.height > 0 ? px.width / px.height : 1.0f;
    Vec4 clip = cam.Projection(aspect) * cam.View() * Vec4(world, 1);
    Vec3 viewPos = Vec3(cam.View() * Vec4(world, 1));
    float wdiv = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    Vec3 ndc = Vec3(clip) / wdiv;
    return {px.x + (ndc.x * 0.5f + 0.5f) * px.width, px.y + (ndc.y * 0.5f + 0.5f) * px.height, viewPos.z};
}

Vec3 ScreenToWorldPoint(const CameraParams& cam, int w, int h, Vec3 screen) {
    Rect px = cam.PixelRect(w, h);
    float aspect = px.height > 0 ? px.width / px.height : 1.0f;
    float nx = px.width > 0 ? (screen.x - px.x) / px.width * 2 - 1 : 0;
    float ny = px.height > 0 ? (screen.y - px.y) / px.height * 2 - 1 : 0;
    Mat4 proj = cam.Projection(aspect);
    // A point at view depth z: find its clip z by projecting (0, 0, z).
    Vec4 pz = proj * Vec4(0, 0, screen.z, 1);
    float ndcZ = std::abs(pz.w) > 1e-12f ? pz.z / pz.w : 0;
    Mat4 inv = glm::inverse(proj * cam.View());
    Vec4 p = inv * Vec4(nx, ny, ndcZ, 1);
    return Vec3(p) / (std::abs(p.w) > 1e-12f ? p.w : 1e-12f);
}

Ray ScreenPointToRay(const CameraParams& cam, int w, int h, Vec2 screen) {
    float n = std::max(cam.nearClip, 1e-4f);
    Vec3 a = ScreenToWorldPoint(cam, w, h, {screen.x, screen.y, n});
    // A second point one metre deeper gives the direction for both perspective and orthographic
    // views.
    Vec3 b = ScreenToWorldPoint(cam, w, h, {screen.x, screen.y, n + 1.0f});
    return {a, SafeNormalize(b - a)};
}

} // namespace ic
