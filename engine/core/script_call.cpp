// The input script's "call" action: a scene binding's call of a behaviour's
// handler, as a button would make it (see input_script.h for the script format).
#include "engine/core/engine.h"
#include "engine/core/engine_internal.h"
#include "engine/core/json_text.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace ic {

// Target and argument are both settled before CallHandler runs, so a malformed request returns
// false with a reason in err and calls nothing.
bool RunScriptCall(Engine& e, const Json& v, std::string& err) {
    if (!v.is_object() || !v.contains("handler") || !v["handler"].is_string()) {
        err = "\"call\" needs {\"object\", \"component\", \"handler\", \"arg\"}";
        return false;
    }
    // Both keys are optional, but the reads below take them as texts, so another type is refused
    // here with an excerpt of it.
    for (const char* key : {"object", "component"})
        if (v.contains(key) && !v[key].is_string()) {
            err = std::string("\"call\": \"") + key + "\" must be a text, got " + JsonExcerpt(v[key]);
            return false;
        }
    std::string handler = v["handler"].get<std::string>();
    std::string comp = v.value("component", "");
    Component* target = nullptr;
    if (v.contains("object")) {
        std::string path = v["object"].get<std::string>();
        GameObject* obj = e.Find(path);
        // When Find gives nothing, a scan accepts a bare name or a full path; with duplicate names
        // the first in allObjects order wins.
        if (!obj)
            for (GameObject* o : e.allObjects())
                if (o->name == path || o->transform().path() == path) {
                    obj = o;
                    break;
                }
        if (!obj) {
            err = "no object '" + path + "'";
            return false;
        }
        // With a component name, the first component of that type is taken; without one, the first
        // whose type has the handler.
        for (auto& c : obj->components())
            if ((comp.empty() && c->type() && c->type()->FindHandler(handler)) ||
                (!comp.empty() && c->typeName() == comp)) {
                target = c.get();
                break;
            }
    } else {
        // Without an object the component name alone decides, and the first match in the scene
        // ends both loops.
        for (GameObject* o : e.allObjects()) {
            for (auto& c : o->components())
                if (c->typeName() == comp) {
                    target = c.get();
                    break;
                }
            if (target) break;
        }
    }
    if (!target) {
        err = "no component " + (comp.empty() ? std::string("with handler ") + handler : comp) + " found";
        return false;
    }
    // A missing or null "arg" leaves this default Value for the call.
    Value arg;
    if (v.contains("arg")) {
        const Json& a = v["arg"];
        if (a.is_boolean()) arg = Value(a.get<bool>());
        else if (a.is_number_integer()) {
            // Compared as a double, which holds both int limits exactly; 3000000000 is refused
            // here instead of wrapping in the cast below.
            if (!(a.get<double>() >= INT32_MIN && a.get<double>() <= INT32_MAX)) {
                err = "\"arg\" " + JsonExcerpt(a) + " is outside the range of an integer";
                return false;
            }
            arg = Value(int(a.get<int64_t>()));
        } else if (a.is_number()) {
            // The limit lies just under the largest float, so the narrowing below cannot overflow.
            if (!std::isfinite(a.get<double>()) || std::fabs(a.get<double>()) > 3.4e38) {
                err = "\"arg\" " + JsonExcerpt(a) + " is outside the range of a float";
                return false;
            }
            arg = Value(a.get<float>());
        } else if (!a.is_string() && !a.is_null()) {
            err = "\"arg\" must be a number, true/false, a text or null, got " + JsonExcerpt(a);
            return false;
        }
        if (a.is_string()) {
            // A text can mean an object or plain text, and the handler's declared argument kind
            // decides. An object is looked up with Find alone, without the name scan used for the
            // target.
            const HandlerInfo* h = target->type()->FindHandler(handler);
            if (h && h->arg == ArgKind::Object) {
                GameObject* o = e.Find(a.get<std::string>());
                if (!o) {
                    err = "no object '" + a.get<std::string>() + "' for the argument";
                    return false;
                }
                arg = Value(static_cast<const Object*>(o));
            } else {
                arg = Value(a.get<std::string>());
            }
        }
    }
    if (!CallHandler(*target, handler, arg)) {
        err = "handler " + target->typeName() + "." + handler + " could not be called";
        return false;
    }
    return true;
}

} // namespace ic
