/*
 * Derives a control's colour from its state, and turns value changes into moved visuals and
 * handler calls. Slider and Toggle store the new value and update their visuals before notifying,
 * so handlers see the finished state. Setters that do not notify share the same storing and
 * drawing steps.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

namespace ic::ui {

// ---------------------------------------------------------------------------
// Selectable

Selectable::State Selectable::state() const {
    // The order is the priority: a disabled control reads as Disabled even if its pressed or
    // hovered flag is still set.
    if (!IsInteractable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Hover;
    return State::Normal;
}

Color Selectable::stateColor() const {
    switch (state()) {
    case State::Normal: return normalColor;
    case State::Hover: return hoverColor;
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
    }
    return normalColor;
}

Image* Selectable::ResolveTargetGraphic() const {
    if (Image* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Image>();
}

std::string Selectable::Describe() const {
    if (!type()) return "a control outside the scene"; // made by hand, never attached
    return "'" + transform().path() + "' " + typeName();
}

// ---------------------------------------------------------------------------
// Button

void Button::InvokeOnClick() {
    if (!onClick.empty()) InvokeBindings(onClick, Value(), Describe());
    // Iterates over a copy, so a listener may add or remove listeners without breaking the loop;
    // the change counts from the next click.
    auto listeners = listeners_;
    for (auto& l : listeners) l();
}

// ---------------------------------------------------------------------------
// Slider

float Slider::Clamp(float v) const {
    // The setters allow min above max, but std::clamp needs ordered bounds: min 10 and max 0 still
    // accept 0..10. Any non-finite value, even +infinity, becomes the low end.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (!std::isfinite(v)) v = lo;
    if (whole_) v = std::round(v); // the range is whole then too
    return std::clamp(v, lo, hi);
}

bool Slider::Set(float v, bool notify) {
    float c = Clamp(v);
    if (c == value_) {
        // The value may be unchanged while the range moved: 5 in 0..10 sits at 0.5, but in 0..20
        // at 0.25.
        UpdateVisuals();
        return false;
    }
    value_ = c;
    UpdateVisuals();
    if (notify) {
        if (!onValueChanged.empty()) InvokeBindings(onValueChanged, Value(value_), Describe());
        auto listeners = listeners_;
        for (auto& l : listeners) l(value_);
    }
    return true;
}

void Slider::setValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// Changing the range or rounding re-clamps the value without notifying.
void Slider::setMinValue(float v) {
    if (!std::isfinite(v)) return;
    min_ = whole_ ? std::round(v) : v;
    Set(value_, false);
}
void Slider::setMaxValue(float v) {
    if (!std::isfinite(v)) return;
    max_ = whole_ ? std::round(v) : v;
    Set(value_, false);
}
void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    if (on) {
        // With a fractional bound, clamping could undo the rounding: 2.4 as max would turn a
        // rounded 3 back into 2.4.
        min_ = std::round(min_);
        max_ = std::round(max_);
    }
    Set(value_, false);
}

float Slider::normalizedValue() const {
    if (std::abs(max_ - min_) < 1e-6f) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    // NaN passes through std::clamp unchanged, so it is caught first.
    if (std::isnan(n)) n = 0;
    n = std::clamp(n, 0.0f, 1.0f);
    setValue(min_ + (max_ - min_) * n);
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis = vertical() ? 1 : 0;
    const bool rev = reversed();
    if (UIRect* fill = fillRect.get()) {
        // Only the anchors on the slider's axis change. Reversed at n = 0.25, the fill spans
        // 0.75..1 and the handle sits at 0.75.
        fill->anchorMin[axis] = rev ? 1 - n : 0;
        fill->anchorMax[axis] = rev ? 1 : n;
    }
    if (UIRect* handle = handleRect.get()) handle->anchorMin[axis] = handle->anchorMax[axis] = rev ? 1 - n : n;
}

// ---------------------------------------------------------------------------
// Toggle

void Toggle::setIsOn(bool on) {
    if (on == on_) return;
    on_ = on;
    UpdateVisuals();
    if (!onValueChanged.empty()) InvokeBindings(onValueChanged, Value(on_), Describe());
    auto listeners = listeners_;
    for (auto& l : listeners) l(on_);
}

// Has no early return, so it also refreshes the check mark when the state is the same.
void Toggle::SetIsOnWithoutNotify(bool on) {
    on_ = on;
    UpdateVisuals();
}

void Toggle::UpdateVisuals() {
    if (Image* g = graphic.get(); g && g->enabled() != on_) g->setEnabled(on_);
}

} // namespace ic::ui
