// Gradient skies, fog and ambient light, and the named sky presets.
//
// Presets are looked up by name (case-sensitive). Built in: "Default", "Day",
// "Dusk", "Night", "Overcast" and the space skies "SpaceScene1" to "SpaceScene4".
// More can be registered at run time or read from a JSON file:
//   { "Name": { "top": [r,g,b], "horizon": [r,g,b], "bottom": [r,g,b],
//               "sun": [r,g,b], "sunSize": deg, "stars": 0..1, "exponent": e,
//               "ambient": [r,g,b], "fog": [r,g,b] }, ... }
#pragma once

#include "engine/math/math.h"

#include <string>
#include <vector>

namespace ic {

struct SkySettings {
    Color top{0.25f, 0.45f, 0.85f, 1};
    Color horizon{0.75f, 0.85f, 0.95f, 1};
    Color bottom{0.35f, 0.33f, 0.30f, 1};
    float exponent = 0.6f;   // gradient sharpness above and below the horizon
    Color sunColor{1.0f, 0.95f, 0.85f, 1};
    float sunSize = 2.5f;    // disc angular radius, degrees (0 = no disc)
    float stars = 0;         // star density 0..1
    Color ambient{0.45f, 0.5f, 0.6f, 1}; // ambient light suggested by this sky
    Color fogColor{0.7f, 0.78f, 0.88f, 1};
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct FogSettings {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.7f, 0.78f, 0.88f, 1};
    float density = 0.01f; // for the exponential modes, per metre
    float start = 20;      // linear mode, metres
    float end = 300;
};

namespace SkyPresets {
// Returns false (and leaves `out` alone) when no preset has that name.
bool Find(const std::string& name, SkySettings& out);
void Register(const std::string& name, const SkySettings& s);
std::vector<std::string> Names();
// Adds the presets of a JSON file; logs and skips bad entries with the file and preset name.
bool LoadFile(const std::string& path, std::string& error);
bool LoadJson(const std::string& text, const std::string& sourceName, std::string& error);
} // namespace SkyPresets

} // namespace ic
