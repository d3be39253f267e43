/*
 * Simulates particles on the CPU, with each property in its own array and one index naming the
 * same particle in all of them. Simulate takes the emitter's new pose, ages and moves the live
 * particles, and then, while playing, spawns new ones by distance, rate and burst. Spawn places
 * them using the pose from the latest Simulate call. Fractions of a particle are carried between
 * steps, so emission does not depend on the frame rate.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

namespace ic {

// A seed of 0 is replaced by 1, because xorshift would stay at 0 forever.
ParticleEmitter::ParticleEmitter(ParticleSettings s, uint32_t seed) : settings_(std::move(s)), rng_(seed ? seed : 1) {
    if (settings_.playOnAwake) Play();
}

float ParticleEmitter::Rand01() {
    // xorshift32: deterministic per emitter seed.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeping the top 24 bits fits a float's precision exactly, so the result stays below 1: the
    // largest is 16777215 / 16777216.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Play() {
    // Calling this while playing does not restart the cycle. Particles still alive from an earlier
    // run are kept.
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    emitAccum_ = 0;
    nextBurst_ = 0;
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleEmitter::Clear() {
    // All eight arrays must be emptied together, since the other methods assume equal lengths.
    position_.clear();
    velocity_.clear();
    age_.clear();
    life_.clear();
    startSize_.clear();
    size_.clear();
    startColor_.clear();
    color_.clear();
}

void ParticleEmitter::Emit(int count) { Spawn(count); }

void ParticleEmitter::Spawn(int n) {
    const auto& s = settings_;
    int room = std::max(0, s.maxParticles - count());
    n = std::min(n, room);
    Vec3 origin = Vec3(world_[3]);
    Mat3 rot = Mat3(world_);
    for (int i = 0; i < n; ++i) {
        Vec3 dir, offset(0);
        switch (s.shape) {
        case EmitterShape::Cone: {
            float a = Range(0, 2 * kPi);
            // The square root spreads points evenly over the disc: a quarter of the draws land
            // within half the radius, which holds a quarter of the area.
            float r = std::sqrt(Rand01());
            float spread = std::tan(std::clamp(s.shapeAngle, 0.0f, 89.0f) * kDeg2Rad);
            Vec2 disc(std::cos(a) * r, std::sin(a) * r);
            offset = Vec3(disc.x * s.shapeRadius, disc.y * s.shapeRadius, 0);
            // The tilt grows with the distance from the axis, so only particles at the rim leave
            // at the full shapeAngle. The clamp to 89 degrees keeps the tangent finite.
            dir = glm::normalize(Vec3(disc.x * spread, disc.y * spread, 1));
            break;
        }
        case EmitterShape::Sphere: {
            Vec3 v;
            do {
                // Points outside the unit sphere are drawn again so that directions are uniform,
                // and points near the centre because they cannot be normalised reliably.
                v = Vec3(Range(-1, 1), Range(-1, 1), Range(-1, 1));
            } while (glm::dot(v, v) > 1 || glm::dot(v, v) < 1e-6f);
            dir = glm::normalize(v);
            offset = v * s.shapeRadius;
            break;
        }
        case EmitterShape::Point:
        default: dir = Vec3(0, 0, 1); break;
        }
        position_.push_back(origin + rot * offset);
        velocity_.push_back(SafeNormalize(rot * dir) * Range(s.startSpeedMin, s.startSpeedMax));
        age_.push_back(0);
        // The lower limit keeps the division by lifetime in Simulate away from zero.
        life_.push_back(std::max(Range(s.startLifetimeMin, s.startLifetimeMax), 1e-3f));
        float size = Range(s.startSizeMin, s.startSizeMax);
        startSize_.push_back(size);
        size_.push_back(size * s.sizeOverLifeStart);
        startColor_.push_back(s.startColor);
        color_.push_back(s.startColor);
    }
}

void ParticleEmitter::Simulate(float dt, const Mat4& world) {
    // Before the first call there is no earlier pose, so the move counts as zero. It must be
    // computed before world_ is overwritten.
    const Vec3 moved = placed_ ? Vec3(world[3]) - Vec3(world_[3]) : Vec3(0.0f);
    if (settings_.localSpace)
        for (Vec3& p : position_) p += moved;
    world_ = world;
    placed_ = true;
    if (dt < 0) dt = 0;
    const auto& s = settings_;

    // Age and move the live particles; remove the dead by swapping with the last.
    const Vec3 gravity(0, -9.81f * s.gravityModifier, 0);
    // With drag 2 and a step of 0.1 s, 0.8 of the speed is kept. The floor at 0 stops a long step
    // from reversing the motion.
    const float dragKeep = std::max(0.0f, 1.0f - s.drag * dt);
    const bool orbit = s.orbitalSpeed != 0;
    const Vec3 centre = Vec3(world_[3]);
    const Quat turn = orbit ? glm::angleAxis(s.orbitalSpeed * kDeg2Rad * dt, SafeNormalize(Vec3(world_[2])))
                            : Quat(1, 0, 0, 0);
    for (size_t i = 0; i < position_.size();) {
        age_[i] += dt;
        if (age_[i] >= life_[i]) {
            size_t last = position_.size() - 1;
            position_[i] = position_[last];
            velocity_[i] = velocity_[last];
            age_[i] = age_[last];
            life_[i] = life_[last];
            startSize_[i] = startSize_[last];
            size_[i] = size_[last];
            startColor_[i] = startColor_[last];
            color_[i] = color_[last];
            position_.pop_back();
            velocity_.pop_back();
            age_.pop_back();
            life_.pop_back();
            startSize_.pop_back();
            size_.pop_back();
            startColor_.pop_back();
            color_.pop_back();
            // i is not advanced, because the particle swapped into this slot has not been stepped
            // yet.
            continue;
        }
        velocity_[i] = (velocity_[i] + gravity * dt) * dragKeep;
        position_[i] += velocity_[i] * dt;
        if (orbit) {
            position_[i] = centre + turn * (position_[i] - centre);
            velocity_[i] = turn * velocity_[i];
        }
        float t = age_[i] / life_[i];
        size_[i] = startSize_[i] * (s.sizeOverLifeStart + (s.sizeOverLifeEnd - s.sizeOverLifeStart) * t);
        Color m = Lerp(s.colorOverLifeStart, s.colorOverLifeEnd, t);
        const Color& c0 = startColor_[i];
        color_[i] = {c0.r * m.r, c0.g * m.g, c0.b * m.b, c0.a * m.a};
        ++i;
    }

    // Returning only here lets live particles finish after Stop.
    if (!playing_) return;
    // Emission over the distance moved (a jump of more than 50 m is a teleport, not a move).
    if (settings_.emissionPerMetre > 0) {
        const float d = glm::length(moved);
        if (d < 50) distanceAccum_ += d * settings_.emissionPerMetre;
        const int n = static_cast<int>(distanceAccum_);
        distanceAccum_ -= static_cast<float>(n);
        if (n > 0) Spawn(n);
    }
    // Emission over the cycle, bursts at their cycle time.
    float remaining = dt;
    while (remaining > 0 && playing_) {
        // A step is cut at the end of the cycle: at 4.9 s of a 5 s cycle, 0.3 s becomes 0.1 s,
        // then 0.2 s in the next cycle.
        float cycleLeft = std::max(s.duration, 1e-3f) - time_;
        float step = std::min(remaining, cycleLeft);
        float t1 = time_ + step;
        emitAccum_ += s.emissionRate * step;
        int n = static_cast<int>(emitAccum_);
        emitAccum_ -= static_cast<float>(n);
        if (n > 0) Spawn(n);
        for (; nextBurst_ < s.bursts.size(); ++nextBurst_) {
            // Bursts are expected in time order.
            const auto& b = s.bursts[nextBurst_];
            // A burst due exactly at t1 waits for the following step, so it does not fire twice.
            if (b.time >= t1) break;
            Spawn(b.count);
        }
        time_ = t1;
        remaining -= step;
        if (time_ >= std::max(s.duration, 1e-3f) - 1e-6f) {
            if (s.looping) {
                time_ = 0;
                nextBurst_ = 0;
            } else {
                playing_ = false;
            }
        }
    }
}

Bounds ParticleEmitter::worldBounds() const {
    Bounds b;
    for (size_t i = 0; i < position_.size(); ++i) {
        Vec3 h(size_[i] * 0.5f);
        b.Encapsulate(position_[i] - h);
        b.Encapsulate(position_[i] + h);
    }
    // With no live particles the box shrinks to the emitter's position.
    if (!b.valid()) b = {Vec3(world_[3]), Vec3(world_[3])};
    return b;
}

} // namespace ic
