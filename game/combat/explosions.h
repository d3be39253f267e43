// Explosions: a one-shot blast on an effect object. `ExplosionDelay` seconds
// after start-up ("Exlode") every collider on `DetectLayer` within `Radius` of
// the centre that belongs to a rigid body is pushed (away, up or both, scaled
// down linearly with the distance of its object's origin) and spun; then the
// blast object removes itself. It deals no hit points.
//
// SU_Explosion: removes its object `destroyAfterSeconds` after it is created.
// When it is created farther than `farDistance` metres from the listener and
// `farClip` is set, the object's AudioSource plays `farClip` (the distant
// rumble) instead of its own clip.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

class Explosions : public ic::Behaviour {
  public:
    enum class forceDirections { Forward = 0, Up = 1, Forward_Up = 2 };

    ic::Vec3 CenterOffset{0.0f}; // world axes, not rotated with the object
    float ExplosionDelay = 0;    // seconds
    float Radius = 0;            // metres
    ic::LayerMask DetectLayer;   // no layers by default
    float pushForce = 0;         // newtons at the centre
    forceDirections forceDirection = forceDirections::Forward;

    void Start() override;
    void Exlode();

    // Linear falloff of the push for an object origin `distance` from the centre.
    static float Falloff(float radius, float distance);
};

class SU_Explosion : public ic::Behaviour {
  public:
    float destroyAfterSeconds = 8;
    ic::AudioClipRef farClip;  // heard instead of the source's clip beyond farDistance
    float farDistance = 60;    // metres from the listener
    void Awake() override;
};

} // namespace game
