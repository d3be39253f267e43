// Drawing of the laid-out canvases through the render module's 2D layer.
// Screen rectangles are kept with the origin at the bottom-left; Draw2D wants
// the top-left, so every rectangle is flipped here.
#include "engine/ui/ui_subsystem.h"

#include "engine/core/log.h"
#include "engine/render/draw2d.h"

#include <imgui.h>

#include <unordered_map>

namespace ic::ui {

namespace {

// Multiplies channel by channel, alpha included, so white with full alpha leaves the other colour
// unchanged.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The top edge lies at y + height when counted from below. On a screen 600 high, a rectangle at y
// 100 with height 50 gets the top-left y 600 - 100 - 50 = 450.
Rect ToTopLeft(const Rect& r, float screenHeight) { return {r.x, screenHeight - r.y - r.height, r.width, r.height}; }

// A triangle fan (first point the centre) in bottom-left screen pixels, in the
// same background layer Draw2D draws into. `uvRect` maps `bounds` onto the texture.
void DrawFan(const std::vector<Vec2>& fan, const Rect& bounds, const Texture* tex, const Rect& uvRect, Color c,
             float screenHeight) {
    // Fewer than three points make no triangle, and the triangle count below would drop to zero or
    // less.
    if (fan.size() < 3 || !Draw2D::inFrame()) return;
    if (tex && !tex->GlId()) return; // textures without GL draw nothing (as Draw2D::Image)
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const ImU32 col = ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
    // Must come before the vertices are reserved, so that they land in a draw command with this
    // texture. The pop at the end restores the previous texture for later drawing.
    if (tex) dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex->GlId())));
    auto uvOf = [&](Vec2 p) {
        // Untextured vertices sample the white pixel of the font atlas, which leaves the plain
        // vertex colour.
        if (!tex) return ImGui::GetFontTexUvWhitePixel();
        // The position inside bounds becomes a fraction from 0 to 1, with v growing upwards like
        // y. A side of zero length gives 0 instead of a division by zero.
        float u = bounds.width > 0 ? (p.x - bounds.x) / bounds.width : 0;
        float v = bounds.height > 0 ? (p.y - bounds.y) / bounds.height : 0;
        return ImVec2(uvRect.x + u * uvRect.width, uvRect.y + v * uvRect.height);
    };
    auto pos = [&](Vec2 p) { return ImVec2(p.x, screenHeight - p.y); };
    // Each point after the second adds one triangle around the centre: five points give three,
    // namely (0,1,2), (0,2,3) and (0,3,4).
    const int triangles = int(fan.size()) - 2;
    // PrimVtx writes one vertex and one index per call, so three of each are needed per triangle.
    // The reserved counts must match what the loop writes exactly.
    dl->PrimReserve(triangles * 3, triangles * 3);
    for (int i = 1; i <= triangles; ++i)
        for (Vec2 p : {fan[0], fan[size_t(i)], fan[size_t(i) + 1]}) dl->PrimVtx(pos(p), uvOf(p), col);
    if (tex) dl->PopTextureID();
}

// `part` of an image turned by `turn` (cosine, sine) about `centre`, all in
// bottom-left screen pixels; `uv` is the texture rectangle of `part`.
void DrawTurnedQuad(const Rect& part, Vec2 centre, Vec2 turn, const Texture* tex, const Rect& uv, Color c,
                    float screenHeight) {
    // Rotates a corner about the centre with y up, then flips it. Flipping first would reverse the
    // direction of the turn. With turn (0, 1), a corner 10 to the right of the centre ends up 10
    // above it.
    auto corner = [&](float x, float y) {
        const float dx = x - centre.x, dy = y - centre.y;
        return Vec2{centre.x + dx * turn.x - dy * turn.y, screenHeight - (centre.y + dx * turn.y + dy * turn.x)};
    };
    // Corners of the unturned part in the order top-left, top-right, bottom-right, bottom-left.
    const Vec2 q[4] = {corner(part.x, part.y + part.height), corner(part.x + part.width, part.y + part.height),
                       corner(part.x + part.width, part.y), corner(part.x, part.y)};
    if (tex) Draw2D::ImageQuad(q, tex, uv, c);
    else Draw2D::FillQuad(q, c);
}

// The turn of one element's own rotation about the view axis, as (cosine, sine).
Vec2 LocalTurn(const GameObject& obj) {
    // Follows where the rotation sends the x axis and keeps its direction in the screen plane,
    // scaled back to length 1.
    const Vec3 x = obj.transform().localRotation() * Vec3(1, 0, 0);
    const float len = std::sqrt(x.x * x.x + x.y * x.y);
    // The x axis points almost straight along the view, so it has no usable direction on the
    // screen; treat it as unturned.
    if (len < 1e-4f) return {1, 0};
    return {x.x / len, x.y / len};
}

} // namespace

void UISubsystem::Draw() {
    const float h = float(screenHeight());
    // State colours of the controls, by the Image they tint.
    std::unordered_map<const Image*, Color> tints;
    // All tints are gathered before anything is drawn, because a control may tint an Image that
    // comes earlier in the list. If two controls share an Image, emplace keeps the colour of the
    // first.
    for (const Node& n : nodes_)
        if (n.selectable && Live(n))
            if (const Image* img = n.selectable->ResolveTargetGraphic()) tints.emplace(img, n.selectable->stateColor());
    // Nodes are stored parents first and canvases in sorting order, so drawing them in turn puts
    // children and higher canvases on top.
    for (const Node& n : nodes_)
        if (n.draws) DrawNode(n, h, tints);
}

void UISubsystem::DrawImage(const Image& img, const Rect& rect, Color tint, float screenHeight, Vec2 turn) {
    const Color c = Mul(img.color, tint);
    const Texture* tex = nullptr;
    // A path that failed once is not asked for again on every frame. The image is then drawn as a
    // plain rectangle in its colour.
    if (img.texture && !failedTextures_.count(img.texture.path)) {
        tex = img.texture.get().get(); // kept alive by the asset cache and the reference
        if (!tex) failedTextures_.insert(img.texture.path); // the loader logged why
    }

    Rect r = rect;
    // Shrinks the rectangle to the texture's proportions and centres it. A square texture in a 200
    // x 100 rectangle gets width 100 and moves 50 to the right. The size tests keep zeros out of
    // the divisions.
    if (img.preserveAspect && tex && tex->width() > 0 && tex->height() > 0 && r.width > 0 && r.height > 0) {
        const float ta = float(tex->width()) / float(tex->height());
        if (r.width / r.height > ta) {
            const float w = r.height * ta;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float hh = r.width / ta;
            r.y += (r.height - hh) * 0.5f;
            r.height = hh;
        }
    }

    const float a = img.fillMethod == FillMethod::None ? 1.0f : img.fillAmount();
    if (a <= 0) return;
    Rect part = r, uv{0, 0, 1, 1};
    switch (img.fillMethod) {
    case FillMethod::None: break;
    // The rectangle and the texture area are cut by the same share, so the picture is uncovered,
    // not squeezed. With width 200 and a = 0.25 the part is 50 wide; origin 1 moves it 150 to the
    // right and starts u at 0.75.
    case FillMethod::Horizontal:
        part.width = r.width * a;
        uv.width = a;
        if (img.fillOrigin == 1) {
            part.x = r.x + r.width * (1 - a);
            uv.x = 1 - a;
        }
        break;
    // The same cut along y. As y points up here, origin 1 keeps the upper part.
    case FillMethod::Vertical:
        part.height = r.height * a;
        uv.height = a;
        if (img.fillOrigin == 1) {
            part.y = r.y + r.height * (1 - a);
            uv.y = 1 - a;
        }
        break;
    case FillMethod::Radial360:
        // A partial fill needs the fan; a full one covers the whole rectangle and goes on to the
        // ordinary path below.
        if (a < 1) {
            DrawFan(RadialFillFan(r, a, img.fillOrigin, img.fillClockwise), r, tex, uv, c, screenHeight);
            return;
        }
        break;
    }
    // The sine is also zero after a half turn, so the cosine must be positive as well for the
    // quick upright path.
    const bool upright = std::fabs(turn.y) < 1e-4f && turn.x > 0;
    if (!upright) {
        // The centre is that of the whole image, not of the filled part, so a partly filled image
        // keeps its place while it turns.
        DrawTurnedQuad(part, {r.x + r.width * 0.5f, r.y + r.height * 0.5f}, turn, tex, uv, c, screenHeight);
        return;
    }
    if (tex) Draw2D::Image(ToTopLeft(part, screenHeight), tex, uv, c);
    else Draw2D::FillRect(ToTopLeft(part, screenHeight), c);
}

Vec2 UISubsystem::ScreenTurn(const Node& n) const {
    // The turns of the element and its parents inside the canvas (Spinner and
    // other behaviours rotate them); the canvas root's own pose is not used.
    Vec2 turn{1, 0};
    // Climbs the parent indexes and stops before the canvas root, whose parent is -1.
    for (const Node* p = &n; p && p->parent >= 0; p = &nodes_[size_t(p->parent)]) {
        GameObject* obj = Live(*p);
        if (!obj) break;
        const Vec2 t = LocalTurn(*obj);
        // Adds the two angles by multiplying (cosine, sine) pairs as complex numbers: two quarter
        // turns, (0, 1) and (0, 1), give (-1, 0). The order makes no difference in the plane, so
        // walking from child to parent is fine.
        turn = {turn.x * t.x - turn.y * t.y, turn.x * t.y + turn.y * t.x};
    }
    return turn;
}

void UISubsystem::DrawNode(const Node& n, float screenHeight, const std::unordered_map<const Image*, Color>& tints) {
    GameObject* obj = Live(n);
    if (!obj) return;
    const float scale = canvases_[size_t(n.canvas)].scale;
    const Rect tl = ToTopLeft(n.screen, screenHeight);
    // An Image that no live control tints gets white, which leaves its own colour as it is.
    auto tintOf = [&](const Image* img) {
        auto it = tints.find(img);
        return it == tints.end() ? Color{1, 1, 1, 1} : it->second;
    };

    // Components draw in the order they sit on the object, so a Text after an Image appears on top
    // of it.
    for (auto& comp : obj->components()) {
        Component* c = comp.get();
        const TypeInfo* t = c->type();
        if (!t) continue;
        if (t == types_.image) {
            auto* img = static_cast<Image*>(c);
            if (img->enabled()) DrawImage(*img, n.screen, tintOf(img), screenHeight, ScreenTurn(n));
        } else if (t == types_.text) {
            auto* text = static_cast<Text*>(c);
            if (!text->enabled() || text->text.empty()) continue;
            TextStyle style;
            // The font size is in canvas units; size 20 at scale 1.5 is drawn at 30 pixels.
            style.fontSize = float(text->fontSize) * scale;
            style.bold = text->bold;
            style.alignment = text->alignment;
            style.color = text->color;
            style.wordWrap = text->wordWrap;
            Draw2D::Text(tl, text->text, style);
        } else if (t == types_.button) {
            auto* button = static_cast<Button*>(c);
            // A button with a target graphic shows its state through that Image's tint, so a plain
            // box is drawn just for buttons without one.
            if (button->enabled() && !button->ResolveTargetGraphic()) Draw2D::FillRect(tl, button->stateColor());
        } else if (t == types_.slider) {
            auto* slider = static_cast<Slider*>(c);
            // The built-in look is for sliders that have neither a fill nor a handle element of
            // their own.
            if (!slider->enabled() || slider->fillRect || slider->handleRect) continue;
            const Color sc = slider->stateColor();
            const float v = slider->normalizedValue();
            Draw2D::FillRect(tl, Mul(Color{0.15f, 0.15f, 0.15f, 0.8f}, sc), 3);
            Rect fill = n.screen;
            Vec2 knob;
            // The fill grows from the bottom, or hangs from the top when reversed, and the knob
            // sits on its moving end. With height 100 and v = 0.25, a reversed fill starts 75
            // above the lower edge and the knob is there too.
            if (slider->vertical()) {
                fill.height *= v;
                if (slider->reversed()) fill.y = n.screen.y + n.screen.height - fill.height;
                knob = {n.screen.x + n.screen.width * 0.5f, slider->reversed() ? fill.y : fill.y + fill.height};
            } else {
                fill.width *= v;
                if (slider->reversed()) fill.x = n.screen.x + n.screen.width - fill.width;
                knob = {slider->reversed() ? fill.x : fill.x + fill.width, n.screen.y + n.screen.height * 0.5f};
            }
            // Drawn after the track and before the knob, so that each covers the one below it.
            Draw2D::FillRect(ToTopLeft(fill, screenHeight), Mul(Color{0.85f, 0.85f, 0.85f, 1}, sc), 3);
            const float radius = 0.5f * (slider->vertical() ? n.screen.width : n.screen.height);
            Draw2D::FillCircle({knob.x, screenHeight - knob.y}, radius, sc);
        } else if (t == types_.toggle) {
            auto* toggle = static_cast<Toggle*>(c);
            if (!toggle->enabled() || toggle->ResolveTargetGraphic()) continue;
            // The box is a square of the shorter side, at the left edge and centred in height: a
            // 200 x 40 toggle gets a 40 x 40 box.
            const float side = std::min(n.screen.width, n.screen.height);
            Rect box{n.screen.x, n.screen.y + (n.screen.height - side) * 0.5f, side, side};
            Draw2D::FillRect(ToTopLeft(box, screenHeight), toggle->stateColor(), 2);
            // The mark is half the box in size with a quarter left free on each side. A toggle
            // with its own graphic does not get it.
            if (toggle->isOn() && !toggle->graphic) {
                Rect mark{box.x + side * 0.25f, box.y + side * 0.25f, side * 0.5f, side * 0.5f};
                Draw2D::FillRect(ToTopLeft(mark, screenHeight), Color{0.2f, 0.2f, 0.2f, 1});
            }
        }
    }
}

} // namespace ic::ui
