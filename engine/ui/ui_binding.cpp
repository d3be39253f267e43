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
    for (auto& c : target.components()) {
        if (!c->type()) continue;
        if (component.empty() ? c->type()->FindHandler(handler) != nullptr : c->typeName() == component)
            return c.get();
    }
    return nullptr;
}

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
    b = UIBinding{};
    if (!j.is_object())
        ctx.Fail("expected a binding {\"target\", \"component\", \"handler\", \"arg\"}, got " + j.dump());
    auto failAt = [&ctx](const char* key, const std::string& what) {
        ctx.fieldPath.push_back(key);
        ctx.Fail(what);
    };
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "component" && key != "handler" && key != "arg" && key != "object")
            failAt(key.c_str(), "unknown key of a binding (target, component, handler, arg, object)");
    if (!j.contains("handler") || !j["handler"].is_string() || j["handler"].get<std::string>().empty())
        ctx.Fail("a binding needs a \"handler\" name");
    if (!j.contains("target")) ctx.Fail("a binding needs a \"target\" object (or null)");
    b.handler = j["handler"].get<std::string>();

    const HandlerInfo* handler = nullptr;
    if (j.contains("component")) {
        if (!j["component"].is_string()) failAt("component", "expected a component type name, got " + j["component"].dump());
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
        ArgKind want = handler ? handler->arg : ArgKind::None;
        auto wrong = [&] {
            failAt("arg", b.component + "." + b.handler + " takes " + ArgKindName(want) + ", got " + a.dump());
        };
        if (a.is_boolean()) b.arg = Value(a.get<bool>());
        else if (a.is_number_integer()) b.arg = Value(a.get<int>());
        else if (a.is_number()) b.arg = Value(a.get<float>());
        else if (a.is_string()) b.arg = Value(a.get<std::string>());
        else failAt("arg", "expected an int, float, bool or text argument, got " + a.dump());
        if (handler) {
            switch (want) {
            case ArgKind::None:
            case ArgKind::Object: wrong(); break;
            case ArgKind::Int:
                if (a.is_number_float() && std::floor(a.get<double>()) == a.get<double>()) b.arg = Value(int(a.get<double>()));
                else if (!a.is_number_integer()) wrong();
                break;
            case ArgKind::Float:
                if (!a.is_number()) wrong();
                b.arg = Value(a.get<float>());
                break;
            case ArgKind::Bool:
                if (!a.is_boolean()) wrong();
                break;
            case ArgKind::String:
                if (!a.is_string()) wrong();
                break;
            }
        }
    }
    if (j.contains("object")) {
        if (handler && handler->arg != ArgKind::Object)
            failAt("object", b.component + "." + b.handler + " takes " + ArgKindName(handler->arg) +
                                 ", not an object");
        b.hasObjectArg = true;
        if (!j["object"].is_null()) {
            ctx.fieldPath.push_back("object");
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

    if (!j["target"].is_null()) {
        ctx.fieldPath.push_back("target");
        UIBinding* target = &b;
        std::string expected = b.component.empty()
                                   ? "ref GameObject with a handler '" + b.handler + "'"
                                   : "ref GameObject carrying " + b.component;
        ic::detail::AddRefFixup(ctx, j["target"], expected, [target](Object* o) {
            GameObject* g = dynamic_cast<GameObject*>(o);
            if (!g)
                if (auto c = dynamic_cast<Component*>(o)) g = &c->gameObject();
            if (!g || !FindBindingComponent(*g, target->component, target->handler)) return false;
            target->target = Ref<GameObject>(g);
            return true;
        });
        ctx.fieldPath.pop_back();
    }
}

Json WriteBinding(const UIBinding& b, const WriteContext& ctx) {
    Json j = Json::object();
    j["target"] = ic::detail::WriteRef(b.target.id(), ctx);
    if (!b.component.empty()) j["component"] = b.component;
    j["handler"] = b.handler;
    if (!b.arg.empty()) j["arg"] = ValueToJson(b.arg);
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
    Component* c = FindBindingComponent(*target, b.component, b.handler);
    if (!c) {
        Log::Error(owner + ": '" + target->transform().path() + "' has no " +
                   (b.component.empty() ? "component with a handler '" + b.handler + "'" : b.component));
        return false;
    }
    Value arg = dynamicArg;
    if (b.hasObjectArg) arg = Value(static_cast<const Object*>(b.objectArg.get()));
    else if (!b.arg.empty()) arg = b.arg;
    return CallHandler(*c, b.handler, arg);
}

void InvokeBindings(const std::vector<UIBinding>& bindings, const Value& dynamicArg, const std::string& owner) {
    std::vector<UIBinding> copy = bindings;
    for (const UIBinding& b : copy) InvokeBinding(b, dynamicArg, owner);
}

} // namespace ic::ui
