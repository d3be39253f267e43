// Registration of the scenery behaviours and the door tween.
#include "game/scenery/apply_shader_terrain.h"
#include "game/scenery/doors.h"
#include "game/scenery/otween.h"
#include "game/scenery/rotators.h"
#include "game/scenery/scenery_effects.h"
#include "game/scenery/terrain_rand.h"

namespace game {

void RegisterSceneryTypes() {
    // Enums before the types whose fields use them (EaseType with OTween, Axis with FanRotate).
    OTween::Register();
    ObjectRotaion::Register();
    planetrotate::Register();
    imagerotate::Register();
    FanRotate::Register();
    Cube_Totator::Register();
    newmy33::Register();
    HDRColorChange::Register();
    ParticleSound::Register();
    env::Register();
    AS_basicSceneKeys::Register();
    DoorHori::Register();
    DoorVert::Register();
    HoriDoorManager::Register();
    VertDoorManager::Register();
    TerrainRand::Register();
    ApplyShaderTerrain::Register();
}

} // namespace game
