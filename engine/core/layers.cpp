#include "engine/core/engine.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace ic {

// ---------------------------------------------------------------------------
// Layers

namespace Layers {
namespace {
std::string& NameSlot(int l) {
    static std::string names[32];
    static bool init = [] {
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        // Project layers: assets/layers.json {"8": "Ground", ...}
        std::string text, err;
        if (Assets::Exists("layers.json") && Assets::ReadText("layers.json", text, err)) {
            try {
                Json j = Json::parse(text);
                for (auto& [k, v] : j.items()) {
                    int idx = std::stoi(k);
                    if (idx >= 0 && idx < 32 && v.is_string()) names[idx] = v.get<std::string>();
                }
            } catch (const std::exception& e) {
                Log::Error(std::string("layers.json: ") + e.what());
            }
        }
        return true;
    }();
    (void)init;
    return names[l];
}
} // namespace
int NameToLayer(std::string_view name) {
    for (int i = 0; i < 32; ++i)
        if (NameSlot(i) == name) return i;
    return -1;
}
std::string LayerToName(int layer) { return layer >= 0 && layer < 32 ? NameSlot(layer) : std::string(); }
void SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) NameSlot(layer) = name;
}
} // namespace Layers

} // namespace ic
