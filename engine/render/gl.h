// The one way to reach OpenGL in the engine: epoxy first, never SDL_opengl.h.
#pragma once

#include <epoxy/gl.h>
