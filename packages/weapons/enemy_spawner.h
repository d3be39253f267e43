// EnemySpawner: the kit's radius spawner. While `Enabled`, and while fewer
// than `enemyCount` active objects carry `Tag`, it spawns one of `Objectman`
// (picked at random) every `timeSpawn` seconds of game time at a random whole
// offset in [-radius, radius) along x and z, and gives the spawn the tag
// `Tag`. The first spawn comes one interval after start-up. `Type` is not used.
#pragma once

#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace kit {

class EnemySpawner : public ic::Behaviour {
  public:
    bool Enabled = true;
    std::vector<ic::TemplateRef> Objectman;
    float timeSpawn = 3;
    int enemyCount = 10;
    int radius = 10;
    std::string Tag = "Enemy";
    std::string Type = "Enemy";

    void Start() override;
    void Update() override;

  protected:
    float timetemp = 0;
    int indexSpawn = 0;
    bool warned_ = false;
};

} // namespace kit
