// GPU textures. Texture coordinates put v = 0 at the bottom row of the image. In pure headless runs a texture keeps only its size, so GUI
// layout code that asks for native sizes still works.
#pragma once

#include "engine/render/image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ic {

enum class TextureFilter { Nearest, Linear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

struct TextureDesc {
    TextureFilter filter = TextureFilter::Trilinear;
    TextureWrap wrap = TextureWrap::Repeat;
};

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads the image (if a GL context is current). Never returns null.
    static std::shared_ptr<Texture> FromImage(const Image& image, const TextureDesc& desc = {},
                                              std::string name = {});
    // One-colour texture (rgba 0..255).
    static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, std::string name = {});
    // Loads a PNG/JPG file. Returns null and sets `error` (naming the file) on failure.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string& error, const TextureDesc& desc = {},
                                         const ImageLimits& limits = {});

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t GlId() const { return id_; } // 0 when headless
    const std::string& name() const { return name_; }

private:
    uint32_t id_ = 0;
    uint32_t generation_ = 0;
    int width_ = 0, height_ = 0;
    std::string name_;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace ic
