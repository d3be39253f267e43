// ApplyShaderTerrain: drives the terrain shader's detail centre.
//   at start-up   `DistanceStartFrom` = the object tagged "MainCamera",
//                 `loTerrain` = the active terrain
//   every frame   copies the x, y, z of `DistanceStartFrom`'s world position into
//                 `center` (w stays 0) and sets "_CentrePoint" of `loTerrain`'s
//                 material template to it: near the camera the ground shows its
//                 detail texture, far from it the far texture
// The texture, tiling and distance fields below are carried but not read: the
// terrain's own fields set its textures (see engine/render/terrain.h).
#pragma once

#include "engine/core/engine.h"
#include "engine/render/terrain.h"
#include "engine/render/texture.h"

namespace game {

class ApplyShaderTerrain : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> DistanceStartFrom; // found at start-up
    ic::Vec4 center{0};
    ic::Ref<ic::Terrain> loTerrain;            // found at start-up

    void Start() override;
    void Update() override;
    static void Register();

  private:
    [[maybe_unused]] ic::TexturePtr diffuseFar;
    [[maybe_unused]] float tilingdiffuseFar = 0;
    [[maybe_unused]] ic::TexturePtr normalVicina;
    [[maybe_unused]] float tilingnormalVicina = 0;
    [[maybe_unused]] ic::TexturePtr normalLontana;
    [[maybe_unused]] float tilingnormalLontana = 0;
    [[maybe_unused]] float DistanzaNormal = 0;
    [[maybe_unused]] float DistanzaBlend = 0;
    [[maybe_unused]] ic::Material* terrainMaterial = nullptr;
};

} // namespace game
