/*
 * Builds shader programs from bodies that share one version prelude, reports GL errors to the log,
 * and records whether a GL context is current. BuildProgram compiles both stages through Compile
 * and links them, handing the caller a program to own, or 0. The context flag and the generation
 * counter change only in SetContext, so a stored generation can be compared with the current one
 * to tell whether a GL object still exists.
 */
#include "engine/render/gl_util.h"

#include "engine/core/log.h"

#include <cstdio>
#include <vector>

namespace ic::gl {

const char* ShaderPrelude() {
#ifdef IC_GLES
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
           "#define IC_GLES 1\n";
#else
    return "#version 330 core\n";
#endif
}

namespace {
GLuint Compile(const std::string& name, GLenum type, const std::string& body) {
    std::string src = std::string(ShaderPrelude()) + body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so data() is a valid empty string when the driver has no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Log::Error("Shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " failed to compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLuint BuildProgram(const std::string& name, const std::string& vertexBody, const std::string& fragmentBody) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexBody);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentBody);
    // Both stages are compiled before this test, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        Log::Error("Shader " + name + " failed to link: " + log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool CheckError(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04x", e);
    Log::Error(std::string("OpenGL error ") + buf + " in " + where);
    // Several error flags can be pending; the rest are drained so that a later check does not
    // report them as its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

} // namespace ic::gl

namespace ic::gl {
namespace {
bool gHasContext = false;
uint32_t gGeneration = 0;
} // namespace
bool HasContext() { return gHasContext; }
uint32_t Generation() { return gGeneration; }
void SetContext(bool current) {
    // Every new context is a new generation, even without a release in between.
    if (!current && !gHasContext) return;
    gHasContext = current;
    // A release counts too: starting from 0, a context gives 1, its replacement 2, a release 3,
    // and a repeated release stays at 3.
    ++gGeneration;
}
} // namespace ic::gl
