/*
 * Turns a sprite's fields into an unlit material, a world matrix for the unit quad, a texture
 * rectangle and world bounds. The last three are computed from the fields at each call, whereas
 * tint and texture are copied into the material, so a change to `color` or `sprite` needs Apply.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ic {

SpriteRenderer::SpriteRenderer() = default;
SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::Awake() { Apply(); }

void SpriteRenderer::Apply() {
    auto m = std::make_shared<Material>(ShaderKind::Unlit);
    m->SetColor("_Color", color);
    if (sprite) {
        if (auto t = sprite.get()) m->SetTexture("_MainTex", t);
        else Log::Error("SpriteRenderer on object '" + transform().path() + "': texture '" + sprite.path +
                        "' could not be loaded");
    }
    m->SetBlendMode(BlendMode::AlphaBlend);
    m->SetDoubleSided(true);
    m->SetCastShadows(false);
    castShadows = false;
    setSharedMaterial(m);
}

Mat4 SpriteRenderer::QuadMatrix() const {
    // Non-finite values fall back to the defaults, so a NaN in these fields cannot spread into the
    // matrix and the bounds.
    const Vec2 s{std::isfinite(size.x) ? size.x : 1.0f, std::isfinite(size.y) ? size.y : 1.0f};
    const Vec2 p{std::isfinite(pivot.x) ? pivot.x : 0.5f, std::isfinite(pivot.y) ? pivot.y : 0.5f};
    // The quad is scaled first, then moved. Size 2 by 1 with pivot (0, 0) moves it by (1, 0.5),
    // which puts its bottom-left corner on the object's position.
    Mat4 local = glm::translate(Mat4(1), Vec3((0.5f - p.x) * s.x, (0.5f - p.y) * s.y, 0));
    local = glm::scale(local, Vec3(s.x, s.y, 1));
    return transform().localToWorldMatrix() * local;
}

Vec4 SpriteRenderer::UVRect() const {
    // A flipped axis starts at 1 and runs backwards: with flipX the left edge samples u = 1 and
    // the right edge u = 0.
    return {flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f, flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f};
}

Bounds SpriteRenderer::bounds() const {
    Bounds quad{Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0)};
    return quad.Transformed(QuadMatrix());
}

void RegisterSpriteRenderer() {
    Registry::Get()
        .Component<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("pivot", &SpriteRenderer::pivot)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

} // namespace ic
