/*
 * Moves a shot by one ray-checked step per frame and ends it in one of two ways. Update finds the
 * first acceptable hit and passes it to Impact, or else advances the shot and checks its age.
 * Explode and Finish both set spent_ and destroy the object, and Update does nothing once spent_
 * is set.
 */
#include "packages/weapons/projectile.h"

#include "packages/weapons/damageable.h"

namespace kit {

bool Projectile::Strikes(const std::string& ownTag, const std::string& otherTag) {
    return otherTag != "Particle" && otherTag != ownTag;
}

void Projectile::Start() { born_ = ic::Time::time(); }

bool Projectile::IsOwnerPart(const ic::GameObject& obj) const {
    ic::GameObject* o = owner.get();
    return o && obj.transform().IsChildOf(o->transform());
}

void Projectile::Update() {
    if (spent_) return;
    ic::Transform& t = transform();
    const ic::Vec3 from = t.position();
    const ic::Vec3 dir = t.forward();
    // At speed 80 and a frame of 0.02 s the ray covers 1.6 m; with a zero step the shot stays put,
    // but its lifetime is still checked.
    const float step = speed * ic::Time::deltaTime();
    if (step > 0) {
        for (const ic::RaycastHit& hit :
             ic::Physics::RaycastAll(from, dir, step, hitLayers.bits, ic::QueryTriggerInteraction::Ignore)) {
            if (!hit.collider) continue;
            ic::GameObject& struck = hit.collider->gameObject();
            if (!Strikes(gameObject().tag, struck.tag) || IsOwnerPart(struck)) continue;
            Impact(hit, struck);
            return;
        }
        t.setPosition(from + dir * step);
    }
    if (ic::Time::time() - born_ >= lifeTime) {
        if (explosive) Explode(t.position());
        else Finish();
    }
}

void Projectile::Impact(const ic::RaycastHit& hit, ic::GameObject& struck) {
    transform().setPosition(hit.point);
    ProjectileHit info{hit.point, hit.normal, transform().forward(), owner.get()};
    // Held as a Ref and tested again below, because a listener may destroy the struck object
    // before damage is applied.
    ic::Ref<ic::GameObject> struckRef(&struck);
    for (auto& c : struck.components())
        if (auto* l = dynamic_cast<ProjectileHitListener*>(c.get())) l->OnProjectileHit(info);
    if (explosive) {
        Explode(hit.point);
        return;
    }
    if (struckRef)
        if (Damageable* d = FindDamageable(*struckRef)) d->ApplyDamage(damage, owner.get());
    if (impactEffect) ic::Instantiate(impactEffect, hit.point, ic::LookRotation(hit.normal));
    Finish();
}

void Projectile::Explode(ic::Vec3 point) {
    if (spent_) return;
    // Set before any damage is dealt, so a receiver that calls Explode again returns at the check
    // above.
    spent_ = true;
    // Gather first: receivers may spawn or remove objects while taking damage.
    std::vector<ic::Ref<ic::GameObject>> struck;
    for (ic::Collider* c : ic::Physics::OverlapSphere(point, explosionRadius, ic::kAllLayers))
        struck.emplace_back(&c->gameObject());
    // Goes by collider, not by object: three colliders on one object with damage 10 cost its
    // receiver 30.
    for (auto& ref : struck)
        if (ref)
            if (Damageable* d = FindDamageable(*ref)) d->ApplyDamage(damage, owner.get());
    if (explosionEffect) ic::Instantiate(explosionEffect, point, ic::Quat(1, 0, 0, 0));
    ic::Destroy(&gameObject());
}

void Projectile::Finish() {
    spent_ = true;
    ic::Destroy(&gameObject());
}

} // namespace kit
