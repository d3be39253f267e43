// SpriteRenderer: a textured quad in world space, in the plane of its object
// (local x right, local y up, facing along local z), drawn alpha-blended after
// the 3D scene, back to front.
//
// Fields: `sprite` a texture (white when none), `color` the tint (stored in
// the material's "_Color", so fades through material() change this sprite
// only), `size` the quad in metres before the object's scale, `pivot` the point
// of the quad at the object's position (0..1 from the bottom-left), `flipX` /
// `flipY`, and `sortingOrder`: lower orders draw first, equal orders back to
// front by their distance along the camera's view axis.
#pragma once

#include "engine/render/renderer.h"

namespace ic {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    AssetRef<Texture> sprite;
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;

    void Awake() override;
    // Rebuilds the material from the fields (after changing them in code).
    void Apply();
    Bounds bounds() const override;
    // World matrix of the unit quad (corners at +-0.5): the object's matrix with size and pivot applied.
    Mat4 QuadMatrix() const;
    // Texture rectangle: xy offset, zw scale (negative when flipped).
    Vec4 UVRect() const;
};

// Registers SpriteRenderer (RegisterRenderTypes calls it).
void RegisterSpriteRenderer();

} // namespace ic
