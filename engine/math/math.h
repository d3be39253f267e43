// Math types and the engine's spatial conventions.
//
// Conventions (used everywhere in the engine and the game):
//   - Left-handed coordinates: +X is right, +Y is up, +Z is forward.
//   - Angles in scene files, fields and Euler helpers are in degrees.
//   - Positive rotations: yaw (about +Y) +90 turns forward (+Z) into right (+X);
//     pitch (about +X) +90 turns forward into down (-Y); roll (about +Z) +90
//     turns up (+Y) into left (-X). These are glm's ordinary rotation matrices
//     read in a left-handed frame, so glm::angleAxis can be used as it is.
//   - Euler angles (x = pitch, y = yaw, z = roll) are applied roll first, then
//     pitch, then yaw: q = yaw(y) * pitch(x) * roll(z).
//   - Quaternions are glm::quat; q * v rotates v. Composition a * b applies b first.
//   - The renderer converts to OpenGL's clip space; nothing outside engine/render
//     needs to know OpenGL is right-handed.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace ic {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Vec4 vec() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

// Screen or UI rectangle: x, y is the top-left (GUI) or bottom-left corner
// depending on the space that uses it; width and height are sizes.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// A set of up to 32 layers, bit n = layer n.
struct LayerMask {
    uint32_t bits = 0;
    bool has(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

namespace axis {
constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};
} // namespace axis

// Rotation by Euler angles in degrees, in the order described above.
Quat EulerToQuat(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), such that EulerToQuat gives q back.
Vec3 QuatToEuler(Quat q);
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = axis::kUp);
// Smallest rotation turning direction `from` into direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
// Angle between two rotations in degrees.
float QuatAngle(Quat a, Quat b);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Quat Slerp(Quat a, Quat b, float t);

// Unsigned angle between two vectors in degrees (0 when either is zero).
float Angle(Vec3 a, Vec3 b);
// Angle from a to b about `axis` in degrees, -180..180.
float SignedAngle(Vec3 a, Vec3 b, Vec3 axis);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 SafeNormalize(Vec3 v);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t); // t clamped to 0..1
Vec3 Lerp(Vec3 a, Vec3 b, float t);    // t clamped to 0..1
Color Lerp(Color a, Color b, float t); // t clamped to 0..1
float InverseLerp(float a, float b, float v);
float Clamp01(float v);
float Repeat(float t, float length);
// Shortest difference between two angles in degrees, -180..180.
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);

// Transform matrix from translation, rotation and scale.
Mat4 TRS(Vec3 t, Quat r, Vec3 s);

std::string ToString(Vec3 v);

} // namespace ic
