/*
 * Fires a weapon and keeps its ammunition and pace. Shoot() takes its permission from CanShoot()
 * and its direction from ShotRotation(), credits the shots to owner(), and lets ShotOrigin() pull
 * their start back to the shooter's axis when something strikeable is in the way. Spending the
 * last round starts a reload that Update() runs down; until reloadProgress is back to 0, a weapon
 * with limited ammunition cannot fire.
 */
#include "packages/weapons/weapon_launcher.h"

#include "engine/core/random.h"
#include "packages/weapons/damageable.h"
#include "packages/weapons/player_pilot.h"
#include "packages/weapons/projectile.h"

#include <algorithm>

namespace kit {

ic::GameObject* WeaponLauncher::owner() const {
    if (Owner) return Owner.get();
    // The body that carries the weapon: the nearest object up the hierarchy
    // with the pilot marker, else with a damage receiver, else the topmost.
    for (ic::Transform* t = &transform(); t; t = t->parent())
        if (t->GetComponent<PlayerPilot>()) return &t->gameObject();
    for (ic::Transform* t = &transform(); t; t = t->parent())
        if (FindDamageable(t->gameObject())) return &t->gameObject();
    return &transform().root().gameObject();
}

void WeaponLauncher::Update() {
    if (reloadProgress <= 0) return;
    // A frame takes off its share of the reload: 0.02 s of a 2 s reload removes 0.01. A reloadTime
    // of 0 or less removes the whole 1, which also avoids the division.
    reloadProgress -= reloadTime > 0 ? ic::Time::deltaTime() / reloadTime : 1.0f;
    if (reloadProgress <= 0) {
        reloadProgress = 0;
        ammo = ammoMax;
    }
}

bool WeaponLauncher::CanShoot() const {
    if (!projectile) return false;
    if (!unlimitedAmmo && (ammo < 1 || reloading())) return false;
    return ic::Time::time() - lastShot_ >= fireInterval;
}

ic::Quat WeaponLauncher::ShotRotation() const {
    const ic::Transform& self = transform();
    const ic::Transform* m = muzzle.get();
    if (!m) return self.rotation();
    if (!(aimDistance > 0)) return m->rotation();
    const ic::Vec3 aim = self.position() + self.forward() * aimDistance - m->position();
    // An aim point within 1 mm of the muzzle gives no direction to normalise.
    if (glm::dot(aim, aim) < 1e-6f) return m->rotation();
    return ic::LookRotation(glm::normalize(aim), self.up());
}

ic::Vec3 WeaponLauncher::ShotOrigin(const ic::GameObject* shooter, ic::Vec3 at, const Projectile* shot,
                                    const std::string& tag) const {
    if (!shooter || !shot) return at;
    const ic::Transform& body = shooter->transform();
    const ic::Vec3 up = body.up();
    // The point of the up axis level with the muzzle: for an upright body at the origin and `at`
    // (0.5, 1.4, 0) it is (0, 1.4, 0).
    const ic::Vec3 axis = body.position() + up * glm::dot(at - body.position(), up);
    const ic::Vec3 reach = at - axis;
    const float length = glm::length(reach);
    if (!(length > 1e-3f)) return at;
    for (const ic::RaycastHit& hit : ic::Physics::RaycastAll(axis, reach / length, length, shot->hitLayers.bits,
                                                             ic::QueryTriggerInteraction::Ignore)) {
        if (!hit.collider) continue;
        const ic::GameObject& struck = hit.collider->gameObject();
        // Colliders under the shooter's own transform must not count, or its own arm could pull
        // the shots back.
        if (Projectile::Strikes(tag, struck.tag) && !struck.transform().IsChildOf(body)) return axis;
    }
    return at;
}

bool WeaponLauncher::Shoot() {
    if (!CanShoot()) return false;
    // Set before spawning, so a template that fails to load is tried once per fireInterval; that
    // path spends no ammunition.
    lastShot_ = ic::Time::time();
    ic::Transform& from = muzzle ? *muzzle : transform();
    const ic::Quat aim = ShotRotation();
    ic::GameObject* shooter = owner();
    const int shots = std::max(1, shotsPerFire);
    ic::Vec3 origin = from.position();
    for (int i = 0; i < shots; ++i) {
        ic::Quat rot = aim;
        if (spread > 0)
            rot = rot * ic::EulerToQuat({ic::Random::Range(-spread, spread), ic::Random::Range(-spread, spread), 0});
        ic::GameObject* shot = ic::Instantiate(projectile, origin, rot);
        if (!shot) return false; // the template failed to load (logged)
        if (!projectileTag.empty()) shot->tag = projectileTag;
        auto* p = shot->GetComponent<Projectile>();
        if (p) p->owner = shooter;
        // The check needs the projectile's hitLayers and final tag, so the first copy is spawned
        // at the muzzle and then moved; later copies start at the corrected origin.
        if (i == 0) {
            origin = ShotOrigin(shooter, origin, p, shot->tag);
            shot->transform().setPosition(origin);
        }
    }
    if (muzzleFlash) ic::Instantiate(muzzleFlash, from.position(), aim, &from);
    if (fireSound) ic::AudioSource::PlayClipAtPoint(fireSound, from.position());
    // One round per fire, however many projectiles shotsPerFire spawns.
    if (!unlimitedAmmo && --ammo < 1) {
        ammo = 0;
        reloadProgress = 1;
    }
    return true;
}

} // namespace kit
