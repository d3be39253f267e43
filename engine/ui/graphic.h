// Graphics of the UI: Image (a coloured or textured rectangle; a panel is an
// Image) and Text. Both are behaviours without per-frame steps: the UI
// subsystem lays them out and draws them. An element is shown exactly while its
// object is active in the hierarchy, the component is enabled and a canvas
// above it is shown.
//
// raycastTarget: the element takes pointer presses at its rectangle, so it
// covers whatever lies below it; a press on it goes to the nearest button,
// slider or toggle on its object or above it, if any. Images take them by
// default, texts do not.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/draw2d.h"
#include "engine/render/render_assets.h"

#include <string>

namespace ic::ui {

class Graphic : public Behaviour {
  public:
    Color color{1, 1, 1, 1};  // straight RGBA 0..1, multiplied with the texture
    bool raycastTarget = true;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
  public:
    AssetRef<Texture> texture;       // PNG/JPG, loaded when first drawn; none: a plain rectangle
    FillMethod fillMethod = FillMethod::None;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the
    // bottom, 1 from the top. Radial360: starts at 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;       // Radial360 only
    bool preserveAspect = false;     // fit the texture inside the rectangle, centred

    // Part shown with a fill method, 0..1; every write is clamped (NaN reads as 0).
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

  private:
    float fillAmount_ = 1;
};

class Text final : public Graphic {
  public:
    Text();
    std::string text;
    int fontSize = 14;               // canvas units (scaled with the canvas)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wordWrap = true;            // wrap at the rectangle's width

    void SetText(const std::string& s) { text = s; }
};

// The outline of a radial fill: the centre of `r` followed by the points of the
// filled wedge along the rectangle's border, in order (a triangle fan). Empty
// when nothing is filled. `r` in any y-up units.
std::vector<Vec2> RadialFillFan(const Rect& r, float amount, int origin, bool clockwise);

} // namespace ic::ui
