// Immediate-mode GUI for the engine's GUI pass (behaviours' OnGUI hooks).
//
// All rectangles are in pixels, origin top-left of the screen (or of the
// current area, see BeginArea). Styles come from the current skin; a call
// without a style uses the skin's style of that control kind.
//
// Input: the GUI does not read devices. The input module feeds the pointer
// with GuiContext::SetPointer(x, y, down) (pixels, top-left) — the mouse, the
// first touch, or injected clicks in headless runs. A Button returns true in
// the GUI pass after the pointer went down inside it and came up inside it;
// press and release may arrive in the same frame. Each click is reported to
// one button only (the first one asked that contains both points).
//
// Headless (no window, no GL) every call is safe: nothing is shown, Button
// still reports injected clicks, ScreenWidth/Height give the headless size.
//
// Frame order (the engine's render subsystem does this):
//   gui.BeginFrame(); ... OnGUI hooks, retained UI ...; gui.EndFrame();
// EndFrame draws into the current framebuffer on top of the 3D image.
#pragma once

#include "engine/math/math.h"
#include "engine/render/draw2d.h"
#include "engine/render/texture.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace ic {

class Window;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct GuiStyleState {
    Color textColor{1, 1, 1, 1};
    Color background{0, 0, 0, 0};  // alpha 0 = no background fill
    TexturePtr backgroundTexture;   // stretched over the rectangle when set
};

enum class FontStyle { Normal, Bold };
enum class TextClipping { Overflow, Clip };
enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

struct GuiStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 0;               // pixels; 0 = the skin's default size
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = false;
    TextClipping clipping = TextClipping::Overflow;
    RectOffset padding;
    float rounding = 0;
    Color border{0, 0, 0, 0};       // outline colour, alpha 0 = none
    GuiStyleState normal, hover, active;
};

struct GuiSkin {
    GuiStyle label, button, box, textField;
    int defaultFontSize = 14;
};

// The skin used when none is set: light text, dark translucent buttons and boxes.
GuiSkin MakeDefaultSkin();

class GuiContext {
public:
    GuiContext();
    ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    // With a window that has a GL context the ImGui SDL2/OpenGL3 backends are
    // used; otherwise (null or headless window) it runs without drawing.
    // The first GuiContext made becomes the current one for GUI:: calls.
    bool Init(Window* window);
    void Shutdown();

    // Screen size in pixels for this frame (taken from the window when there is one).
    void BeginFrame(float deltaSeconds);
    void EndFrame();
    bool inFrame() const { return inFrame_; }

    // Pointer input in screen pixels, origin top-left. Events queue up and are
    // applied at the next BeginFrame in order.
    void SetPointer(float x, float y, bool down);
    // Translates SDL mouse and finger events to SetPointer (for apps without an
    // input module); also forwards them to ImGui's own windows.
    void HandleEvent(const SDL_Event& e);
    Vec2 PointerPosition() const { return pointer_; }
    bool pointerDown() const { return pointerDown_; }

    void SetHeadlessScreenSize(int w, int h);
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    bool HasRenderer() const { return rendererOn_; }

    static GuiContext* TryGet();

    // ---- used by GUI:: and Draw2D:: ----
    struct Click {
        Vec2 down, up;
        bool used = false;
    };
    std::vector<Click>& clicks() { return clicks_; }
    void* FontFor(float size, bool bold) const; // ImFont*
    float screenScale() const { return 1.0f; }

private:
    struct PointerEvent {
        Vec2 pos;
        bool down;
    };
    Window* window_ = nullptr;
    void* context_ = nullptr; // ImGuiContext*
    bool rendererOn_ = false;
    bool inFrame_ = false;
    int screenW_ = 1280, screenH_ = 720;
    std::vector<PointerEvent> pending_;
    std::vector<Click> clicks_;
    Vec2 pointer_{-1, -1};
    bool pointerDown_ = false;
    Vec2 pressPos_{-1, -1};
    bool pressed_ = false;
};

namespace GUI {

// Current skin (never null). Changing its styles changes later calls, as
// skins are shared: set a copy if that is not wanted.
GuiSkin& Skin();
// Makes `skin` current (null restores the default skin). The pointer must stay valid.
void SetSkin(GuiSkin* skin);
// Global tint multiplied into everything drawn, and the enabled flag (disabled controls ignore clicks).
void SetColor(Color c);
Color GetColor();
void SetEnabled(bool on);
bool IsEnabled();

void Label(const Rect& r, const std::string& text);
void Label(const Rect& r, const std::string& text, const GuiStyle& style);
bool Button(const Rect& r, const std::string& text);
bool Button(const Rect& r, const std::string& text, const GuiStyle& style);
void Box(const Rect& r, const std::string& text = {});
void Box(const Rect& r, const std::string& text, const GuiStyle& style);
void DrawTexture(const Rect& r, const Texture* texture, ScaleMode mode = ScaleMode::StretchToFill);
void DrawTexture(const Rect& r, const TexturePtr& texture, ScaleMode mode = ScaleMode::StretchToFill);

// Areas: later rectangles are relative to the area and clipped to it. Nestable.
void BeginArea(const Rect& r);
void EndArea();

int screenWidth();
int screenHeight();

// Size the text would take in a style (for layout).
Vec2 CalcSize(const std::string& text, const GuiStyle& style);

} // namespace GUI

} // namespace ic
