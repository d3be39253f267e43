/*
 * Drives an orbit camera from state kept between frames: yaw, pitch, distance, the last pinch span
 * and the last shake offset. LateUpdate reads the pinch before the look input, because a pinch
 * must mute the pad's drag. It then glides toward the goal, shortens the result on a collision and
 * adds the shake last. Shake is static and feeds the CameraShake of each camera in reach, which
 * the next LateUpdate plays out.
 */
#include "game/player/camera_controll.h"

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/combat/combat_hooks.h"
#include "packages/joystick/virtual_input.h"

#include <algorithm>
#include <cmath>

namespace game {

using ic::Vec2;
using ic::Vec3;

namespace {
constexpr const char* kLookX = "Mouse X";
constexpr const char* kLookY = "Mouse Y";
constexpr const char* kZoom = "Mouse ScrollWheel";
} // namespace

// Hits add up but saturate: 0.7 followed by 0.6 gives 1.
void CameraShake::Add(float amount) {
    if (!(amount > 0)) return; // also refuses NaN
    strength_ = std::min(1.0f, strength_ + amount);
}

// With a zero `dt` neither strength nor phase moves, so the offset holds still. Full strength runs
// out after 1 / 1.8, about 0.56 s.
Vec3 CameraShake::Step(float dt) {
    if (dt > 0) {
        strength_ = std::max(0.0f, strength_ - decay * dt);
        time_ += dt;
    }
    if (strength_ <= 0) return Vec3(0.0f);
    // Squaring softens weak shakes: strength 0.5 gives 0.075 m against 0.3 m at full strength. The
    // sine weights 0.6 and 0.4 sum to 1, so neither axis exceeds `a`.
    const float a = strength_ * strength_ * amplitude;
    // Two unrelated frequencies per axis: a jitter without a visible rhythm.
    const float sx = std::sin(time_ * 47.0f) * 0.6f + std::sin(time_ * 83.0f + 1.7f) * 0.4f;
    const float sy = std::sin(time_ * 59.0f + 0.6f) * 0.6f + std::sin(time_ * 97.0f + 2.9f) * 0.4f;
    return Vec3(sx * a, sy * a, 0);
}

void CameraControll::Shake(const Vec3& where, float strength, float reach) {
    // Keeps zero, negative and NaN out of the division below.
    if (!(reach > 0)) return;
    for (CameraControll* c : ic::FindObjectsOfType<CameraControll>()) {
        const float d = glm::distance(c->transform().position(), where);
        // Linear falloff: strength 0.8 with reach 20 adds 0.6 at 5 m.
        if (d < reach) c->shake_.Add(strength * (1 - d / reach));
    }
}

// Yaw and pitch start from the object's placed rotation, so the view begins where the scene put
// it. Freezing the body's rotation leaves turning to LateUpdate.
void CameraControll::Start() {
    const Vec3 e = transform().eulerAngles();
    x = ic::Repeat(e.y, 360);
    y = ic::Repeat(e.x, 360);
    if (auto* rb = GetComponent<ic::Rigidbody>()) rb->setFreezeRotation(true);
    // The on-screen controls' look pad, when the scene has one.
    for (joystick::TouchPad* p : ic::FindObjectsOfType<joystick::TouchPad>(true))
        if (p->Answers(kLookX)) {
            pad_ = p;
            break;
        }
}

// Removes at most one full turn, so 370 becomes 10, which limits of 20..80 raise to 20. The inner
// max keeps std::clamp's bounds in order; when they are reversed, `min` wins.
float CameraControll::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, std::max(min, max));
}

// An object without a Camera component counts as on.
bool CameraControll::CameraOn() const {
    const ic::Camera* c = GetComponent<ic::Camera>();
    return !c || c->enabled();
}

float CameraControll::PinchFactor(bool& pinching) {
    pinching = false;
    joystick::TouchPad* pad = pad_.get();
    const bool padUp = pad && pad->isActiveAndEnabled();
    // Without a pad the area is made so large that it takes in the whole screen.
    const ic::Rect area = padUp ? pad->ScreenArea() : ic::Rect{-1e9f, -1e9f, 2e9f, 2e9f};
    const ic::Input& in = ic::Input::Get();
    // Two fingers, both on the look pad (or anywhere without one), neither just landed.
    const Vec2* p[2] = {nullptr, nullptr};
    int n = 0;
    bool fresh = false;
    for (const ic::Touch& t : in.touches()) {
        if (t.phase == ic::TouchPhase::Ended || t.phase == ic::TouchPhase::Canceled) continue;
        if (!area.contains(t.position)) continue;
        if (n < 2) p[n] = &t.position;
        // Counts beyond the two stored positions, so a third finger makes `n` 3 and ends the
        // pinch.
        ++n;
        fresh = fresh || t.phase == ic::TouchPhase::Began;
    }
    if (n != 2) {
        // Forgets the span, so the next pinch cannot be measured against an old one.
        pinchSpan_ = 0;
        return 1;
    }
    pinching = true;
    const float span = glm::length(*p[0] - *p[1]);
    const float before = pinchSpan_;
    pinchSpan_ = span;
    // The first frame of a pair only records its span, which avoids a zoom jump; spans of a pixel
    // or less would give wild ratios. Afterwards, 200 to 250 pixels gives 0.8, taking a distance
    // of 10 to 8.
    if (fresh || before <= 1 || span <= 1) return 1;
    return before / span; // fingers apart: nearer
}

// Sources are tried in order: an active pad, a held pointer, then the axes with the mouse at rest.
Vec2 CameraControll::LookInput(bool pinching) {
    const ic::Input& in = ic::Input::Get();
    // Read through the joystick package: the look pad's drag while a finger is on it.
    const Vec2 v{joystick::VirtualInput::GetAxis(kLookX), joystick::VirtualInput::GetAxis(kLookY)};
    joystick::TouchPad* pad = pad_.get();
    const bool padUp = pad && pad->isActiveAndEnabled();
    if (padUp && pad->active()) {
        // The pad's drag bypasses the platform axes: give it their scale (the player's
        // camera sensitivity and invert-look) here.
        if (pinching) return {0, 0};
        return {v.x * in.AxisScale(kLookX), v.y * in.AxisScale(kLookY)};
    }
    if (in.GetMouseButton(0)) {
        // Held on the stick or a button of the on-screen controls: not a look drag.
        return padUp ? Vec2{0, 0} : v;
    }
    // Pointer up: mouse motion alone does not turn the camera; the stick does.
    const Vec2 d = in.MouseDelta();
    return d.x == 0 && d.y == 0 ? v : Vec2{0, 0};
}

void CameraControll::LateUpdate() {
    ic::Transform* t = target.get();
    if (!t || !cam) return;
    const float dt = ic::Time::deltaTime();
    // Only input is skipped here; following the target, collision and shake still run, so a
    // switched-off camera keeps its place.
    if (dt > 0 && CameraOn()) {
        ic::Input& in = ic::Input::Get();
        bool pinching = false;
        const float pinch = PinchFactor(pinching);
        const float lo = float(minDistance), hi = float(std::max(minDistance, maxDistance));
        // Scrolling scales with distance: an input of 0.1 moves 10 to 9, and 20 to 18.
        distance = std::clamp(distance - in.GetAxis(kZoom) * distance, lo, hi);
        if (pinch != 1) distance = std::clamp(distance * pinch, lo, hi);
        const Vec2 look = LookInput(pinching);
        // Look input is already an amount per frame, so it is not multiplied by `dt`. One unit
        // turns 175 * 0.02 = 3.5 degrees.
        x += look.x * xSpeed * 0.02f;
        y -= look.y * ySpeed * 0.02f;
    }
    y = ClampAngle(y, float(yMinLimit), float(yMaxLimit));
    const ic::Quat rotation = ic::EulerToQuat({y, x, 0});
    const Vec3 from = t->position();
    const Vec3 goal = from + rotation * Vec3(0, 0, -distance);
    // At speed 5, a 0.02 s frame covers a tenth of the remaining way; the cap stops frames longer
    // than 0.2 s from overshooting.
    const float f = std::min(dt * float(cameraSpeed), 1.0f);
    // Last frame's shake is taken off first, otherwise it would leak into the glide and make the
    // camera drift.
    Vec3 at = ic::Lerp(transform().position() - shakeOffset_, goal, f);

    if (collisionLayers.bits != 0) {
        const Vec3 away = at - from;
        const float length = glm::length(away);
        ic::RaycastHit hit;
        // The length check avoids dividing by zero when the camera sits on the target.
        if (length > 1e-4f && ic::Physics::SphereCast(from, collisionRadius, away / length, hit, length,
                                                      collisionLayers.bits, ic::QueryTriggerInteraction::Ignore))
            at = from + away / length * hit.distance;
    }
    // Rotated into the camera's axes and stored, so the next frame can subtract exactly what was
    // added.
    shakeOffset_ = rotation * shake_.Step(dt);
    transform().setPosition(at + shakeOffset_);
    transform().setRotation(rotation);
}

void CameraControll::Register() {
    using C = CameraControll;
    // Combat code reaches the shake through this hook, which is set only once Register has run.
    CombatHooks::shake = &CameraControll::Shake;
    ic::Registry::Get()
        .Component<C>("CameraControll")
        .Field("target", &C::target)
        .Field("cam", &C::cam)
        .Field("distance", &C::distance)
        .Field("cameraSpeed", &C::cameraSpeed)
        .Field("xSpeed", &C::xSpeed)
        .Field("ySpeed", &C::ySpeed)
        .Field("yMinLimit", &C::yMinLimit)
        .Field("yMaxLimit", &C::yMaxLimit)
        .Field("minDistance", &C::minDistance)
        .Field("maxDistance", &C::maxDistance)
        .Field("x", &C::x, ic::StateOnly())
        .Field("y", &C::y, ic::StateOnly())
        .Field("collisionLayers", &C::collisionLayers)
        .Field("collisionRadius", &C::collisionRadius);
}

} // namespace game
