// Registers the culling volumes, the fade manager and the registration behaviours.
#include "game/culling/culling_root_member.h"
#include "game/culling/ecl_culling_2d.h"
#include "game/culling/ecl_culling_sphere.h"
#include "game/culling/ecl_fade_manager.h"
#include "game/culling/ecl_registration.h"

namespace game {

void RegisterCullingTypes() {
    ECL_FadeManager::Register();
    ECL_CullingSphere::Register();
    ECL_CullingSphere2D::Register();
    ECL_CullingBox2D::Register();
    ECL_AutoDestroyObject::Register();
    ECL_AutoDestroyObject2D::Register();
    ECL_UnregisterAfterTime::Register();
    ECL_DynaCull2D::Register();
    CullingRootMember::Register();
}

} // namespace game
