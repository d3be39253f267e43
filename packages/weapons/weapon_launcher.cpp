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

bool WeaponLauncher::Shoot() {
    if (!CanShoot()) return false;
    lastShot_ = ic::Time::time();
    ic::Transform& from = muzzle ? *muzzle : transform();
    ic::GameObject* shooter = owner();
    const int shots = std::max(1, shotsPerFire);
    for (int i = 0; i < shots; ++i) {
        ic::Quat rot = from.rotation();
        if (spread > 0)
            rot = rot * ic::EulerToQuat({ic::Random::Range(-spread, spread), ic::Random::Range(-spread, spread), 0});
        ic::GameObject* shot = ic::Instantiate(projectile, from.position(), rot);
        if (!shot) return false; // the template failed to load (logged)
        if (!projectileTag.empty()) shot->tag = projectileTag;
        if (auto* p = shot->GetComponent<Projectile>()) p->owner = shooter;
    }
    if (muzzleFlash) ic::Instantiate(muzzleFlash, from.position(), from.rotation());
    if (fireSound) ic::AudioSource::PlayClipAtPoint(fireSound, from.position());
    if (!unlimitedAmmo && --ammo < 1) {
        ammo = 0;
        reloadProgress = 1;
    }
    return true;
}

} // namespace kit
