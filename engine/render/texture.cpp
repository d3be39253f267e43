/*
 * Uploads 8-bit RGBA images as 2D GL textures and owns the resulting GL name. Solid and Load both
 * end in FromImage, which creates the object. Without a context, or with an empty image, the
 * object carries size and name but gets no GL texture, so headless code can run the same path.
 */
#include "engine/render/texture.h"

#include "engine/render/gl_util.h"

#include <cstring>
#include <vector>

namespace ic {

Texture::~Texture() {
    // After the context is recreated the same number may belong to another texture, so the name is
    // deleted only in the generation that made it.
    if (id_ && gl::HasContext() && gl::Generation() == generation_) {
        GLuint id = id_;
        glDeleteTextures(1, &id);
    }
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image, const TextureDesc& desc, std::string name) {
    auto t = std::make_shared<Texture>();
    t->width_ = image.width;
    t->height_ = image.height;
    t->name_ = std::move(name);
    if (!gl::HasContext() || image.empty()) return t;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // The rows are tightly packed; this overrides whatever alignment an earlier upload left in the
    // context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go in bottom first, so v = 0 is the bottom of the image (the usual
    // texture-coordinate convention of meshes and of the GUI's DrawTexture).
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> flipped(image.pixels.size());
    // In an image three rows high, destination row 0 takes source row 2.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * row, row);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    GLint wrap = desc.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    switch (desc.filter) {
    case TextureFilter::Nearest:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        break;
    case TextureFilter::Linear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    case TextureFilter::Trilinear:
        // Runs after level 0 is uploaded, since the smaller levels are computed from it. Without
        // them the mipmapped filter below would leave the texture incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    t->id_ = id;
    t->generation_ = gl::Generation();
    return t;
}

std::shared_ptr<Texture> Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, std::string name) {
    Image img;
    img.width = img.height = 1;
    img.pixels = {r, g, b, a};
    return FromImage(img, {TextureFilter::Nearest, TextureWrap::Repeat}, std::move(name));
}

// Null means the image could not be loaded. A missing context is no failure here: the result is
// then a texture without a GL name.
std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string& error, const TextureDesc& desc,
                                       const ImageLimits& limits) {
    Image img;
    if (!LoadImageFile(path, img, error, limits)) return nullptr;
    return FromImage(img, desc, path);
}

} // namespace ic
