// Screenshots of the default framebuffer.
#pragma once

#include "engine/render/image.h"

#include <string>

namespace ic {

// Reads the current default framebuffer (the back buffer: call after the
// frame, GUI included, is drawn and before SwapBuffers).
bool ReadFramebuffer(int width, int height, Image& out);
// ReadFramebuffer + PNG. Returns false with a message (naming the file) on failure,
// also when there is no GL context.
bool SaveScreenshot(const std::string& path, int width, int height, std::string& error);

} // namespace ic
