#include "engine/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>

namespace ic {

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
    int dw = 0, dh = 0, dc = 0;
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &dw, &dh, &dc, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        error = sourceName + ": decoding failed (" + (why ? why : "corrupt data") + ")";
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
