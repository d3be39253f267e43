// One offscreen window with a GL context for every GL test of this binary.
#pragma once

#include "engine/render/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace ic::test {

// Null when no context can be made (the test then skips).
inline Window* SharedGlWindow() {
    static std::unique_ptr<Window> window;
    static bool tried = false;
    if (!tried) {
        tried = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        window = std::make_unique<Window>();
        WindowDesc d;
        d.width = 320;
        d.height = 240;
        d.mode = WindowMode::Offscreen;
        d.vsync = false;
        if (!window->Create(d) || !window->HasContext()) window.reset();
    }
    return window.get();
}

#define IC_REQUIRE_GL()                                                                     \
    ::ic::Window* glWindow = ::ic::test::SharedGlWindow();                                  \
    if (!glWindow) GTEST_SKIP() << "no OpenGL 3.3 context could be created (offscreen driver)"

} // namespace ic::test
