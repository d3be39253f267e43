// Small OpenGL helpers: shader programs with a shared GLSL prelude.
//
// Shader sources are written without a #version line. The prelude adds
// "#version 330 core" on desktop (or "#version 300 es" plus precision
// qualifiers for a GLES 3.0 build), so one source serves both. Sources must
// stay within GLES 3.0: no geometry shaders, no double types, no
// texture gather, no layout(binding).
#pragma once

#include "engine/render/gl.h"

#include <cstdint>
#include <string>

namespace ic::gl {

// Compiles and links a program; returns 0 and logs the info log (with `name`) on failure.
GLuint BuildProgram(const std::string& name, const std::string& vertexBody, const std::string& fragmentBody);
// The prelude put in front of every shader stage.
const char* ShaderPrelude();
// Logs any pending GL error with a context text; returns whether there was one.
bool CheckError(const char* where);

} // namespace ic::gl

namespace ic::gl {
// Whether a GL context is current. The engine uses one context at a time: a
// second window's context replaces the first for every resource. Resources created while none is (pure
// headless) keep their CPU-side description and skip every GL call.
bool HasContext();
// Each context gets a new generation number; a GL object made under an older
// generation is not deleted (its context, and with it the object, is gone).
uint32_t Generation();
void SetContext(bool current); // called by Window
} // namespace ic::gl
