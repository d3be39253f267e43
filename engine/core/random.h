// The one seedable random source of the engine. Game code draws every random
// number from here so a seeded headless run repeats exactly.
#pragma once

#include "engine/math/math.h"

#include <cstdint>

namespace ic::Random {

void Seed(uint64_t seed);
// Uniform integer in [min, max); returns min when max <= min.
int Range(int min, int max);
// Uniform float in [min, max] (inclusive).
float Range(float min, float max);
// Uniform float in [0, 1].
float Value();
// Uniformly distributed rotation.
Quat Rotation();
// Uniform point inside a unit sphere / on a unit circle disc.
Vec3 InsideUnitSphere();
Vec2 InsideUnitCircle();

} // namespace ic::Random
