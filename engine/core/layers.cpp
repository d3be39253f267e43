/*
 * Maps the 32 layer numbers to names and back. The table is read on first use and cached for the
 * current assets folder; each lookup goes through Current(), which reads it again when the folder
 * has changed. A missing or refused file leaves the built-in names in place, and a refused one
 * also leaves a message that Load passes on.
 */
#include "engine/core/engine.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

#include <array>
#include <cctype>

namespace ic {

// ---------------------------------------------------------------------------
// Layers: one table of 32 names, read from assets/layers.json

namespace Layers {
namespace {

constexpr const char* kFile = "layers.json";

struct Table {
    std::array<std::string, 32> names;
    std::string root;   // the assets folder the table was read from
    bool loaded = false;
    std::string error;  // why the file was refused, empty when it was read
};

Table& T() {
    static Table t;
    return t;
}

// The slots not set here stay empty, which means "no name".
void BuiltIn(Table& t) {
    t.names = {};
    t.names[0] = "Default";
    t.names[1] = "TransparentFX";
    t.names[2] = "Ignore Raycast";
    t.names[4] = "Water";
    t.names[5] = "UI";
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Reads the file into `names`; false with the file and the place in `error`.
bool Parse(const std::string& text, std::array<std::string, 32>& names, std::string& error) {
    Json doc;
    if (!ParseJsonText(text, kFile, doc, error)) return false;
    auto fail = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + what;
        return false;
    };
    if (!doc.is_object())
        return fail("", "expected an object of layer numbers to names ({\"8\": \"Player\"}), got " + JsonExcerpt(doc));
    names = {};
    for (auto& [key, value] : doc.items()) {
        if (key == "comment") continue;
        const std::string where = "layer \"" + json_text_detail::Cut(key, 40) + "\": ";
        // The length test comes before std::stoi, so a long run of digits cannot overflow it. A
        // leading zero is refused because "08" and "8" would be two keys for one layer.
        if (!AllDigits(key) || key.size() > 2 || std::stoi(key) > 31 || (key.size() == 2 && key[0] == '0'))
            return fail(where, "layer numbers run from 0 to 31");
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            return fail(where, "expected a layer name, got " + JsonExcerpt(value));
        const std::string& name = value.get_ref<const std::string&>();
        // Keeps names and layer numbers apart: a text of digits can only mean a number.
        if (AllDigits(name)) return fail(where, "a layer name cannot be a number (\"" + name + "\")");
        if (name.size() > 64) return fail(where, "a layer name has at most 64 characters");
        // Unset slots are empty and an empty name was refused above, so a match here is a real
        // duplicate.
        for (int i = 0; i < 32; ++i)
            if (names[size_t(i)] == name)
                return fail(where, "\"" + name + "\" already names layer " + std::to_string(i));
        names[size_t(std::stoi(key))] = name;
    }
    return true;
}

// The table of the current assets folder, read when the folder changed.
Table& Current() {
    Table& t = T();
    if (t.loaded && t.root == Assets::Root()) return t;
    // Set before reading, so that a missing or refused file is reported once and not at every
    // lookup.
    t.loaded = true;
    t.root = Assets::Root();
    t.error.clear();
    BuiltIn(t);
    if (!Assets::Exists(kFile)) {
        Log::Info(std::string(kFile) + " not found in " + t.root + ": using the built-in layer names");
        return t;
    }
    std::string text, error;
    // Parsed into a separate array, because a file refused halfway has already filled some names.
    std::array<std::string, 32> names;
    if (!Assets::ReadText(kFile, text, error) || !Parse(text, names, error)) {
        t.error = error;
        Log::Error(error + " (using the built-in layer names)");
        return t;
    }
    // The file replaces the built-in names and does not add to them: with just {"8": "Player"},
    // layer 0 has no name.
    t.names = names;
    return t;
}

} // namespace

// Forces a fresh read, which drops names given through SetName. A missing file is not an error and
// returns true.
bool Load(std::string& error) {
    T().loaded = false;
    const Table& t = Current();
    error = t.error;
    return error.empty();
}

// Exact, case-sensitive match; -1 for an empty or unknown name. If SetName gave two layers one
// name, the lower number wins.
int NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const Table& t = Current();
    for (int i = 0; i < 32; ++i)
        if (t.names[size_t(i)] == name) return i;
    return -1;
}

std::string LayerToName(int layer) { return layer >= 0 && layer < 32 ? Current().names[size_t(layer)] : std::string(); }

void SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Current().names[size_t(layer)] = name;
}

} // namespace Layers

} // namespace ic
