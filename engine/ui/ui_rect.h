// UIRect: where a UI element sits inside its parent's rectangle.
//
// Units are canvas units: pixels of the canvas's reference space (see canvas.h),
// origin at the bottom-left of the parent, x right, y up. The anchors are
// fractions of the parent's rectangle; with both anchors at one point the
// element has the fixed size sizeDelta and its pivot sits anchoredPosition away
// from that point; with the anchors apart the element stretches with the parent
// and sizeDelta is what it adds to the anchored span (negative = inset).
//
//   anchored span = parent.min + parent.size * [anchorMin, anchorMax]
//   size          = span size + sizeDelta
//   pivot point   = span.min + span.size * pivot + anchoredPosition
//   rectangle     = pivot point - size * pivot, size
//
// Elements nest: a child is laid out in its parent UIRect's rectangle (or the
// canvas's). An object under a canvas without a UIRect covers its parent's
// rectangle. The transform's local scale (x, y) scales the element and its
// children about the pivot; position and rotation of the transform are not used.
#pragma once

#include "engine/core/object.h"

namespace ic::ui {

class UIRect final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};     // fractions of the parent rectangle, 0..1
    Vec2 anchorMax{0.5f, 0.5f};     // fractions of the parent rectangle, 0..1
    Vec2 pivot{0.5f, 0.5f};         // fraction of this rectangle
    Vec2 anchoredPosition{0, 0};    // canvas units, pivot from the anchor point
    Vec2 sizeDelta{100, 100};       // canvas units, added to the anchored span

    // The rectangle inside `parent` (both in the same units).
    static Rect Place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                      Vec2 sizeDelta);
    Rect Place(const Rect& parent) const { return Place(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta); }

    // Fixed-size placement helpers: both anchors at `anchor`, the size and offset given.
    void SetAnchored(Vec2 anchor, Vec2 size, Vec2 position = {0, 0});
    // Stretches over the parent with insets (canvas units) on each side.
    void SetStretched(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Results of the UI subsystem's last layout pass, while the element is shown:
    // the rectangle in canvas units from the canvas's bottom-left (before any
    // transform scale), and on the screen in pixels (origin bottom-left, y up,
    // like touch coordinates).
    const Rect& rect() const { return rect_; }
    const Rect& screenRect() const { return screenRect_; }

  private:
    friend class UISubsystem;
    Rect rect_{};
    Rect screenRect_{};
};

} // namespace ic::ui
