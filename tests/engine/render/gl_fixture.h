// One offscreen window with a GL context for every GL test of this binary.
#pragma once

#include "engine/render/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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

// A machine without GL skips the GL tests; where the environment sets
// IC_REQUIRE_GL=1 (CI does) they fail instead, so that no machine without GL can
// pass the render suite by skipping it.
inline bool GlRequired() {
    const char* v = std::getenv("IC_REQUIRE_GL");
    return v && *v && std::string(v) != "0";
}

#define IC_SKIP_WITHOUT_GL(why)                                                             \
    if (::ic::test::GlRequired()) FAIL() << (why) << " (IC_REQUIRE_GL is set)";            \
    else GTEST_SKIP() << (why)

#define IC_REQUIRE_GL()                                                                     \
    ::ic::Window* glWindow = ::ic::test::SharedGlWindow();                                  \
    if (!glWindow) { IC_SKIP_WITHOUT_GL("no OpenGL 3.3 context could be created (offscreen driver)"); }

} // namespace ic::test
