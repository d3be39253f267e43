/*
 * Turns a hit on a target into at most one kill report and one timed effect, behind the shared
 * gate.
 */
#include "packages/bullet_targets/as_bullet_hiter.h"

#include "engine/core/log.h"

namespace bullets {

void AS_BulletHiter::OnHit(ic::Vec3 point, ic::Vec3 bulletForward) {
    if (!chek) return;
    ic::Log::Info("Its Hit ");
    // Closed before the callback runs, so a callback that reopens the gate is not overruled.
    chek = false;
    if (killReported) killReported();
    if (!decayEffect) return;
    const ic::Vec3 facing = bulletForward - 0.2f * ic::axis::kUp;
    // A facing too short to aim by falls back to no rotation.
    const ic::Quat rot = glm::length(facing) > 1e-4f ? ic::LookRotation(facing) : ic::Quat(1, 0, 0, 0);
    if (ic::GameObject* decay = ic::Instantiate(decayEffect, point, rot)) ic::Destroy(decay, decayDuration);
}

void RegisterBulletTargetTypes() {
    ic::Registry::Get()
        .Component<AS_BulletHiter>("AS_BulletHiter")
        .Field("decayEffect", &AS_BulletHiter::decayEffect)
        .Field("decayDuration", &AS_BulletHiter::decayDuration);
}

} // namespace bullets
