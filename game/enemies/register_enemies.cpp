// Registration of the enemy types.
#include "game/enemies/register_enemies.h"

#include "engine/core/registry.h"
#include "game/enemies/enemy.h"
#include "game/enemies/spawners.h"

namespace game {

// Binds members to field strings that match the member names, odd spellings such as "radiun"
// included. Private members, such as Enemy's fall speed, are not bound.
void RegisterEnemiesTypes() {
    auto& r = ic::Registry::Get();
    // A timethink above 0 postpones the first decision; until then the enemy heads for the
    // targetPosition it was given.
    r.Component<Enemy>("Enemy")
        .Field("GravityMult", &Enemy::GravityMult)
        .Field("Slip", &Enemy::Slip)
        .Field("Myself", &Enemy::Myself)
        .Field("Speed", &Enemy::Speed)
        .Field("targetPosition", &Enemy::targetPosition)
        .Field("timethink", &Enemy::timethink)
        .Field("RunPose", &Enemy::RunPose)
        .Field("IdlePose", &Enemy::IdlePose)
        .Field("DistanceToGround", &Enemy::DistanceToGround);
    // "TimeSpawn" has a capital here, while the other spawners use "timeSpawn".
    r.Component<EnemySpawner1>("EnemySpawner1")
        .Field("Objectman", &EnemySpawner1::Objectman)
        .Field("TimeSpawn", &EnemySpawner1::TimeSpawn)
        .Field("MaxObject", &EnemySpawner1::MaxObject)
        .Field("PlayerTag", &EnemySpawner1::PlayerTag)
        .Field("PlayerEnter", &EnemySpawner1::PlayerEnter)
        .Field("OnActive", &EnemySpawner1::OnActive, ic::StateOnly());
    // The members are bound through kit::EnemySpawner, because EnemySpawner11 inherits them and
    // only replaces Update.
    r.Component<EnemySpawner11>("EnemySpawner11")
        .Field("Enabled", &kit::EnemySpawner::Enabled)
        .Field("Objectman", &kit::EnemySpawner::Objectman)
        .Field("timeSpawn", &kit::EnemySpawner::timeSpawn)
        .Field("enemyCount", &kit::EnemySpawner::enemyCount)
        .Field("radius", &kit::EnemySpawner::radius)
        .Field("Tag", &kit::EnemySpawner::Tag)
        .Field("Type", &kit::EnemySpawner::Type);
    // enemyCount is an int here but a float in Spawner, though the field string is the same.
    r.Component<Spawner1>("Spawner1")
        .Field("Objectman", &Spawner1::Objectman)
        .Field("timeSpawn", &Spawner1::timeSpawn)
        .Field("enemyCount", &Spawner1::enemyCount)
        .Field("radiun", &Spawner1::radiun);
    // Every field carries StateOnly, unlike those of Spawner1, which has similar names.
    r.Component<Spawner>("Spawner")
        .Field("Objectman", &Spawner::Objectman, ic::StateOnly())
        .Field("timeSpawn", &Spawner::timeSpawn, ic::StateOnly())
        .Field("timeSpawnMax", &Spawner::timeSpawnMax, ic::StateOnly())
        .Field("enemyCount", &Spawner::enemyCount, ic::StateOnly())
        .Field("radiun", &Spawner::radiun, ic::StateOnly());
    // The private check flag is not bound; Start works it out from index and the list size.
    r.Component<enemieslvl>("enemieslvl")
        .Field("enemies", &enemieslvl::enemies)
        .Field("currentenemy", &enemieslvl::currentenemy, ic::StateOnly())
        .Field("index", &enemieslvl::index, ic::StateOnly());
    r.Component<BattleCenter>("BattleCenter").Field("FixedFloor", &BattleCenter::FixedFloor);
}

} // namespace game
