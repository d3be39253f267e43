/*
 * Creates objects from templates while a count stays under a limit and an interval has passed. The
 * spawners share one pattern: gate on the count and the timer, choose a point near the marker,
 * instantiate, and restart the wait. The tag helpers supply the counts, except in EnemySpawner1,
 * which tracks its own spawns. enemieslvl creates nothing: it steps through objects that are
 * already in the scene.
 */
#include "game/enemies/spawners.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "packages/weapons/projectile.h"

namespace game {

namespace {
const ic::Quat kIdentity(1, 0, 0, 0);

// Disables the renderer, not the object, so the marker's Update keeps running.
void HideMarker(ic::Component& self) {
    if (auto* r = self.GetComponent<ic::Renderer>()) r->setEnabled(false);
}

// Walks the whole scene until it finds a match; TerrainFloor calls it once per spawn, not per
// frame.
bool SceneHasTerrain() {
    for (ic::GameObject* o : ic::Engine::Get().allObjects()) {
        if (!o->activeInHierarchy()) continue;
        if (o->GetComponent<ic::TerrainCollider>() || o->GetComponent("Terrain")) return true;
    }
    return false;
}
} // namespace

int CountTagged(const std::string& tag) { return int(ic::FindGameObjectsWithTag(tag).size()); }

int CountTaggedBodies(const std::string& tag) {
    int n = 0;
    for (ic::GameObject* o : ic::FindGameObjectsWithTag(tag))
        if (!o->GetComponent<kit::Projectile>()) ++n;
    return n;
}

// Reads the tag from the template's JSON root without creating an object; a tag that is not a
// string also gives "Untagged".
std::string TemplateTag(const ic::TemplateRef& tmpl) {
    auto t = tmpl.get();
    if (!t || !t->root.is_object()) return "Untagged";
    auto it = t->root.find("tag");
    return it != t->root.end() && it->is_string() ? it->get<std::string>() : std::string("Untagged");
}

// ---------------------------------------------------------------------------

void EnemySpawner1::Start() {
    indexSpawn = ic::Random::Range(0, int(Objectman.size()));
    timetemp = float(ic::Time::time());
}

void EnemySpawner1::Update() {
    ic::Transform& t = transform();
    OnActive = false;
    if (PlayerEnter) {
        const float reach = t.localScale().x;
        for (ic::GameObject* p : ic::FindGameObjectsWithTag(PlayerTag))
            if (glm::distance(p->transform().position(), t.position()) < reach) OnActive = true;
        if (!OnActive) return;
    } else {
        OnActive = true;
    }

    ObjectsNumber = 0;
    // spawnList is never pruned; references to objects that are gone test false and drop out of
    // the count.
    for (auto& s : spawnList)
        if (s) ++ObjectsNumber;

    if (indexSpawn < 0 || indexSpawn >= int(Objectman.size()) || !Objectman[size_t(indexSpawn)]) return;
    if (ObjectsNumber >= MaxObject) return;
    // The clock keeps running while the player is away or the limit is reached, so a spawn can
    // follow at once when the gate opens again.
    if (!(ic::Time::time() > double(timetemp) + TimeSpawn)) return;

    timetemp = float(ic::Time::time());
    // An x scale of 10 gives hx 5 and whole offsets from -5 to 4.
    const int hx = int(t.localScale().x * 0.5f);
    const int hz = int(t.localScale().z * 0.5f);
    const int ox = ic::Random::Range(-hx, hx);
    const int oz = ic::Random::Range(-hz, hz);
    ic::Vec3 point = t.position() + ic::Vec3(float(ox), 0.0f, float(oz));
    ic::RaycastHit hit;
    // The ray starts at the marker's height; with no surface within 1000 units below, the spawn
    // stays at that height.
    if (ic::Physics::Raycast(point, -ic::axis::kUp, hit, 1000.0f, ic::kDefaultRaycastLayers)) point = hit.point;
    if (ic::GameObject* spawn = ic::Instantiate(Objectman[size_t(indexSpawn)], point, kIdentity))
        spawnList.emplace_back(spawn);
    // Draws the template for the next spawn now; the checks above test that index before it is
    // used.
    indexSpawn = ic::Random::Range(0, int(Objectman.size()));
}

// ---------------------------------------------------------------------------

void EnemySpawner11::Update() {
    if (!Enabled) return;
    if (CountTaggedBodies(Tag) >= enemyCount) return;
    if (!(ic::Time::time() > double(timetemp) + timeSpawn)) return;
    // Restarting the wait before the template check limits a failing spawner to one attempt per
    // interval.
    timetemp = float(ic::Time::time());
    if (indexSpawn < 0 || indexSpawn >= int(Objectman.size()) || !Objectman[size_t(indexSpawn)]) {
        if (!warned_) ic::Log::Warning("EnemySpawner11 '" + gameObject().name + "': no template to spawn");
        warned_ = true;
        return;
    }
    const ic::Vec3 p = transform().position() +
                       ic::Vec3(float(ic::Random::Range(-radius, radius)), 0.0f, float(ic::Random::Range(-radius, radius)));
    // The spawn must carry Tag, since the limit counts by that tag; otherwise it could go
    // uncounted.
    if (ic::GameObject* spawn = ic::Instantiate(Objectman[size_t(indexSpawn)], p, kIdentity)) spawn->tag = Tag;
    indexSpawn = ic::Random::Range(0, int(Objectman.size()));
}

// ---------------------------------------------------------------------------

ic::Vec3 Spawner1::TerrainFloor(ic::Vec3 p) {
    // Starting 100 units up lets the ray find ground higher than p. With p.y 5 and terrain at 3,
    // the probe starts at 105 and the result is 4.
    const ic::Vec3 probe = p + ic::Vec3(0, 100, 0);
    float y = probe.y;
    ic::RaycastHit hit;
    if (SceneHasTerrain() && ic::Physics::Raycast(probe, -ic::axis::kUp, hit, ic::kInfinity, ic::kDefaultRaycastLayers))
        y = hit.point.y;
    return {p.x, y + 1.0f, p.z};
}

void Spawner1::Start() {
    HideMarker(*this);
    timetemp = float(ic::Time::time());
}

void Spawner1::Update() {
    // Nothing retags the spawns here, so the limit looks for the tag written in the template.
    if (CountTaggedBodies(TemplateTag(Objectman)) >= enemyCount) return;
    if (!(ic::Time::time() > double(timetemp) + timeSpawn)) return;
    timetemp = float(ic::Time::time());
    if (!Objectman) {
        if (!warned_) ic::Log::Warning("Spawner1 '" + gameObject().name + "': no template to spawn");
        warned_ = true;
        return;
    }
    const ic::Vec3 pos = transform().position();
    const ic::Vec3 point = pos + ic::Vec3(float(ic::Random::Range(-radiun, radiun)), pos.y,
                                          float(ic::Random::Range(-radiun, radiun)));
    ic::Instantiate(Objectman, TerrainFloor(point), kIdentity);
}

// ---------------------------------------------------------------------------

void Spawner::Start() { HideMarker(*this); }

void Spawner::Update() {
    // Counts updates, not seconds, so the interval follows the frame rate: the fallback of 10
    // lasts about 0.17 s at 60 frames per second. Counting goes on while the limit is reached, so
    // a spawn can come as soon as there is room.
    timeSpawn += 1;
    if (!Objectman) return;
    const float every = timeSpawnMax <= 0 ? 10.0f : float(timeSpawnMax);
    if (!(enemyCount > float(CountTagged(TemplateTag(Objectman)))) || timeSpawn < every) return;
    const ic::Vec3 point = transform().position() +
                           ic::Vec3(float(ic::Random::Range(-radiun, radiun)), 20.0f, float(ic::Random::Range(-radiun, radiun)));
    if (ic::GameObject* spawn = ic::Instantiate(Objectman, point, kIdentity)) {
        // One whole number from 5 to 19 scales all three axes, which keeps the proportions.
        const float s = float(ic::Random::Range(5, 20));
        spawn->transform().setLocalScale({s, s, s});
    }
    // Reset even when Instantiate returned null, so a failure also waits a full interval.
    timeSpawn = 0;
}

// ---------------------------------------------------------------------------

void enemieslvl::Start() {
    for (auto& e : enemies)
        if (e) e->SetActive(false);
    if (enemies.empty()) {
        check = true;
        return;
    }
    currentenemy = enemies[0];
    if (currentenemy) currentenemy->SetActive(true);
    // check means the last entry has been shown. With a single enemy it is true at once, and
    // Update never removes that enemy.
    check = index >= int(enemies.size()) - 1;
}

void enemieslvl::Update() {
    if (check) return;
    // A removed enemy counts as dead, like a deactivated one.
    if (currentenemy && currentenemy->activeInHierarchy()) return;
    index += 1;
    // An enemy that was only deactivated still exists and is destroyed before the next one
    // appears.
    if (currentenemy) ic::Destroy(currentenemy.get());
    if (index >= int(enemies.size())) {
        check = true;
        return;
    }
    currentenemy = enemies[size_t(index)];
    // An empty slot leaves currentenemy null, so the next Update moves on past it.
    if (currentenemy) currentenemy->SetActive(true);
    check = index >= int(enemies.size()) - 1;
}

} // namespace game
