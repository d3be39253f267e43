#include "engine/render/particles.h"

#include <gtest/gtest.h>

namespace ic {
namespace {

void Simulate(ParticleEmitter& e, float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - 1e-5f; t += dt) e.Simulate(dt, Mat4(1));
}

ParticleSettings Basic() {
    ParticleSettings s;
    s.emissionRate = 10;
    s.startLifetimeMin = s.startLifetimeMax = 2;
    s.startSpeedMin = s.startSpeedMax = 1;
    s.duration = 5;
    return s;
}

TEST(Particles, RateBurstsAndLifetime) {
    ParticleSettings s = Basic();
    s.bursts = {{0.5f, 30}};
    ParticleEmitter e(s);
    Simulate(e, 1.0f);
    // 10 per second for 1 s plus the burst of 30.
    EXPECT_NEAR(e.count(), 40, 1);
    Simulate(e, 1.6f);
    // After 2.6 s everything born in the first 0.6 s, the burst included, has lived its 2 s.
    EXPECT_NEAR(e.count(), 20, 1);
}

TEST(Particles, StopLetsParticlesDieAndClearRemovesThem) {
    ParticleEmitter e(Basic());
    Simulate(e, 1.0f);
    ASSERT_GT(e.count(), 0);
    e.Stop();
    EXPECT_FALSE(e.IsPlaying());
    int before = e.count();
    Simulate(e, 0.5f);
    EXPECT_LE(e.count(), before);
    EXPECT_TRUE(e.IsAlive());
    Simulate(e, 2.0f);
    EXPECT_EQ(e.count(), 0);
    EXPECT_FALSE(e.IsAlive());
    e.Play();
    Simulate(e, 1.0f);
    EXPECT_GT(e.count(), 0);
    e.Stop(true);
    EXPECT_EQ(e.count(), 0);
}

TEST(Particles, NonLoopingStopsAfterDurationAndMaxCaps) {
    ParticleSettings s = Basic();
    s.looping = false;
    s.duration = 1;
    s.emissionRate = 1000;
    s.maxParticles = 50;
    ParticleEmitter e(s);
    Simulate(e, 0.5f);
    EXPECT_EQ(e.count(), 50);
    Simulate(e, 0.6f);
    EXPECT_FALSE(e.IsPlaying());
}

TEST(Particles, GravitySizeAndColourOverLife) {
    ParticleSettings s = Basic();
    s.emissionRate = 0;
    s.shape = EmitterShape::Point;
    s.startSpeedMin = s.startSpeedMax = 0;
    s.gravityModifier = 1;
    s.sizeOverLifeStart = 1;
    s.sizeOverLifeEnd = 0;
    s.colorOverLifeEnd = {1, 1, 1, 0};
    ParticleEmitter e(s);
    e.Emit(1);
    Simulate(e, 1.0f, 0.01f);
    ASSERT_EQ(e.count(), 1);
    EXPECT_NEAR(e.Positions()[0].y, -0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(e.sizes()[0], 0.5f, 0.02f);
    EXPECT_NEAR(e.colors()[0].a, 0.5f, 0.02f);
}

TEST(Particles, EmitDirectionFollowsEmitterTransform) {
    ParticleSettings s = Basic();
    s.emissionRate = 0;
    s.shape = EmitterShape::Point;
    ParticleEmitter e(s);
    Mat4 world = TRS({5, 0, 0}, AngleAxis(90, axis::kUp), Vec3(1)); // +Z turned to +X
    e.Simulate(0, world);
    e.Emit(1);
    e.Simulate(1.0f, world);
    ASSERT_EQ(e.count(), 1);
    EXPECT_NEAR(e.Positions()[0].x, 6, 1e-3);
    EXPECT_NEAR(e.Positions()[0].z, 0, 1e-3);
}

// A swirl turns each particle about the emitter's +Z axis (here turned up)
// through the emitter's position, at its distance from that axis.
TEST(Particles, OrbitalSpeedTurnsParticlesAboutTheEmitterAxis) {
    ParticleSettings s = Basic();
    s.emissionRate = 0;
    s.shape = EmitterShape::Cone;
    s.shapeAngle = 0;
    s.shapeRadius = 1;
    s.startSpeedMin = s.startSpeedMax = 0;
    s.orbitalSpeed = 90;
    ParticleEmitter e(s);
    const Vec3 centre(2, 1, 0);
    const Mat4 world = TRS(centre, AngleAxis(-90, axis::kRight), Vec3(1)); // +Z turned to +Y
    e.Simulate(0, world);
    e.Emit(6);
    const std::vector<Vec3> before = e.Positions();
    for (int i = 0; i < 50; ++i) e.Simulate(0.02f, world);
    ASSERT_EQ(e.count(), 6);
    const Quat quarter = AngleAxis(90, axis::kUp);
    for (int i = 0; i < 6; ++i) {
        const Vec3 want = centre + quarter * (before[i] - centre);
        EXPECT_NEAR(glm::distance(e.Positions()[i], want), 0, 1e-3) << i;
        EXPECT_NEAR(e.Positions()[i].y, centre.y, 1e-4) << i;
    }
}

// In local space the live particles follow the emitter's moves; in world space
// they stay where they were.
TEST(Particles, LocalSpaceParticlesMoveWithTheEmitter) {
    for (bool local : {false, true}) {
        ParticleSettings s = Basic();
        s.emissionRate = 0;
        s.shape = EmitterShape::Point;
        s.startSpeedMin = s.startSpeedMax = 0;
        s.localSpace = local;
        ParticleEmitter e(s);
        e.Simulate(0, TRS({1, 0, 0}, Quat(1, 0, 0, 0), Vec3(1)));
        e.Emit(1);
        e.Simulate(0.1f, TRS({4, 2, 0}, Quat(1, 0, 0, 0), Vec3(1)));
        ASSERT_EQ(e.count(), 1);
        EXPECT_NEAR(glm::distance(e.Positions()[0], local ? Vec3(4, 2, 0) : Vec3(1, 0, 0)), 0, 1e-4) << local;
    }
}

// Emission over distance: none while the emitter stands, one per metre per
// unit of rate while it moves, none for a teleport.
TEST(Particles, RateOverDistanceEmitsOnlyWhileTheEmitterMoves) {
    ParticleSettings s = Basic();
    s.emissionRate = 0;
    s.emissionPerMetre = 2;
    s.startLifetimeMin = s.startLifetimeMax = 100;
    ParticleEmitter e(s);
    for (int i = 0; i < 30; ++i) e.Simulate(0.02f, TRS({1, 0, 0}, Quat(1, 0, 0, 0), Vec3(1)));
    EXPECT_EQ(e.count(), 0);
    for (int i = 1; i <= 50; ++i) e.Simulate(0.02f, TRS({1 + 0.1f * i, 0, 0}, Quat(1, 0, 0, 0), Vec3(1)));
    EXPECT_NEAR(e.count(), 10, 1); // 5 m at 2 per metre
    e.Simulate(0.02f, TRS({500, 0, 0}, Quat(1, 0, 0, 0), Vec3(1)));
    EXPECT_NEAR(e.count(), 10, 1);
}

} // namespace
} // namespace ic
