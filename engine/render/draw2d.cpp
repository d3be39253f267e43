/*
 * Turns simple screen-pixel shapes, images and text into ImGui draw commands for the current GUI
 * frame. Each drawing call asks List for the background draw list and draws nothing when no frame
 * is open, while ToU32 folds the shared opacity into the colour at the moment of the call. Strings
 * run through Layout, which breaks them into measured lines that Text places and MeasureText only
 * sums up. Fonts come from detail::GuiFont, so measuring needs no open frame. PushClip and PopClip
 * must be paired within a frame, because the clip stack belongs to the draw list.
 */
#include "engine/render/draw2d.h"

#include "engine/render/gui.h"
#include "engine/render/texture.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <vector>

namespace ic {

namespace detail {
ImFont* GuiFont(float size, bool bold);
}

namespace Draw2D {

namespace {
float gOpacity = 1; // SetOpacity

// Opacity scales alpha only: alpha 0.8 at opacity 0.5 is packed as 0.4. Commands already queued
// keep the alpha they were packed with.
ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * gOpacity)); }

ImDrawList* List() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx) return nullptr;
    // ImGui resets this list at the start of a frame, so anything added outside one would be lost;
    // hence the frame test before the list is fetched.
    if (!inFrame()) return nullptr;
    return ImGui::GetBackgroundDrawList();
}

// A view into the caller's text, not a copy, so it must not outlive that string. The width is in
// pixels at the requested font size.
struct Line {
    const char* begin;
    const char* end;
    float width;
};

// Breaks text into lines at newlines and, when wrapWidth > 0, at word wraps.
std::vector<Line> Layout(ImFont* font, float size, std::string_view text, float wrapWidth) {
    std::vector<Line> lines;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // CalcWordWrapPositionA takes a scale relative to the loaded font size, while CalcTextSizeA
    // takes pixels: 16 pixels from a 20 pixel font gives 0.8.
    const float scale = size / font->FontSize;
    // The test is <= so that empty text runs once and gives one empty line; measured at size 14 it
    // is 0 wide and 14 high.
    while (p <= end) {
        const char* nl = std::find(p, end, '\n');
        const char* s = p;
        do {
            const char* e = nl;
            if (wrapWidth > 0 && s < nl) {
                const char* w = font->CalcWordWrapPositionA(scale, s, nl, wrapWidth);
                // A wrap point strictly inside the line ends it early; otherwise the rest fits and
                // e stays at the newline.
                if (w > s && w < nl) e = w;
                if (w == s) { // a single glyph wider than the line still advances, by a whole UTF-8 character
                    e = s + 1;
                    while (e < nl && (static_cast<unsigned char>(*e) & 0xC0) == 0x80) ++e;
                }
            }
            // Trim the trailing space of a wrapped line.
            const char* shown = e;
            while (shown > s && shown[-1] == ' ' && e != nl) --shown;
            float width = font->CalcTextSizeA(size, FLT_MAX, 0, s, shown).x;
            lines.push_back({s, shown, width});
            s = e;
            while (s < nl && *s == ' ' && wrapWidth > 0) ++s;
        } while (s < nl);
        if (nl == end) break;
        p = nl + 1;
        // A final newline opens one more empty line, so "a\n" gives two lines.
        if (p == end) {
            lines.push_back({end, end, 0});
            break;
        }
    }
    return lines;
}
} // namespace

// NaN and infinities fall back to fully opaque; clamp alone would let NaN through into later
// colours.
void SetOpacity(float opacity) { gOpacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f; }
float Opacity() { return gOpacity; }

bool inFrame() {
    GuiContext* g = GuiContext::TryGet();
    return g && g->inFrame() && ImGui::GetCurrentContext();
}

void FillRect(const Rect& r, Color c, float rounding) {
    if (ImDrawList* dl = List())
        dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), ToU32(c), rounding);
}

void StrokeRect(const Rect& r, Color c, float thickness, float rounding) {
    if (ImDrawList* dl = List())
        dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), ToU32(c), rounding, 0, thickness);
}

void FillRectGradient(const Rect& r, Color top, Color bottom) {
    if (ImDrawList* dl = List()) {
        ImU32 t = ToU32(top), b = ToU32(bottom);
        // Corner colours go clockwise from the top-left, hence the top colour twice and then the
        // bottom colour twice.
        dl->AddRectFilledMultiColor(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), t, t, b, b);
    }
}

void Line(Vec2 a, Vec2 b, Color c, float thickness) {
    if (ImDrawList* dl = List()) dl->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), ToU32(c), thickness);
}

void FillCircle(Vec2 centre, float radius, Color c) {
    if (ImDrawList* dl = List()) dl->AddCircleFilled(ImVec2(centre.x, centre.y), radius, ToU32(c));
}

void Image(const Rect& r, const Texture* texture, const Rect& uv, Color tint, float rounding) {
    ImDrawList* dl = List();
    if (!dl || !texture || !texture->GlId()) return;
    ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture->GlId()));
    // Texture space has v = 0 at the bottom; the screen has y down.
    ImVec2 uvTopLeft(uv.x, uv.y + uv.height), uvBottomRight(uv.x + uv.width, uv.y);
    // For the full uv {0, 0, 1, 1} the two corners above are (0, 1) and (1, 0).
    ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
    if (rounding > 0) dl->AddImageRounded(id, a, b, uvTopLeft, uvBottomRight, ToU32(tint), rounding);
    else dl->AddImage(id, a, b, uvTopLeft, uvBottomRight, ToU32(tint));
}

void FillQuad(const Vec2 q[4], Color c) {
    if (ImDrawList* dl = List())
        dl->AddQuadFilled(ImVec2(q[0].x, q[0].y), ImVec2(q[1].x, q[1].y), ImVec2(q[2].x, q[2].y),
                          ImVec2(q[3].x, q[3].y), ToU32(c));
}

void ImageQuad(const Vec2 q[4], const Texture* texture, const Rect& uv, Color tint) {
    ImDrawList* dl = List();
    if (!dl || !texture || !texture->GlId()) return;
    ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture->GlId()));
    float u0 = uv.x, u1 = uv.x + uv.width, vTop = uv.y + uv.height, vBottom = uv.y;
    // Positions and uvs must run round the shape in the same order, or the image comes out
    // twisted.
    dl->AddImageQuad(id, ImVec2(q[0].x, q[0].y), ImVec2(q[1].x, q[1].y), ImVec2(q[2].x, q[2].y),
                     ImVec2(q[3].x, q[3].y), ImVec2(u0, vTop), ImVec2(u1, vTop), ImVec2(u1, vBottom),
                     ImVec2(u0, vBottom), ToU32(tint));
}

Vec2 MeasureText(std::string_view text, float fontSize, bool bold, float wrapWidth) {
    ImFont* font = detail::GuiFont(fontSize, bold);
    if (!font || fontSize <= 0) return {0, 0};
    float w = 0;
    auto lines = Layout(font, fontSize, text, wrapWidth);
    for (const auto& l : lines) w = std::max(w, l.width);
    return {w, static_cast<float>(lines.size()) * fontSize};
}

Vec2 Text(const Rect& r, std::string_view text, const TextStyle& style) {
    ImFont* font = detail::GuiFont(style.fontSize, style.bold);
    if (!font || style.fontSize <= 0 || text.empty()) return {0, 0};
    const float size = style.fontSize;
    // At least 1 pixel, because a wrap width of 0 would switch wrapping off in Layout.
    auto lines = Layout(font, size, text, style.wordWrap ? std::max(r.width, 1.0f) : 0);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    const float h = static_cast<float>(lines.size()) * size;
    ImDrawList* dl = List();
    // The size is still returned when nothing can be drawn, so layout code gets the same answer
    // outside a frame.
    if (!dl) return {w, h};

    // Relies on TextAnchor being declared as three rows of three: MiddleRight is 5, which gives
    // col 2 and row 1.
    int a = static_cast<int>(style.alignment);
    int col = a % 3, row = a / 3;
    float y = r.y;
    // Text taller than the rectangle gets a negative offset here and sticks out evenly above and
    // below.
    if (row == 1) y = r.y + (r.height - h) * 0.5f;
    else if (row == 2) y = r.y + r.height - h;
    if (style.clip) dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), true);
    ImU32 c = ToU32(style.color);
    for (const auto& l : lines) {
        float x = r.x;
        if (col == 1) x = r.x + (r.width - l.width) * 0.5f;
        else if (col == 2) x = r.x + r.width - l.width;
        // Glyphs start on whole pixels to stay sharp; y keeps its fraction, so the rounding does
        // not add up over the lines.
        if (l.end > l.begin) dl->AddText(font, size, ImVec2(std::floor(x), std::floor(y)), c, l.begin, l.end);
        y += size;
    }
    if (style.clip) dl->PopClipRect();
    return {w, h};
}

void PushClip(const Rect& r) {
    if (ImDrawList* dl = List()) dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), true);
}

void PopClip() {
    if (ImDrawList* dl = List()) {
        // The bottom entry is the full-screen clip that ImGui pushes itself, and an unmatched
        // PopClip must leave it in place.
        if (dl->_ClipRectStack.Size > 1) dl->PopClipRect();
    }
}

} // namespace Draw2D

} // namespace ic
