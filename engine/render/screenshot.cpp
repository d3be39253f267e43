/*
 * Reads the window's finished frame back from GL as an opaque, top-down RGBA image and writes it
 * out as a PNG.
 */
#include "engine/render/screenshot.h"

#include "engine/render/gl_util.h"

#include <cstring>
#include <vector>

namespace ic {

bool ReadFramebuffer(int width, int height, Image& out) {
    if (!gl::HasContext() || width <= 0 || height <= 0) return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Packs rows without padding so that they fit the buffer: at width 3 a row is 12 bytes, which
    // an alignment of 8 would stretch to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // GL returns the bottom row first, so rows are swapped end for end; with height 5, rows 0-4
    // and 1-3 swap and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = out.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // The window's alpha channel carries no meaning for a picture.
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return !gl::CheckError("ReadFramebuffer");
}

bool SaveScreenshot(const std::string& path, int width, int height, std::string& error) {
    Image img;
    if (!ReadFramebuffer(width, height, img)) {
        error = path + ": no framebuffer to read (no GL context)";
        return false;
    }
    return WritePng(path, img, error);
}

} // namespace ic
