/*
 * Stores named script actions and named dump callbacks, and builds a JSON snapshot of the engine's
 * state. BuildDump first writes the engine values, then lets the subsystems add to the same
 * document, then runs the callbacks given to RegisterStatic, and last walks the objects with their
 * components. Callbacks run at dump time, so they report current values.
 */
#include "engine/core/engine.h"
#include "engine/core/engine_internal.h"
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
// Automation and dump

void Engine::RegisterScriptAction(const std::string& name, ScriptAction action) {
    impl_->actions[name] = std::move(action);
}
// Returns a pointer to the stored entry, not a copy, or null for an unknown name; registering that
// name again changes what the pointer refers to.
const Engine::ScriptAction* Engine::FindScriptAction(const std::string& name) const {
    auto it = impl_->actions.find(name);
    return it == impl_->actions.end() ? nullptr : &it->second;
}
void Engine::RegisterStatic(const std::string& name, std::function<Json()> dump) {
    impl_->statics[name] = std::move(dump);
}

Json Engine::BuildDump() const {
    Json out;
    out["frames"] = frameCount_;
    out["time"] = time_;
    out["real_time"] = unscaledTime_;
    out["time_scale"] = timeScale;
    out["scene"] = {{"name", active_.name}, {"build_index", active_.buildIndex}};
    out["prefs"] = Json::object();
    out["events"] = Json::array();
    // "prefs" and "events" already exist as empty containers here, so both keys appear even if no
    // subsystem fills them.
    for (auto& s : subsystems_) s->Dump(out);
    out["log"] = Log::Lines();
    Json st = Json::object();
    for (auto& [n, f] : impl_->statics) st[n] = f();
    out["statics"] = st;
    Json objs = Json::array();
    WriteContext wc{WriteMode::Paths};
    for (GameObject* o : allObjects()) {
        Json j;
        j["path"] = o->transform().path();
        j["name"] = o->name;
        j["tag"] = o->tag.str();
        j["layer"] = o->layer;
        j["active_self"] = o->activeSelf();
        j["active"] = o->activeInHierarchy();
        j["position"] = FieldCodec<Vec3>::write(o->transform().position(), wc);
        Vec3 e = o->transform().eulerAngles();
        j["rotation"] = Json::array({e.x, e.y, e.z});
        Json comps = Json::array();
        for (auto& c : o->components()) {
            Json cj;
            cj["type"] = c->typeName();
            auto b = dynamic_cast<const Behaviour*>(c.get());
            // A component that is not a Behaviour has no enabled flag to read and is reported as
            // enabled.
            cj["enabled"] = b ? b->enabled() : true;
            cj["fields"] = c->type() ? WriteFields(c->type()->fields, c.get(), wc) : Json::object();
            comps.push_back(cj);
        }
        j["components"] = comps;
        objs.push_back(j);
    }
    out["objects"] = objs;
    return out;
}

} // namespace ic
