// Registration of the combat types, and of the weapon kit and shot targets
// that combat is built on.
#include "game/combat/register_combat.h"

#include "engine/core/engine.h"
#include "game/combat/damage_manager.h"
#include "game/combat/death_hooks.h"
#include "game/combat/destroy_object.h"
#include "game/combat/explosions.h"
#include "game/combat/game_manager.h"
#include "game/combat/tornado_effects.h"
#include "packages/bullet_targets/as_bullet_hiter.h"
#include "packages/weapons/register_weapons.h"

namespace game {

// The strings passed here are part of the interface: each Field, Handler and Component is known by
// its text and not by its C++ name, so renaming a member leaves its string as it was, and odd
// spellings such as "distroy" and "Exlode" have to be kept as they stand.
void RegisterCombatTypes() {
    kit::RegisterWeaponKitTypes();
    bullets::RegisterBulletTargetTypes();

    auto& r = ic::Registry::Get();
    r.Component<DamageManager>("DamageManager")
        .Field("HitSound", &DamageManager::HitSound)
        .Field("Effect", &DamageManager::Effect)
        .Field("HP", &DamageManager::HP)
        .Field("OnFireParticle", &DamageManager::OnFireParticle)
        .Field("healthbar", &DamageManager::healthbar)
        .Handler("Dead", &DamageManager::Dead)
        .Handler("distroy", &DamageManager::distroy)
        .Handler("EndHitFlash", &DamageManager::EndHitFlash);
    r.Component<FlightOnDead>("FlightOnDead");
    r.Component<EnemyDead>("EnemyDead").Field("ScoreAdd", &EnemyDead::ScoreAdd);
    r.Component<PlayerDead>("PlayerDead");
    // Score and Killed carry the StateOnly mark, which no other field registered here has. Keep it
    // when editing this chain, as it sets these two running totals apart from fields such as
    // ScoreAdd.
    r.Component<GameManager>("GameManager")
        .Field("Score", &GameManager::Score, ic::StateOnly())
        .Field("Killed", &GameManager::Killed, ic::StateOnly())
        .Handler("AddScore", &GameManager::AddScore)
        .Handler("GameOver", &GameManager::GameOver);
    r.Component<DestroyObject>("DestroyObject").Field("anim", &DestroyObject::anim);
    // The enum is described as pairs of text and value, and Explosions below has a field of this
    // type, forceDirection. A new direction needs its own pair here as well as its enumerator.
    r.Enum<Explosions::forceDirections>("Explosions/forceDirections",
                                        {{"Forward", Explosions::forceDirections::Forward},
                                         {"Up", Explosions::forceDirections::Up},
                                         {"Forward_Up", Explosions::forceDirections::Forward_Up}});
    r.Component<Explosions>("Explosions")
        .Field("CenterOffset", &Explosions::CenterOffset)
        .Field("ExplosionDelay", &Explosions::ExplosionDelay)
        .Field("Radius", &Explosions::Radius)
        .Field("DetectLayer", &Explosions::DetectLayer)
        .Field("pushForce", &Explosions::pushForce)
        .Field("forceDirection", &Explosions::forceDirection)
        .Handler("Exlode", &Explosions::Exlode);
    r.Component<SU_Explosion>("SU_Explosion")
        .Field("destroyAfterSeconds", &SU_Explosion::destroyAfterSeconds)
        .Field("farClip", &SU_Explosion::farClip)
        .Field("farDistance", &SU_Explosion::farDistance, ic::InRange(0, 10000));
    // TornadoEffects calls Invoke with the texts "FlyOff" and "DieOff", so these two handler names
    // must stay equal to the ones used there.
    r.Component<TornadoEffects>("TornadoEffects")
        .Handler("FlyOff", &TornadoEffects::FlyOff)
        .Handler("DieOff", &TornadoEffects::DieOff);

    // With no engine, TryGet gives null and just the dump sections are left out; the types above
    // are registered either way. Both lambdas capture nothing and read static members when they
    // are called, so a section shows the value at that moment and not the one at registration.
    if (ic::Engine* e = ic::Engine::TryGet()) {
        e->RegisterStatic("DamageManager", [] { return ic::Json{{"PlayerHP", DamageManager::PlayerHP}}; });
        e->RegisterStatic("AS_BulletHiter", [] { return ic::Json{{"chek", bullets::AS_BulletHiter::chek}}; });
    }
}

} // namespace game
