/*
 * Connects the engine to the shared Input instance: it loads the configuration, forwards the start
 * and end of each frame, writes a state dump and offers input injection to scripts. The
 * constructor registers the script actions, so they exist before Init runs. An action checks its
 * JSON value and then calls one of Input's Inject functions; the injected event is queued and
 * shows in queries after the next BeginFrame. A value that fails its check sets the error text and
 * makes the action return false.
 */
#include "engine/input/input_subsystem.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"

#include <cmath>

namespace ic {

namespace {

// A missing optional key counts as success and leaves `out` unchanged, so the caller's initial
// value serves as the default. A key that is present must hold a finite number even when it is
// optional.
bool ReadNumber(const Json& obj, const char* key, float& out, std::string& error, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) error = std::string("missing \"") + key + "\"";
        return !required;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

} // namespace

InputSubsystem::InputSubsystem(Engine& engine) : engine_(engine) { RegisterScriptActions(engine, Input::Get()); }

// With an empty configPath the configuration Input already has stays in use, and only the gamepads
// are considered.
bool InputSubsystem::Init(const InputSystemDesc& desc, std::string& error) {
    Input& input = Input::Get();
    if (!desc.configPath.empty()) {
        std::string full = Assets::Resolve(desc.configPath);
        if (full.empty()) {
            error = "invalid input configuration path '" + desc.configPath + "'";
            return false;
        }
        // The resolved path is opened, while the path from the description is the one named in
        // messages.
        if (!input.LoadConfig(full, &error, desc.configPath)) return false;
    }
    // The result is ignored on purpose: without gamepad support, keyboard, mouse and touch still
    // work, so Init goes on to succeed.
    if (desc.gamepads) input.InitDevices();
    return true;
}

void InputSubsystem::BeginFrame() { Input::Get().BeginFrame(engine_.unscaledDeltaTime()); }

void InputSubsystem::EndFrame() { Input::Get().EndFrame(); }

void InputSubsystem::Shutdown() { Input::Get().ShutdownDevices(); }

void InputSubsystem::Dump(Json& out) {
    const Input& input = Input::Get();
    Json touches = Json::array();
    for (const Touch& t : input.touches())
        touches.push_back({{"id", t.fingerId},
                           {"phase", TouchPhaseName(t.phase)},
                           {"position", {t.position.x, t.position.y}}});
    Json buttons = Json::array();
    // Walks the configured buttons, so a name that a script injects but the configuration lacks is
    // not listed.
    for (const ButtonDef& b : input.config().buttons)
        if (input.GetButton(b.name)) buttons.push_back(b.name);
    out["input"] = {{"touches", touches},
                    {"buttons_held", buttons},
                    {"mouse_position", {input.MousePosition().x, input.MousePosition().y}}};
}

// The handlers keep a plain pointer to `input`, so it must live as long as the engine can run
// them.
void InputSubsystem::RegisterScriptActions(Engine& engine, Input& input) {
    Input* in = &input;
    // Builds the handler for one direction, so key_down and key_up share the same checks. In the
    // returns below, the comma operator assigns the error text and then yields false.
    auto key = [in](bool down) {
        return [in, down](const Json& v, std::string& error) {
            if (!v.is_string()) return error = "expected a key name", false;
            // Checked before InjectKey because that call only logs an unknown name; this way the
            // script gets the text in `error`.
            if (ScancodeFromName(v.get<std::string>()) < 0)
                return error = "unknown key name '" + v.get<std::string>() + "'", false;
            return in->InjectKey(v.get<std::string>(), down);
        };
    };
    auto button = [in](bool down) {
        return [in, down](const Json& v, std::string& error) {
            if (!v.is_string() || v.get<std::string>().empty()) return error = "expected a button name", false;
            in->InjectButton(v.get<std::string>(), down);
            return true;
        };
    };
    engine.RegisterScriptAction("key_down", key(true));
    engine.RegisterScriptAction("key_up", key(false));
    engine.RegisterScriptAction("button_down", button(true));
    engine.RegisterScriptAction("button_up", button(false));

    engine.RegisterScriptAction("axis", [in](const Json& v, std::string& error) {
        if (!v.is_object() || v.empty()) return error = "expected {\"axis name\": value}", false;
        // All values are checked before the first is injected, so {"Horizontal": 1, "Vertical":
        // "up"} fails without changing Horizontal.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                return error = "axis '" + it.key() + "' needs a number", false;
        for (auto it = v.begin(); it != v.end(); ++it) in->InjectAxis(it.key(), it->get<float>());
        return true;
    });

    engine.RegisterScriptAction("touch", [in](const Json& v, std::string& error) {
        if (!v.is_object()) return error = "expected {\"id\", \"phase\", \"x\", \"y\"}", false;
        auto id = v.find("id");
        // The range is tested on the 64-bit value, so the later cast to int cannot change the id.
        if (id == v.end() || !id->is_number_integer() || id->get<int64_t>() < 0 || id->get<int64_t>() > 1000)
            return error = "\"id\" must be a whole number 0..1000", false;
        auto phase = v.find("phase");
        TouchPhase p;
        if (phase == v.end() || !phase->is_string() || !ParseTouchPhase(phase->get<std::string>(), p))
            return error = "\"phase\" must be Began, Moved, Stationary, Ended or Canceled", false;
        float x = 0, y = 0;
        // Both coordinates are required for every phase, Ended and Canceled included. The first
        // one that fails sets the error.
        if (!ReadNumber(v, "x", x, error) || !ReadNumber(v, "y", y, error)) return false;
        in->InjectTouch(int(id->get<int64_t>()), p, x, y);
        return true;
    });

    engine.RegisterScriptAction("pointer", [in](const Json& v, std::string& error) {
        if (!v.is_object()) return error = "expected {\"x\", \"y\", \"button\", \"down\"}", false;
        float x = 0, y = 0;
        if (!ReadNumber(v, "x", x, error) || !ReadNumber(v, "y", y, error)) return false;
        int b = -1;
        bool down = false;
        if (auto it = v.find("button"); it != v.end()) {
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() >= kMouseButtonCount)
                return error = "\"button\" must be 0..4", false;
            b = it->get<int>();
            down = true;
        }
        // Read after "button" so that it can override the press implied there: {"x": 5, "y": 5,
        // "button": 0} presses, and adding "down": false releases. Without "button", b stays -1
        // and the pointer only moves.
        if (auto it = v.find("down"); it != v.end()) {
            if (!it->is_boolean()) return error = "\"down\" must be true or false", false;
            down = it->get<bool>();
        }
        in->InjectPointer(x, y, b, down);
        return true;
    });
}

} // namespace ic
