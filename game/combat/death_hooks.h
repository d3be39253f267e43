// Death hooks: told the killer when the damage receiver on their object dies.
//   FlightOnDead  the base; does nothing
//   EnemyDead     a kill by an object carrying the player pilot marker scores
//                 ScoreAdd on the scene's score keeper (Score, and one more
//                 Killed); every death, whoever the killer, is reported to the
//                 objective tracker, so a kill step never waits for an enemy
//                 that is already gone. Without a score keeper nothing happens.
//   PlayerDead    the score keeper's game over (the HUD's game-over display)
#pragma once

#include "engine/core/engine.h"

namespace game {

class FlightOnDead : public ic::Behaviour {
  public:
    void Start() override {}
    virtual void OnDead(ic::GameObject* killer) {}
};

class EnemyDead : public FlightOnDead {
  public:
    int ScoreAdd = 250;
    void OnDead(ic::GameObject* killer) override;
};

class PlayerDead : public FlightOnDead {
  public:
    void OnDead(ic::GameObject* killer) override;
};

} // namespace game
