/*
 * Spawns objects at intervals around its own position: Start picks the first template and starts
 * the timer, and Update checks the tag count, then the timer, then the template.
 */
#include "packages/weapons/enemy_spawner.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace kit {

void EnemySpawner::Start() {
    indexSpawn = ic::Random::Range(0, int(Objectman.size()));
    timetemp = float(ic::Time::time());
}

void EnemySpawner::Update() {
    if (!Enabled) return;
    // Leaves the timer alone while full: with timeSpawn 3 and the last spawn at 10 s, a place
    // freed at 20 s is filled on the next Update.
    if (int(ic::FindGameObjectsWithTag(Tag).size()) >= enemyCount) return;
    if (!(ic::Time::time() > double(timetemp) + timeSpawn)) return;
    timetemp = float(ic::Time::time());
    if (indexSpawn < 0 || indexSpawn >= int(Objectman.size()) || !Objectman[size_t(indexSpawn)]) {
        // A spawner without templates has nothing to place; say so once.
        if (!warned_) ic::Log::Warning(typeName() + " '" + gameObject().name + "': no template to spawn");
        warned_ = true;
        return;
    }
    const ic::Vec3 p = transform().position() +
                       ic::Vec3(float(ic::Random::Range(-radius, radius)), 0.0f, float(ic::Random::Range(-radius, radius)));
    if (ic::GameObject* spawn = ic::Instantiate(Objectman[size_t(indexSpawn)], p, ic::Quat(1, 0, 0, 0)))
        spawn->tag = Tag;
    indexSpawn = ic::Random::Range(0, int(Objectman.size()));
}

} // namespace kit
