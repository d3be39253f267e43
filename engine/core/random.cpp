/*
 * Draws random integers, floats, rotations and points from one shared 64-bit Mersenne Twister. The
 * draws advance the same generator, so adding, removing or reordering a call changes the values
 * that follow. Without a call to Seed the sequence starts from a fixed seed.
 */
#include "engine/core/random.h"

#include <random>

namespace ic::Random {

namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g(12345);
    return g;
}
} // namespace

void Seed(uint64_t seed) { Gen().seed(seed); }

int Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1, which cannot overflow because max > min
    // here.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Gen());
}

float Range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * Value();
}

float Value() {
    // 24 random bits give every float step in [0, 1] including both ends.
    uint64_t bits = Gen()() >> 40;
    return float(double(bits) / double((1u << 24) - 1));
}

Quat Rotation() {
    // Shoemake's uniform random quaternion.
    float u1 = Value(), u2 = Value() * 2 * kPi, u3 = Value() * 2 * kPi;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::normalize(Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Vec3 InsideUnitSphere() {
    // Rejection sampling: about 48 of 100 points miss the sphere and are redrawn, so the number of
    // draws varies.
    for (;;) {
        Vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1) return p;
    }
}

Vec2 InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1) return p;
    }
}

} // namespace ic::Random
