// CPU-simulated particle emitters (data-oriented: one array per attribute).
//
// The emitter is simulated in world space: Simulate() takes the emitter's
// current world transform; new particles start at it and then move freely.
// Drawing is done by the render server as camera-facing billboards.
#pragma once

#include "engine/math/math.h"
#include "engine/render/bounds.h"

#include <cstdint>
#include <vector>

namespace ic {

struct ParticleBurst {
    float time = 0; // seconds after the start of each cycle
    int count = 10;
};

enum class EmitterShape { Cone, Sphere, Point };

struct ParticleSettings {
    float duration = 5;        // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;
    float startLifetimeMin = 5, startLifetimeMax = 5; // seconds
    float startSpeedMin = 5, startSpeedMax = 5;       // metres per second
    float startSizeMin = 1, startSizeMax = 1;         // metres
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0; // multiples of 9.81 m/s² downwards
    float emissionRate = 10;   // particles per second
    float emissionPerMetre = 0; // more particles per metre the emitter moves (trails, dust)
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    EmitterShape shape = EmitterShape::Cone;
    float shapeAngle = 25;    // cone half-angle, degrees
    float shapeRadius = 1;    // cone base radius or sphere radius, metres
    float sizeOverLifeStart = 1, sizeOverLifeEnd = 1; // size multiplier at birth and death
    Color colorOverLifeStart{1, 1, 1, 1};             // colour multiplier at birth
    Color colorOverLifeEnd{1, 1, 1, 1};               // and at death
    float drag = 0;           // fraction of velocity lost per second
    // Degrees per second the particles turn about the emitter's +Z axis through
    // its current position (a swirl); positive turns counter-clockwise seen from +Z.
    float orbitalSpeed = 0;
    // The live particles move along with the emitter's position (a funnel that
    // travels with its object) instead of staying where they were born.
    bool localSpace = false;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleSettings s = {}, uint32_t seed = 0x9e3779b9u);

    ParticleSettings& settings() { return settings_; }
    const ParticleSettings& settings() const { return settings_; }

    void Play();
    // Stops emitting; live particles finish their life unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    bool IsPlaying() const { return playing_; }
    // True while playing or while particles are alive.
    bool IsAlive() const { return playing_ || count() > 0; }
    void Emit(int count);

    // Advances by dt seconds with the emitter at `world` (its +Z is the emit direction).
    void Simulate(float dt, const Mat4& world);

    int count() const { return static_cast<int>(position_.size()); }
    float time() const { return time_; }

    // Per-particle state for drawing, `count()` entries each.
    const std::vector<Vec3>& Positions() const { return position_; }
    const std::vector<float>& sizes() const { return size_; }
    const std::vector<Color>& colors() const { return color_; }
    Bounds worldBounds() const;

private:
    void Spawn(int n);
    float Rand01();
    float Range(float a, float b) { return a + (b - a) * Rand01(); }

    ParticleSettings settings_;
    bool playing_ = false;
    float time_ = 0;          // time in the current cycle
    float emitAccum_ = 0;
    float distanceAccum_ = 0;
    bool placed_ = false;     // world_ holds a pose the emitter was simulated at
    size_t nextBurst_ = 0;
    uint32_t rng_;
    Mat4 world_{1};
    std::vector<Vec3> position_, velocity_;
    std::vector<float> age_, life_, startSize_, size_;
    std::vector<Color> startColor_, color_;
};

} // namespace ic
