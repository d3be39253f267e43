/*
 * Keeps a top-down camera over a followed transform and draws the map's frame and markers over
 * that camera's viewport. One value, height, drives both the camera's altitude and its
 * orthographic size, and SetHeight is where it is clamped, applied to the lens and optionally
 * saved. PlaceCamera then uses it for the position, at start, on a change of target and in every
 * LateUpdate. OnGUI projects world positions through the same camera, so the markers line up with
 * the image for any zoom or heading.
 */
#include "packages/minimap/minimap_canvas.h"

#include "engine/prefs/player_prefs.h"
#include "engine/render/draw2d.h"
#include "engine/render/gui.h"

#include <algorithm>
#include <cmath>

namespace minimap {

void MinimapCanvas::SetTarget(ic::Transform* t) {
    target = t;
    PlaceCamera();
}

// Changes height and the lens only; the camera itself moves at the next PlaceCamera. With store
// false nothing is saved.
void MinimapCanvas::SetHeight(float h, bool store) {
    // NaN would pass through std::clamp unchanged, so a non-finite request falls back to the
    // current height.
    if (!std::isfinite(h)) h = height;
    // std::clamp is undefined when its low bound exceeds the high one, so limits entered in the
    // wrong order are swapped here.
    const float lo = std::min(minHeight, maxHeight), hi = std::max(minHeight, maxHeight);
    height = std::clamp(h, lo, hi);
    if (store) ic::PlayerPrefs::SetFloat(kHeightKey, height);
    if (ic::Camera* cam = mapCamera.get()) {
        cam->renderShadows = false; // a small top-down map: the frame's one shadow map is the main view's
        cam->orthographic = true;
        // At the defaults, height 60 gives 60 * 0.5 = 30, so the map spans 60 metres from bottom
        // to top. The floor of 1 keeps the size positive.
        cam->orthographicSize = std::max(1.0f, height * viewPerHeight);
        // The far plane only grows: height 60 asks for at least 170, and zooming in again does not
        // shrink it.
        cam->farClipPlane = std::max(cam->farClipPlane, height * 2 + 50);
    }
}

void MinimapCanvas::Start() {
    // A stored height outside the range is repaired and written back.
    if (ic::PlayerPrefs::HasKey(kHeightKey)) {
        const float stored = ic::PlayerPrefs::GetFloat(kHeightKey, height);
        SetHeight(stored, false);
        // A stored NaN compares unequal to everything, so it is replaced too. A value already in
        // range causes no write.
        if (height != stored) ic::PlayerPrefs::SetFloat(kHeightKey, height);
    } else {
        SetHeight(height, false);
    }
    PlaceCamera();
}

// With the defaults, zooming in from 60 gives 45, 30 and then 25, where the clamp holds it.
void MinimapCanvas::ZoomIn() { SetHeight(height - zoomStep, true); }
void MinimapCanvas::ZoomOut() { SetHeight(height + zoomStep, true); }

void MinimapCanvas::PlaceCamera() {
    ic::Camera* cam = mapCamera.get();
    ic::Transform* t = target.get();
    if (!cam || !t) return;
    float yaw = 0;
    if (rotateWithTarget) {
        const ic::Vec3 f = t->forward();
        // Arguments in x, z order measure the angle from +Z, so facing +X gives 90. A nearly
        // vertical forward has no usable heading and leaves yaw at 0.
        if (f.x * f.x + f.z * f.z > 1e-6f) yaw = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    }
    // Looking straight down, the camera's up (screen top) is the heading.
    cam->transform().SetPositionAndRotation(t->position() + ic::axis::kUp * height, ic::EulerToQuat({90, yaw, 0}));
}

void MinimapCanvas::LateUpdate() { PlaceCamera(); }

void MinimapCanvas::OnGUI() {
    ic::Camera* cam = mapCamera.get();
    // Both results are cleared before the early returns, so a skipped pass does not keep the
    // previous pass's values.
    shownEnemies = 0;
    drawn = false;
    if (!cam || !cam->isActiveAndEnabled() || suspended_) return;
    const float W = float(ic::GUI::screenWidth()), H = float(ic::GUI::screenHeight());
    if (W <= 0 || H <= 0) return;
    drawn = true;
    // The camera's rect is bottom-left based; the GUI is top-left based.
    const ic::Rect vp = cam->rect;
    // The flip turns the rect's top edge into the GUI's y: with vp.y 0.7, vp.height 0.25 and H
    // 1000, the box starts at 50.
    const ic::Rect box{vp.x * W, (1 - vp.y - vp.height) * H, vp.width * W, vp.height * H};
    ic::Draw2D::StrokeRect(box, frameColor, 3);
    // Returns false and leaves out untouched for points behind the camera or outside its viewport.
    auto toGui = [&](ic::Vec3 world, ic::Vec2& out) {
        const ic::Vec3 v = cam->WorldToViewportPoint(world);
        if (v.z <= 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return false;
        out = {box.x + v.x * box.width, box.y + (1 - v.y) * box.height};
        return true;
    };
    // toGui tests only a marker's centre, so the clip trims dots that overlap the frame. No return
    // may come between this and PopClip.
    ic::Draw2D::PushClip(box);
    for (const std::string& tag : enemyTags) {
        for (ic::GameObject* e : ic::FindGameObjectsWithTag(tag)) {
            ic::Vec2 p;
            if (!toGui(e->transform().position(), p)) continue;
            ic::Draw2D::FillCircle(p, markerSize * 0.6f, enemyColor);
            ++shownEnemies;
        }
    }
    if (ic::Transform* t = target.get()) {
        ic::Vec2 c, ahead;
        const ic::Vec3 f = ic::SafeNormalize(ic::ProjectOnPlane(t->forward(), ic::axis::kUp));
        // The heading is found by projecting a second point a tenth of the half size ahead, 3
        // metres at height 60. That makes the arrow right whether or not the map rotates. If
        // either point is off the map, no arrow is drawn.
        if (toGui(t->position(), c) && toGui(t->position() + f * (height * viewPerHeight * 0.1f), ahead)) {
            ic::Vec2 dir = ahead - c;
            const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
            // When the two points nearly coincide, the arrow points up the screen, which is
            // negative y in GUI space.
            dir = len > 1e-4f ? dir / len : ic::Vec2(0, -1);
            const ic::Vec2 side{-dir.y, dir.x};
            const float s = markerSize;
            // The first two corners coincide, so the quad is a triangle. With markerSize 7 its tip
            // lies 11.2 pixels ahead and its base corners 7 back and 7 to each side.
            const ic::Vec2 quad[4] = {c + dir * (1.6f * s), c + dir * (1.6f * s), c - dir * s + side * s,
                                      c - dir * s - side * s};
            ic::Draw2D::FillQuad(quad, playerColor);
        }
    }
    ic::Draw2D::PopClip();
}

void MinimapCanvas::Register() {
    ic::Registry::Get()
        .Component<MinimapCanvas>("MinimapCanvas")
        .Field("target", &MinimapCanvas::target)
        .Field("mapCamera", &MinimapCanvas::mapCamera)
        .Field("height", &MinimapCanvas::height)
        .Field("minHeight", &MinimapCanvas::minHeight)
        .Field("maxHeight", &MinimapCanvas::maxHeight)
        .Field("zoomStep", &MinimapCanvas::zoomStep)
        .Field("viewPerHeight", &MinimapCanvas::viewPerHeight)
        .Field("rotateWithTarget", &MinimapCanvas::rotateWithTarget)
        .Field("enemyTags", &MinimapCanvas::enemyTags)
        .Field("frameColor", &MinimapCanvas::frameColor)
        .Field("playerColor", &MinimapCanvas::playerColor)
        .Field("enemyColor", &MinimapCanvas::enemyColor)
        .Field("markerSize", &MinimapCanvas::markerSize)
        .Field("shownEnemies", &MinimapCanvas::shownEnemies, ic::StateOnly())
        .Field("drawn", &MinimapCanvas::drawn, ic::StateOnly())
        .Handler("ZoomIn", &MinimapCanvas::ZoomIn)
        .Handler("ZoomOut", &MinimapCanvas::ZoomOut);
}

void RegisterMinimapTypes() { MinimapCanvas::Register(); }

} // namespace minimap
