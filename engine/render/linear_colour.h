// Colours are authored in sRGB (scene files, materials, skies, lights); the
// renderer lights in linear space. These decode an authored colour once on
// the CPU, so that uniforms and instance colours reach the shaders linear.
#pragma once

#include "engine/math/math.h"

#include <cmath>

namespace ic {

// The sRGB transfer curve undone: 0..1 in, 0..1 out; values above 1 (HDR
// colours) follow the same power.
inline float SrgbToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline float LinearToSrgb(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

inline Vec3 LinearRgb(const Color& c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)}; }
inline Color LinearColor(const Color& c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a}; }

} // namespace ic
