// TouchScreenVal1: a touch zone. A rectangle of the screen anchored to one of
// nine screen positions, embedded in the behaviour that queries it (not a
// behaviour of its own). Its owner asks, usually once per frame:
//   OnTouchPress      a finger landed or rests still inside the zone
//   OnTouchRelease    a finger lifted (or was cancelled) inside the zone
//   OnTouchDirection  unit direction of a finger's push inside it, y up
//   OnDragDirection   a finger's displacement inside it, GUI pixels, y down
//   Draw              refresh and draw (background and a knob following the finger)
//
// Coordinates: the zone lives in GUI pixels (origin top-left, y down); touches
// arrive in touch pixels (origin bottom-left, y up) and convert as (x, H - y).
// Every query puts the knob back at rest first and walks the touches in index
// order. One tracked point is shared by every finger inside the zone.
#pragma once

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/render_assets.h"
#include "engine/render/texture.h"

#include <cstdint>

namespace game {

enum class TouchPosition : int32_t {
    Top = 0,
    Middle = 1,
    Bottom = 2,
    TopLeft = 3,
    TopRight = 4,
    MiddleLeft = 5,
    MiddleRight = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

class TouchScreenVal1 {
  public:
    // Persisted with the scene.
    TouchPosition Position = TouchPosition::Middle;
    ic::Rect ButtonArea{0, 0, 0, 0}; // size, and offset (x, y) from the anchor
    ic::Rect AreaTouch{0, 0, 0, 0};  // on screen, GUI pixels
    // Runtime.
    ic::Vec2 controllerPositionTemp{0, 0}; // reference point of the tracked finger (GUI)
    ic::Vec2 controllerPositionNext{0, 0}; // latest point of the tracked finger (GUI)
    // Persisted.
    ic::AssetRef<ic::Texture> ImgBG;     // background, optional
    ic::AssetRef<ic::Texture> ImgButton; // knob, optional
    bool IsPressed = false;              // the knob is drawn larger
    // Runtime.
    ic::Vec2 buttonPosition{0, 0};        // knob centre (GUI)
    ic::Vec2 buttonPositionInitial{0, 0}; // knob rest: centre of AreaTouch

    TouchScreenVal1();
    TouchScreenVal1(ic::Rect area, TouchPosition position);

    void Initial();
    bool OnTouchPress();
    bool OnTouchRelease();
    ic::Vec2 OnTouchDirection(bool fixdrag);
    ic::Vec2 OnDragDirection(bool fixdrag);
    void Draw();

    // A touch position (touch pixels) inside AreaTouch, every edge included.
    bool Inside(ic::Vec2 touchPosition) const;

    static void Register(ic::Registry& r);

  private:
    // The shared walk of OnTouchDirection and OnDragDirection: the summed
    // delta (y down) and the raw delta of the last inside non-landing touch.
    void Track(bool fixdrag, ic::Vec2& sum, ic::Vec2& last, bool& any);
};

} // namespace game
