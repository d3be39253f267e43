/*
 * Shares the frame's touches out among the enabled on-screen controls and answers axis and button
 * queries from them, falling back to the platform's input. Queries and drawing both go through
 * Refresh, which samples at most once per input frame unless something marks the shared State
 * dirty. A sample runs BeginSample on the controls, SampleFinger for the fingers they own, then
 * EndSample, where sticks, pads and buttons settle what they report. Enabling, disabling and
 * suspending change that State and mark it dirty, so the next query sees the effect within the
 * same frame.
 */
#include "packages/joystick/virtual_input.h"

#include "engine/input/input.h"
#include "engine/render/draw2d.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace joystick {

using ic::Input;
using ic::Rect;
using ic::Vec2;

namespace {

struct State {
    std::vector<ic::Ref<VirtualControl>> controls; // enabled controls, in enabling order
    std::unordered_map<int, ic::Ref<VirtualControl>> owners; // finger id -> control (none = nobody's)
    // Starts at a value no real frame count reaches, so the first Refresh does its work.
    uint64_t sampledFrame = ~0ull;
    bool dirty = true;
};

bool gSuspended = false; // SetSuspended

// Built on first use, so it exists whenever the first control enables itself.
State& S() {
    static State s;
    return s;
}

// Brings the controls up to date with this frame's touches. Calling it repeatedly is cheap: later
// calls in the frame return at once unless the State is dirty, and a repeated sample starts again
// from BeginSample, so drags are not added up twice.
void Refresh() {
    State& s = S();
    Input& in = Input::Get();
    const uint64_t frame = in.FrameCount();
    if (frame == s.sampledFrame && !s.dirty) return;
    s.sampledFrame = frame;
    s.dirty = false;

    // References to destroyed controls go first; the sort and the loops below use the pointers
    // without checking them.
    std::erase_if(s.controls, [](const ic::Ref<VirtualControl>& c) { return !c; });
    std::vector<VirtualControl*> byPriority;
    for (auto& c : s.controls) byPriority.push_back(c.get());
    // Buttons (0) come before sticks (1) and look pads (2). The stable sort keeps enabling order
    // among equals, so of two overlapping buttons the one enabled earlier takes the finger.
    std::stable_sort(byPriority.begin(), byPriority.end(),
                     [](VirtualControl* a, VirtualControl* b) { return a->priority() < b->priority(); });

    for (VirtualControl* c : byPriority) c->BeginSample();
    std::vector<int> present;
    // EndSample still runs, so a held button reports going up and a stick returns to centre.
    // Because the owners are forgotten, a finger still down when the suspension ends counts as
    // newly landed.
    if (gSuspended) { // no control takes a finger; fingers already on one are let go
        s.owners.clear();
        for (VirtualControl* c : byPriority) c->EndSample();
        return;
    }
    for (const ic::Touch& t : in.touches()) {
        present.push_back(t.fingerId);
        auto it = s.owners.find(t.fingerId);
        bool landed = false;
        // A Began phase is looked up again even for a known id, since an id may be reused for a
        // new touch.
        if (it == s.owners.end() || t.phase == ic::TouchPhase::Began) {
            VirtualControl* owner = nullptr;
            for (VirtualControl* c : byPriority)
                if (c->ScreenArea().contains(t.position)) {
                    owner = c;
                    break;
                }
            // A finger that hit no control is stored with a null owner. Without that entry it
            // would be looked up again next frame and could be caught by a control it merely
            // slides onto.
            it = s.owners.insert_or_assign(t.fingerId, ic::Ref<VirtualControl>(owner)).first;
            landed = true;
        }
        const bool lifted = t.phase == ic::TouchPhase::Ended || t.phase == ic::TouchPhase::Canceled;
        // If the owner has been disabled, the finger is not sampled but stays assigned to it, so
        // it does not pass to a control underneath.
        if (VirtualControl* owner = it->second.get(); owner && owner->isActiveAndEnabled())
            owner->SampleFinger(t.fingerId, t.position, t.deltaPosition, landed, lifted);
        // Erased only after SampleFinger, so the owner gets to see the lift.
        if (lifted) s.owners.erase(it);
    }
    // Drops fingers that vanished from the touch list without an Ended or Canceled phase.
    std::erase_if(s.owners, [&](const auto& kv) {
        return std::find(present.begin(), present.end(), kv.first) == present.end();
    });
    for (VirtualControl* c : byPriority) c->EndSample();
}

// Searches in enabling order, not by priority: where several controls carry a name, the first
// enabled answers for it.
VirtualControl* FindControl(const std::string& name, bool button) {
    Refresh();
    for (auto& ref : S().controls) {
        VirtualControl* c = ref.get();
        if (c && (button ? c->AnswersButton(name) : c->Answers(name))) return c;
    }
    return nullptr;
}

// Flips y from a bottom-left to a top-left origin: on a screen 1080 high, a rectangle at y 100
// with height 200 lands at 1080 - 300 = 780.
Rect ToGui(const Rect& screen) {
    const float h = float(Input::Get().screenHeight());
    return {screen.x, h - (screen.y + screen.height), screen.width, screen.height};
}

// Light rings on dark translucent backing, with a dark rim: readable on snow
// and sand as well as on night streets.
const ic::Color kBase{1, 1, 1, 0.18f};
const ic::Color kRing{1, 1, 1, 0.7f};
const ic::Color kBacking{0.02f, 0.03f, 0.05f, 0.38f};
const ic::Color kRim{0.02f, 0.03f, 0.05f, 0.75f};
const ic::Color kKnob{1, 1, 1, 0.55f};
const ic::Color kPressed{1, 0.8f, 0.3f, 0.7f};
constexpr float kRingWidth = 3, kRimWidth = 2;

// A disc with a dark rim, a light ring and a dark translucent inside tinted by `fill`.
void Disc(Vec2 centre, float radius, ic::Color fill) {
    // Painted from the largest circle to the smallest: radius 50 gives 52, 50 and then 47 twice,
    // leaving a rim of 2 and a ring of 3 pixels. The floor of 1 keeps the inner circles positive
    // when the radius is tiny.
    ic::Draw2D::FillCircle(centre, radius + kRimWidth, kRim);
    ic::Draw2D::FillCircle(centre, radius, kRing);
    ic::Draw2D::FillCircle(centre, std::max(1.0f, radius - kRingWidth), kBacking);
    ic::Draw2D::FillCircle(centre, std::max(1.0f, radius - kRingWidth), fill);
}

// A label with a dark outline, so white text stays readable on white ground.
void OutlinedText(const Rect& r, const std::string& s, ic::TextStyle style) {
    const ic::Color face = style.color;
    style.color = kRim;
    // Dark copies shifted by 1.5 pixels go down first, so the label in its own colour ends up on
    // top.
    for (Vec2 d : {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1), Vec2(1, 1)})
        ic::Draw2D::Text({r.x + d.x * 1.5f, r.y + d.y * 1.5f, r.width, r.height}, s, style);
    style.color = face;
    ic::Draw2D::Text(r, s, style);
}

} // namespace

// ---------------------------------------------------------------------------

namespace VirtualInput {

float GetAxis(const std::string& name) {
    // While a finger is on the control its value stands even at 0: a look pad held still hides the
    // platform's axis of the same name.
    if (VirtualControl* c = FindControl(name, false); c && c->active()) return c->AxisValue(name);
    Input& in = Input::Get();
    return in.HasAxis(name) ? in.GetAxis(name) : 0.0f;
}

bool GetButton(const std::string& name) {
    // Unlike an axis, a button is an either-or: a control that is not held leaves the platform's
    // answer to count.
    if (VirtualControl* c = FindControl(name, true); c && c->held()) return true;
    Input& in = Input::Get();
    return in.HasButton(name) && in.GetButton(name);
}

bool GetButtonDown(const std::string& name) {
    if (VirtualControl* c = FindControl(name, true); c && c->wentDown()) return true;
    Input& in = Input::Get();
    return in.HasButton(name) && in.GetButtonDown(name);
}

bool GetButtonUp(const std::string& name) {
    if (VirtualControl* c = FindControl(name, true); c && c->wentUp()) return true;
    Input& in = Input::Get();
    return in.HasButton(name) && in.GetButtonUp(name);
}

bool HasVirtualAxis(const std::string& name) { return FindControl(name, false) != nullptr; }
bool HasVirtualButton(const std::string& name) { return FindControl(name, true) != nullptr; }

} // namespace VirtualInput

// ---------------------------------------------------------------------------

namespace {
// A left-button press on an on-screen button or stick is that control's, so it does
// not also press what the left button is bound to; the look pads leave it alone.
bool ClaimsMousePress(Vec2 position) {
    // While suspended, presses go through to the platform's buttons.
    if (gSuspended) return false;
    for (auto& ref : S().controls) {
        VirtualControl* c = ref.get();
        if (c && c->isActiveAndEnabled() && !dynamic_cast<TouchPad*>(c) &&
            c->ScreenArea().contains(position))
            return true;
    }
    return false;
}
} // namespace

void VirtualControl::OnEnable() {
    // The static makes the first control to be enabled register the claim, once for all controls.
    static const int claim = Input::Get().AddMousePressClaim(ClaimsMousePress);
    (void)claim;
    S().controls.emplace_back(this);
    S().dirty = true;
}

void VirtualControl::OnDisable() {
    // OnGUI, which normally resets this readout, is not expected to run on a disabled control.
    drawn = false;
    std::erase_if(S().controls, [this](const ic::Ref<VirtualControl>& c) { return !c || c.get() == this; });
    S().dirty = true;
}

namespace {
float gAppearanceScale = 1, gAppearanceOpacity = 1;
}

void VirtualInput::SetAppearance(float scale, float opacity) {
    // Clamping would let a NaN through, because its comparisons are all false, so non-finite input
    // becomes 1. A scale of 3 becomes 2.
    gAppearanceScale = std::isfinite(scale) ? std::clamp(scale, 0.5f, 2.0f) : 1.0f;
    gAppearanceOpacity = std::isfinite(opacity) ? std::clamp(opacity, 0.1f, 1.0f) : 1.0f;
}
float VirtualInput::AppearanceScale() { return gAppearanceScale; }
float VirtualInput::AppearanceOpacity() { return gAppearanceOpacity; }

void VirtualInput::SetSuspended(bool suspended) {
    // Repeating the current state does not force another sample.
    if (gSuspended == suspended) return;
    gSuspended = suspended;
    S().dirty = true;
}
bool VirtualInput::Suspended() { return gSuspended; }

Rect VirtualControl::ScreenArea() const {
    const float w = float(Input::Get().screenWidth()), h = float(Input::Get().screenHeight());
    const Rect r{area.x * w, area.y * h, area.width * w, area.height * h};
    const float s = gAppearanceScale;
    if (s == 1) return r;
    // The layout grows or shrinks about the screen corner nearest to each
    // control: the gaps between controls scale with them, so a larger size
    // does not push neighbours into each other, and corner controls stay put.
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    // Example: a 200 x 100 control in the bottom-right corner of a 1000 x 500 screen has its
    // centre at (900, 50) and its nearest corner at (1000, 0). At scale 1.5 the centre moves to
    // (850, 75) and the size becomes 300 x 150, so the result starts at (700, 0) and still touches
    // the corner.
    const float kx = cx < w * 0.5f ? 0 : w, ky = cy < h * 0.5f ? 0 : h;
    const float nx = kx + (cx - kx) * s, ny = ky + (cy - ky) * s;
    return {nx - r.width * s * 0.5f, ny - r.height * s * 0.5f, r.width * s, r.height * s};
}

void VirtualControl::OnGUI() {
    // Cleared first, so each early return leaves the readout false.
    drawn = false;
    if (!visible || gSuspended || !ic::Draw2D::inFrame()) return;
    drawn = true;
    Refresh();
    // The player's opacity multiplies the one already in force, which is put back afterwards so
    // that other drawing is unaffected.
    const float before = ic::Draw2D::Opacity();
    ic::Draw2D::SetOpacity(before * gAppearanceOpacity);
    Draw(ToGui(ScreenArea()));
    ic::Draw2D::SetOpacity(before);
}

// ---------------------------------------------------------------------------

void Joystick::BeginSample() { touched_ = false; }

// The first of its fingers in touch order steers and the rest are ignored for the frame. The
// landing point becomes the origin, so a fresh touch reads 0 until it is dragged.
void Joystick::SampleFinger(int, Vec2 position, Vec2, bool landed, bool lifted) {
    if (touched_) return; // one finger steers
    touched_ = true;
    if (landed) origin_ = position;
    if (lifted) {
        active_ = false;
        value_ = {0, 0};
        return;
    }
    active_ = true;
    // At a height of 1080 and radius 0.1 full deflection is 108 pixels, so a drag of 54 to the
    // right reads 0.5. The floor of 1 prevents division by zero.
    const float full = std::max(1.0f, radius * float(Input::Get().screenHeight()));
    Vec2 v = (position - origin_) / full;
    const float len = glm::length(v);
    // Limits the stick to a circle: a full drag on both axes reads about 0.71 on each, not 1.
    if (len > 1) v /= len;
    value_ = v;
}

void Joystick::EndSample() {
    // Covers a finger that disappeared without a lift, and suspension; otherwise the last
    // deflection would stick.
    if (!touched_) {
        active_ = false;
        value_ = {0, 0};
    }
}

float Joystick::AxisValue(const std::string& name) const {
    if (name == horizontalAxisName) return value_.x;
    if (name == verticalAxisName) return value_.y;
    return 0;
}

void Joystick::Draw(const Rect& guiArea) {
    const float full = radius * float(Input::Get().screenHeight());
    const float h = float(Input::Get().screenHeight());
    // While held, the stick is drawn around the landing point; at rest it sits in the middle of
    // its area. Screen y points up and GUI y down, hence the flip here and the negated y of the
    // knob.
    Vec2 centre = active_ ? Vec2(origin_.x, h - origin_.y)
                          : Vec2(guiArea.x + guiArea.width * 0.5f, guiArea.y + guiArea.height * 0.5f);
    Disc(centre, full, kBase);
    const Vec2 knob = centre + Vec2(value_.x, -value_.y) * full;
    ic::Draw2D::FillCircle(knob, full * 0.45f + kRimWidth, kRim);
    ic::Draw2D::FillCircle(knob, full * 0.45f, active_ ? kPressed : kKnob);
}

// ---------------------------------------------------------------------------

void TouchPad::BeginSample() {
    touched_ = false;
    delta_ = {0, 0};
}

void TouchPad::SampleFinger(int, Vec2, Vec2 delta, bool landed, bool lifted) {
    if (touched_) return;
    touched_ = true;
    active_ = !lifted;
    // The landing and lifting frames give no drag, so putting a finger down or taking it off does
    // not jerk the view.
    if (!landed && !lifted) delta_ = delta * sensitivity;
}

void TouchPad::EndSample() {
    if (!touched_) active_ = false;
}

float TouchPad::AxisValue(const std::string& name) const {
    if (name == horizontalAxisName) return delta_.x;
    if (name == verticalAxisName) return delta_.y;
    return 0;
}

void TouchPad::Draw(const Rect& guiArea) {
    if (!active_) return;
    ic::Draw2D::StrokeRect(guiArea, kRim, 4, 12);
    ic::Draw2D::StrokeRect(guiArea, kRing, 2, 12);
}

// ---------------------------------------------------------------------------

void TouchButton::BeginSample() { touched_ = landed_ = lifted_ = false; }

// Gathers flags over all the button's fingers, so the order in which they are sampled does not
// matter.
void TouchButton::SampleFinger(int, Vec2, Vec2, bool landed, bool lifted) {
    touched_ = true;
    landed_ = landed_ || landed;
    lifted_ = lifted_ || lifted;
}

// A tap that lands and lifts within one frame reports both down and up without ever being held. A
// held button whose finger vanishes, or that is suspended, still reports up because the previous
// held_ is compared.
void TouchButton::EndSample() {
    const bool was = held_;
    held_ = touched_ && !lifted_;
    down_ = landed_;
    up_ = lifted_ || (was && !touched_);
}

void TouchButton::Draw(const Rect& guiArea) {
    // The disc fits the shorter side, while touches answer in the whole rectangle.
    const float radius = std::min(guiArea.width, guiArea.height) * 0.5f;
    const Vec2 centre{guiArea.x + guiArea.width * 0.5f, guiArea.y + guiArea.height * 0.5f};
    Disc(centre, radius, held_ ? kPressed : kBase);
    ic::TextStyle style;
    // Radius 60 gives size 27; radius 20 would give 9 and is raised to 10.
    style.fontSize = std::max(10.0f, radius * 0.45f);
    style.bold = true;
    style.alignment = ic::TextAnchor::MiddleCenter;
    OutlinedText(guiArea, label.empty() ? buttonName : label, style);
}

// ---------------------------------------------------------------------------

void RegisterJoystickTypes() {
    // The base class's area, visible and drawn are listed for each control type, so a new shared
    // field has to be added to each chain.
    auto& r = ic::Registry::Get();
    r.Component<Joystick>("Joystick")
        .Field("area", &Joystick::area)
        .Field("visible", &Joystick::visible)
        .Field("drawn", &Joystick::drawn, ic::StateOnly())
        .Field("horizontalAxisName", &Joystick::horizontalAxisName)
        .Field("verticalAxisName", &Joystick::verticalAxisName)
        .Field("radius", &Joystick::radius);
    r.Component<TouchPad>("TouchPad")
        .Field("area", &TouchPad::area)
        .Field("visible", &TouchPad::visible)
        .Field("drawn", &TouchPad::drawn, ic::StateOnly())
        .Field("horizontalAxisName", &TouchPad::horizontalAxisName)
        .Field("verticalAxisName", &TouchPad::verticalAxisName)
        .Field("sensitivity", &TouchPad::sensitivity);
    r.Component<TouchButton>("TouchButton")
        .Field("area", &TouchButton::area)
        .Field("visible", &TouchButton::visible)
        .Field("drawn", &TouchButton::drawn, ic::StateOnly())
        .Field("buttonName", &TouchButton::buttonName)
        .Field("label", &TouchButton::label);
}

} // namespace joystick
