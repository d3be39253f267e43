/*
 * Reads, writes and runs the bindings that tie a UI control to a handler on a scene object.
 * ReadBinding checks what it can while parsing and leaves object references to callbacks that run
 * when they are resolved. If the component is named, the argument is fitted at once; otherwise
 * that waits for the target, because the handler's signature depends on the component found there.
 * InvokeBinding repeats the component search on every call with the same FindBindingComponent that
 * loading used, so both pick by the same rule.
 */
#include "engine/ui/ui_binding.h"

#include "engine/core/log.h"

#include <cmath>

namespace ic::ui {

namespace {

const char* ArgKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a text";
    case ArgKind::Object: return "an object";
    }
    return "?";
}

// The component a binding calls on `target`, or nullptr.
Component* FindBindingComponent(const GameObject& target, const std::string& component, const std::string& handler) {
    // The first match in component order wins. A named component is matched by type name alone,
    // without looking at the handler; ReadBinding has already checked that the named type has it.
    for (auto& c : target.components()) {
        if (!c->type()) continue;
        if (component.empty() ? c->type()->FindHandler(handler) != nullptr : c->typeName() == component)
            return c.get();
    }
    return nullptr;
}

// Whether a binding's fixed argument fits a handler; converts int <-> float
// where the handler needs it. Empty when it fits, else what is wrong.
std::string FitArgument(UIBinding& b, const HandlerInfo& h, const std::string& owner) {
    const std::string name = owner + "." + b.handler;
    // The flag decides, not objectArg, so an explicit null object still needs a handler that takes
    // an object.
    if (b.hasObjectArg)
        return h.arg == ArgKind::Object ? "" : name + " takes " + ArgKindName(h.arg) + ", not an object";
    // Without a fixed argument there is nothing to check here: the value comes from the control at
    // call time.
    if (b.arg.empty()) return "";
    const auto& v = b.arg.v;
    switch (h.arg) {
    case ArgKind::Int:
        if (std::holds_alternative<int>(v)) return "";
        // A whole float is accepted and stored as an int, so 2.0 becomes 2, while 2.5 falls
        // through to the error text. The change is made in b itself, so later calls and
        // WriteBinding see the converted value.
        if (auto f = std::get_if<float>(&v); f && std::floor(*f) == *f) {
            b.arg = Value(int(*f));
            return "";
        }
        break;
    case ArgKind::Float:
        if (std::holds_alternative<float>(v)) return "";
        // Scene text such as 2 parses as an int, so a float handler gets it turned into 2.0f here.
        if (auto i = std::get_if<int>(&v)) {
            b.arg = Value(float(*i));
            return "";
        }
        break;
    case ArgKind::Bool:
        if (std::holds_alternative<bool>(v)) return "";
        break;
    case ArgKind::String:
        if (std::holds_alternative<std::string>(v)) return "";
        break;
    // A fixed plain value fits neither a handler without an argument nor one that wants an object,
    // so both end in the error text.
    case ArgKind::None:
    case ArgKind::Object: break;
    }
    return name + " takes " + ArgKindName(h.arg) + ", got " + b.arg.describe();
}

// The variant holds exactly one type, so the order of the tests does not matter. Anything but
// these four types becomes null.
Json ValueToJson(const Value& v) {
    if (auto p = std::get_if<int>(&v.v)) return *p;
    if (auto p = std::get_if<float>(&v.v)) return *p;
    if (auto p = std::get_if<bool>(&v.v)) return *p;
    if (auto p = std::get_if<std::string>(&v.v)) return *p;
    return nullptr;
}

} // namespace

namespace detail {

void ReadBinding(UIBinding& b, const Json& j, ReadContext& ctx) {
    // Start from defaults, so that reading over an existing binding keeps no old argument or
    // reference.
    b = UIBinding{};
    if (!j.is_object())
        ctx.Fail("expected a binding {\"target\", \"component\", \"handler\", \"arg\"}, got " + JsonExcerpt(j));
    // Adds the key to the path so the message points at the faulty entry. The path is not popped
    // again, and the code after a failure uses the values just checked (such as type below), so it
    // relies on Fail not returning.
    auto failAt = [&ctx](const char* key, const std::string& what) {
        ctx.fieldPath.push_back(key);
        ctx.Fail(what);
    };
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "component" && key != "handler" && key != "arg" && key != "object")
            failAt(key.c_str(), "unknown key of a binding (target, component, handler, arg, object)");
    if (!j.contains("handler") || !j["handler"].is_string() || j["handler"].get<std::string>().empty())
        ctx.Fail("a binding needs a \"handler\" name");
    // The key must be present even when there is no target: null has to be written out on purpose.
    if (!j.contains("target")) ctx.Fail("a binding needs a \"target\" object (or null)");
    b.handler = j["handler"].get<std::string>();

    // Stays null when no component is named; the argument check then moves into the target
    // callback below.
    const HandlerInfo* handler = nullptr;
    if (j.contains("component")) {
        if (!j["component"].is_string()) failAt("component", "expected a component type name, got " + JsonExcerpt(j["component"]));
        b.component = j["component"].get<std::string>();
        if (!b.component.empty()) {
            const TypeInfo* type = Registry::Get().Find(b.component);
            if (!type) failAt("component", "unknown component type '" + b.component + "'");
            handler = type->FindHandler(b.handler);
            if (!handler) failAt("handler", b.component + " has no handler '" + b.handler + "'");
        }
    }

    if (j.contains("arg") && j.contains("object")) ctx.Fail("a binding takes \"arg\" or \"object\", not both");
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // The integer test has to come before is_number, which is true for integers too and would
        // turn 2 into a float.
        if (a.is_boolean()) b.arg = Value(a.get<bool>());
        else if (a.is_number_integer()) b.arg = Value(a.get<int>());
        else if (a.is_number()) b.arg = Value(a.get<float>());
        else if (a.is_string()) b.arg = Value(a.get<std::string>());
        else failAt("arg", "expected an int, float, bool or text argument, got " + JsonExcerpt(a));
    }
    if (j.contains("object")) {
        // Set even for null, so that the handler receives a null object instead of the control's
        // own value.
        b.hasObjectArg = true;
        if (!j["object"].is_null()) {
            ctx.fieldPath.push_back("object");
            // The callback keeps a raw pointer to the binding, so the binding must stay at this
            // address until the reference has been resolved. The target callback below has the
            // same need.
            UIBinding* target = &b;
            ic::detail::AddRefFixup(ctx, j["object"], "ref GameObject", [target](Object* o) {
                if (auto g = dynamic_cast<GameObject*>(o)) target->objectArg = Ref<GameObject>(g);
                else if (auto c = dynamic_cast<Component*>(o)) target->objectArg = Ref<GameObject>(&c->gameObject());
                else return false;
                return true;
            });
            ctx.fieldPath.pop_back();
        }
    }
    // The handler is known, so the argument is checked and converted now, while the path still
    // leads to this binding.
    if (handler) {
        std::string wrong = FitArgument(b, *handler, b.component);
        if (!wrong.empty()) failAt(b.hasObjectArg ? "object" : "arg", wrong);
    }

    if (!j["target"].is_null()) {
        ctx.fieldPath.push_back("target");
        UIBinding* target = &b;
        std::string expected = b.component.empty()
                                   ? "ref GameObject with a handler '" + b.handler + "'"
                                   : "ref GameObject carrying " + b.component;
        // Without a component type the handler is known only now: check the argument here.
        ctx.fieldPath.back() = b.hasObjectArg ? "object" : "arg";
        std::string argWhere = ctx.where();
        ctx.fieldPath.back() = "target";
        ic::detail::AddRefFixup(ctx, j["target"], expected, [target, argWhere](Object* o) {
            // The reference may name the object or one of its components; a component stands for
            // the object that carries it.
            GameObject* g = dynamic_cast<GameObject*>(o);
            if (!g)
                if (auto c = dynamic_cast<Component*>(o)) g = &c->gameObject();
            Component* c = g ? FindBindingComponent(*g, target->component, target->handler) : nullptr;
            if (!c) return false;
            if (target->component.empty()) {
                std::string wrong = FitArgument(*target, *c->type()->FindHandler(target->handler), c->typeName());
                // Thrown instead of returning false, because the target itself is right and the
                // message should point at the argument.
                if (!wrong.empty()) throw LoadError(argWhere + ": " + wrong);
            }
            // Set last, so a target that was refused leaves the binding without one.
            target->target = Ref<GameObject>(g);
            return true;
        });
        ctx.fieldPath.pop_back();
    }
}

// Mirrors what ReadBinding accepts. The target is written even when null because the reader
// demands the key, and an empty component is left out so that the search by handler still applies
// after loading.
Json WriteBinding(const UIBinding& b, const WriteContext& ctx) {
    Json j = Json::object();
    j["target"] = ic::detail::WriteRef(b.target.id(), ctx);
    if (!b.component.empty()) j["component"] = b.component;
    j["handler"] = b.handler;
    if (!b.arg.empty()) j["arg"] = ValueToJson(b.arg);
    // Written whenever the flag is set, null included; leaving it out would make the binding pass
    // the control's value after a reload.
    if (b.hasObjectArg) j["object"] = ic::detail::WriteRef(b.objectArg.id(), ctx);
    return j;
}

} // namespace detail

bool InvokeBinding(const UIBinding& b, const Value& dynamicArg, const std::string& owner) {
    GameObject* target = b.target.get();
    if (!target) {
        Log::Warning(owner + ": the binding of '" + b.handler + "' has no target");
        return false;
    }
    // Searched again on each call, since the target's components may have changed since loading.
    Component* c = FindBindingComponent(*target, b.component, b.handler);
    if (!c) {
        Log::Error(owner + ": '" + target->transform().path() + "' has no " +
                   (b.component.empty() ? "component with a handler '" + b.handler + "'" : b.component));
        return false;
    }
    // An object argument comes first, then a fixed argument, then the control's value. A slider at
    // 0.7 with a fixed argument of 2 therefore passes 2.
    Value arg = dynamicArg;
    if (b.hasObjectArg) arg = Value(static_cast<const Object*>(b.objectArg.get()));
    else if (!b.arg.empty()) arg = b.arg;
    return CallHandler(*c, b.handler, arg);
}

void InvokeBindings(const std::vector<UIBinding>& bindings, const Value& dynamicArg, const std::string& owner) {
    std::vector<UIBinding> copy = bindings;
    // The result is ignored, so one binding that cannot be called does not stop those after it.
    for (const UIBinding& b : copy) InvokeBinding(b, dynamicArg, owner);
}

} // namespace ic::ui
