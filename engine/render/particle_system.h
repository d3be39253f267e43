// ParticleSystem component: a CPU-simulated emitter at the object's pose,
// simulated each frame in game time (a time scale of 0 freezes it), drawn as
// camera-facing quads. particleCount() is the number alive after the last step.
#pragma once

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/render_assets.h"

#include <vector>

namespace ic {

class ParticleSystem : public Behaviour {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    float duration = 5;            // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;       // seconds
    float startLifetimeMax = -1;   // > startLifetime: random between the two
    float startSpeed = 5;          // metres per second
    float startSpeedMax = -1;
    float startSize = 1;           // metres
    float startSizeMax = -1;
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;
    float rateOverTime = 10;       // particles per second
    float rateOverDistance = 0;    // particles per metre the object moves
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    EmitterShape shape = EmitterShape::Cone;
    float shapeAngle = 25;         // degrees
    float shapeRadius = 1;         // metres
    float sizeOverLifetimeEnd = 1; // size multiplier at death (1 at birth)
    Color colorOverLifetimeEnd{1, 1, 1, 1};
    float drag = 0;
    float orbitalSpeed = 0;        // degrees per second about the emitter's +Z axis
    bool localSpace = false;       // live particles move with the object
    AssetRef<Texture> texture;
    bool additive = false;

    void Awake() override;
    // A playOnAwake system plays again each time its object is switched back on.
    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void Stop();        // stops emitting; live particles finish
    void StopAndClear();
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return emitter_.IsPlaying(); }
    bool isAlive() const { return emitter_.IsAlive(); }
    int particleCount() const { return emitter_.count(); }

    // Copies the fields into the emitter (after changing them in code).
    void ApplySettings();
    // A factor on every system's emission rate, bursts and particle cap (the
    // graphics quality); applies to the running systems at once. 1 by default.
    static void SetQualityScale(float scale);
    static float qualityScale();
    // Called by the render subsystem.
    void Simulate(float dt);
    const ParticleEmitter& emitter() const { return emitter_; }
    const Material& material() const { return material_; }

private:
    ParticleEmitter emitter_;
    Material material_{ShaderKind::Particle};
    bool settingsApplied_ = false;
};

} // namespace ic
