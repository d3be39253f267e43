/*
 * Implements the vector, angle and rotation helpers as free functions that share no state. Public
 * angles are in degrees and become radians only around the glm and std trigonometry. The rotation
 * helpers build on each other: EulerToQuat chains three AngleAxis turns, and RotateTowards
 * measures with QuatAngle before it interpolates. Many helpers test for tiny lengths first and
 * return a neutral value, such as the identity or zero, where a division would give NaN.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

namespace ic {

Quat AngleAxis(float degrees, Vec3 ax) {
    float len = glm::length(ax);
    if (len <= 0) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, ax / len);
}

Quat EulerToQuat(Vec3 d) {
    return AngleAxis(d.y, axis::kUp) * AngleAxis(d.x, axis::kRight) * AngleAxis(d.z, axis::kForward);
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (a < 0) a += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 after the addition; snapping to 0 keeps
    // the result below 360.
    if (a >= 360.0f - 1e-4f) a = 0;
    return a;
}

Vec3 QuatToEuler(Quat q) {
    // R = Ry(yaw) * Rx(pitch) * Rz(roll). With m = mat3(q) (column-major m[col][row]):
    // m[2][1] = -sin(pitch); m[2][0] = cos(p) sin(y); m[2][2] = cos(p) cos(y);
    // m[0][1] = cos(p) sin(r); m[1][1] = cos(p) cos(r).
    Mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine just past 1, where asin would return NaN.
    float sp = std::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sp);
    float yaw, roll;
    if (std::fabs(sp) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into yaw.
        roll = 0;
        // At pitch +-90 yaw and roll turn about the same axis. With roll 0 the first column is
        // (cos yaw, 0, -sin yaw), which gives yaw directly.
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    // up x forward is right in this frame: cross(+Y, +Z) = +X.
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // forward parallel to up: pick any perpendicular right.
        r = glm::cross(std::fabs(f.y) < 0.9f ? axis::kUp : axis::kForward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    Mat3 m(r, u, f); // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (glm::length(a) == 0 || glm::length(b) == 0) return Quat(1, 0, 0, 0);
    float d = glm::dot(a, b);
    if (d > 0.999999f) return Quat(1, 0, 0, 0);
    // Opposite directions have no unique axis and a zero cross product, so take a half turn about
    // any perpendicular; kUp steps in when a lies along X.
    if (d < -0.999999f) {
        Vec3 ax = glm::cross(axis::kRight, a);
        if (glm::length(ax) < 1e-6f) ax = glm::cross(axis::kUp, a);
        return glm::angleAxis(kPi, glm::normalize(ax));
    }
    Vec3 c = glm::cross(a, b);
    // (1 + cos, a x b) is the half-angle quaternion up to scale. For 90 degrees, w = 1 normalises
    // to 0.707 = cos 45.
    return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

float QuatAngle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value; the min keeps acos in its domain.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = QuatAngle(from, to);
    if (angle <= 1e-5f) return to;
    // A turn of 90 degrees with a limit of 30 interpolates by 1/3; the min prevents overshoot.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 SafeNormalize(Vec3 v) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0);
}

float Angle(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(Vec3 a, Vec3 b, Vec3 ax) {
    float ang = Angle(a, b);
    // Left-handed: positive about +Y turns +Z toward +X, and cross(+Z, +X) = +Y in glm's
    // (right-handed) formula, so the sign test uses cross(a, b) directly.
    return glm::dot(glm::cross(a, b), ax) < 0 ? -ang : ang;
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 n) {
    float l2 = glm::dot(n, n);
    if (l2 < 1e-12f) return v;
    // Dividing by the squared length lets n have any non-zero length.
    return v - n * (glm::dot(v, n) / l2);
}

Vec3 MoveTowards(Vec3 c, Vec3 t, float maxD) {
    Vec3 d = t - c;
    float len = glm::length(d);
    if (len <= maxD || len < 1e-9f) return t;
    return c + d / len * maxD;
}

float MoveTowards(float c, float t, float maxD) {
    if (std::fabs(t - c) <= maxD) return t;
    return c + (t > c ? maxD : -maxD);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// floor also wraps negatives: Repeat(-30, 360) = -30 + 360 = 330.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
float DeltaAngle(float c, float t) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, then -20.
    float d = Repeat(t - c, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Polynomial approximation of exp(-x), the decay of a critically damped spring.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float orig = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True once the step passes the real target; it then stops there with zero velocity.
    if ((orig - current > 0) == (out > orig)) {
        out = orig;
        velocity = dt > 0 ? (out - orig) / dt : 0;
    }
    return out;
}

Vec3 SmoothDamp(Vec3 c, Vec3 t, Vec3& v, float st, float dt, float ms) {
    // Axes are damped separately, so ms limits each component, not the length of the velocity.
    return {SmoothDamp(c.x, t.x, v.x, st, dt, ms), SmoothDamp(c.y, t.y, v.y, st, dt, ms),
            SmoothDamp(c.z, t.z, v.z, st, dt, ms)};
}

Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns of the rotation equals R * S, so scale applies first, then rotation,
    // then translation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1);
    return m;
}

std::string ToString(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

} // namespace ic
