// On-screen joystick package: named virtual axes and buttons.
//
// On-screen controls (components below) register themselves under names while
// they are enabled on an active object. A query by name reads, in this order:
//   - the on-screen control of that name while a finger (or the mouse, which the
//     input module turns into a touch) is on it;
//   - otherwise the platform's named axis or button of that name from
//     assets/input.json (keyboard, mouse, gamepad, scripted input), when the
//     configuration has it; otherwise 0 / false.
// So the same name works with touch, keyboard and gamepad at once, and a name
// that no control carries falls through to the platform.
//
// Touches are shared out once per input frame, on the first query of that
// frame: a finger belongs to the control it landed on (buttons before sticks,
// sticks before look pads) until it lifts; a finger that landed elsewhere is
// nobody's. Went-down / went-up answers hold for the whole input frame. A
// left-button press on an on-screen button or stick belongs to it alone (the
// platform's buttons bound to the left button stay up); one on a look pad
// also presses them, so a click there fires.
//
// Screen areas are fractions of the screen, origin bottom-left ([x, y, w, h]),
// so a layout fits every resolution. Controls draw themselves in the GUI pass:
// light rings on a dark backing with dark-rimmed labels, readable on any ground.
#pragma once

#include "engine/core/engine.h"

#include <string>

namespace joystick {

class VirtualControl;

namespace VirtualInput {
// Axis value: stick -1..1 per axis; look pad in look units this frame.
float GetAxis(const std::string& name);
bool GetButton(const std::string& name);
bool GetButtonDown(const std::string& name);
bool GetButtonUp(const std::string& name);
// True when an enabled on-screen control carries the name.
bool HasVirtualAxis(const std::string& name);
bool HasVirtualButton(const std::string& name);
// The player's look of every on-screen control: `scale` grows or shrinks each
// control's area (what it answers in and what it draws, 0.5..2) together with
// its distance from the nearest screen corner, `opacity` fades its drawing
// (0.1..1). Both 1 by default.
void SetAppearance(float scale, float opacity);
float AppearanceScale();
float AppearanceOpacity();
// While suspended (a dialog covers the game) no on-screen control draws or
// takes a finger; fingers on one are let go, and queries read the platform's
// axes and buttons only. Controls keep their own shown/hidden state.
void SetSuspended(bool suspended);
bool Suspended();
} // namespace VirtualInput

// Base of the on-screen controls. `area` is the screen fraction it answers in.
class VirtualControl : public ic::Behaviour {
  public:
    ic::Rect area{0, 0, 0.2f, 0.2f}; // screen fractions, origin bottom-left
    bool visible = true;             // drawn in the GUI pass
    bool drawn = false;              // readout: it drew itself in the last GUI pass

    void OnEnable() override;
    void OnDisable() override;
    void OnGUI() override;

    // Claim order when fingers land on overlapping areas: lower first.
    virtual int priority() const = 0;
    // Screen rectangle in pixels (origin bottom-left) for the current screen.
    ic::Rect ScreenArea() const;

    // --- called by the package once per input frame
    virtual void BeginSample() = 0;
    // A finger this control owns (landed on it, or still held).
    virtual void SampleFinger(int fingerId, ic::Vec2 position, ic::Vec2 delta, bool landed, bool lifted) = 0;
    virtual void EndSample() = 0;
    virtual bool Answers(const std::string& name) const = 0;
    virtual bool AnswersButton(const std::string& name) const { return false; }
    virtual float AxisValue(const std::string& name) const { return 0; }
    virtual bool active() const = 0; // a finger is on it
    virtual bool held() const { return false; }
    virtual bool wentDown() const { return false; }
    virtual bool wentUp() const { return false; }

  protected:
    // Drawing in GUI pixels (origin top-left).
    virtual void Draw(const ic::Rect& guiArea) = 0;
};

// Move stick: a finger landing in the area sets the stick's centre; dragging
// away by `radius` (fraction of the screen height) reads full deflection.
class Joystick final : public VirtualControl {
  public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    float radius = 0.1f; // fraction of the screen height for full deflection

    int priority() const override { return 1; }
    void BeginSample() override;
    void SampleFinger(int fingerId, ic::Vec2 position, ic::Vec2 delta, bool landed, bool lifted) override;
    void EndSample() override;
    bool Answers(const std::string& name) const override {
        return name == horizontalAxisName || name == verticalAxisName;
    }
    float AxisValue(const std::string& name) const override;
    bool active() const override { return active_; }
    ic::Vec2 value() const { return value_; }

  protected:
    void Draw(const ic::Rect& guiArea) override;

  private:
    bool active_ = false;
    bool touched_ = false;
    ic::Vec2 origin_{0, 0};
    ic::Vec2 value_{0, 0};
};

// Look pad: reads the drag of a finger over its area, in look units per frame
// (`sensitivity` per pixel), the same scale as the mouse axes of input.json.
class TouchPad final : public VirtualControl {
  public:
    std::string horizontalAxisName = "Mouse X";
    std::string verticalAxisName = "Mouse Y";
    float sensitivity = 0.1f; // look units per pixel of drag

    int priority() const override { return 2; }
    void BeginSample() override;
    void SampleFinger(int fingerId, ic::Vec2 position, ic::Vec2 delta, bool landed, bool lifted) override;
    void EndSample() override;
    bool Answers(const std::string& name) const override {
        return name == horizontalAxisName || name == verticalAxisName;
    }
    float AxisValue(const std::string& name) const override;
    bool active() const override { return active_; }

  protected:
    void Draw(const ic::Rect& guiArea) override;

  private:
    bool active_ = false;
    bool touched_ = false;
    ic::Vec2 delta_{0, 0};
};

// A named on-screen button.
class TouchButton final : public VirtualControl {
  public:
    std::string buttonName = "Jump";
    std::string label; // drawn on the button; the name when empty

    int priority() const override { return 0; }
    void BeginSample() override;
    void SampleFinger(int fingerId, ic::Vec2 position, ic::Vec2 delta, bool landed, bool lifted) override;
    void EndSample() override;
    bool Answers(const std::string& name) const override { return false; }
    bool AnswersButton(const std::string& name) const override { return name == buttonName; }
    bool active() const override { return held_ || up_; }
    bool held() const override { return held_; }
    bool wentDown() const override { return down_; }
    bool wentUp() const override { return up_; }

  protected:
    void Draw(const ic::Rect& guiArea) override;

  private:
    bool held_ = false, down_ = false, up_ = false;
    bool touched_ = false, landed_ = false, lifted_ = false;
};

// Registers the joystick components with the component registry.
void RegisterJoystickTypes();

} // namespace joystick
