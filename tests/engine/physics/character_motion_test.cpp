// Character capsules: steps, walls, sliding, slopes and ground reports.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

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

// Ground top at y = 0; the capsule (radius 0.4, height 2) stands on its owner's position.
struct PhysicsCharacter : ::testing::Test {
    PhysicsWorld world;
    ColliderId cc;
    CharacterMoveSettings settings; // step 0.3, slope 45 degrees
    void SetUp() override {
        world.CreateCollider(Box({0, -0.5f, 0}, {100, 1, 100}));
        CharacterDesc d;
        d.radius = 0.4f;
        d.height = 2.0f;
        d.center = {0, 1, 0};
        d.position = {0, 0.01f, 0};
        cc = world.CreateCharacter(d);
    }
    // Walks `steps` moves of `delta` plus a little gravity; returns the last flags.
    uint32_t Walk(Vec3 delta, int steps) {
        uint32_t flags = 0;
        for (int i = 0; i < steps; ++i) {
            flags = world.MoveCharacter(cc, delta + Vec3(0, -0.05f, 0), settings);
            world.Step(0.02f);
        }
        return flags;
    }
    Vec3 Pos() const { return world.CharacterPosition(cc); }
};

TEST_F(PhysicsCharacter, ReportsGroundOnlyWhenItTouchesItBelow) {
    EXPECT_TRUE(world.MoveCharacter(cc, {0, -0.1f, 0}, settings) & kCollidedBelow);
    EXPECT_NEAR(Pos().y, 0.0f, 0.021f);
    // A sideways move on flat ground still finds the ground under it.
    EXPECT_TRUE(world.MoveCharacter(cc, {0.1f, 0, 0}, settings) & kCollidedBelow);
    // Lifted into the air, a short fall does not reach the ground.
    world.SetColliderPose(cc, {0, 2, 0}, Quat(1, 0, 0, 0));
    EXPECT_EQ(world.MoveCharacter(cc, {0, -0.1f, 0}, settings), 0u);
    EXPECT_NEAR(Pos().y, 1.9f, 1e-4f);
    // Rising into a ceiling.
    world.CreateCollider(Box({0, 4.5f, 0}, {4, 1, 4}));
    EXPECT_TRUE(world.MoveCharacter(cc, {0, 1.0f, 0}, settings) & kCollidedAbove);
    EXPECT_NEAR(Pos().y, 2.0f, 0.021f); // head at 4 against the ceiling
}

TEST_F(PhysicsCharacter, ClimbsAStepLowerThanItsStepOffset) {
    world.CreateCollider(Box({5, 0.1f, 0}, {4, 0.2f, 4})); // top at 0.2, from x = 3
    const uint32_t flags = Walk({0.1f, 0, 0}, 50);
    EXPECT_NEAR(Pos().x, 5.0f, 1e-3f);
    EXPECT_NEAR(Pos().y, 0.2f, 0.025f);
    EXPECT_TRUE(flags & kCollidedBelow);
}

TEST_F(PhysicsCharacter, StopsAtAStepHigherThanItsStepOffset) {
    world.CreateCollider(Box({5, 0.25f, 0}, {4, 0.5f, 4}));
    Walk({0.1f, 0, 0}, 50);
    EXPECT_NEAR(Pos().x, 3.0f - 0.4f, 0.03f);
    EXPECT_LT(Pos().y, 0.05f);
}

TEST_F(PhysicsCharacter, StopsAtAWallAndSlidesAlongIt) {
    world.CreateCollider(Box({3.5f, 2, 0}, {1, 4, 20})); // face at x = 3
    uint32_t flags = Walk({0.1f, 0, 0}, 40);
    EXPECT_TRUE(flags & kCollidedSides);
    EXPECT_TRUE(flags & kCollidedBelow);
    EXPECT_NEAR(Pos().x, 3.0f - 0.4f, 0.03f);
    EXPECT_NEAR(Pos().z, 0.0f, 1e-4f);
    // Pushing diagonally into the wall moves it along the wall at the wall's side of the move.
    flags = Walk({0.1f, 0, 0.1f}, 30);
    EXPECT_TRUE(flags & kCollidedSides);
    EXPECT_NEAR(Pos().x, 3.0f - 0.4f, 0.03f);
    EXPECT_NEAR(Pos().z, 3.0f, 0.05f);
}

TEST_F(PhysicsCharacter, SlopeLimitDecidesWhatCanBeClimbed) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{30, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        PhysicsWorld w;
        w.CreateCollider(Box({0, -0.5f, 0}, {100, 1, 100}));
        // A ramp rising towards +X from about x = 2.
        const float t = c.degrees * kDeg2Rad;
        const float len = 8;
        const Vec3 centre(2 + 0.5f * len * std::cos(t), 0.5f * len * std::sin(t) - 0.1f, 0);
        w.CreateCollider(Box(centre, {len, 0.2f, 6}, AngleAxis(c.degrees, axis::kForward)));
        PhysicsHit probe;
        ASSERT_TRUE(w.Raycast({4, 20, 0}, {0, -1, 0}, 40, &probe));
        ASSERT_NEAR(probe.normal.y, std::cos(t), 0.01f); // the ramp leans the way we want
        ASSERT_LT(probe.normal.x, 0.0f);
        CharacterDesc d;
        d.radius = 0.4f;
        d.center = {0, 1, 0};
        ColliderId id = w.CreateCharacter(d);
        for (int i = 0; i < 60; ++i) w.MoveCharacter(id, {0.1f, -0.1f, 0}, settings);
        const Vec3 p = w.CharacterPosition(id);
        if (c.climbs) {
            EXPECT_GT(p.y, 1.5f);
            EXPECT_GT(p.x, 4.0f);
        } else {
            EXPECT_LT(p.y, 0.5f);
            EXPECT_LT(p.x, 2.5f);
        }
    }
}

TEST_F(PhysicsCharacter, EntersTriggersAndBlocksBodies) {
    ColliderDesc td = Box({3, 1, 0}, {1, 2, 1});
    td.isTrigger = true;
    td.report = kReportEnterExit;
    ColliderId trigger = world.CreateCollider(td);
    int enters = 0;
    for (int i = 0; i < 40; ++i) {
        world.MoveCharacter(cc, {0.1f, -0.05f, 0}, settings);
        world.Step(0.02f);
        for (const ContactEvent& e : world.events())
            if (e.type == ContactEventType::Enter && (e.a == trigger || e.b == trigger)) ++enters;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_NEAR(Pos().x, 4.0f, 1e-3f); // the trigger did not block it

    // A crate dropped on the character rests on its head.
    BodyDesc bd;
    bd.position = Pos() + Vec3(0, 3, 0);
    BodyId crate = world.CreateBody(bd);
    ColliderDesc cd = Box({}, {0.5f, 0.5f, 0.5f});
    cd.body = crate;
    world.CreateCollider(cd);
    for (int i = 0; i < 100; ++i) world.Step(0.02f);
    EXPECT_NEAR(world.BodyPosition(crate).y, Pos().y + 2.25f, 0.05f);
}

} // namespace
} // namespace ic
