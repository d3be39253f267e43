/*
 * Keeps "_CentrePoint" of the terrain material on the object tagged "MainCamera". Start looks both
 * objects up once, and Update pushes the position every frame while both exist.
 */
#include "game/scenery/apply_shader_terrain.h"

namespace game {

void ApplyShaderTerrain::Start() {
    DistanceStartFrom = ic::FindWithTag("MainCamera");
    loTerrain = ic::Terrain::activeTerrain();
}

void ApplyShaderTerrain::Update() {
    ic::GameObject* from = DistanceStartFrom.get();
    ic::Terrain* terrain = loTerrain.get();
    // Nothing looks them up again, so a camera or terrain missing at Start leaves this idle.
    if (!from || !terrain) return;
    const ic::Vec3 p = from->transform().position();
    center = ic::Vec4(p.x, p.y, p.z, 0.0f);
    terrain->materialTemplate().SetVector("_CentrePoint", center);
}

void ApplyShaderTerrain::Register() {
    ic::Registry::Get()
        .Component<ApplyShaderTerrain>("ApplyShaderTerrain")
        .Field("DistanceStartFrom", &ApplyShaderTerrain::DistanceStartFrom, ic::StateOnly())
        .Field("center", &ApplyShaderTerrain::center, ic::StateOnly())
        .Field("loTerrain", &ApplyShaderTerrain::loTerrain, ic::StateOnly());
}

} // namespace game
