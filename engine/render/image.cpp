#include "engine/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace ic {

namespace {

uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A PNG's pixel data is a zlib stream whose inflated size follows from its header. The
// decoder grows its output buffer for as long as the stream goes on, so a few hundred bytes
// can ask for gigabytes; inflate it here first into a buffer of the size the header allows.
// Returns false with a reason when the stream expands past it (or cannot be inflated).
bool PngDataFitsItsHeader(const uint8_t* data, size_t size, size_t maxFileBytes, std::string& why) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true; // not a PNG: nothing to check
    size_t at = 8;
    uint64_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    std::vector<char> packed;
    bool overlong = false;
    while (at + 8 <= size) {
        const uint32_t length = ReadBE32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 8) {
            // A cut-off chunk is left to the decoder to refuse, unless it claims more than any
            // file the game reads: the decoder grows its buffer to the claim before finding the
            // data missing.
            overlong = length > maxFileBytes;
            break;
        }
        const uint8_t* body = data + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            // Only the first header is the picture's (the one the size limits were checked
            // against); a later one could claim any size.
            if (width != 0) {
                why = "more than one image header";
                return false;
            }
            width = ReadBE32(body);
            height = ReadBE32(body + 4);
            depth = body[8];
            colour = body[9];
            interlace = body[12];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            packed.insert(packed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += size_t(length) + 12;
    }
    const auto refuseOverlong = [&] {
        if (overlong) why = "a chunk longer than the rest of the file";
        return !overlong;
    };
    if (packed.empty() || width == 0 || height == 0) return refuseOverlong(); // else the decoder reports these
    int channels = 0;
    switch (colour) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return refuseOverlong();
    }
    const uint64_t rowBytes = (width * uint64_t(channels) * uint64_t(depth) + 7) / 8 + 1; // with the filter byte
    // Interlaced images carry seven passes, each with its own filter bytes and rounding.
    const uint64_t limit = height * rowBytes + (interlace ? 16 * (height + 8) : 0) + 1024;
    if (limit > (uint64_t(1) << 31)) {
        why = "pixel data larger than any image the game reads";
        return false;
    }
    std::vector<char> inflated(static_cast<size_t>(limit) + 1);
    const int n = stbi_zlib_decode_buffer(inflated.data(), static_cast<int>(inflated.size()), packed.data(),
                                          static_cast<int>(packed.size()));
    if (n < 0 || uint64_t(n) > limit) {
        why = "compressed pixel data that does not inflate to the size its header gives";
        return false;
    }
    return refuseOverlong();
}

} // namespace

bool DecodeImage(const uint8_t* data, size_t size, const std::string& sourceName, Image& out, std::string& error,
                 const ImageLimits& limits) {
    out = Image{};
    if (!data || size == 0) {
        error = sourceName + ": empty image data";
        return false;
    }
    if (size > limits.maxFileBytes || size > static_cast<size_t>(INT32_MAX)) {
        error = sourceName + ": file of " + std::to_string(size) + " bytes is larger than the limit of " +
                std::to_string(limits.maxFileBytes);
        return false;
    }
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp)) {
        const char* why = stbi_failure_reason();
        error = sourceName + ": not a readable image (" + (why ? why : "unknown format") + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > limits.maxWidth || h > limits.maxHeight ||
        static_cast<int64_t>(w) * h > limits.maxPixels) {
        error = sourceName + ": image of " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels exceeds the size limit of " + std::to_string(limits.maxWidth) + "x" +
                std::to_string(limits.maxHeight) + " (" + std::to_string(limits.maxPixels) + " pixels)";
        return false;
    }
    std::string why;
    if (!PngDataFitsItsHeader(data, size, limits.maxFileBytes, why)) {
        error = sourceName + ": decoding failed (" + why + ")";
        return false;
    }
    int dw = 0, dh = 0, dc = 0;
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &dw, &dh, &dc, 4);
    if (!px) {
        const char* reason = stbi_failure_reason();
        error = sourceName + ": decoding failed (" + (reason ? reason : "corrupt data") + ")";
        return false;
    }
    if (dw != w || dh != h) {
        stbi_image_free(px);
        error = sourceName + ": header and decoded size differ";
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

bool LoadImageFile(const std::string& path, Image& out, std::string& error, const ImageLimits& limits) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) {
        error = path + ": cannot open file";
        return false;
    }
    std::streamoff len = f.tellg();
    if (len <= 0) {
        error = path + ": file is empty";
        return false;
    }
    if (static_cast<uint64_t>(len) > limits.maxFileBytes) {
        error = path + ": file of " + std::to_string(len) + " bytes is larger than the limit of " +
                std::to_string(limits.maxFileBytes);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), len)) {
        error = path + ": read failed";
        return false;
    }
    return DecodeImage(bytes.data(), bytes.size(), path, out, error, limits);
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = path + ": no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = path + ": could not write the PNG file";
        return false;
    }
    return true;
}

} // namespace ic
