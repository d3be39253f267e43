/*
 * Hands renderers that come into being at run time to the main camera's culling sphere, once, at
 * start-up.
 */
#include "game/culling/culling_root_member.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "game/culling/ecl_culling_sphere.h"

namespace game {

void CullingRootMember::Start() {
    ic::Camera* main = ic::Camera::main();
    ECL_CullingSphere* sphere = main ? main->gameObject().GetComponent<ECL_CullingSphere>() : nullptr;
    // No main camera, no sphere on it, or a disabled sphere all end here, with nothing registered.
    if (!sphere || !sphere->enabled()) return;
    for (ic::Renderer* r : gameObject().GetComponentsInChildren<ic::Renderer>()) sphere->RegisterObject(r);
}

void CullingRootMember::Register() { ic::Registry::Get().Component<CullingRootMember>("CullingRootMember"); }

} // namespace game
