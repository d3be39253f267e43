// DestroyObject: on a corpse. Plays its "died" clip at 0.3 speed and removes
// the object 6 s after start-up.
#pragma once

#include "engine/animation/animation.h"

namespace game {

class DestroyObject : public ic::Behaviour {
  public:
    ic::Ref<ic::Animation> anim;
    void Start() override;
};

} // namespace game
