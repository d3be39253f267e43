/*
 * Reads a JSON list of timed input events and plays them into the engine. Parse checks every event
 * up front, including that its action is registered, so actions must be registered with the engine
 * before a script is loaded. ApplyDue is then called once per frame and hands each due event's
 * value to the action found under its name. Applied events stay in the list with their index set
 * to SIZE_MAX, while next_ counts them so that finished() can compare it with the list's size.
 */
#include "engine/core/input_script.h"
#include "engine/core/json_text.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ic {

bool InputScript::Load(const std::string& path, const Engine& engine, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open input script " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, engine, error);
}

// Starts from a clean state, so one object can be loaded again. It stops at the first problem and
// names the event by its position in the file.
bool InputScript::Parse(const std::string& text, const std::string& name, const Engine& engine, std::string& error) {
    name_ = name;
    events_.clear();
    next_ = 0;
    Json doc;
    if (!ParseJsonText(text, name, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        error = name + ": expected {\"events\": [...]}";
        return false;
    }
    const Json& list = doc["events"];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        std::string where = name + ": events[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            error = where + ": expected an object";
            return false;
        }
        Event ev;
        ev.index = i;
        for (auto& [k, v] : e.items()) {
            if (k == "frame") {
                if (!v.is_number_integer() || v.get<int64_t>() < 0) {
                    error = where + ": \"frame\" must be a whole number >= 0";
                    return false;
                }
                ev.frame = v.get<int64_t>();
            } else if (k == "time") {
                if (!v.is_number() || v.get<double>() < 0) {
                    error = where + ": \"time\" must be a number >= 0";
                    return false;
                }
                ev.time = v.get<double>();
            } else if (k == "comment") {
            } else {
                // Any key other than "frame", "time" and "comment" is taken as the action, so a
                // misspelt "frame" is reported as an unknown action.
                if (!ev.action.empty()) {
                    error = where + ": more than one action ('" + ev.action + "' and '" + k + "')";
                    return false;
                }
                if (!engine.FindScriptAction(k)) {
                    error = where + ": unknown action '" + k + "'";
                    return false;
                }
                ev.action = k;
                ev.value = v;
            }
        }
        if (ev.action.empty()) {
            error = where + ": no action";
            return false;
        }
        // Both fields start at -1 and accepted values are >= 0, so a negative one means "not
        // given". The two tests are equal when both or neither were given.
        if ((ev.frame < 0) == (ev.time < 0)) {
            error = where + ": give exactly one of \"frame\" and \"time\"";
            return false;
        }
        events_.push_back(std::move(ev));
    }
    // Stable: events due at the same moment keep their file order.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        double ka = a.frame >= 0 ? double(a.frame) : -1, kb = b.frame >= 0 ? double(b.frame) : -1;
        if ((a.frame >= 0) == (b.frame >= 0)) return a.frame >= 0 ? ka < kb : a.time < b.time;
        return false;
    });
    return true;
}

bool InputScript::ApplyDue(Engine& engine, int64_t frame, double unscaledTime, std::string& error) {
    // Frame and time events may interleave; scan all not yet applied.
    for (auto& ev : events_) {
        if (ev.index == SIZE_MAX) continue;
        // An event whose frame was skipped still runs: one for frame 10 is applied by the first
        // call with a frame of 10 or more.
        bool due = ev.frame >= 0 ? ev.frame <= frame : ev.time <= unscaledTime + 1e-9;
        if (!due) continue;
        const Engine::ScriptAction* act = engine.FindScriptAction(ev.action);
        std::string err;
        size_t idx = ev.index;
        // Marked and counted before the action runs, so a failing event is not tried again by a
        // later call. `idx` keeps the position for the message.
        ev.index = SIZE_MAX;
        ++next_;
        bool ok = false;
        try {
            ok = act && (*act)(ev.value, err);
        } catch (const std::exception& e) {
            // A value of the wrong kind that an action read without checking.
            err = JsonErrorText(e);
            ok = false;
        }
        if (!ok) {
            error = name_ + ": events[" + std::to_string(idx) + "] (" + ev.action + "): " + err;
            return false;
        }
    }
    return true;
}

} // namespace ic
