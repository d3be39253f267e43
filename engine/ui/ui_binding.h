// UIBinding: a call of a registered handler, set in a scene, that a button,
// slider or toggle runs when the player uses it.
//
// Scene form (one entry of "onClick" / "onValueChanged"):
//   {"target": "GameManager", "component": "MissionSelection", "handler": "SelectWeather", "arg": 2}
//   - "target": the object that carries the handler's component (path or "#id"; null = nothing to call).
//   - "component": the component type; optional, default the first component of the
//     target that has the handler.
//   - "handler": the handler's registered name.
//   - "arg": a fixed int, float, bool or text argument, or "object": a reference passed
//     as an object argument. Without either, sliders pass their value and toggles
//     their state; buttons pass nothing.
// Loading checks the component type, the handler and that the argument fits it.
#pragma once

#include "engine/core/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace ic {
namespace ui {

struct UIBinding {
    Ref<GameObject> target;
    std::string component; // type name; empty = first component with the handler
    std::string handler;
    Value arg;                 // fixed argument; empty = none
    bool hasObjectArg = false; // true when "object" was given (it may be null)
    Ref<GameObject> objectArg;
};

// Calls one binding; `dynamicArg` is passed when the binding has no fixed
// argument. `owner` names the caller in log lines. False (logged) when the
// target is gone, lacks the component or the call does not fit.
bool InvokeBinding(const UIBinding& binding, const Value& dynamicArg, const std::string& owner);
// Calls every binding of a list in order, on a copy (handlers may change the list).
void InvokeBindings(const std::vector<UIBinding>& bindings, const Value& dynamicArg, const std::string& owner);

namespace detail {
void ReadBinding(UIBinding& b, const Json& j, ReadContext& ctx);
Json WriteBinding(const UIBinding& b, const WriteContext& ctx);
} // namespace detail

} // namespace ui

template <> struct FieldCodec<ui::UIBinding, void> {
    static std::string kind() { return "binding"; }
    static void read(ui::UIBinding& v, const Json& j, ReadContext& ctx) { ui::detail::ReadBinding(v, j, ctx); }
    static Json write(const ui::UIBinding& v, const WriteContext& ctx) { return ui::detail::WriteBinding(v, ctx); }
};

} // namespace ic
