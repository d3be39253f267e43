// LevelBounds: the edge of the playable ground. After every physics step each
// of `bodies` that stands outside the rectangle of `halfExtents` (x, z) round
// this object's position is put back on its edge, and the part of its velocity
// that points out of the level is taken away, so the robot or the bike runs
// along the edge as against a wall nobody sees instead of riding off the
// ground. A body whose feet (its origin: the robot's soles, the bike's wheels)
// have sunk more than `sinkTolerance` below the surface of an open terrain's
// collider (a fast bike does into a steep face, which the heightfield lets it
// through) is lifted back onto the surface with its fall stopped, so it rides
// up the face instead of through the ground. Otherwise height is left alone.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"

#include <vector>

namespace game {

class LevelBounds : public ic::Behaviour {
  public:
    std::vector<ic::Ref<ic::Rigidbody>> bodies; // the player's bodies (robot, bike)
    ic::Vec2 halfExtents{295, 295};             // m, x and z from this object's position
    float sinkTolerance = 0.6f;                 // m below a terrain's surface before a body is lifted
    int holds = 0;                              // readout: steps in which a body was held at the edge
    int lifts = 0;                              // readout: steps in which a body was lifted onto a terrain

    void Start() override;
    // Puts every body back inside and onto the ground now.
    void HoldIn();

    static void Register();

  private:
    ic::Routine AfterEachStep();
};

} // namespace game
