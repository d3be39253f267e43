// WeaponLauncher: one weapon. Shoot() spawns `shotsPerFire` copies of the
// projectile template at the muzzle, along the muzzle's forward axis (spread
// in degrees), at most once per `fireInterval` seconds of game time.
//
// Ammunition: each shot costs one unless `unlimitedAmmo`. When the last round
// is gone a reload starts: `reloadProgress` is 1 at its start and falls to 0
// over `reloadTime`, when `ammo` is refilled to `ammoMax`.
//
// Shots carry the owner (the object credited with their hits: `Owner`, or else
// the nearest object from the launcher upward that carries the pilot marker,
// else one with a damage receiver, else the topmost) and a tag (`projectileTag`, or the
// template's own tag when empty).
//
// A muzzle off the launcher's axis (a gun on a shoulder) aims its shots at the
// point `aimDistance` metres ahead of the launcher on the launcher's forward
// axis, so they cross that line there; with aimDistance 0, or no muzzle, shots
// fly along the muzzle's own forward axis.
//
// A muzzle that reaches into a wall (a robot standing against it) would start
// its shots beyond the wall: when something the shot can strike lies between
// the shooter's own axis (its up axis through its origin, at the muzzle's
// height) and the muzzle, the shots start on that axis instead, so their first
// step strikes what is in the way.
//
// Each fire spawns `muzzleFlash` (when set) at the muzzle, turned along the
// shot and carried by the muzzle while it lasts, and plays `fireSound` there.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

#include <string>

namespace kit {

class Projectile;

class WeaponLauncher : public ic::Behaviour {
  public:
    ic::TemplateRef projectile;
    float fireInterval = 0.2f; // seconds between shots
    int ammo = 30;             // rounds left
    int ammoMax = 30;          // rounds after a reload
    bool unlimitedAmmo = false;
    float reloadTime = 2;      // seconds
    float reloadProgress = 0;  // 1 when a reload starts, falling to 0; 0 when not reloading
    int shotsPerFire = 1;
    float spread = 0;          // degrees off the muzzle axis, at most
    ic::Ref<ic::Transform> muzzle; // where shots leave; the launcher itself when unset
    float aimDistance = 0;         // metres ahead of the launcher where muzzle shots meet its axis; 0 = none
    ic::Ref<ic::GameObject> Owner;
    std::string projectileTag;
    ic::AudioClipRef fireSound;
    ic::TemplateRef muzzleFlash; // a brief flash spawned at the muzzle with each fire

    void Update() override;

    // One shot when allowed; true when projectiles left.
    bool Shoot();
    bool CanShoot() const;
    bool reloading() const { return reloadProgress > 0; }
    ic::GameObject* owner() const;
    // Game time of the last shot (negative before the first).
    double lastShotTime() const { return lastShot_; }
    // The way a shot leaves the muzzle before spread (see aimDistance).
    ic::Quat ShotRotation() const;

  private:
    // Where shots start: `at`, or the shooter's axis when something `shot` strikes lies between.
    ic::Vec3 ShotOrigin(const ic::GameObject* shooter, ic::Vec3 at, const Projectile* shot,
                        const std::string& tag) const;
    double lastShot_ = -1e9;
};

} // namespace kit
