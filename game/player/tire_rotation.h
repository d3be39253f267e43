// TireRotation, on each wheel of the bike: every physics step `speed` =
// GlobalScripts.speed + 100 and the wheel turns about its own x axis by
// step time x speed x GlobalScripts.gear degrees: forward at 100 degrees per
// second plus the speed value in gear, backward in reverse, not at all in
// neutral.
#pragma once

#include "engine/core/engine.h"

namespace game {

class TireRotation : public ic::Behaviour {
  public:
    float speed = 0; // degrees per second per gear step, recomputed every physics step

    void FixedUpdate() override;

    static void Register();
};

} // namespace game
