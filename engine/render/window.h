// Application window and OpenGL context.
//
// Three ways to run:
//   - WindowMode::Windowed  : an SDL window with an OpenGL 3.3 core context.
//   - WindowMode::Offscreen : the same, but forces SDL's "offscreen" video driver,
//                             which gives a real GL context through EGL with no display.
//   - WindowMode::None      : no window and no GL at all (pure headless); the renderer
//                             and the GUI accept every call and draw nothing.
//
// Events: call PumpEvents() once per frame. It handles window events itself
// (resize, minimise, F11 / Alt+Enter fullscreen), forwards every event to the GUI
// backend and then to the listener (the input module). While the window is
// minimised, PumpEvents sleeps up to 100 ms in SDL_WaitEventTimeout so the app does
// not spin; callers should skip rendering while IsMinimized().
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace ic {

enum class WindowMode { Windowed, Offscreen, None };

struct WindowDesc {
    std::string title = "Ironclash";
    int width = 1280;             // logical size in screen coordinates
    int height = 720;
    WindowMode mode = WindowMode::Windowed;
    bool resizable = true;
    bool fullscreen = false;      // desktop fullscreen
    bool vsync = true;
    bool highDpi = true;
};

class Window {
public:
    using EventListener = std::function<void(const SDL_Event&)>;

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and the context. Returns false (and logs why) on failure;
    // the window is then in WindowMode::None and everything stays safe to call.
    bool Create(const WindowDesc& desc);
    void Destroy();

    // Processes pending events. Returns false once the user asked to quit.
    bool PumpEvents();
    void SetEventListener(EventListener listener) { listener_ = std::move(listener); }
    // Handles one event as PumpEvents would (for callers that poll SDL themselves).
    void HandleEvent(const SDL_Event& e);

    void SwapBuffers();

    bool HasContext() const { return context_ != nullptr; }
    WindowMode mode() const { return mode_; }
    bool IsMinimized() const { return minimized_; }
    // False while another window has the keyboard focus (true without a window).
    bool HasFocus() const { return focused_; }
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // Drawable size in pixels (differs from the logical size on high-DPI screens).
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    int logicalWidth() const { return logicalWidth_; }
    int logicalHeight() const { return logicalHeight_; }
    // For pure headless runs: the size reported as the screen size.
    void SetHeadlessSize(int w, int h);

    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    // Returns whether the swap interval could be set.
    bool SetVSync(bool on);

    SDL_Window* handle() const { return window_; }
    SDL_GLContext context() const { return context_; }

private:
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    WindowMode mode_ = WindowMode::None;
    EventListener listener_;
    int pixelWidth_ = 1280, pixelHeight_ = 720;
    int logicalWidth_ = 1280, logicalHeight_ = 720;
    bool minimized_ = false;
    bool focused_ = true;
    bool fullscreen_ = false;
    bool quit_ = false;
    bool sdlVideoInit_ = false;
};

} // namespace ic
