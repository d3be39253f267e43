// Decoded images (RGBA8, rows top to bottom) and their loading from PNG/JPG.
//
// Decoding goes through stb_image, which is not hardened against hostile
// files: the header is read first (stbi_info_from_memory) and an image larger
// than the limits is refused before any pixel is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ic {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes, RGBA, first row at the top
    bool empty() const { return width <= 0 || height <= 0; }
};

struct ImageLimits {
    int maxWidth = 8192;
    int maxHeight = 8192;
    int64_t maxPixels = 4096LL * 4096LL;
    size_t maxFileBytes = 64u << 20;
};

// Decodes an encoded image held in memory. On failure returns false and puts a
// message naming `sourceName` into `error`.
bool DecodeImage(const uint8_t* data, size_t size, const std::string& sourceName, Image& out, std::string& error,
                 const ImageLimits& limits = {});
// Reads and decodes a file.
bool LoadImageFile(const std::string& path, Image& out, std::string& error, const ImageLimits& limits = {});
// Writes RGBA8 pixels (first row at the top) as a PNG file.
bool WritePng(const std::string& path, const Image& image, std::string& error);

} // namespace ic
