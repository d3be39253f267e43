/*
 * Draws textured world-space quads with instancing. Submitted sprites stay in a list until Clear
 * or Release; Draw gets their sorted indices from Visible, packs one instance record per index
 * into a stream buffer, and issues one draw for each run of neighbours that share texture and
 * blending. Until Build has made the program, Draw only counts the visible sprites. The packing
 * order in Draw, its attribute offsets and the locations in the vertex shader describe one layout
 * and must change together.
 */
#include "engine/render/sprite_pass.h"

#include "engine/render/gl_util.h"
#include "engine/render/linear_colour.h"
#include "engine/render/render_server.h"
#include "engine/render/shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace ic {

namespace {

// Instanced unit quad: location 0 corner, 1-4 model matrix columns, 5 colour, 6 texture rectangle.
// Within GLES 3.0 (see gl_util.h).
constexpr const char* kSpriteVertex = R"GLSL(
layout(location = 0) in vec2 a_Corner;
layout(location = 1) in vec4 a_M0;
layout(location = 2) in vec4 a_M1;
layout(location = 3) in vec4 a_M2;
layout(location = 4) in vec4 a_M3;
layout(location = 5) in vec4 a_Color;
layout(location = 6) in vec4 a_UVRect;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    mat4 model = mat4(a_M0, a_M1, a_M2, a_M3);
    v_UV = a_UVRect.xy + (a_Corner + 0.5) * a_UVRect.zw;
    v_Color = a_Color;
    gl_Position = u_ViewProj * (model * vec4(a_Corner, 0.0, 1.0));
}
)GLSL";

// SrgbToLinear comes from the source that Build puts in front of this string. The texel is decoded
// before the multiply because the tint already arrives linear from Draw. Pixels with almost no
// alpha are discarded and never reach blending.
constexpr const char* kSpriteFragment = R"GLSL(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_MainTex;
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 t = texture(u_MainTex, v_UV);
    t.rgb = SrgbToLinear(t.rgb);
    vec4 c = t * v_Color;
    if (c.a <= 0.002) discard;
    o_Color = c;
}
)GLSL";

// One instance record: 16 floats of matrix, 4 of colour and 4 of texture rectangle, 96 bytes in
// all.
constexpr int kFloatsPerSprite = 24;

} // namespace

bool SpritePass::Build() {
    program_ = gl::BuildProgram("sprite", kSpriteVertex, std::string(shaders::kSrgbToLinear) + kSpriteFragment);
    if (!program_) return false;
    viewProj_ = glGetUniformLocation(program_, "u_ViewProj");
    mainTex_ = glGetUniformLocation(program_, "u_MainTex");
    glUseProgram(program_);
    // The sampler uniform keeps its value in the program, so Draw only has to bind its texture to
    // unit 0.
    glUniform1i(mainTex_, 0);
    glUseProgram(0);

    // Ordered for a triangle strip: bottom left, bottom right, top left, top right, so four
    // vertices make both triangles.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &cornerVbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Attributes 1 to 6 advance once per instance, not per vertex. Their pointers are left to
    // Draw, because the offsets depend on where each run starts.
    for (GLuint a = 1; a <= 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return !gl::CheckError("SpritePass::Build");
}

// With `deleteGl` false the handles are merely forgotten, as suits a context that is already gone.
// Either way they become 0, so a later Draw makes no GL calls and a second Release deletes
// nothing.
void SpritePass::Release(bool deleteGl) {
    if (deleteGl) {
        if (program_) glDeleteProgram(program_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        GLuint buffers[2] = {cornerVbo_, instanceVbo_};
        // GL ignores zero names here, so the pair needs no check.
        glDeleteBuffers(2, buffers);
    }
    program_ = vao_ = cornerVbo_ = instanceVbo_ = 0;
    sprites_.clear();
}

std::vector<uint32_t> SpritePass::Visible(const CameraParams& cam, const FrustumPlanes& planes) const {
    const Vec3 forward = cam.rotation * Vec3(0, 0, 1);
    std::vector<std::pair<uint32_t, float>> keyed;
    for (uint32_t i = 0; i < sprites_.size(); ++i) {
        const SpriteDraw& s = sprites_[i];
        // The mask keeps the shift within 32 bits; layer 33 tests the same bit as layer 1.
        if (!(cam.cullingMask & (1u << (s.layer & 31)))) continue;
        if (!TestPlanesAABB(planes, s.bounds)) continue;
        // Depth is the projection on the view axis, not the distance: a centre 4 m ahead and 3 m
        // to the side gets 4, not 5.
        keyed.push_back({i, glm::dot(s.bounds.Center() - cam.position, forward)});
    }
    // Sorting order wins over depth, so a near sprite of order 0 is drawn before a far one of
    // order 1. Within an order the deeper sprite goes first, as alpha blending needs. The stable
    // sort keeps submission order for ties, so coplanar sprites do not swap places.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const int oa = sprites_[a.first].order, ob = sprites_[b.first].order;
        if (oa != ob) return oa < ob;
        return a.second > b.second;
    });
    std::vector<uint32_t> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.first);
    return out;
}

void SpritePass::Draw(const CameraParams& cam, const Mat4& viewProj, const FrustumPlanes& planes, GLuint white,
                      RenderStats& stats) {
    if (sprites_.empty()) return;
    const std::vector<uint32_t> order = Visible(cam, planes);
    stats.visible += static_cast<int>(order.size());
    if (order.empty() || !program_) return;

    data_.clear();
    data_.reserve(order.size() * kFloatsPerSprite);
    for (uint32_t i : order) {
        const SpriteDraw& s = sprites_[i];
        const float* m = glm::value_ptr(s.model);
        data_.insert(data_.end(), m, m + 16);
        // The tint is converted to linear to match the decoded texel; a sprite without a material
        // is drawn white.
        const Color c = LinearColor(s.material ? s.material->mainColor() : Color{1, 1, 1, 1});
        data_.insert(data_.end(), {c.r, c.g, c.b, c.a, s.uvRect.x, s.uvRect.y, s.uvRect.z, s.uvRect.w});
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.size() * sizeof(float)), data_.data(),
                 GL_STREAM_DRAW);

    glUseProgram(program_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(vao_);
    glEnable(GL_DEPTH_TEST);
    // Solid geometry still hides sprites through the depth test, but sprites write no depth, so
    // among themselves the sorted order alone decides what covers what.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    auto textureOf = [&](const SpriteDraw& s) -> GLuint {
        const Texture* t = s.material ? s.material->mainTexture().get() : nullptr;
        return t && t->GlId() ? t->GlId() : white;
    };
    // Merges neighbours only, since grouping by texture across the list would break the sorted
    // order. With equal blending, textures A, A, B, A give three draws: [0, 2), [2, 3) and [3, 4).
    size_t start = 0;
    while (start < order.size()) {
        const SpriteDraw& first = sprites_[order[start]];
        const GLuint tex = textureOf(first);
        const bool additive = first.material && first.material->effectiveBlend() == BlendMode::Additive;
        size_t end = start + 1;
        while (end < order.size()) {
            const SpriteDraw& s = sprites_[order[end]];
            const bool add = s.material && s.material->effectiveBlend() == BlendMode::Additive;
            if (textureOf(s) != tex || add != additive) break;
            ++end;
        }
        const size_t stride = kFloatsPerSprite * sizeof(float);
        // GLES 3.0 has no base-instance draw, so the pointers are moved to the run's first record
        // instead. A run starting at sprite 3 begins at byte 3 * 96 = 288, with its colour at 288
        // + 64 = 352.
        const size_t base = start * stride;
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(1 + col, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                  reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(base + 16 * sizeof(float)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(base + 20 * sizeof(float)));
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, tex);
        const GLsizei count = static_cast<GLsizei>(end - start);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        stats.drawCalls++;
        stats.triangles += 2LL * count;
        start = end;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Depth writes must come back on, because the mask also blocks depth clears.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    gl::CheckError("SpritePass::Draw");
}

} // namespace ic
