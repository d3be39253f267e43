/*
 * Opens the SDL video subsystem, a window and its OpenGL context in that order, and closes them in
 * reverse. sdlVideoInit_, window_ and context_ record which steps succeeded, and the methods that
 * call into SDL test them and return early when their part is absent. Once a window exists its
 * sizes come from SDL through UpdateSize, which runs after creation, on resize events and after a
 * fullscreen switch.
 */
#include "engine/render/window.h"

#include "engine/core/log.h"
#include "engine/render/gl_util.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdlib>

namespace ic {

namespace {
// A variable that is set but empty counts as no display, hence the look at the first character.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
} // namespace

Window::~Window() { Destroy(); }

bool Window::Create(const WindowDesc& desc) {
    // Releases what an earlier Create opened; its handles would otherwise be overwritten and leak.
    Destroy();
    logicalWidth_ = pixelWidth_ = desc.width;
    logicalHeight_ = pixelHeight_ = desc.height;
    quit_ = false;
    minimized_ = false;
    if (desc.mode == WindowMode::None) {
        mode_ = WindowMode::None;
        return true;
    }

    WindowMode mode = desc.mode;
    const char* driverEnv = std::getenv("SDL_VIDEODRIVER");
    // A driver named in SDL_VIDEODRIVER wins over this fallback, even with no display.
    if (mode == WindowMode::Windowed && !HasDisplay() && !(driverEnv && *driverEnv)) {
        Log::Info("No display found; using the offscreen video driver");
        mode = WindowMode::Offscreen;
    }
    // SDL picks its video driver during initialisation, so the hint has to come first.
    if (mode == WindowMode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window: SDL video init failed: ") + SDL_GetError());
        mode_ = WindowMode::None;
        return false;
    }
    // Set before the window exists, so the Destroy calls on the failure paths below also shut the
    // subsystem down.
    sdlVideoInit_ = true;

    // SDL reads these when it creates the window and the context; setting them later would not
    // change either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen && mode == WindowMode::Windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (mode == WindowMode::Offscreen) flags |= SDL_WINDOW_HIDDEN;

    window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                               desc.height, flags);
    if (!window_) {
        Log::Error(std::string("Window: could not create the window: ") + SDL_GetError());
        Destroy();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error(std::string("Window: could not create an OpenGL 3.3 core context: ") + SDL_GetError());
        Destroy();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    gl::SetContext(true);
    mode_ = mode;
    fullscreen_ = desc.fullscreen && mode == WindowMode::Windowed;
    // The result is ignored on purpose: a refused swap interval is logged and the window stays
    // usable.
    SetVSync(desc.vsync);
    UpdateSize();
    Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Each handle is cleared once released, so this works after a partial Create and does nothing when
// called twice. The sizes and the listener survive.
void Window::Destroy() {
    if (context_) {
        gl::SetContext(false);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlVideoInit_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlVideoInit_ = false;
    }
    mode_ = WindowMode::None;
}

// Ignored while a window exists, because SDL then supplies the sizes. Zero or negative sides
// become 1, so (0, 600) gives 1 by 600.
void Window::SetHeadlessSize(int w, int h) {
    if (window_) return;
    logicalWidth_ = pixelWidth_ = w > 0 ? w : 1;
    logicalHeight_ = pixelHeight_ = h > 0 ? h : 1;
}

void Window::UpdateSize() {
    if (!window_) return;
    SDL_GetWindowSize(window_, &logicalWidth_, &logicalHeight_);
    SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
    if (pixelWidth_ <= 0 || pixelHeight_ <= 0) {
        pixelWidth_ = logicalWidth_;
        pixelHeight_ = logicalHeight_;
    }
}

bool Window::SetVSync(bool on) {
    if (!context_) return false;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        Log::Warning(std::string("Window: could not set vsync: ") + SDL_GetError());
        return false;
    }
    return true;
}

void Window::SetFullscreen(bool on) {
    // An offscreen window is left alone. fullscreen_ changes only after SDL accepts the switch, so
    // ToggleFullscreen keeps flipping from the real state.
    if (!window_ || mode_ != WindowMode::Windowed) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    UpdateSize();
}

void Window::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Offscreen windows are created hidden; counting that as minimised would make
            // PumpEvents wait up to 100 ms per call.
            if (mode_ == WindowMode::Windowed) minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // Holding the key down sends repeats, which would flip fullscreen back and forth.
        if (!e.key.repeat) {
            bool altEnter = (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                            (e.key.keysym.mod & KMOD_ALT);
            if (e.key.keysym.sym == SDLK_F11 || altEnter) ToggleFullscreen();
        }
        break;
    default: break;
    }
    // The backend pointer is null until the ImGui platform backend is initialised, and its event
    // function needs that data.
    if (ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData) ImGui_ImplSDL2_ProcessEvent(&e);
    if (listener_) listener_(e);
}

bool Window::PumpEvents() {
    // Without SDL video there is no queue to read, so only a quit flag already set, for instance
    // by RequestQuit, ends the loop.
    if (!sdlVideoInit_) return !quit_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    // Minimised: sleep in the event queue (up to 100 ms) instead of rendering frames
    // nobody sees. The caller's loop still turns, slowly, so it can look at IsMinimized().
    if (minimized_ && !quit_ && SDL_WaitEventTimeout(&e, 100)) {
        HandleEvent(e);
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
    return !quit_;
}

void Window::SwapBuffers() {
    if (window_ && context_) SDL_GL_SwapWindow(window_);
}

} // namespace ic
