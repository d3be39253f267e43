/*
 * Reads the physics settings from JSON text or from a file into a settings object that the caller
 * has prepared. Keys that are absent leave their value alone, and the first bad value stops the
 * parse with an error that names the source and the place in the document. Layer names are looked
 * up in the same object that is being filled, so they must be in it before the call.
 */
#include "engine/physics/physics_world.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace ic {

namespace {

using nlohmann::json;

// A layer given as a number or as a layer name; -1 when neither.
int ReadLayer(const json& v, const PhysicsSettings& s) {
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        // The range is tested on 64 bits, before the narrowing: 4294967297 cast straight to int
        // would pass as layer 1.
        return (n >= 0 && n < kLayerCount) ? int(n) : -1;
    }
    if (v.is_string()) return s.LayerFromName(v.get<std::string>());
    return -1;
}

} // namespace

// Writes into out as it goes, so after a false return the keys read before the error are already
// applied. Parse into a copy to get all or nothing.
bool ParsePhysicsSettings(const std::string& text, const std::string& sourceName, PhysicsSettings& out,
                          std::string& error) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = sourceName + ": not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = sourceName + ": the top level must be an object";
        return false;
    }
    auto fail = [&](const std::string& where, const std::string& what) {
        error = sourceName + ": " + where + ": " + what;
        return false;
    };
    if (auto it = doc.find("gravity"); it != doc.end()) {
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number())
            return fail("/gravity", "expected three numbers");
        out.gravity = Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    }
    for (const char* key : {"queriesHitTriggers", "sleeping"}) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_boolean()) return fail(std::string("/") + key, "expected true or false");
        (std::string(key) == "sleeping" ? out.sleeping : out.queriesHitTriggers) = it->get<bool>();
    }
    if (doc.contains("layers")) return fail("/layers", "layer names are kept in layers.json");
    if (auto it = doc.find("ignoreLayerCollisions"); it != doc.end()) {
        if (!it->is_array()) return fail("/ignoreLayerCollisions", "expected a list of layer pairs");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& pair = (*it)[i];
            // The index goes into the error: an unknown second layer in the third pair is reported
            // at /ignoreLayerCollisions/2/1.
            const std::string where = "/ignoreLayerCollisions/" + std::to_string(i);
            if (!pair.is_array() || pair.size() != 2) return fail(where, "expected a pair of layers");
            const int a = ReadLayer(pair[0], out), b = ReadLayer(pair[1], out);
            if (a < 0) return fail(where + "/0", "unknown layer " + pair[0].dump());
            if (b < 0) return fail(where + "/1", "unknown layer " + pair[1].dump());
            // Clears both directions, so a pair needs to be listed in one order only.
            out.SetLayerCollision(a, b, false);
        }
    }
    return true;
}

bool LoadPhysicsSettings(const std::string& path, PhysicsSettings& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParsePhysicsSettings(text.str(), path, out, error);
}

} // namespace ic
