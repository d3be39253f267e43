// The animation subsystem: steps every active, enabled Animator and Animation
// once per frame, after Update, delayed calls and routines and before
// LateUpdate, with the frame's game time (a time scale of 0 holds them).
// Its dump section "animation" lists each Animator's object and the current
// state and normalised time of every layer.
#pragma once

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"

namespace ic {

class AnimationSubsystem : public Subsystem {
  public:
    const char* name() const override { return "animation"; }
    void Frame() override;
    void Dump(Json& out) override;
};

namespace animation_detail {
// Components that want stepping; kept up by their OnEnable / OnDisable.
void Track(Animator* a, bool on);
void Track(Animation* a, bool on);
} // namespace animation_detail

} // namespace ic
