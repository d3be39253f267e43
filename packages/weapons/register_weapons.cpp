/*
 * Lists the kit's components in the engine registry under string names, with the fields and
 * handlers each one exposes. One function does it all, chaining Field and Handler calls onto each
 * Component call. The strings are separate from the C++ identifiers, so renaming a member does not
 * change its registered name. Private and protected members cannot be named from this free
 * function, so run-time state such as timers stays out.
 */
#include "packages/weapons/register_weapons.h"

#include "engine/core/registry.h"
#include "packages/weapons/crash_handler.h"
#include "packages/weapons/enemy_jet.h"
#include "packages/weapons/enemy_spawner.h"
#include "packages/weapons/player_input_controller.h"
#include "packages/weapons/player_pilot.h"
#include "packages/weapons/projectile.h"

namespace kit {

void RegisterWeaponKitTypes() {
    auto& r = ic::Registry::Get();
    // Has no fields because the class is empty; what counts is whether an object carries it.
    r.Component<PlayerPilot>("PlayerPilot");
    // ExplodeHere is the handler because it needs no argument: it passes the projectile's own
    // position to Explode. The owner is StateOnly, as the launcher fills it in for each shot.
    r.Component<Projectile>("Projectile")
        .Field("damage", &Projectile::damage)
        .Field("speed", &Projectile::speed)
        .Field("lifeTime", &Projectile::lifeTime)
        .Field("explosive", &Projectile::explosive)
        .Field("explosionRadius", &Projectile::explosionRadius)
        .Field("hitLayers", &Projectile::hitLayers)
        .Field("impactEffect", &Projectile::impactEffect)
        .Field("explosionEffect", &Projectile::explosionEffect)
        .Field("owner", &Projectile::owner, ic::StateOnly())
        .Handler("ExplodeHere", &Projectile::ExplodeHere);
    // aimDistance is the one field here given a lower bound and a unit.
    r.Component<WeaponLauncher>("WeaponLauncher")
        .Field("projectile", &WeaponLauncher::projectile)
        .Field("fireInterval", &WeaponLauncher::fireInterval)
        .Field("ammo", &WeaponLauncher::ammo)
        .Field("ammoMax", &WeaponLauncher::ammoMax)
        .Field("unlimitedAmmo", &WeaponLauncher::unlimitedAmmo)
        .Field("reloadTime", &WeaponLauncher::reloadTime)
        .Field("reloadProgress", &WeaponLauncher::reloadProgress, ic::StateOnly())
        .Field("shotsPerFire", &WeaponLauncher::shotsPerFire)
        .Field("spread", &WeaponLauncher::spread)
        .Field("muzzle", &WeaponLauncher::muzzle)
        .Field("aimDistance", &WeaponLauncher::aimDistance, ic::AtLeast(0).Unit("m"))
        .Field("Owner", &WeaponLauncher::Owner)
        .Field("projectileTag", &WeaponLauncher::projectileTag)
        .Field("fireSound", &WeaponLauncher::fireSound)
        .Field("muzzleFlash", &WeaponLauncher::muzzleFlash);
    // SelectWeapon is the only handler here that takes an argument, the weapon index, and it
    // refuses an index outside the list. currentWeapon is StateOnly because the switching methods
    // change it during play.
    r.Component<WeaponController>("WeaponController")
        .Field("currentWeapon", &WeaponController::currentWeapon, ic::StateOnly())
        .Field("weapons", &WeaponController::weapons)
        .Handler("LaunchWeapon", &WeaponController::LaunchWeapon)
        .Handler("SwitchWeapon", &WeaponController::SwitchWeapon)
        .Handler("PreviousWeapon", &WeaponController::PreviousWeapon)
        .Handler("SelectWeapon", &WeaponController::SelectWeapon);
    // Bind FireDown and FireUp as a pair: FireDown sets a flag that only FireUp clears, so without
    // it the weapon is launched on every active Update. Fire launches once and leaves that flag
    // alone.
    r.Component<PlayerInputController>("PlayerInputController")
        .Field("active", &PlayerInputController::active)
        .Field("fireButton", &PlayerInputController::fireButton)
        .Field("switchButton", &PlayerInputController::switchButton)
        .Field("weapon", &PlayerInputController::weapon)
        .Handler("Fire", &PlayerInputController::Fire)
        .Handler("FireDown", &PlayerInputController::FireDown)
        .Handler("FireUp", &PlayerInputController::FireUp)
        .Handler("NextWeapon", &PlayerInputController::NextWeapon);
    r.Component<CrashHandler>("CrashHandler")
        .Field("damage", &CrashHandler::damage)
        .Field("tags", &CrashHandler::tags)
        .Field("airportTag", &CrashHandler::airportTag);
    // Only tuning values and the weapon reference are listed; the phase, run direction and timers
    // are private and belong to the jet's own flight.
    r.Component<EnemyJet>("EnemyJet")
        .Field("speed", &EnemyJet::speed)
        .Field("turnRate", &EnemyJet::turnRate)
        .Field("circuitRadius", &EnemyJet::circuitRadius)
        .Field("engageDistance", &EnemyJet::engageDistance)
        .Field("fireDistance", &EnemyJet::fireDistance)
        .Field("fireAngle", &EnemyJet::fireAngle)
        .Field("minClearance", &EnemyJet::minClearance)
        .Field("passHeight", &EnemyJet::passHeight)
        .Field("runLength", &EnemyJet::runLength)
        .Field("pullUpDistance", &EnemyJet::pullUpDistance)
        .Field("maxClimb", &EnemyJet::maxClimb)
        .Field("maxDive", &EnemyJet::maxDive)
        .Field("separation", &EnemyJet::separation)
        .Field("passInterval", &EnemyJet::passInterval)
        .Field("targetTag", &EnemyJet::targetTag)
        .Field("groundLayers", &EnemyJet::groundLayers)
        .Field("weapon", &EnemyJet::weapon);
    // Enabled only gates Update and does not restart the timer, so a spawner switched on after
    // more than timeSpawn seconds can spawn on its next Update.
    r.Component<EnemySpawner>("EnemySpawner")
        .Field("Enabled", &EnemySpawner::Enabled)
        .Field("Objectman", &EnemySpawner::Objectman)
        .Field("timeSpawn", &EnemySpawner::timeSpawn)
        .Field("enemyCount", &EnemySpawner::enemyCount)
        .Field("radius", &EnemySpawner::radius)
        .Field("Tag", &EnemySpawner::Tag)
        .Field("Type", &EnemySpawner::Type);
}

} // namespace kit
