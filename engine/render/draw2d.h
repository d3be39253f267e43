// 2D drawing for the GUI pass and the retained UI layer.
//
// Coordinates are pixels of the screen (the window's drawable), origin at the
// top-left, x right, y down. Everything drawn goes, in call order, into the
// GUI layer that is composited over the 3D image at the end of the frame.
//
// Rules:
//   - Call only between GuiContext::BeginFrame and GuiContext::EndFrame (the
//     engine's GUI pass). Outside a frame, and without a GuiContext, every call
//     does nothing; MeasureText still answers when fonts are loaded.
//   - Works headless (no GL): geometry is built and dropped, so layout code,
//     text measuring and hit tests behave the same as with a window.
//   - Textures: `uv` is a rectangle in texture space with v = 0 at the bottom
//     of the image (x, y = lower-left corner, width, height); {0, 0, 1, 1} is
//     the whole image upright.
//   - Fonts: DejaVu Sans regular and bold, loaded at a few sizes and scaled
//     to any requested pixel size.
//   - Colours are straight (not premultiplied) RGBA 0..1.
#pragma once

#include "engine/math/math.h"

#include <string_view>

namespace ic {

class Texture;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct TextStyle {
    float fontSize = 14;            // pixels
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color{1, 1, 1, 1};
    bool wordWrap = false;          // wrap at the rectangle width
    bool clip = false;              // cut text at the rectangle
};

namespace Draw2D {

void FillRect(const Rect& r, Color c, float rounding = 0);
void StrokeRect(const Rect& r, Color c, float thickness = 1, float rounding = 0);
// Vertical gradient from `top` to `bottom`.
void FillRectGradient(const Rect& r, Color top, Color bottom);
void Line(Vec2 a, Vec2 b, Color c, float thickness = 1);
void FillCircle(Vec2 centre, float radius, Color c);
// Textured quad; a null or headless texture draws nothing.
void Image(const Rect& r, const Texture* texture, const Rect& uv = {0, 0, 1, 1}, Color tint = {1, 1, 1, 1},
           float rounding = 0);
// Any four corners (rotated or skewed rectangles), in the order top-left,
// top-right, bottom-right, bottom-left of the unrotated shape; the texture's
// uv rectangle maps onto them the same way as for Image.
void FillQuad(const Vec2 corners[4], Color c);
void ImageQuad(const Vec2 corners[4], const Texture* texture, const Rect& uv = {0, 0, 1, 1},
               Color tint = {1, 1, 1, 1});
// Text laid out in `r` according to the style; returns the size it took.
Vec2 Text(const Rect& r, std::string_view text, const TextStyle& style);
// Size in pixels of `text` at a font size; wrapWidth > 0 wraps lines at that width.
Vec2 MeasureText(std::string_view text, float fontSize, bool bold = false, float wrapWidth = 0);
// Clip rectangles nest (each is intersected with the enclosing one).
void PushClip(const Rect& r);
void PopClip();
// True while a GUI frame is open.
bool inFrame();
// A factor on the alpha of everything drawn from now on (0..1), until set back
// to 1: one control drawn fainter without touching its colours.
void SetOpacity(float opacity);
float Opacity();

} // namespace Draw2D

} // namespace ic
