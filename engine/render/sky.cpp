/*
 * Keeps a process-wide table of named sky settings that starts with the built-in gradients and
 * grows or changes through registration and JSON. Lookups, registrations and name listings take
 * one mutex around the table and hand out copies, so no caller keeps a reference into it. JSON
 * text is parsed, each entry is read over a default-built setting, and good entries go through the
 * same registration as code does. A bad entry does not undo the ones around it, so a load can
 * report failure and still have changed the table.
 */
#include "engine/render/sky.h"
#include "engine/core/json_text.h"

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace ic::SkyPresets {

namespace {
// Guards the map behind Table(). It is not recursive, so code holding it must not call Find,
// Register or Names; the JSON loader takes no lock itself and lets Register lock once per preset.
std::mutex gMutex;

// Fills in the built-in presets on the first call, through a function-local static, so no start-up
// step is needed. The reference is to the live map: callers hold gMutex for as long as they use
// it.
std::map<std::string, SkySettings>& Table() {
    static std::map<std::string, SkySettings> table = [] {
        std::map<std::string, SkySettings> t;
        SkySettings def;
        t["Default"] = def;
        SkySettings day = def;
        day.top = {0.18f, 0.42f, 0.9f, 1};
        day.horizon = {0.7f, 0.85f, 1.0f, 1};
        t["Day"] = day;
        SkySettings dusk;
        dusk.top = {0.2f, 0.18f, 0.45f, 1};
        dusk.horizon = {0.98f, 0.55f, 0.3f, 1};
        dusk.bottom = {0.2f, 0.12f, 0.1f, 1};
        dusk.sunColor = {1.0f, 0.6f, 0.3f, 1};
        dusk.sunSize = 4;
        dusk.ambient = {0.5f, 0.38f, 0.35f, 1};
        dusk.fogColor = {0.8f, 0.5f, 0.35f, 1};
        t["Dusk"] = dusk;
        SkySettings night;
        night.top = {0.01f, 0.02f, 0.06f, 1};
        night.horizon = {0.06f, 0.08f, 0.16f, 1};
        night.bottom = {0.02f, 0.02f, 0.03f, 1};
        night.sunColor = {0.8f, 0.85f, 1.0f, 1};
        night.sunSize = 1.5f;
        night.stars = 0.6f;
        night.ambient = {0.12f, 0.14f, 0.22f, 1};
        night.fogColor = {0.05f, 0.06f, 0.1f, 1};
        t["Night"] = night;
        SkySettings overcast;
        overcast.top = {0.55f, 0.58f, 0.62f, 1};
        overcast.horizon = {0.72f, 0.74f, 0.76f, 1};
        overcast.bottom = {0.4f, 0.4f, 0.4f, 1};
        overcast.sunSize = 0;
        overcast.ambient = {0.55f, 0.56f, 0.58f, 1};
        overcast.fogColor = {0.7f, 0.72f, 0.74f, 1};
        t["Overcast"] = overcast;
        // The skies of the four environments (the gameplay scene's sky
        // switcher picks one by the stored environment): the day city's hazy
        // blue, the night city's dark blue with stars, the desert's warm dust
        // and the snow field's white-blue. Each one's ambient and fog colour
        // match it; the environments' own RenderSettings set the same.
        struct Env {
            Color top, horizon, bottom, sun, ambient;
            float sunSize, stars;
        };
        const Env envs[4] = {
            {{0.31f, 0.53f, 0.82f, 1}, {0.79f, 0.85f, 0.90f, 1}, {0.55f, 0.57f, 0.60f, 1}, {1.0f, 0.96f, 0.88f, 1},
             {0.62f, 0.70f, 0.80f, 1}, 2.0f, 0.0f},
            {{0.02f, 0.04f, 0.11f, 1}, {0.10f, 0.14f, 0.25f, 1}, {0.04f, 0.05f, 0.08f, 1}, {0.75f, 0.82f, 1.0f, 1},
             {0.22f, 0.27f, 0.44f, 1}, 1.6f, 0.7f},
            {{0.36f, 0.56f, 0.80f, 1}, {0.86f, 0.74f, 0.58f, 1}, {0.60f, 0.50f, 0.38f, 1}, {1.0f, 0.92f, 0.78f, 1},
             {0.70f, 0.68f, 0.62f, 1}, 2.4f, 0.0f},
            {{0.50f, 0.66f, 0.86f, 1}, {0.88f, 0.92f, 0.97f, 1}, {0.80f, 0.84f, 0.90f, 1}, {1.0f, 0.98f, 0.95f, 1},
             {0.66f, 0.74f, 0.86f, 1}, 2.0f, 0.0f},
        };
        for (int i = 0; i < 4; ++i) {
            SkySettings s;
            s.top = envs[i].top;
            s.horizon = envs[i].horizon;
            s.bottom = envs[i].bottom;
            s.exponent = 0.45f;
            s.sunColor = envs[i].sun;
            s.sunSize = envs[i].sunSize;
            s.stars = envs[i].stars;
            s.ambient = envs[i].ambient;
            // Fog reuses the horizon colour, which is why Env has no fog member: distant geometry
            // fades into the sky behind it.
            s.fogColor = envs[i].horizon;
            t["SpaceScene" + std::to_string(i + 1)] = s;
        }
        return t;
    }();
    return table;
}

// A missing key counts as success and leaves `out` as it was, so a preset may name just the fields
// it changes. Alpha defaults to 1: [0.2, 0.4, 0.6] gives {0.2, 0.4, 0.6, 1}. `out` is written
// after all elements have passed, so a failure never leaves it half changed.
bool ReadColor(const nlohmann::json& j, const char* key, Color& out) {
    if (!j.contains(key)) return true;
    const auto& a = j[key];
    if (!a.is_array() || a.size() < 3 || a.size() > 4) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < a.size(); ++i) {
        if (!IsFloatNumber(a[i])) return false;
        v[i] = a[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ReadFloat(const nlohmann::json& j, const char* key, float& out) {
    if (!j.contains(key)) return true;
    if (!IsFloatNumber(j[key])) return false;
    out = j[key].get<float>();
    return true;
}
} // namespace

bool Find(const std::string& name, SkySettings& out) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto& t = Table();
    auto it = t.find(name);
    if (it == t.end()) return false;
    out = it->second;
    return true;
}

// Inserts or overwrites, so a name used again replaces the earlier preset, built-in ones included.
void Register(const std::string& name, const SkySettings& s) {
    std::lock_guard<std::mutex> lock(gMutex);
    Table()[name] = s;
}

// The map is ordered, so the names come out sorted, not in order of registration.
std::vector<std::string> Names() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<std::string> out;
    for (const auto& [n, s] : Table()) out.push_back(n);
    return out;
}

static bool LoadJsonUnchecked(const std::string& text, const std::string& src, std::string& error) {
    nlohmann::json j;
    if (!ParseJsonText(text, src, j, error)) return false;
    if (!j.is_object()) {
        error = src + ": sky presets must be a JSON object of named presets";
        return false;
    }
    bool allOk = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Starts from the struct's defaults, not from a preset already registered under this name:
        // an entry "Day" with only "top" replaces the built-in Day, and its horizon becomes the
        // default one.
        SkySettings s;
        const auto& p = it.value();
        // The chain stops at the first bad field. `s` may be partly filled by then, but it is
        // dropped because Register is not reached.
        bool ok = p.is_object() && ReadColor(p, "top", s.top) && ReadColor(p, "horizon", s.horizon) &&
                  ReadColor(p, "bottom", s.bottom) && ReadColor(p, "sun", s.sunColor) &&
                  ReadColor(p, "ambient", s.ambient) && ReadColor(p, "fog", s.fogColor) &&
                  ReadFloat(p, "sunSize", s.sunSize) && ReadFloat(p, "stars", s.stars) &&
                  ReadFloat(p, "exponent", s.exponent);
        if (!ok) {
            Log::Warning(src + ": sky preset \"" + it.key() + "\" has a bad value; skipped");
            // Each bad entry overwrites `error`, so after several it describes the last one, while
            // the log has a warning for each.
            error = src + ": sky preset \"" + it.key() + "\" has a bad value";
            allOk = false;
            continue;
        }
        Register(it.key(), s);
    }
    return allOk;
}

// Presets registered before an exception stay in the table.
bool LoadJson(const std::string& text, const std::string& src, std::string& error) {
    // The JSON layer throws on a value of the wrong kind: every such case is an error of the file.
    try {
        return LoadJsonUnchecked(text, src, error);
    } catch (const std::exception& e) {
        error = src + ": " + JsonErrorText(e);
        return false;
    }
}

bool LoadFile(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot open file";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    // The path doubles as the source name, so messages about presets begin with the file they came
    // from.
    return LoadJson(ss.str(), path, error);
}

} // namespace ic::SkyPresets
