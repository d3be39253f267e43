// The spawners that keep a level populated, all timed in game time (a time
// scale of 0 pauses them) and all making their first spawn one interval after
// start-up. Random whole numbers come from half-open ranges [min, max).
//
//   EnemySpawner1   works while PlayerEnter is off or an object tagged
//                   PlayerTag is nearer than the marker's x scale; counts its
//                   own spawns that still exist; spawns inside the marker's
//                   x-by-z box and drops the spawn onto the ground below
//   EnemySpawner11  the weapon kit's radius spawner under the game's name,
//                   except that shots in flight do not count toward its limit:
//                   enemy shots carry the enemies' tag (so they pass through
//                   their own side), and counting them would let a firefight
//                   fill the budget and starve the spawner
//   Spawner1        counts objects with its template's tag (shots in flight
//                   left out, as for EnemySpawner11); spawns within
//                   ±radiun and places the spawn 1 unit above the surface
//                   (the terrain floor); hides the marker
//   Spawner         a frame-counting spawner; hides the marker
//   enemieslvl      shows its enemies one at a time, each after the one before
//                   has died (or been removed), and stops at the last
//   BattleCenter    a marker
#pragma once

#include "engine/core/engine.h"
#include "packages/weapons/enemy_spawner.h"

#include <string>
#include <vector>

namespace game {

class EnemySpawner1 : public ic::Behaviour {
  public:
    std::vector<ic::TemplateRef> Objectman;
    float TimeSpawn = 3;
    int MaxObject = 10;
    std::string PlayerTag = "Player";
    bool PlayerEnter = true;
    bool OnActive = false;

    void Start() override;
    void Update() override;
    int objectsNumber() const { return ObjectsNumber; }

  private:
    float timetemp = 0;
    int indexSpawn = 0;
    std::vector<ic::Ref<ic::GameObject>> spawnList;
    int ObjectsNumber = 0;
};

class EnemySpawner11 : public kit::EnemySpawner {
  public:
    void Update() override;
};

class Spawner1 : public ic::Behaviour {
  public:
    ic::TemplateRef Objectman;
    float timeSpawn = 3;
    int enemyCount = 0;
    int radiun = 0;

    void Start() override;
    void Update() override;

    // The point 1 unit above the first surface below p + (0, 100, 0) when the
    // scene has a terrain; 101 units above p otherwise or when nothing is hit.
    static ic::Vec3 TerrainFloor(ic::Vec3 p);

  private:
    float timetemp = 0;
    bool warned_ = false;
};

class Spawner : public ic::Behaviour {
  public:
    ic::TemplateRef Objectman;
    float timeSpawn = 0;  // frames counted since the last spawn
    int timeSpawnMax = 0; // frames between spawns; 10 when not above 0
    float enemyCount = 0;
    int radiun = 0;

    void Start() override;
    void Update() override;
};

class enemieslvl : public ic::Behaviour {
  public:
    std::vector<ic::Ref<ic::GameObject>> enemies;
    ic::Ref<ic::GameObject> currentenemy;
    int index = 0;

    void Start() override;
    void Update() override;

  private:
    bool check = false;
};

class BattleCenter : public ic::Behaviour {
  public:
    bool FixedFloor = true;
    void Start() override {}
};

// Active objects tagged `tag`.
int CountTagged(const std::string& tag);
// Active objects tagged `tag`, leaving out projectiles in flight.
int CountTaggedBodies(const std::string& tag);
// The root tag of a template file ("Untagged" when it has none or cannot load).
std::string TemplateTag(const ic::TemplateRef& tmpl);

} // namespace game
