// Canvas: the root of a screen-space UI. Everything below it (objects with
// UIRect, Image, Text, Button, Slider, Toggle) is laid out in the canvas's
// rectangle and drawn over the 3D image after the scene render.
//
// Scale: with scaleWithScreenSize the canvas is referenceResolution canvas
// units big, scaled to the screen, matching the width (matchWidthOrHeight 0),
// the height (1) or a blend in between (geometric); otherwise one canvas unit
// is scaleFactor pixels. The canvas's own rectangle always covers the screen.
//
// Order: canvases draw by sortingOrder (higher on top); with equal orders the
// one later in the scene hierarchy draws on top. Inside a canvas later siblings
// and children draw over earlier ones, and clicks go to what is drawn on top.
// A Canvas below another Canvas only groups its children: switching it off
// hides them; its own order and scale settings are not used.
#pragma once

#include "engine/core/engine.h"

#include <vector>

namespace ic::ui {

class Canvas final : public Behaviour {
  public:
    int sortingOrder = 0;                  // higher draws on top and gets clicks first
    bool scaleWithScreenSize = true;       // false: constant pixel size
    Vec2 referenceResolution{1280, 720};   // canvas units, used with scaleWithScreenSize
    float matchWidthOrHeight = 0;          // 0 = match width .. 1 = match height
    float scaleFactor = 1;                 // pixels per canvas unit without scaleWithScreenSize

    // Pixels per canvas unit for a screen of that size (always > 0).
    float ScaleFor(int screenWidth, int screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;

    // Canvases that are enabled and on active objects, in no particular order
    // (nested ones included).
    static std::vector<Canvas*> allEnabled();
};

} // namespace ic::ui
