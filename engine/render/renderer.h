// Renderers: components that draw a mesh with a material.
//
// Renderer (base): `enabled` switches drawing on and off (the object must also
// be active); bounds() is the world-space box around what it draws.
// material() is this renderer's own material, copied from the shared one the
// first time it is asked for; sharedMaterial() is the one renderers share.
// Changing material() affects only this renderer ("_Color" alpha fades).
//
// MeshRenderer fields: `mesh` is a primitive name ("Box"/"Cube", "Sphere",
// "Capsule", "Cylinder", "Cone", "Plane", "Quad") or a model asset path
// ("models/ramp.json"); `material` a material file (optional), which `color`
// tints (multiplies its "_Color"; white leaves it shared as it is); without one
// the material is built from the inline fields (`color`, `texture`, `tiling`,
// `offset`, `emission` with `emissionEnabled`, `dyeColor`, `glossiness`,
// `shader`, `blend`, `doubleSided`).
#pragma once

#include "engine/core/object.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_assets.h"

#include <memory>
#include <string>

namespace ic {

class Renderer : public Behaviour {
public:
    Renderer();
    ~Renderer() override;

    bool castShadows = true;
    bool receiveShadows = true;

    Material* material();
    Material* sharedMaterial() const { return shared_.get(); }
    void setSharedMaterial(MaterialPtr m);
    void setMaterial(MaterialPtr m); // this renderer's own material from now on
    bool hasMaterial() const { return shared_ || own_; }
    // Material used for drawing: the own copy when there is one.
    const Material* drawMaterial() const { return own_ ? own_.get() : shared_.get(); }

    virtual Bounds bounds() const = 0;
    // True when enabled and on an active object.
    bool isDrawn() const;

protected:
    MaterialPtr shared_;
    MaterialPtr own_;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    std::string mesh = "Box";
    int part = -1;                  // -1 draws every part of the model
    AssetRef<Material> materialAsset;
    std::string shader = "Standard";
    Color color{1, 1, 1, 1};
    AssetRef<Texture> texture;
    Vec2 tiling{1, 1};
    Vec2 offset{0, 0};
    bool emissionEnabled = false;
    Color emission{0, 0, 0, 1};
    Color dyeColor{1, 1, 1, 1};
    float glossiness = 0.2f;
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;

    void Awake() override;

    const Mesh* meshData() const { return mesh_.get(); }
    void setMesh(MeshPtr m) { mesh_ = std::move(m); }
    Bounds bounds() const override;
    // Rebuilds mesh and material from the fields (after changing them in code).
    void Apply();

private:
    MeshPtr mesh_;
};

} // namespace ic
