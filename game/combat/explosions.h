// Explosions: a one-shot blast on an effect object. `ExplosionDelay` seconds
// after start-up ("Exlode") every collider on `DetectLayer` within `Radius` of
// the centre that belongs to a rigid body is pushed (away, up or both, scaled
// down linearly with the distance of its object's origin) and spun; then the
// blast object removes itself. It deals no hit points.
//
// SU_Explosion: removes its object `destroyAfterSeconds` after it is created.
#pragma once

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
    void Awake() override;
};

} // namespace game
