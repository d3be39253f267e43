// The sprite pass of the render server: textured world-space quads drawn after
// the 3D scene's opaque and blended items, with depth test and no depth
// writes, sorted by sorting order and then back to front along the view axis.
// Runs of sprites with the same texture share one instanced draw call.
#pragma once

#include "engine/render/camera_math.h"
#include "engine/render/gl.h"
#include "engine/render/material.h"

#include <cstdint>
#include <vector>

namespace ic {

struct SpriteDraw {
    Mat4 model{1};              // unit quad (corners +-0.5) to world
    Vec4 uvRect{0, 0, 1, 1};    // xy offset, zw scale
    const Material* material = nullptr; // "_Color" tint and alpha, "_MainTex"
    int layer = 0;
    int order = 0;
    Bounds bounds;
};

struct RenderStats;

class SpritePass {
public:
    bool Build();   // GL resources; needs a current context
    void Release(bool deleteGl);
    void Clear() { sprites_.clear(); }
    void Submit(const SpriteDraw& s) { sprites_.push_back(s); }
    size_t count() const { return sprites_.size(); }
    // Indices of the sprites `cam` sees, in drawing order (used headless too).
    std::vector<uint32_t> Visible(const CameraParams& cam, const FrustumPlanes& planes) const;
    // Draws the visible sprites; the caller has bound the target and viewport.
    void Draw(const CameraParams& cam, const Mat4& viewProj, const FrustumPlanes& planes, GLuint whiteTexture,
              RenderStats& stats);

private:
    std::vector<SpriteDraw> sprites_;
    std::vector<float> data_;
    GLuint program_ = 0, vao_ = 0, cornerVbo_ = 0, instanceVbo_ = 0;
    GLint viewProj_ = -1, mainTex_ = -1;
};

} // namespace ic
