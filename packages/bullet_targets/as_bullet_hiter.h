// AS_BulletHiter: the hit handler of a shot target. A projectile striking the
// target calls OnHit. The kill gate `chek` (shared by every target) lets one
// hit through: it logs "Its Hit ", closes the gate and reports a kill through
// `killReported`; the game's objective tracker reopens the gate 3 s after any
// kill report, so targets count at most one kill per 3 s. Every hit that gets
// through the gate also leaves the decay effect (if set) at the hit point,
// facing along the shot, minus 0.2 up, removed after `decayDuration` seconds.
#pragma once

#include "packages/weapons/projectile.h"

#include <functional>

namespace bullets {

class AS_BulletHiter : public ic::Behaviour, public kit::ProjectileHitListener {
  public:
    static inline bool chek = true; // the kill gate: open when true
    // Set by the game: where the kill goes (the objective tracker's EnemyKilled).
    static inline std::function<void()> killReported;

    ic::TemplateRef decayEffect;
    float decayDuration = 5; // seconds

    void OnHit(ic::Vec3 point, ic::Vec3 bulletForward);
    void OnProjectileHit(const kit::ProjectileHit& hit) override { OnHit(hit.point, hit.direction); }
};

void RegisterBulletTargetTypes();

} // namespace bullets
