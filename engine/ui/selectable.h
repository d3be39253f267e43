// Controls the player uses: Button, Slider and Toggle. They share Selectable:
// the interactable flag and the colours that tint the control's target graphic
// by state (the Image set as targetGraphic, or else the Image on the same
// object; a Button with neither draws a plain rectangle of that colour).
//
// Pointer handling (see ui_subsystem.h): a press lands on the top-most element
// under the pointer; a click is a press and a release over the same control
// while it stays shown and interactable. Sliders follow the pointer while it is
// held after a press on them. Hidden, non-interactable or covered controls get
// nothing, and a press on a non-interactable control is not passed below it.
//
// Handlers: onClick / onValueChanged are lists of scene bindings (ui_binding.h);
// code can add listeners as well. Bindings run first, then listeners, in order.
#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/ui_binding.h"
#include "engine/ui/ui_rect.h"

#include <functional>
#include <vector>

namespace ic::ui {

class Selectable : public Behaviour {
  public:
    enum class State { Normal, Hover, Pressed, Disabled };

    bool interactable = true;
    Ref<Image> targetGraphic;                  // tinted by state; null = the Image on this object
    Color normalColor{1, 1, 1, 1};
    Color hoverColor{0.96f, 0.96f, 0.96f, 1};  // the mouse is over it
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable and shown on its object (active and enabled).
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    State state() const;
    Color stateColor() const;
    // The Image the state colour tints, or nullptr.
    Image* ResolveTargetGraphic() const;

    // A path-and-type text for log lines: "'Canvas/Play' Button".
    std::string Describe() const;

  private:
    friend class UISubsystem;
    bool hovered_ = false;
    bool pressed_ = false;
};

class Button final : public Selectable {
  public:
    std::vector<UIBinding> onClick;

    // Runs onClick and the listeners now, whatever the state (code's own use).
    void InvokeOnClick();
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

  private:
    std::vector<std::function<void()>> listeners_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
  public:
    SliderDirection direction = SliderDirection::LeftToRight;
    // Optional visuals moved with the value: fillRect's anchors span 0..value
    // along the direction, handleRect's anchors sit at the value. Without either
    // the slider draws a plain track, fill and handle itself.
    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;
    std::vector<UIBinding> onValueChanged;   // bindings without a fixed argument get the value

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    float value() const { return value_; }
    // Clamps to min..max (rounded with wholeNumbers); notifies when the value changed.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 along min..max (0 when min == max).
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

    void Awake() override { UpdateVisuals(); }
    void OnEnable() override { UpdateVisuals(); }

    bool vertical() const { return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom; }
    bool reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }

  private:
    float Clamp(float v) const;
    bool Set(float v, bool notify);
    void UpdateVisuals();
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    std::vector<std::function<void(float)>> listeners_;
};

class Toggle final : public Selectable {
  public:
    // Shown (enabled) while the toggle is on: the check mark.
    Ref<Image> graphic;
    std::vector<UIBinding> onValueChanged;   // bindings without a fixed argument get the state

    bool isOn() const { return on_; }
    // Notifies when the state changed.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void AddListener(std::function<void(bool)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

    void Awake() override { UpdateVisuals(); }
    void OnEnable() override { UpdateVisuals(); }

  private:
    void UpdateVisuals();
    bool on_ = true;
    std::vector<std::function<void(bool)>> listeners_;
};

} // namespace ic::ui
