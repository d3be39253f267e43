/*
 * Runs the GUI frame and the immediate-mode controls drawn in it. Input events are queued as
 * pointer samples, BeginFrame replays them into clicks, and controls called before EndFrame draw
 * through Draw2D while buttons claim the clicks. EndFrame sends the result to GL when the backends
 * are running; without them, layout and clicks still work. Skin, tint, enabled flag and area stack
 * live in one static GuiState shared by every GuiContext, as are the fonts. BeginArea and EndArea
 * must be paired within a frame, since the stack is emptied at both ends of it.
 */
#include "engine/render/gui.h"

#include "engine/core/log.h"
#include "engine/render/window.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ic {

namespace detail {
ImFont* GuiFont(float size, bool bold);
}

namespace {

// The context TryGet returns: the first one initialised, until another one begins a frame or this
// one shuts down.
GuiContext* gCurrent = nullptr;

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Must stay ascending, because GuiFont returns the first entry that is big enough.
constexpr float kFontSizes[] = {14, 20, 32, 60};

// Latin, Latin-1, general punctuation (dashes, quotes, bullet, ellipsis).
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};

struct SharedFonts {
    ImFontAtlas atlas;
    std::vector<std::pair<float, ImFont*>> regular, bold;
    bool built = false;
};

SharedFonts& Fonts() {
    static SharedFonts* fonts = new SharedFonts(); // lives for the process; shared by every GUI context
    if (!fonts->built) {
        // Set before loading, so missing font files are looked for and warned about once, not at
        // each call.
        fonts->built = true;
        std::error_code ec;
        bool haveRegular = std::filesystem::exists(kRegularFont, ec);
        bool haveBold = std::filesystem::exists(kBoldFont, ec);
        for (float size : kFontSizes) {
            ImFontConfig cfg;
            // Large glyphs gain little from oversampling and would take up much of the atlas, so
            // sizes 32 and 60 go without it.
            cfg.OversampleH = size >= 30 ? 1 : 2;
            cfg.OversampleV = 1;
            if (haveRegular)
                fonts->regular.push_back(
                    {size, fonts->atlas.AddFontFromFileTTF(kRegularFont, size, &cfg, kGlyphRanges)});
            if (haveBold)
                fonts->bold.push_back({size, fonts->atlas.AddFontFromFileTTF(kBoldFont, size, &cfg, kGlyphRanges)});
        }
        if (!haveRegular) {
            Log::Warning(std::string("GUI: font ") + kRegularFont + " not found; using the built-in font");
            fonts->regular.push_back({13, fonts->atlas.AddFontDefault()});
        }
        // Bold falls back to the regular list, so bold text is still drawn and measured when the
        // bold file is missing.
        if (fonts->bold.empty()) fonts->bold = fonts->regular;
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels makes ImGui rasterise the atlas now, so text can be measured with
        // no GL backend running.
        fonts->atlas.GetTexDataAsRGBA32(&px, &w, &h);
    }
    return *fonts;
}

// The offset is the area's top-left corner in absolute screen pixels, with its parents' offsets
// already included.
struct Area {
    Vec2 offset;
    Rect clip; // screen space
};

// Frames reset only the areas; skin, tint and enabled hold until they are set again.
struct GuiState {
    GuiSkin defaultSkin = MakeDefaultSkin();
    GuiSkin* skin = nullptr;
    Color tint{1, 1, 1, 1};
    bool enabled = true;
    std::vector<Area> areas;
};

GuiState& State() {
    static GuiState s;
    return s;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Rectangles that do not overlap give a zero size, not a negative one: spans 0..10 and 20..30 give
// x 20 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

} // namespace

GuiSkin MakeDefaultSkin() {
    GuiSkin s;
    s.defaultFontSize = 14;
    s.label.normal.textColor = {0.9f, 0.9f, 0.9f, 1};
    s.label.wordWrap = true;
    s.label.padding = {2, 2, 2, 2};
    s.button.alignment = TextAnchor::MiddleCenter;
    s.button.padding = {6, 6, 3, 3};
    s.button.rounding = 3;
    s.button.normal = {{0.9f, 0.9f, 0.9f, 1}, {0.16f, 0.16f, 0.18f, 0.85f}, nullptr};
    s.button.hover = {{1, 1, 1, 1}, {0.26f, 0.26f, 0.3f, 0.9f}, nullptr};
    s.button.active = {{1, 1, 1, 1}, {0.1f, 0.1f, 0.12f, 0.95f}, nullptr};
    s.button.border = {0.45f, 0.45f, 0.5f, 0.8f};
    s.box.alignment = TextAnchor::UpperCenter;
    s.box.padding = {4, 4, 4, 4};
    s.box.rounding = 3;
    s.box.normal = {{0.9f, 0.9f, 0.9f, 1}, {0.08f, 0.08f, 0.1f, 0.7f}, nullptr};
    s.box.border = {0.35f, 0.35f, 0.4f, 0.8f};
    // Copies the box as set up so far, so a box change has to stand above this line to reach the
    // text field as well.
    s.textField = s.box;
    s.textField.alignment = TextAnchor::MiddleLeft;
    return s;
}

// ---------------------------------------------------------------------------
// GuiContext

GuiContext::GuiContext() = default;
GuiContext::~GuiContext() { Shutdown(); }

GuiContext* GuiContext::TryGet() { return gCurrent; }

// Opens a context with or without a window. It returns true even when a backend fails to start;
// drawing is then off, but frames and clicks still run. A second call shuts the earlier context
// down first.
bool GuiContext::Init(Window* window) {
    Shutdown();
    window_ = window;
    SharedFonts& fonts = Fonts();
    // The atlas is passed in, so ImGui does not own it and DestroyContext leaves it intact for
    // other contexts.
    ImGuiContext* ctx = ImGui::CreateContext(&fonts.atlas);
    context_ = ctx;
    ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.FontDefault = fonts.regular.empty() ? nullptr : fonts.regular.front().second;
    ImGui::StyleColorsDark();

    if (window && window->HasContext()) {
        if (!ImGui_ImplSDL2_InitForOpenGL(window->handle(), window->context())) {
            Log::Error("GUI: SDL2 backend init failed; GUI drawing is off");
#ifdef IC_GLES
        } else if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
#else
        } else if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
#endif
            Log::Error("GUI: OpenGL3 backend init failed; GUI drawing is off");
            // Either both backends run or neither does, which lets rendererOn_ alone decide what
            // Shutdown has to tear down.
            ImGui_ImplSDL2_Shutdown();
        } else {
            rendererOn_ = true;
        }
    }
    if (window) {
        screenW_ = window->pixelWidth();
        screenH_ = window->pixelHeight();
    }
    if (!gCurrent) gCurrent = this;
    return true;
}

void GuiContext::Shutdown() {
    // Makes repeated calls harmless, as when the destructor follows an explicit Shutdown.
    if (!context_) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    if (inFrame_) {
        // Closes the open frame without rendering it.
        ImGui::EndFrame();
        inFrame_ = false;
    }
    if (rendererOn_) {
        // The backends work on the current ImGui context, so they must go before it is destroyed.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        rendererOn_ = false;
    }
    ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
    context_ = nullptr;
    pending_.clear();
    clicks_.clear();
    if (gCurrent == this) gCurrent = nullptr;
    State().areas.clear();
}

// With a window these values last only until BeginFrame, which reads the size from the window
// again.
void GuiContext::SetHeadlessScreenSize(int w, int h) {
    screenW_ = std::max(w, 1);
    screenH_ = std::max(h, 1);
}

// Only queues a sample; the pointer state changes when BeginFrame replays the queue, so a press
// and release between two frames are both seen.
void GuiContext::SetPointer(float x, float y, bool down) { pending_.push_back({{x, y}, down}); }

void GuiContext::HandleEvent(const SDL_Event& e) {
    // Window coordinates to drawable pixels.
    float sx = 1, sy = 1;
    // With 800 logical and 1600 real pixels across, sx is 2 and a mouse x of 100 becomes 200.
    // Without a window the scale stays 1.
    if (window_ && window_->logicalWidth() > 0 && window_->logicalHeight() > 0) {
        sx = static_cast<float>(window_->pixelWidth()) / static_cast<float>(window_->logicalWidth());
        sy = static_cast<float>(window_->pixelHeight()) / static_cast<float>(window_->logicalHeight());
    }
    switch (e.type) {
    case SDL_MOUSEMOTION:
        SetPointer(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy, pointerDown_);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
            SetPointer(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy,
                       e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        bool down = e.type == SDL_FINGERUP ? false : (e.type == SDL_FINGERDOWN ? true : pointerDown_);
        // SDL gives touch positions as fractions of the window, so they scale by the screen size
        // and not by sx and sy: 0.25 on 1600 pixels is 400.
        SetPointer(e.tfinger.x * static_cast<float>(screenW_), e.tfinger.y * static_cast<float>(screenH_), down);
        break;
    }
    default: break;
    }
}

void GuiContext::BeginFrame(float dt) {
    if (!context_) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    // A frame left open is finished and rendered first, because ImGui needs one frame closed
    // before the next begins.
    if (inFrame_) EndFrame();
    gCurrent = this;
    if (window_) {
        screenW_ = std::max(window_->pixelWidth(), 1);
        screenH_ = std::max(window_->pixelHeight(), 1);
    }
    ImGuiIO& io = ImGui::GetIO();
    if (rendererOn_) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // GUI coordinates are drawable pixels; the backend works in window units.
        float sx = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1;
        float sy = io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1;
        // ImGui marks an absent mouse with -FLT_MAX, and that marker must not be scaled.
        if (io.MousePos.x > -FLT_MAX / 2) io.MousePos = ImVec2(io.MousePos.x * sx, io.MousePos.y * sy);
    }
    // Replaces the window-unit size set by the backend. As the display size is now in pixels, the
    // framebuffer scale below must be 1, or the output would be scaled twice.
    io.DisplaySize = ImVec2(static_cast<float>(screenW_), static_cast<float>(screenH_));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui expects a positive time step, so a zero or negative dt counts as a sixtieth of a
    // second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    inFrame_ = true;

    // Pointer events since the last frame, in order.
    clicks_.clear();
    for (const auto& ev : pending_) {
        pointer_ = ev.pos;
        // A click is reported in the frame of its release and carries both end points: a press at
        // (10, 10) and a release at (12, 11) two frames later give one click. Further down samples
        // move the pointer but keep the first press position.
        if (ev.down && !pointerDown_) {
            pressed_ = true;
            pressPos_ = ev.pos;
        } else if (!ev.down && pointerDown_) {
            if (pressed_) clicks_.push_back({pressPos_, ev.pos, false});
            pressed_ = false;
        }
        pointerDown_ = ev.down;
    }
    pending_.clear();
    State().areas.clear();
}

void GuiContext::EndFrame() {
    if (!context_ || !inFrame_) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    ImGui::Render();
    inFrame_ = false;
    State().areas.clear();
    // Render above only builds the draw data. This call issues the GL commands into whatever
    // framebuffer is bound, so the target has to be bound before EndFrame.
    if (rendererOn_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void* GuiContext::FontFor(float size, bool bold) const { return detail::GuiFont(size, bold); }

namespace detail {
// The loaded font best suited to a pixel size: the smallest at least that big, else the biggest.
ImFont* GuiFont(float size, bool bold) {
    // With the DejaVu files present, size 16 gets the 20 pixel font scaled down and size 70 gets
    // the 60 pixel one scaled up.
    const auto& list = bold ? Fonts().bold : Fonts().regular;
    if (list.empty()) return nullptr;
    for (const auto& [s, f] : list)
        if (s >= size) return f;
    return list.back().second;
}
} // namespace detail

// ---------------------------------------------------------------------------
// GUI

namespace GUI {

GuiSkin& Skin() {
    GuiState& s = State();
    return s.skin ? *s.skin : s.defaultSkin;
}
// The skin is held by pointer, so it must stay alive while it is set; null brings back the default
// skin.
void SetSkin(GuiSkin* skin) { State().skin = skin; }
void SetColor(Color c) { State().tint = c; }
Color GetColor() { return State().tint; }
void SetEnabled(bool on) { State().enabled = on; }
bool IsEnabled() { return State().enabled; }

namespace {

Rect ToScreen(const Rect& r) {
    const auto& areas = State().areas;
    if (areas.empty()) return r;
    return {r.x + areas.back().offset.x, r.y + areas.back().offset.y, r.width, r.height};
}

// Whether a screen point lies in r and inside the current area clip.
bool HitTest(const Rect& screenRect, Vec2 p) {
    if (!screenRect.contains(p)) return false;
    const auto& areas = State().areas;
    // Testing the innermost clip is enough, because BeginArea has already cut it to the areas
    // around it.
    return areas.empty() || areas.back().clip.contains(p);
}

TextStyle MakeTextStyle(const GuiStyle& st, const GuiStyleState& state) {
    TextStyle ts;
    // A style font size of 0 or less means the skin's default size.
    ts.fontSize = static_cast<float>(st.fontSize > 0 ? st.fontSize : Skin().defaultFontSize);
    ts.bold = st.fontStyle == FontStyle::Bold;
    ts.alignment = st.alignment;
    ts.color = Mul(state.textColor, State().tint);
    ts.wordWrap = st.wordWrap;
    ts.clip = st.clipping == TextClipping::Clip;
    return ts;
}

void DrawStyled(const Rect& screen, const std::string& text, const GuiStyle& st, const GuiStyleState& state) {
    if (!Draw2D::inFrame()) return;
    const Color tint = State().tint;
    // Painted back to front: background, border, text. A texture takes the place of the background
    // colour and is multiplied by the tint alone.
    if (state.backgroundTexture)
        Draw2D::Image(screen, state.backgroundTexture.get(), {0, 0, 1, 1}, tint, st.rounding);
    else if (state.background.a > 0)
        Draw2D::FillRect(screen, Mul(state.background, tint), st.rounding);
    if (st.border.a > 0) Draw2D::StrokeRect(screen, Mul(st.border, tint), 1, st.rounding);
    if (text.empty()) return;
    // A width of 100 with padding 6 left and 6 right leaves 88; padding larger than the rectangle
    // leaves 0 and not a negative size.
    Rect inner{screen.x + st.padding.left, screen.y + st.padding.top,
               std::max(0.0f, screen.width - st.padding.left - st.padding.right),
               std::max(0.0f, screen.height - st.padding.top - st.padding.bottom)};
    Draw2D::Text(inner, text, MakeTextStyle(st, state));
}

} // namespace

void Label(const Rect& r, const std::string& text) { Label(r, text, Skin().label); }
void Label(const Rect& r, const std::string& text, const GuiStyle& style) {
    DrawStyled(ToScreen(r), text, style, style.normal);
}

bool Button(const Rect& r, const std::string& text) { return Button(r, text, Skin().button); }
bool Button(const Rect& r, const std::string& text, const GuiStyle& style) {
    GuiContext* sys = GuiContext::TryGet();
    Rect screen = ToScreen(r);
    bool clicked = false;
    bool hover = false, active = false;
    if (sys) {
        if (State().enabled) {
            for (auto& c : sys->clicks()) {
                // Press and release must both land on the button, so dragging off it cancels the
                // click. Marking the click used keeps later buttons from reacting to it, so where
                // two overlap the one called first wins.
                if (!c.used && HitTest(screen, c.down) && HitTest(screen, c.up)) {
                    c.used = true;
                    clicked = true;
                    break;
                }
            }
        }
        hover = HitTest(screen, sys->PointerPosition());
        active = hover && sys->pointerDown();
    }
    DrawStyled(screen, text, style, active ? style.active : hover ? style.hover : style.normal);
    return clicked;
}

void Box(const Rect& r, const std::string& text) { Box(r, text, Skin().box); }
void Box(const Rect& r, const std::string& text, const GuiStyle& style) {
    DrawStyled(ToScreen(r), text, style, style.normal);
}

void DrawTexture(const Rect& r, const TexturePtr& texture, ScaleMode mode) { DrawTexture(r, texture.get(), mode); }
void DrawTexture(const Rect& r, const Texture* texture, ScaleMode mode) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    Rect screen = ToScreen(r);
    Rect uv{0, 0, 1, 1};
    float texAspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
    // A rectangle without height takes the texture's own aspect, which avoids a division by zero.
    float rectAspect = screen.height > 0 ? screen.width / screen.height : texAspect;
    // A mode other than the two handled here stretches the whole texture over the rectangle.
    if (mode == ScaleMode::ScaleToFit) {
        if (rectAspect > texAspect) {
            // A square texture in a 200 by 100 rectangle gets w = 100 and starts 50 pixels in from
            // the left.
            float w = screen.height * texAspect;
            screen = {screen.x + (screen.width - w) * 0.5f, screen.y, w, screen.height};
        } else {
            float h = screen.width / texAspect;
            screen = {screen.x, screen.y + (screen.height - h) * 0.5f, screen.width, h};
        }
    } else if (mode == ScaleMode::ScaleAndCrop) {
        if (rectAspect > texAspect) {
            // For the same square texture and 200 by 100 rectangle, v is 1 / 2 = 0.5, so the
            // middle half of the image, from 0.25 to 0.75 in height, fills the rectangle.
            float v = texAspect / rectAspect;
            uv = {0, (1 - v) * 0.5f, 1, v};
        } else {
            float u = rectAspect / texAspect;
            uv = {(1 - u) * 0.5f, 0, u, 1};
        }
    }
    Draw2D::Image(screen, texture, uv, State().tint);
}

void BeginArea(const Rect& r) {
    auto& areas = State().areas;
    Rect screen = ToScreen(r);
    GuiContext* sys = GuiContext::TryGet();
    // Without a GuiContext the outermost clip is made huge, so only the area's own rectangle
    // limits it.
    Rect parentClip = areas.empty() ? Rect{0, 0, static_cast<float>(sys ? sys->screenWidth() : 1e9f),
                                           static_cast<float>(sys ? sys->screenHeight() : 1e9f)}
                                    : areas.back().clip;
    // Nested positions add up: an area at (10, 10) inside one at (100, 50) starts at (110, 60).
    // The clip stored here serves HitTest, while PushClip below limits the drawing.
    areas.push_back({{screen.x, screen.y}, Intersect(screen, parentClip)});
    Draw2D::PushClip(screen);
}

void EndArea() {
    auto& areas = State().areas;
    // A stray EndArea stops here, before it can pop a clip rectangle that some other caller
    // pushed.
    if (areas.empty()) {
        Log::Warning("GUI: EndArea without BeginArea");
        return;
    }
    areas.pop_back();
    Draw2D::PopClip();
}

int screenWidth() {
    GuiContext* s = GuiContext::TryGet();
    return s ? s->screenWidth() : 0;
}
int screenHeight() {
    GuiContext* s = GuiContext::TryGet();
    return s ? s->screenHeight() : 0;
}

Vec2 CalcSize(const std::string& text, const GuiStyle& style) {
    float size = static_cast<float>(style.fontSize > 0 ? style.fontSize : Skin().defaultFontSize);
    // No wrap width is passed, so lines break only at newlines even when the style has wordWrap
    // set. Like MeasureText, this also works outside a frame.
    Vec2 t = Draw2D::MeasureText(text, size, style.fontStyle == FontStyle::Bold);
    return {t.x + style.padding.left + style.padding.right, t.y + style.padding.top + style.padding.bottom};
}

} // namespace GUI

} // namespace ic
