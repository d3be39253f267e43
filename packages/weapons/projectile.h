// Projectile: flies straight along its forward axis and hits the first
// collider on its way, found by a ray from last frame's position to this
// frame's (so fast shots cannot tunnel). Colliders whose object is tagged
// "Particle" or carries the projectile's own tag are passed through, and so is
// the shooter's own hierarchy.
//
//   direct impact   the struck object's damage receiver takes `damage`, the
//                   owner as killer; shot listeners on it are told
//   explosive       on impact, or when `lifeTime` runs out, every collider
//                   (any layer) within `explosionRadius` whose object carries a
//                   damage receiver takes `damage` once per collider
// Either way the projectile then spawns its effect and removes itself.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

#include <string>

namespace kit {

// Told when a projectile strikes the object that carries the listener.
struct ProjectileHit {
    ic::Vec3 point{0.0f};
    ic::Vec3 normal{0.0f};
    ic::Vec3 direction{0.0f, 0.0f, 1.0f}; // the projectile's forward axis
    ic::GameObject* owner = nullptr;
};
class ProjectileHitListener {
  public:
    virtual ~ProjectileHitListener() = default;
    virtual void OnProjectileHit(const ProjectileHit& hit) = 0;
};

class Projectile : public ic::Behaviour {
  public:
    int damage = 10;
    float speed = 80;           // metres per second along forward
    float lifeTime = 3;         // seconds of flight before it expires (explosive ones explode)
    bool explosive = false;
    float explosionRadius = 5;  // metres
    ic::LayerMask hitLayers{ic::kDefaultRaycastLayers}; // what the flight ray can strike
    ic::TemplateRef impactEffect;    // spawned where a direct hit lands
    ic::TemplateRef explosionEffect; // spawned where it explodes
    ic::Ref<ic::GameObject> owner;   // credited as the killer; set by the launcher

    void Start() override;
    void Update() override;

    // Blows up at `point` now (also a handler for scene bindings at its position).
    void Explode(ic::Vec3 point);
    void ExplodeHere() { Explode(transform().position()); }
    bool spent() const { return spent_; }

    // The hit rule: whether a collider whose object has `otherTag` can stop a
    // projectile tagged `ownTag`.
    static bool Strikes(const std::string& ownTag, const std::string& otherTag);

  private:
    void Impact(const ic::RaycastHit& hit, ic::GameObject& struck);
    void Finish();
    bool IsOwnerPart(const ic::GameObject& obj) const;
    double born_ = 0;
    bool spent_ = false;
};

} // namespace kit
