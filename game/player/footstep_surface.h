// FootstepSurface: what the ground under it sounds like underfoot. The robot's
// ground probe finds the collider it stands on and plays the `footstep` of the
// nearest FootstepSurface on that collider's object or above it; ground with
// none sounds like the robot's own `footstep` (hard ground).
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

class FootstepSurface : public ic::Behaviour {
  public:
    ic::AudioClipRef footstep;
    static void Register();
};

} // namespace game
