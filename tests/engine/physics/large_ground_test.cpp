// Every query kind against the grounds levels are built on: one box of 600 m, and one of
// 4 km, 1 m thick, top at y = 0. Short probes near the surface (a character's ground check,
// a sphere under its feet) are where large boxes used to be missed, so each kind is run at
// many places across the ground.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ic {
namespace {

ColliderDesc Box(Vec3 pos, Vec3 size, Quat rot = Quat(1, 0, 0, 0)) {
    ColliderDesc d;
    d.shape.type = ShapeType::Box;
    d.shape.size = size;
    d.position = pos;
    d.rotation = rot;
    return d;
}

// Places spread over 95% of a ground `width` wide, off any regular grid.
std::vector<Vec3> Places(float width, int count) {
    std::vector<Vec3> out;
    const float half = width * 0.475f;
    for (int i = 0; i < count; ++i) {
        const float u = std::fmod(0.5f + 0.6180339f * float(i), 1.0f); // golden-ratio spread
        const float v = (float(i) + 0.5f) / float(count);
        out.push_back({-half + 2 * half * u, 0, -half + 2 * half * v});
    }
    out.push_back({0, 0, 0});
    out.push_back({0.37f, 0, -123.45f});
    return out;
}

struct Ground {
    const char* name;
    float width;
};

class LargeGround : public ::testing::TestWithParam<Ground> {
  protected:
    PhysicsWorld world;
    ColliderId ground;
    std::vector<Vec3> places;
    void SetUp() override {
        ground = world.CreateCollider(Box({0, -0.5f, 0}, {GetParam().width, 1, GetParam().width}));
        places = Places(GetParam().width, 400);
    }
};

struct RayCase {
    const char* what;
    float above; // origin height over the ground, metres
    float reach; // maxDistance, metres
};

TEST_P(LargeGround, RaysDownHitTheTopEverywhere) {
    const RayCase cases[] = {
        {"ground probe from 0.1 m", 0.1f, 0.2f}, // a character's check from just above its feet
        {"ground probe from 0.1 m, reach 0.4", 0.1f, 0.4f},
        {"from 1 m", 1.0f, 1.3f},
        {"from 0.5 m", 0.5f, 0.6f},
        {"long drop from 100 m", 100.0f, 1000.0f},
        {"unbounded", 1.0f, std::numeric_limits<float>::infinity()},
    };
    for (const RayCase& c : cases) {
        int missed = 0;
        for (const Vec3& p : places) {
            PhysicsHit hit;
            if (!world.Raycast(p + Vec3(0, c.above, 0), {0, -1, 0}, c.reach, &hit)) {
                ++missed;
                continue;
            }
            EXPECT_EQ(hit.collider, ground);
            EXPECT_NEAR(hit.distance, c.above, 1e-3f) << c.what;
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << c.what;
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << c.what;
        }
        EXPECT_EQ(missed, 0) << c.what << ": of " << places.size();
        std::vector<PhysicsHit> hits;
        EXPECT_EQ(world.RaycastAll(places[7] + Vec3(0, c.above, 0), {0, -1, 0}, c.reach, hits), 1u) << c.what;
    }
    // Too short to reach, and slanted rays at the top and into a side face.
    EXPECT_FALSE(world.Raycast({3, 0.1f, 4}, {0, -1, 0}, 0.09f));
    PhysicsHit hit;
    ASSERT_TRUE(world.Raycast({10, 2, 10}, {1, -1, 0}, 10, &hit));
    EXPECT_NEAR(hit.point.x, 12.0f, 1e-3f);
    const float edge = GetParam().width * 0.5f;
    ASSERT_TRUE(world.Raycast({edge + 2, -0.5f, 5}, {-1, 0, 0}, 5, &hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-4f);
    // Starting inside the ground: not reported.
    EXPECT_FALSE(world.Raycast({5, -0.5f, 5}, {0, -1, 0}, 2));
}

TEST_P(LargeGround, SphereCastsDownHitTheTopEverywhere) {
    const struct {
        float radius, above, reach;
    } cases[] = {{0.3f, 0.05f, 0.2f}, {0.2f, 0.5f, 1.0f}, {0.5f, 2.0f, 100.0f}};
    for (const auto& c : cases) {
        int missed = 0;
        for (const Vec3& p : places) {
            PhysicsHit hit;
            const Vec3 centre = p + Vec3(0, c.radius + c.above, 0);
            if (!world.SphereCast(centre, c.radius, {0, -1, 0}, c.reach, &hit)) {
                ++missed;
                continue;
            }
            EXPECT_EQ(hit.collider, ground);
            EXPECT_NEAR(hit.distance, c.above, 2e-3f) << "radius " << c.radius;
            EXPECT_NEAR(hit.point.y, 0.0f, 2e-3f);
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        }
        EXPECT_EQ(missed, 0) << "radius " << c.radius << " from " << c.above;
    }
    // Upwards (a head-room check) meets nothing; resting on the ground it is not reported.
    PhysicsHit hit;
    EXPECT_FALSE(world.SphereCast({3, 0.3f, 3}, 0.25f, {0, 1, 0}, 1.5f, &hit));
    EXPECT_FALSE(world.SphereCast({3, 0.2f, 3}, 0.25f, {0, -1, 0}, 1.0f, &hit));
}

TEST_P(LargeGround, OverlapsFindTheGroundOnlyWhenTouching) {
    int wrong = 0;
    std::vector<ColliderId> found;
    for (const Vec3& p : places) {
        if (world.OverlapSphere(p + Vec3(0, 0.2f, 0), 0.3f, found) != 1) ++wrong;
        if (world.OverlapSphere(p + Vec3(0, 0.4f, 0), 0.3f, found) != 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(LargeGround, CharacterLandsAndWalksEverywhere) {
    CharacterDesc d;
    d.radius = 0.4f;
    d.height = 2.0f;
    d.center = {0, 1, 0};
    const ColliderId cc = world.CreateCharacter(d);
    const CharacterMoveSettings settings;
    int notGrounded = 0;
    for (size_t i = 0; i < places.size(); i += 4) {
        world.SetColliderPose(cc, places[i] + Vec3(0, 0.3f, 0), Quat(1, 0, 0, 0));
        if (!(world.MoveCharacter(cc, {0, -0.5f, 0}, settings) & kCollidedBelow)) ++notGrounded;
        EXPECT_NEAR(world.CharacterPosition(cc).y, 0.0f, 0.03f);
        // Walking: a small step sideways with gravity stays on the ground.
        const Vec3 before = world.CharacterPosition(cc);
        if (!(world.MoveCharacter(cc, {0.05f, -0.02f, 0.03f}, settings) & kCollidedBelow)) ++notGrounded;
        EXPECT_NEAR(world.CharacterPosition(cc).x - before.x, 0.05f, 1e-3f);
        EXPECT_NEAR(world.CharacterPosition(cc).y, 0.0f, 0.03f);
    }
    EXPECT_EQ(notGrounded, 0);
}

INSTANTIATE_TEST_SUITE_P(Grounds, LargeGround, ::testing::Values(Ground{"600m", 600}, Ground{"4km", 4000}),
                         [](const auto& p) { return std::string("w") + p.param.name; });

// A tilted ground and a ground that is one of several colliders of a body: the exact box
// tests follow the box's pose, and report which collider of the body was hit.
TEST(LargeGroundPose, TiltedGroundAndBodyColliders) {
    PhysicsWorld world;
    const float tilt = 5.0f * 3.14159265f / 180.0f;
    const Quat q(std::cos(tilt / 2), std::sin(tilt / 2), 0, 0); // about X
    world.CreateCollider(Box({0, -0.5f, 0}, {600, 1, 600}, q));
    const Vec3 n = q * Vec3(0, 1, 0);
    const Vec3 c = Vec3(0, -0.5f, 0) + q * Vec3(0, 0.5f, 0); // centre of the top face
    for (float z : {-250.0f, -40.0f, 0.0f, 40.0f, 250.0f}) {
        PhysicsHit hit;
        const float top = c.y - (n.x * (7 - c.x) + n.z * (z - c.z)) / n.y;
        ASSERT_TRUE(world.Raycast({7, top + 0.1f, z}, {0, -1, 0}, 0.2f, &hit)) << z;
        EXPECT_NEAR(hit.point.y, top, 1e-3f) << z;
        EXPECT_NEAR(hit.normal.y, std::cos(tilt), 1e-3f);
        EXPECT_TRUE(world.SphereCast({7, top + 0.35f, z}, 0.3f, {0, -1, 0}, 0.2f, &hit)) << z;
    }

    BodyDesc b;
    b.position = {0, 10, 0};
    b.isKinematic = true;
    const BodyId body = world.CreateBody(b);
    ColliderDesc small = Box({}, {1, 1, 1}, Quat(1, 0, 0, 0));
    small.body = body;
    small.shape.center = {0, 2, 0};
    ColliderDesc wide = Box({}, {800, 1, 800}, Quat(1, 0, 0, 0));
    wide.body = body;
    const ColliderId first = world.CreateCollider(small);
    const ColliderId second = world.CreateCollider(wide);
    world.Step(0.02f);
    PhysicsHit hit;
    ASSERT_TRUE(world.Raycast({300, 10.6f, -300}, {0, -1, 0}, 0.2f, &hit));
    EXPECT_EQ(hit.collider, second);
    EXPECT_EQ(hit.body, body);
    ASSERT_TRUE(world.Raycast({0, 13, 0}, {0, -1, 0}, 1, &hit));
    EXPECT_EQ(hit.collider, first);
    ASSERT_TRUE(world.SphereCast({-250, 10.85f, 250}, 0.3f, {0, -1, 0}, 0.2f, &hit));
    EXPECT_EQ(hit.collider, second);
    std::vector<ColliderId> found;
    ASSERT_EQ(world.OverlapSphere({250, 10.7f, 250}, 0.3f, found), 1u);
    EXPECT_EQ(found[0], second);
}

// Rays that start inside a collider do not report it, whatever its shape.
TEST(LargeGroundPose, RaysStartingInsideAColliderMissIt) {
    PhysicsWorld world;
    auto hull = std::make_shared<CollisionMesh>();
    for (int i = 0; i < 8; ++i) hull->vertices.push_back({(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f});
    hull->indices = {0, 1, 2};
    const struct {
        const char* what;
        ShapeType type;
    } cases[] = {{"box", ShapeType::Box}, {"sphere", ShapeType::Sphere}, {"capsule", ShapeType::Capsule},
                 {"hull", ShapeType::Mesh}};
    float x = 0;
    for (const auto& c : cases) {
        ColliderDesc d;
        d.shape.type = c.type;
        d.shape.mesh = hull;
        d.shape.convex = true;
        d.position = {x, 1, 0};
        world.CreateCollider(d);
        EXPECT_FALSE(world.Raycast({x, 1.1f, 0}, {0, -1, 0}, 3)) << c.what;
        PhysicsHit hit;
        ASSERT_TRUE(world.Raycast({x, 5, 0}, {0, -1, 0}, 10, &hit)) << c.what;
        EXPECT_GT(hit.point.y, 1.4f) << c.what;
        x += 10;
    }
}

} // namespace
} // namespace ic
