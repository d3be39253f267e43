/*
 * Implements a touch zone anchored to the screen that reports presses, lifts and drags, and draws
 * itself as a background with a knob. Initial turns ButtonArea and the anchor into AreaTouch, the
 * rectangle in GUI pixels that hit tests and drawing share. The queries walk the current touches
 * and leave IsPressed and the knob position behind, so Draw shows what the queries before it
 * found. Touch y grows upwards and GUI y downwards, so points are flipped before they are compared
 * with the rectangle.
 */
#include "game/input/touch_screen_val1.h"

#include "engine/render/gui.h"

#include <cmath>

namespace game {

namespace {

const ic::Input& In() { return ic::Input::Get(); }

int ScreenW() { return In().screenWidth(); }
int ScreenH() { return In().screenHeight(); }

// Touch pixels (origin bottom-left) to GUI pixels (origin top-left).
ic::Vec2 ToGui(ic::Vec2 p) { return {p.x, float(ScreenH()) - p.y}; }

// A cancelled touch ends the contact just as a raised finger does, so both count as a lift.
bool IsLift(ic::TouchPhase p) { return p == ic::TouchPhase::Ended || p == ic::TouchPhase::Canceled; }

} // namespace

TouchScreenVal1::TouchScreenVal1() {
    Position = TouchPosition::Middle;
    Initial();
}

// Position and ButtonArea must be set before Initial, which reads both.
TouchScreenVal1::TouchScreenVal1(ic::Rect area, TouchPosition position) {
    Position = position;
    ButtonArea = area;
    Initial();
}

// The x and y of ButtonArea are offsets from the anchor, so a zone on the right edge needs a
// negative x to move inwards: on a 1920 wide screen, width 200 and x -20 give 1920 - 200 - 20 =
// 1700. The result goes to AreaTouch and ButtonArea stays untouched, so repeated calls do not make
// the zone drift.
void TouchScreenVal1::Initial() {
    const int W = ScreenW(), H = ScreenH();
    const int hw = W / 2, hh = H / 2; // integer halves, toward zero
    const ic::Rect r = ButtonArea;
    const float centreX = r.x + float(hw) - r.width * 0.5f;
    const float middleY = r.y + float(hh) - r.height * 0.5f;
    const float right = float(W) - r.width + r.x;
    const float bottom = float(H) - r.height + r.y;
    bool anchored = true;
    float x = 0, y = 0;
    switch (Position) {
    case TouchPosition::Top: x = centreX, y = r.y; break;
    case TouchPosition::Middle: x = centreX, y = middleY; break;
    case TouchPosition::Bottom: x = centreX, y = bottom; break;
    case TouchPosition::TopLeft: x = r.x, y = r.y; break;
    case TouchPosition::TopRight: x = right, y = r.y; break;
    case TouchPosition::MiddleLeft: x = r.x, y = middleY; break;
    case TouchPosition::MiddleRight: x = right, y = middleY; break;
    case TouchPosition::BottomLeft: x = r.x, y = bottom; break;
    case TouchPosition::BottomRight: x = right, y = bottom; break;
    default: anchored = false; break; // a value outside the nine keeps the stored rectangle
    }
    if (anchored) AreaTouch = ic::Rect{x, y, r.width, r.height};
    // Computed from AreaTouch even when no anchor applied, so the knob's rest point is the centre
    // of the rectangle in use.
    buttonPositionInitial = {AreaTouch.x + AreaTouch.width * 0.5f, AreaTouch.y + AreaTouch.height * 0.5f};
}

// Takes touch pixels and flips y itself, so callers must not pass a point already converted by
// ToGui. On a 1080 high screen a touch at y 100 is tested at 980. All four edges count as inside.
bool TouchScreenVal1::Inside(ic::Vec2 p) const {
    const float gy = float(ScreenH()) - p.y;
    return AreaTouch.x <= p.x && p.x <= AreaTouch.x + AreaTouch.width && AreaTouch.y <= gy &&
           gy <= AreaTouch.y + AreaTouch.height;
}

// The return value and IsPressed can differ: one finger that has just landed or rests inside is
// enough for true, while IsPressed is rewritten touch by touch and a later finger in another phase
// clears it, wherever it is. With no touches the result is false and IsPressed keeps its value.
bool TouchScreenVal1::OnTouchPress() {
    buttonPosition = buttonPositionInitial;
    bool result = false;
    for (const ic::Touch& t : In().touches()) {
        if (t.phase == ic::TouchPhase::Began || t.phase == ic::TouchPhase::Stationary) {
            if (Inside(t.position)) {
                IsPressed = true;
                result = true;
            }
        } else {
            IsPressed = false;
        }
    }
    return result;
}

// Only the place of the lift matters: a finger that landed outside and slid in still counts. The
// result is true just while the touch reports its ending phase.
bool TouchScreenVal1::OnTouchRelease() {
    buttonPosition = buttonPositionInitial;
    bool result = false;
    for (const ic::Touch& t : In().touches()) {
        if (IsLift(t.phase)) {
            if (Inside(t.position)) {
                IsPressed = true;
                result = true;
            }
        } else {
            IsPressed = false;
        }
    }
    return result;
}

// Measures each inside finger against controllerPositionTemp, one reference shared by all fingers;
// those outside are skipped. Without fixdrag the offset is taken from the landing point. With it
// the reference moves halfway to the finger after each reading: landing at 100 and holding at 140
// gives 40, then 20, then 10, so a still finger fades to nothing.
void TouchScreenVal1::Track(bool fixdrag, ic::Vec2& sum, ic::Vec2& last, bool& any) {
    buttonPosition = buttonPositionInitial;
    sum = {0, 0};
    last = {0, 0};
    any = false;
    for (const ic::Touch& t : In().touches()) {
        if (!Inside(t.position)) continue;
        const ic::Vec2 g = ToGui(t.position);
        if (t.phase == ic::TouchPhase::Began) {
            controllerPositionNext = controllerPositionTemp = g; // the landing point is the reference
        } else {
            controllerPositionNext = g;
            const ic::Vec2 delta = controllerPositionNext - controllerPositionTemp;
            sum += delta;
            last = delta;
            any = true;
            if (fixdrag) controllerPositionTemp = (controllerPositionTemp + controllerPositionNext) * 0.5f;
        }
        buttonPosition = controllerPositionNext;
        IsPressed = true;
    }
}

// Reduces the summed offsets to a unit direction with y up: a sum of (30, -40) becomes (30, 40),
// has length 50 and returns (0.6, 0.8). The length test keeps a still finger from dividing by
// zero.
ic::Vec2 TouchScreenVal1::OnTouchDirection(bool fixdrag) {
    ic::Vec2 sum, last;
    bool any;
    Track(fixdrag, sum, last, any);
    ic::Vec2 d{sum.x, -sum.y}; // y up
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    return len > 0.00001f ? d / len : ic::Vec2{0, 0};
}

// Unlike OnTouchDirection, this returns the offset of the last tracked finger in pixels, with y
// still growing downwards. A finger that has only just landed gives zero.
ic::Vec2 TouchScreenVal1::OnDragDirection(bool fixdrag) {
    ic::Vec2 sum, last;
    bool any;
    Track(fixdrag, sum, last, any);
    return any ? last : ic::Vec2{0, 0};
}

void TouchScreenVal1::Draw() {
    for (const ic::Touch& t : In().touches())
        if (IsLift(t.phase)) IsPressed = false;
    // Recomputed at each draw, so a changed screen size, anchor or ButtonArea takes effect without
    // another call.
    Initial();
    if (ImgBG) ic::GUI::DrawTexture(AreaTouch, ImgBG.get());
    if (ImgButton) {
        // The knob is a square sized from the zone's width: a 200 wide zone gives 100 at rest and
        // 150 while pressed. Subtracting half its side centres it on buttonPosition.
        const float s = AreaTouch.width * (IsPressed ? 0.75f : 0.5f);
        ic::GUI::DrawTexture(ic::Rect{buttonPosition.x - s * 0.5f, buttonPosition.y - s * 0.5f, s, s},
                             ImgButton.get());
    }
}

void TouchScreenVal1::Register(ic::Registry& r) {
    // A new anchor needs an entry here as well as a case in Initial; without the case the zone
    // would keep its stored rectangle.
    r.Enum<TouchPosition>("TouchPosition", {{"Top", TouchPosition::Top},
                                            {"Middle", TouchPosition::Middle},
                                            {"Bottom", TouchPosition::Bottom},
                                            {"TopLeft", TouchPosition::TopLeft},
                                            {"TopRight", TouchPosition::TopRight},
                                            {"MiddleLeft", TouchPosition::MiddleLeft},
                                            {"MiddleRight", TouchPosition::MiddleRight},
                                            {"BottomLeft", TouchPosition::BottomLeft},
                                            {"BottomRight", TouchPosition::BottomRight}});
    r.Record<TouchScreenVal1>("TouchScreenVal1")
        .Field("Position", &TouchScreenVal1::Position)
        .Field("ButtonArea", &TouchScreenVal1::ButtonArea)
        .Field("AreaTouch", &TouchScreenVal1::AreaTouch)
        .Field("ImgBG", &TouchScreenVal1::ImgBG)
        .Field("ImgButton", &TouchScreenVal1::ImgButton)
        .Field("IsPressed", &TouchScreenVal1::IsPressed, ic::StateOnly());
}

} // namespace game
