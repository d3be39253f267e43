// Terrain component: a heightmap ground from the object's position (its
// corner) over size.x by size.z metres, up to size.y metres high. Heights come
// from a greyscale image (`heightmap`) or from seeded hills; its material
// (materialTemplate(), shader "Terrain") blends near and far detail around
// "_CentrePoint": within half of `blendDistance` the ground shows `texture` at
// `tiling`, past `blendDistance` only the far ground. With a `farTexture` (a
// colour map at `farTiling`) the far ground is that texture and the near
// texture is detail over it (mid-grey keeps the far colour); without one the
// far ground is `texture` at a quarter of `tiling`.
#pragma once

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_assets.h"
#include "engine/render/terrain_data.h"

#include <memory>
#include <vector>

namespace ic {

class Terrain : public Behaviour {
public:
    Terrain();
    ~Terrain() override;

    Vec3 size{200, 30, 200};       // metres
    int resolution = 129;          // samples per side (2..1025)
    AssetRef<Image> heightmap;     // red channel = height; none: hills below
    int hillsSeed = 1;
    float hillsAmplitude = 0;      // 0 = flat
    float hillsFeatureSize = 40;   // metres
    Color color{1, 1, 1, 1};
    AssetRef<Texture> texture;
    Vec2 tiling{20, 20};           // texture repeats over the whole terrain (near detail)
    AssetRef<Texture> farTexture;
    Vec2 farTiling{1, 1};          // far texture repeats over the whole terrain
    float blendDistance = 60;      // metres from "_CentrePoint"
    bool castShadows = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Height of the ground in world metres below/above a world position (XZ); the
    // object's y is added. Outside the terrain: the object's y.
    float SampleHeight(Vec3 worldPosition) const;
    Vec3 GetNormal(Vec3 worldPosition) const;
    Material& materialTemplate() { return material_; }
    const Material& materialTemplate() const { return material_; }
    TerrainData& terrainData() { return data_; }
    // Rebuilds heights and mesh from the fields or after editing terrainData().
    void Rebuild();
    const Mesh* mesh() const { return mesh_.get(); }
    Bounds bounds() const;

    // The most recently enabled terrain that is still active (null if none).
    static Terrain* activeTerrain();
    // Every enabled terrain on an active object, in the order they were enabled.
    static std::vector<Terrain*> activeTerrains();

private:
    TerrainData data_;
    MeshPtr mesh_;
    Material material_{ShaderKind::Terrain};
    bool built_ = false;
};

} // namespace ic
