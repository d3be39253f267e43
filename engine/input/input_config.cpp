/*
 * Turns the text of an input configuration into an InputConfig and translates device names into
 * the codes stored in it. LoadInputConfig reads the file and passes the text to ParseInputConfig,
 * which wraps the real parser so that exceptions become error text. The parser walks the JSON tree
 * with a Checker that gathers problems instead of stopping at the first, and the caller's
 * InputConfig is replaced only when there are none. The name lookups ignore case and return -1 for
 * an unknown name, which the Checker turns into a problem.
 */
#include "engine/input/input_config.h"
#include "engine/core/json_text.h"

#include <SDL_scancode.h>
#include <SDL_keyboard.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace ic {

namespace {

using Json = nlohmann::json;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Maps lower-case key names to scancodes; built by the first call and shared by later ones.
// Scancodes without a name are left out. Since emplace keeps the entry already there, the lower
// scancode would win if two names were equal in lower case.
const std::unordered_map<std::string, int>& KeyTable() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
            const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
            if (name && *name) t.emplace(Lower(name), sc);
        }
        // SDL names these keys Return and Escape; the aliases are added beside those names, so
        // "esc" and "escape" give the same scancode.
        t.emplace("enter", SDL_SCANCODE_RETURN);
        t.emplace("esc", SDL_SCANCODE_ESCAPE);
        return t;
    }();
    return table;
}

// The index of a name is the button code, so the order must follow the codes: "lefttrigger" is
// entry 21, matching kGamepadLeftTriggerButton.
constexpr const char* kGamepadButtonNames[kGamepadButtonCount] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
    "lefttrigger", "righttrigger"};

// Indexed by GamepadAxis. The trigger names also stand in the button table, so "lefttrigger" is 4
// as an axis but 21 as a button, depending on the field that holds it.
constexpr const char* kGamepadAxisNames[int(GamepadAxis::Count)] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger", "dpadx", "dpady"};

// Collects problems with their JSON path.
struct Checker {
    // Held by reference, so the file name must outlive the Checker.
    const std::string& file;
    std::vector<std::string> problems;

    void Report(const std::string& path, const std::string& what) {
        problems.push_back(file + ": " + (path.empty() ? std::string() : path + ": ") + what);
    }

    // Reads one name or a list of names, each translated by `lookup`.
    template <class Lookup>
    void Names(const Json& j, const std::string& path, const char* kind, Lookup lookup, std::vector<int>& out) {
        // A bad entry is reported and skipped while the rest of the list is still read, so one
        // pass finds all the wrong names in it.
        auto one = [&](const Json& v, const std::string& p) {
            // The kind text is also a switch: integers are accepted only for "mouse button", so a
            // number given as a key falls through to "expected a key name".
            if (v.is_number_integer() && std::string(kind) == "mouse button") {
                int b = v.get<int>();
                if (b < 0 || b > 4) {
                    Report(p, "mouse button " + std::to_string(b) + " out of range 0..4");
                    return;
                }
                out.push_back(b);
                return;
            }
            if (!v.is_string()) {
                Report(p, std::string("expected a ") + kind + " name");
                return;
            }
            int code = lookup(v.get<std::string>());
            if (code < 0) {
                Report(p, std::string("unknown ") + kind + " name '" + v.get<std::string>() + "'");
                return;
            }
            out.push_back(code);
        };
        if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) one(j[i], path + "[" + std::to_string(i) + "]");
        } else {
            one(j, path);
        }
    }

    // On failure `out` keeps its value, which for an axis field is the AxisDef default. The range
    // is tested on the double, before narrowing, and both ends are allowed.
    bool Number(const Json& j, const std::string& path, float lo, float hi, float& out) {
        if (!j.is_number()) {
            Report(path, "expected a number");
            return false;
        }
        double v = j.get<double>();
        if (!std::isfinite(v) || v < lo || v > hi) {
            std::ostringstream s;
            s << "value " << v << " out of range " << lo << ".." << hi;
            Report(path, s.str());
            return false;
        }
        out = float(v);
        return true;
    }

    bool Bool(const Json& j, const std::string& path, bool& out) {
        if (!j.is_boolean()) {
            Report(path, "expected true or false");
            return false;
        }
        out = j.get<bool>();
        return true;
    }

    bool Name(const Json& entry, const std::string& path, std::string& out) {
        auto it = entry.find("name");
        if (it == entry.end()) {
            Report(path, "missing \"name\"");
            return false;
        }
        if (!it->is_string() || it->get<std::string>().empty()) {
            Report(path + ".name", "expected a non-empty text");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
};

// Absent fields keep their AxisDef defaults. "name" has an empty branch because Checker::Name has
// already read it; without the branch it would be reported as an unknown field.
void ParseAxis(Checker& c, const Json& j, const std::string& path, AxisDef& a) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string p = path + "." + key;
        if (key == "name") {
        } else if (key == "positive") {
            c.Names(v, p, "key", ScancodeFromName, a.positive);
        } else if (key == "negative") {
            c.Names(v, p, "key", ScancodeFromName, a.negative);
        } else if (key == "gamepadPositive") {
            c.Names(v, p, "gamepad button", GamepadButtonFromName, a.gamepadPositive);
        } else if (key == "gamepadNegative") {
            c.Names(v, p, "gamepad button", GamepadButtonFromName, a.gamepadNegative);
        } else if (key == "gravity") {
            c.Number(v, p, 0, 1000, a.gravity);
        } else if (key == "sensitivity") {
            c.Number(v, p, 0, 1000, a.sensitivity);
        } else if (key == "snap") {
            c.Bool(v, p, a.snap);
        } else if (key == "gamepad") {
            if (!v.is_string()) {
                c.Report(p, "expected a gamepad axis name");
            } else if ((a.gamepadAxis = GamepadAxisFromName(v.get<std::string>())) < 0) {
                c.Report(p, "unknown gamepad axis name '" + v.get<std::string>() + "'");
            }
        } else if (key == "gamepadInvert") {
            c.Bool(v, p, a.gamepadInvert);
        } else if (key == "gamepadScale") {
            c.Number(v, p, -1000, 1000, a.gamepadScale);
        } else if (key == "deadZone") {
            // As a double, 0.99f lies slightly above 0.99, so 0.99 in the file passes and 1 is
            // refused.
            c.Number(v, p, 0, 0.99f, a.deadZone);
        } else if (key == "mouse") {
            std::string m = v.is_string() ? Lower(v.get<std::string>()) : std::string();
            if (m == "x") a.mouse = MouseAxis::X;
            else if (m == "y") a.mouse = MouseAxis::Y;
            else if (m == "wheel") a.mouse = MouseAxis::Wheel;
            else c.Report(p, "expected \"x\", \"y\" or \"wheel\"");
        } else if (key == "mouseScale") {
            c.Number(v, p, -1000, 1000, a.mouseScale);
        } else {
            c.Report(p, "unknown field");
        }
    }
}

// The "mouse" list may mix numbers and names: [0, "right"] becomes mouseButtons 0 and 1.
void ParseButton(Checker& c, const Json& j, const std::string& path, ButtonDef& b) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string p = path + "." + key;
        if (key == "name") {
        } else if (key == "keys") {
            c.Names(it.value(), p, "key", ScancodeFromName, b.keys);
        } else if (key == "mouse") {
            c.Names(it.value(), p, "mouse button", MouseButtonFromName, b.mouseButtons);
        } else if (key == "gamepad") {
            c.Names(it.value(), p, "gamepad button", GamepadButtonFromName, b.gamepadButtons);
        } else {
            c.Report(p, "unknown field");
        }
    }
}

} // namespace

// Does not return 0 for any name, because the table starts at scancode 1; a negative result is the
// only sign of failure.
int ScancodeFromName(std::string_view name) {
    const auto& table = KeyTable();
    auto it = table.find(Lower(name));
    return it == table.end() ? -1 : it->second;
}

std::string KeyName(int scancode) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return {};
    return Lower(SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)));
}

int GamepadButtonFromName(std::string_view name) {
    std::string n = Lower(name);
    for (int i = 0; i < kGamepadButtonCount; ++i)
        if (n == kGamepadButtonNames[i]) return i;
    return -1;
}

const char* GamepadButtonName(int button) {
    return button >= 0 && button < kGamepadButtonCount ? kGamepadButtonNames[button] : "";
}

int GamepadAxisFromName(std::string_view name) {
    std::string n = Lower(name);
    for (int i = 0; i < int(GamepadAxis::Count); ++i)
        if (n == kGamepadAxisNames[i]) return i;
    return -1;
}

int MouseButtonFromName(std::string_view name) {
    std::string n = Lower(name);
    static const char* names[] = {"left", "right", "middle", "x1", "x2"};
    // The digit is accepted as text too: "2" and "middle" both give 2.
    for (int i = 0; i < 5; ++i)
        if (n == names[i] || n == std::to_string(i)) return i;
    return -1;
}

std::vector<AxisDef> BuiltinAxes() {
    // Only the name and the mouse source are set. The other fields stay at the AxisDef defaults,
    // so mouseScale is 0.1 and no key or gamepad source is bound.
    std::vector<AxisDef> axes(3);
    axes[0].name = "Mouse X";
    axes[0].mouse = MouseAxis::X;
    axes[1].name = "Mouse Y";
    axes[1].mouse = MouseAxis::Y;
    axes[2].name = "Mouse ScrollWheel";
    axes[2].mouse = MouseAxis::Wheel;
    return axes;
}

// May let JSON exceptions out, so call it through ParseInputConfig. It fills a local InputConfig
// and touches `out` only at the very end.
static bool ParseInputConfigUnchecked(std::string_view text, const std::string& fileName, InputConfig& out, std::string& error) {
    Checker c{fileName, {}};
    Json root;
    // Text that does not parse leaves no tree to check, so this is the one failure that returns
    // before problems are gathered.
    if (!ParseJsonText(text, fileName, root, error)) return false;

    InputConfig config;
    if (!root.is_object()) {
        c.Report("", "expected an object at the top level");
    } else {
        // Two sets, so an axis and a button may share a name. Names are compared exactly here:
        // "Jump" and "jump" are different.
        std::set<std::string> axisNames, buttonNames;
        auto unique = [&](std::set<std::string>& names, const std::string& name, const std::string& path) {
            if (!names.insert(name).second) c.Report(path + ".name", "duplicate name '" + name + "'");
        };
        // nlohmann's default object type iterates its keys in sorted order, so problems come out
        // as axes, buttons, mouseAsTouch, whatever the order in the file.
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "mouseAsTouch") {
                c.Bool(v, key, config.mouseAsTouch);
            } else if (key == "axes" || key == "buttons") {
                if (!v.is_array()) {
                    c.Report(key, "expected a list");
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i) {
                    std::string path = key + "[" + std::to_string(i) + "]";
                    if (!v[i].is_object()) {
                        c.Report(path, "expected an object");
                        continue;
                    }
                    if (key == "axes") {
                        AxisDef a;
                        // An entry without a usable name is still parsed, so that problems in its
                        // other fields are reported in the same run.
                        if (c.Name(v[i], path, a.name)) unique(axisNames, a.name, path);
                        ParseAxis(c, v[i], path, a);
                        config.axes.push_back(std::move(a));
                    } else {
                        ButtonDef b;
                        if (c.Name(v[i], path, b.name)) unique(buttonNames, b.name, path);
                        ParseButton(c, v[i], path, b);
                        config.buttons.push_back(std::move(b));
                    }
                }
            } else {
                c.Report(key, "unknown field");
            }
        }
    }

    // One problem is enough to reject the whole configuration. The lines are joined with a newline
    // between them and none at the end.
    if (!c.problems.empty()) {
        error.clear();
        for (size_t i = 0; i < c.problems.size(); ++i) error += (i ? "\n" : "") + c.problems[i];
        return false;
    }
    out = std::move(config);
    return true;
}

bool ParseInputConfig(std::string_view text, const std::string& fileName, InputConfig& out, std::string& error) {
    // The JSON layer throws on a value of the wrong kind: every such case is an error of the file.
    try {
        return ParseInputConfigUnchecked(text, fileName, out, error);
    } catch (const std::exception& e) {
        error = fileName + ": " + JsonErrorText(e);
        return false;
    }
}

bool LoadInputConfig(const std::string& path, InputConfig& out, std::string& error, const std::string& displayName) {
    // Binds to one of the two parameters without a copy. `path` is still what gets opened; `shown`
    // appears only in messages.
    const std::string& shown = displayName.empty() ? path : displayName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = shown + ": cannot open the file";
        return false;
    }
    std::ostringstream buf;
    // An empty file inserts nothing, which sets the fail bit of buf and not of in, so it goes on
    // to the parser as empty text.
    buf << in.rdbuf();
    if (in.bad()) {
        error = shown + ": cannot read the file";
        return false;
    }
    return ParseInputConfig(buf.str(), shown, out, error);
}

} // namespace ic
