// The physics server on its own: contacts, triggers, queries, body behaviour.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ic {
namespace {

// Drives the physics world directly, without engine or scenes, through descriptors and handles.
// Bodies and colliders are created separately, a collider joining a body through the handle in its
// descriptor, and the world is then advanced in fixed steps of this length. Contact events
// describe the latest step only, so tests read them after each step and gather them in a log. One
// fixture supplies a ground for contacts, the other a row of four boxes for rays and overlaps. The
// last tests parse settings text and check that errors name the place at fault.
constexpr float kDt = 0.02f;

// Without a body the position is in world space and the collider is static. With a body it is an
// offset from that body, which is why attached colliders below pass {}.
ColliderDesc Box(Vec3 pos, Vec3 size, BodyId body = {}) {
    ColliderDesc d;
    d.shape.type = ShapeType::Box;
    d.shape.size = size;
    d.position = pos;
    d.body = body;
    return d;
}

ColliderDesc Sphere(Vec3 pos, float radius, BodyId body = {}) {
    ColliderDesc d;
    d.shape.type = ShapeType::Sphere;
    d.shape.radius = radius;
    d.position = pos;
    d.body = body;
    return d;
}

// Creates a body without any shape. It touches nothing until a collider is created with the
// returned handle.
BodyId Body(PhysicsWorld& w, Vec3 pos, float mass = 1.0f) {
    BodyDesc b;
    b.position = pos;
    b.mass = mass;
    return w.CreateBody(b);
}

// World with a 20 x 1 x 20 ground whose top is at y = 0.
struct PhysicsContacts : ::testing::Test {
    PhysicsWorld world;
    ColliderId ground;
    void SetUp() override { ground = world.CreateCollider(Box({0, -0.5f, 0}, {20, 1, 20})); }
    void Run(float seconds) {
        // The step count is rounded to the nearest whole number, so 0.2 s gives 10 steps even if
        // the float division falls just short.
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) world.Step(kDt);
    }
};

// Event log per step: "Enter", "Stay", "Exit" for pairs that involve `who`.
struct EventLog {
    std::vector<std::string> seq;
    // Must be called after every step whose events matter, since the next step replaces them. The
    // collider may be on either side of a pair, so both handles are compared.
    void Take(const PhysicsWorld& w, ColliderId who) {
        for (const ContactEvent& e : w.events()) {
            if (!(e.a == who || e.b == who)) continue;
            seq.push_back(e.type == ContactEventType::Enter  ? "Enter"
                          : e.type == ContactEventType::Stay ? "Stay"
                                                             : "Exit");
        }
    }
    // Collapses runs of "Stay" so sequences read as Enter, Stay, Exit.
    std::vector<std::string> Compact() const {
        std::vector<std::string> out;
        // Only a Stay after another Stay is dropped: Enter, Stay, Stay, Exit becomes Enter, Stay,
        // Exit, while a doubled Enter or Exit would remain and fail the comparison.
        for (const auto& s : seq)
            if (out.empty() || out.back() != s || s != "Stay") out.push_back(s);
        return out;
    }
};

TEST_F(PhysicsContacts, ContactEnterStayExitInOrderWithPointsAndVelocity) {
    BodyId body = Body(world, {0, 2, 0});
    ColliderDesc cd = Box({}, {1, 1, 1}, body);
    // Stay has to be requested along with Enter and Exit; the next test leaves it out and gets
    // none.
    cd.report = kReportEnterExit | kReportStay;
    ColliderId box = world.CreateCollider(cd);

    EventLog log;
    // The checks on the contact sit inside the event loop and would pass unnoticed if no Enter
    // ever came. This flag makes that a failure.
    bool sawEnter = false;
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.events()) {
            if (e.type != ContactEventType::Enter) continue;
            sawEnter = true;
            EXPECT_FALSE(e.trigger);
            // Fatal, because the point read below is valid only if the event has at least one.
            // Points of all events share one array, and firstPoint is where this event's own
            // begin.
            ASSERT_GT(e.pointCount, 0u);
            // a is the lower slot: the ground was created first.
            EXPECT_EQ(e.a, ground);
            EXPECT_EQ(e.b, box);
            const ContactPointData& p = world.contactPoints()[e.firstPoint];
            EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
            EXPECT_LT(p.normal.y, -0.9f); // from the box (b) towards the ground (a)
            // The box was falling at about sqrt(2 g 1.5) when it struck.
            EXPECT_NEAR(e.relativeVelocity.y, 5.4f, 0.6f);
        }
        log.Take(world, box);
    }
    ASSERT_TRUE(sawEnter);
    // Moving the body to y = 5 separates the pair without any physical motion. The end of the
    // contact is reported by the following step, hence one more Step and Take.
    world.SetBodyPose(body, {0, 5, 0}, Quat(1, 0, 0, 0));
    world.Step(kDt);
    log.Take(world, box);
    EXPECT_EQ(log.Compact(), (std::vector<std::string>{"Enter", "Stay", "Exit"}));
}

TEST_F(PhysicsContacts, StayEventsOnlyWhenAsked) {
    BodyId body = Body(world, {0, 0.5f, 0});
    ColliderDesc cd = Box({}, {1, 1, 1}, body);
    cd.report = kReportEnterExit;
    ColliderId box = world.CreateCollider(cd);
    EventLog log;
    for (int i = 0; i < 30; ++i) {
        world.Step(kDt);
        log.Take(world, box);
    }
    // Compares the raw sequence, not the compacted one, so even a single unrequested Stay in 30
    // steps of resting contact would show.
    EXPECT_EQ(log.seq, std::vector<std::string>{"Enter"});
}

TEST_F(PhysicsContacts, TriggerReportsPassageAndDoesNotPush) {
    ColliderDesc td = Box({0, 3, 0}, {4, 1, 4});
    td.isTrigger = true;
    td.report = kReportEnterExit | kReportStay;
    ColliderId trigger = world.CreateCollider(td);
    // Falling from y = 6 with radius 0.25, the ball enters the trigger (y = 2.5 to 3.5) when its
    // centre is near 3.75 and leaves near 2.25.
    ColliderDesc sd = Sphere({}, 0.25f, Body(world, {0, 6, 0}));
    ColliderId ball = world.CreateCollider(sd);
    // The ground is already solid, and setting the same state again must leave it so: the ball has
    // to come to rest on it in the last check.
    world.SetColliderTrigger(ground, false);

    EventLog log;
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.events())
            if (e.a == trigger || e.b == trigger) {
                EXPECT_TRUE(e.trigger);
                EXPECT_TRUE(e.a == ball || e.b == ball);
            }
        log.Take(world, trigger);
    }
    EXPECT_EQ(log.Compact(), (std::vector<std::string>{"Enter", "Stay", "Exit"}));
    // It fell through the trigger onto the ground.
    EXPECT_NEAR(world.BodyPosition(world.ColliderBody(ball)).y, 0.25f, 0.05f);
}

TEST_F(PhysicsContacts, KinematicBodyAndTriggerFollowingABodyReportTriggers) {
    // The underside of this trigger lies exactly on the ground's top at y = 0. Both are static,
    // and that pair must not raise an event, or it would appear in the log beside those of the
    // mover.
    ColliderDesc td = Box({5, 1, 0}, {1, 2, 1});
    td.isTrigger = true;
    td.report = kReportEnterExit;
    ColliderId trigger = world.CreateCollider(td);

    BodyDesc kd;
    kd.position = {0, 1, 0};
    kd.isKinematic = true;
    BodyId mover = world.CreateBody(kd);
    world.CreateCollider(Box({}, {0.5f, 0.5f, 0.5f}, mover));
    EventLog log;
    for (int i = 0; i <= 100; ++i) {
        // Moves 0.1 m per step from x = 0 to 10. With a half width of 0.25 the mover overlaps the
        // trigger, which spans 4.5 to 5.5, for about 4.25 < x < 5.75: one entry and one exit.
        world.MoveKinematic(mover, {i * 0.1f, 1, 0}, Quat(1, 0, 0, 0));
        world.Step(kDt);
        log.Take(world, trigger);
    }
    EXPECT_EQ(log.seq, (std::vector<std::string>{"Enter", "Exit"}));
}

TEST_F(PhysicsContacts, DisablingAColliderEndsItsContacts) {
    BodyId body = Body(world, {0, 0.5f, 0});
    ColliderDesc cd = Box({}, {1, 1, 1}, body);
    cd.report = kReportEnterExit;
    ColliderId box = world.CreateCollider(cd);
    EventLog log;
    Run(0.2f);
    // The Enter came early in the 10 steps just run and is no longer in the event list. The log
    // therefore starts empty, and only the Exit caused below should be added.
    log.Take(world, box);
    world.Step(kDt);
    for (int i = 0; i < 5; ++i) {
        // The first pass runs with the ground still enabled to show that resting contact is
        // silent. From the second on it is gone, which must end the contact once and let the box
        // drop.
        if (i == 1) world.SetColliderEnabled(ground, false);
        world.Step(kDt);
        log.Take(world, box);
    }
    EXPECT_EQ(log.seq, (std::vector<std::string>{"Exit"}));
    EXPECT_LT(world.BodyPosition(body).y, 0.5f); // falling with nothing below
}

// --- queries ----------------------------------------------------------------

struct PhysicsQueries : ::testing::Test {
    PhysicsWorld world;
    ColliderId trigger, ignoreRaycast, layer8, plain;
    void SetUp() override {
        // The four boxes stand along +Z at 2, 4, 6 and 8, each 1 m deep, so their near faces are
        // at 1.5, 3.5, 5.5 and 7.5. A ray from the origin meets them in that order, and the
        // distance alone tells which one was hit.
        ColliderDesc t = Box({0, 0, 2}, {1, 1, 1});
        t.isTrigger = true;
        trigger = world.CreateCollider(t);
        ColliderDesc ir = Box({0, 0, 4}, {1, 1, 1});
        ir.layer = kIgnoreRaycastLayer;
        ignoreRaycast = world.CreateCollider(ir);
        ColliderDesc l8 = Box({0, 0, 6}, {1, 1, 1});
        l8.layer = 8;
        layer8 = world.CreateCollider(l8);
        ColliderDesc p = Box({0, 0, 8}, {1, 1, 1});
        // An opaque pointer that queries hand back with a hit; the fixture's own address serves as
        // a value that is easy to recognise.
        p.userData = this;
        plain = world.CreateCollider(p);
    }
};

TEST_F(PhysicsQueries, RaycastRespectsLayerMasksAndTriggerChoice) {
    struct Case {
        uint32_t mask;
        QueryTriggerInteraction triggers;
        int expected; // 0 trigger, 1 ignore-raycast box, 2 layer 8, 3 plain, -1 nothing
    };
    // Each row expects the nearest box that passes both filters. With only layer 0 in the mask and
    // triggers ignored, the trigger box fails on the second filter and the other two on the first,
    // so box 3 answers.
    const Case cases[] = {
        {kDefaultRaycastLayers, QueryTriggerInteraction::Collide, 0},
        {kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, 2},
        {kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, 0},
        {kAllLayers, QueryTriggerInteraction::Ignore, 1},
        {1u << 0, QueryTriggerInteraction::Ignore, 3},
        {1u << 8, QueryTriggerInteraction::Collide, 2},
        {1u << 9, QueryTriggerInteraction::Collide, -1},
    };
    const ColliderId ids[] = {trigger, ignoreRaycast, layer8, plain};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << int(c.triggers));
        PhysicsHit hit;
        const bool any = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit, c.mask, c.triggers);
        ASSERT_EQ(any, c.expected >= 0);
        // On a miss there is no hit to look at, and -1 must not be used as an index into ids.
        if (!any) continue;
        EXPECT_EQ(hit.collider, ids[c.expected]);
        // Near face of box n: 2(n + 1) - 0.5. For the layer 8 box, n = 2, that is 5.5.
        const float front = 2.0f * float(c.expected + 1) - 0.5f;
        EXPECT_NEAR(hit.distance, front, 1e-3f);
        EXPECT_NEAR(hit.point.z, front, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
        EXPECT_FALSE(hit.body.IsValid());
    }
    // Changes what UseGlobal means. The query below names no trigger choice and now passes through
    // the trigger box, ending at the layer 8 box, since the default mask skips the one before it.
    world.SetQueriesHitTriggers(false);
    PhysicsHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_EQ(hit.collider, layer8);
    // Too short to reach anything.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 1.4f, nullptr, kAllLayers));
}

TEST_F(PhysicsQueries, RaycastAllSortedAndOverlapSphereFiltered) {
    std::vector<PhysicsHit> hits;
    ASSERT_EQ(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, hits, kAllLayers, QueryTriggerInteraction::Collide), 4u);
    EXPECT_EQ(hits[0].collider, trigger);
    EXPECT_EQ(hits[3].collider, plain);
    EXPECT_EQ(hits[3].userData, this);
    // Hits must come back nearest first, whatever order the world finds them in.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
    // Default mask (not "Ignore Raycast"), triggers hit.
    ASSERT_EQ(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, hits), 3u);
    EXPECT_EQ(hits[0].collider, trigger);
    EXPECT_EQ(hits[1].collider, layer8);
    EXPECT_EQ(hits[2].collider, plain);

    std::vector<ColliderId> found;
    // The sphere covers z = 1.4 to 4.6 and so reaches the first two boxes but not the third, whose
    // near face is at 5.5. The order of the two is not checked.
    EXPECT_EQ(world.OverlapSphere({0, 0, 3}, 1.6f, found, kAllLayers, QueryTriggerInteraction::Collide), 2u);
    EXPECT_EQ(world.OverlapSphere({0, 0, 3}, 1.6f, found, kAllLayers, QueryTriggerInteraction::Ignore), 1u);
    EXPECT_EQ(found[0], ignoreRaycast);
    EXPECT_EQ(world.OverlapSphere({0, 0, 3}, 0.4f, found), 0u); // between the boxes
    // A sphere from z = 5.8 to 8.2 touches both the layer 8 box and the plain one; the mask leaves
    // the first. It is found at index 0, so each call replaces the contents of the vector instead
    // of appending.
    EXPECT_EQ(world.OverlapSphere({0, 0, 7}, 1.2f, found, 1u << 8), 1u);
    EXPECT_EQ(found[0], layer8);
}

TEST_F(PhysicsQueries, SphereCastSkipsStartOverlapsAndHonoursMask) {
    PhysicsHit hit;
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 100, &hit, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, ignoreRaycast);
    // The distance is how far the sphere's centre travels: it stops one radius before the face at
    // 3.5, so 3.25. The hit point lies on the face itself.
    EXPECT_NEAR(hit.distance, 3.25f, 0.02f);
    EXPECT_NEAR(hit.point.z, 3.5f, 0.02f);
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 100, &hit, kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, layer8);
    // Starting inside the layer-8 box: it is not reported, the next one is.
    ASSERT_TRUE(world.SphereCast({0, 0, 6}, 0.25f, {0, 0, 1}, 100, &hit, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, plain);
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.25f, {0, 1, 0}, 100, &hit, kAllLayers));
}

TEST_F(PhysicsQueries, DestroyedColliderIsGoneAndItsHandleResolvesToNothing) {
    world.DestroyCollider(plain);
    EXPECT_FALSE(world.IsAlive(plain));
    // The ray starts at z = 7, in the gap behind the layer 8 box, so the box at z = 8 is the only
    // one it can meet.
    EXPECT_FALSE(world.Raycast({0, 0, 7}, {0, 0, 1}, 100));
    const ColliderId again = world.CreateCollider(Box({0, 0, 8}, {1, 1, 1}));
    EXPECT_EQ(again.index, plain.index); // slot reused, handle differs
    EXPECT_FALSE(world.IsAlive(plain));
    // The slot is in use again, but the old handle must not reach its new owner: a lookup gives
    // null, and the disabling below leaves the new box visible to the last ray.
    EXPECT_EQ(world.ColliderUserData(plain), nullptr);
    world.SetColliderEnabled(plain, false); // stale handle: no effect
    EXPECT_TRUE(world.Raycast({0, 0, 7}, {0, 0, 1}, 100));
}

TEST(PhysicsShapes, MeshHeightfieldAndCapsuleChanges) {
    PhysicsWorld world;
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound so that their normals point to +Y, towards the ray coming from
    // above.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    ColliderDesc md;
    md.shape.type = ShapeType::Mesh;
    md.shape.mesh = mesh;
    md.position = {0, 1, 0};
    world.CreateCollider(md);
    PhysicsHit hit;
    ASSERT_TRUE(world.Raycast({1, 5, 1}, {0, -1, 0}, 10, &hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);

    auto field = std::make_shared<HeightfieldData>();
    field->columns = 11;
    field->rows = 5;
    field->size = {10, 1, 4};
    // Heights are stored row by row with x running fastest. 11 columns over 10 m and 5 rows over 4
    // m give samples 1 m apart, and a vertical size of 1 leaves the heights in metres.
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 11; ++x) field->heights.push_back(0.5f * float(x)); // rises 0.5 per metre along X
    ColliderDesc hd;
    hd.shape.type = ShapeType::Heightfield;
    hd.shape.heightfield = field;
    hd.position = {20, 0, 0};
    world.CreateCollider(hd);
    // The field starts at its position and extends along +X, so x is added to 20. The value 4.5
    // lies between two columns and tests interpolation: 2.0 and 2.5 give 2.25.
    for (float x : {1.0f, 4.5f, 9.0f}) {
        ASSERT_TRUE(world.Raycast({20 + x, 20, 2}, {0, -1, 0}, 40, &hit)) << x;
        EXPECT_NEAR(hit.point.y, 0.5f * x, 1e-3f) << x;
    }
    EXPECT_FALSE(world.Raycast({20 + 11, 20, 2}, {0, -1, 0}, 40)); // past its edge

    BodyId body = Body(world, {40, 0, 0});
    ColliderDesc cd;
    cd.body = body;
    cd.shape.type = ShapeType::Capsule;
    cd.shape.radius = 0.5f;
    cd.shape.height = 2.0f;
    ColliderId capsule = world.CreateCollider(cd);
    EXPECT_NEAR(world.ColliderBounds(capsule).Size().y, 2.0f, 1e-3f);
    // A shape is replaced as a whole, so the current one is copied and only the changed fields are
    // edited; radius and type carry over.
    ShapeDesc crouched = *world.ColliderShape(capsule);
    crouched.height = 1.0f;
    // Lowering the centre keeps the feet at the same height: the capsule reached from -1 to 1 and
    // now reaches from -1 to 0.
    crouched.center = {0, -0.5f, 0};
    world.SetColliderShape(capsule, crouched);
    // Read without a step in between, so a new shape has to show in the bounds at once.
    const Aabb b = world.ColliderBounds(capsule);
    EXPECT_NEAR(b.Size().y, 1.0f, 1e-3f);
    EXPECT_NEAR(b.Center().y, -0.5f, 1e-3f);

    std::vector<DebugLine> lines;
    world.DebugLines(lines);
    EXPECT_GT(lines.size(), 12u);
}

// --- bodies -------------------------------------------------------------------

TEST(PhysicsBodies, ForceModesChangeVelocityAsDefined) {
    struct Case {
        ForceMode mode;
        float expected; // m/s after one 0.02 s step of 10 units on a 2 kg body
    };
    // Force and Impulse divide by the 2 kg mass, and Force and Acceleration are scaled by the
    // step. For 10 units: 10 / 2 x 0.02 = 0.1, 10 x 0.02 = 0.2, 10 / 2 = 5, and 10 unchanged.
    for (const Case& c : {Case{ForceMode::Force, 0.1f}, Case{ForceMode::Acceleration, 0.2f},
                          Case{ForceMode::Impulse, 5.0f}, Case{ForceMode::VelocityChange, 10.0f}}) {
        // A new world for each mode, so that no speed is left over from the case before.
        PhysicsWorld world;
        BodyDesc d;
        d.mass = 2;
        d.useGravity = false;
        d.angularDrag = 0;
        BodyId b = world.CreateBody(d);
        world.CreateCollider(Sphere({}, 0.5f, b));
        world.AddForce(b, {10, 0, 0}, c.mode);
        world.Step(kDt);
        EXPECT_NEAR(world.Velocity(b).x, c.expected, 1e-4f) << int(c.mode);
        world.Step(kDt); // forces last one step only
        EXPECT_NEAR(world.Velocity(b).x, c.expected, 1e-4f) << int(c.mode);
    }
}

TEST(PhysicsBodies, TorqueModesAndRelativeTorqueUseTheBodysAxes) {
    PhysicsWorld world;
    BodyDesc d;
    d.useGravity = false;
    d.angularDrag = 0;
    d.rotation = AngleAxis(90, axis::kUp); // local +X is world -Z
    BodyId b = world.CreateBody(d);
    world.CreateCollider(Sphere({}, 0.5f, b)); // inertia 0.1 kg m^2
    // The axis is given in the body's own frame. After the quarter turn local +X is world -Z,
    // hence the -1 on z. The change is visible without a step.
    world.AddRelativeTorque(b, {1, 0, 0}, ForceMode::VelocityChange);
    Vec3 w = world.AngularVelocity(b);
    EXPECT_NEAR(w.x, 0, 1e-5f);
    EXPECT_NEAR(w.z, -1, 1e-5f);
    // Clears the spin from the first part so that the next sums start at zero.
    world.SetAngularVelocity(b, Vec3(0));
    world.AddTorque(b, {0, 1, 0}, ForceMode::Acceleration); // 1 rad/s^2 for one step
    world.AddTorque(b, {0, 0.1f, 0}, ForceMode::Force);     // 0.1 N m / 0.1 kg m^2 = 1 rad/s^2
    world.Step(kDt);
    // The two torques are held until the step and add up: 1 + 1 = 2 rad/s^2, which over 0.02 s
    // gives 0.04 rad/s. The impulse after it acts at once: 0.1 / 0.1 = 1 rad/s more.
    EXPECT_NEAR(world.AngularVelocity(b).y, 2 * kDt, 1e-4f);
    world.AddTorque(b, {0, 0.1f, 0}, ForceMode::Impulse);
    EXPECT_NEAR(world.AngularVelocity(b).y, 2 * kDt + 1.0f, 1e-4f);
}

TEST(PhysicsBodies, NonFiniteInputsAreIgnored) {
    PhysicsWorld world;
    BodyDesc d;
    d.useGravity = false;
    BodyId b = world.CreateBody(d);
    world.CreateCollider(Sphere({}, 0.5f, b));
    // A known speed to compare against: if a bad call below zeroed the velocity instead of being
    // skipped, the body would not move 0.02 m in the step.
    world.SetVelocity(b, {1, 0, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A call with one bad component is dropped as a whole. Were only the NaN replaced, the
    // velocity would become zero and the final x would be 0.
    world.SetVelocity(b, {nan, 0, 0});
    world.AddForce(b, {0, inf, 0}, ForceMode::Impulse);
    world.AddTorque(b, {nan, 0, 0});
    world.SetBodyPose(b, {0, nan, 0}, Quat(1, 0, 0, 0));
    world.SetGravity({0, nan, 0});
    world.Step(kDt);
    EXPECT_NEAR(world.BodyPosition(b).x, kDt, 1e-5f);
    EXPECT_EQ(world.BodyPosition(b).y, 0.0f);
    EXPECT_EQ(world.Gravity(), Vec3(0, -9.81f, 0));
}

TEST(PhysicsBodies, DragAndGravitySettings) {
    PhysicsWorld world;
    BodyDesc d;
    d.drag = 5;
    d.useGravity = false;
    BodyId b = world.CreateBody(d);
    world.SetVelocity(b, {10, 0, 0});
    world.Step(kDt);
    // Drag divides the speed by 1 + drag x dt, here 10 / 1.1 = 9.09. The simpler v (1 - drag x dt)
    // would give 9.0, which the tolerance tells apart.
    EXPECT_NEAR(world.Velocity(b).x, 10.0f / (1.0f + 5 * kDt), 1e-3f);

    world.SetDrag(b, 0);
    world.SetUseGravity(b, true);
    world.SetGravity({0, -20, 0});
    world.SetVelocity(b, Vec3(0));
    world.Step(kDt);
    EXPECT_NEAR(world.Velocity(b).y, -20 * kDt, 1e-4f);
    EXPECT_EQ(world.Gravity(), Vec3(0, -20, 0));
}

TEST_F(PhysicsContacts, FrozenRotationStaysUprightWhenHit) {
    // The free body is the control: it has to tip under the same blow, otherwise the frozen one
    // staying upright would prove nothing. Both share one world, 8 m apart, so they do not touch.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        BodyDesc d;
        d.position = {frozen ? 4.0f : -4.0f, 1, 0};
        d.constraints = frozen ? kFreezeRotation : kFreezeNone;
        BodyId target = world.CreateBody(d);
        world.CreateCollider(Box({}, {0.5f, 2, 0.5f}, target));
        // The ball arrives 0.8 m above the centre of a 2 m tall box, close to its top, where the
        // push turns the box most. Gravity is switched off for the ball so that it keeps this
        // height.
        BodyId ball = Body(world, d.position + Vec3(0, 0.8f, -3), 5.0f);
        world.CreateCollider(Sphere({}, 0.2f, ball));
        world.SetUseGravity(ball, false);
        world.SetVelocity(ball, {0, 0, 15});
        float maxAngle = 0;
        for (int i = 0; i < 100; ++i) {
            world.Step(kDt);
            // Keeps the largest tilt in degrees over the whole run, since the angle at the end
            // alone could miss a body that tipped and came back.
            maxAngle = std::max(maxAngle, QuatAngle(world.BodyRotation(target), Quat(1, 0, 0, 0)));
        }
        EXPECT_GT(world.BodyPosition(target).z, 0.2f); // it was struck and pushed
        if (frozen) EXPECT_LT(maxAngle, 0.01f);
        else EXPECT_GT(maxAngle, 10.0f);
    }
}

TEST_F(PhysicsContacts, KinematicBodyPushesDynamicBodiesAndKeepsItsPath) {
    BodyDesc kd;
    kd.position = {-3, 0.5f, 0};
    kd.isKinematic = true;
    BodyId pusher = world.CreateBody(kd);
    world.CreateCollider(Box({}, {1, 1, 1}, pusher));
    BodyId crate = Body(world, {0, 0.5f, 0});
    world.CreateCollider(Box({}, {1, 1, 1}, crate));
    Run(0.5f); // the crate settles and may fall asleep
    for (int i = 1; i <= 100; ++i) {
        const Vec3 target(-3 + 0.05f * float(i), 0.5f, 0);
        world.MoveKinematic(pusher, target, Quat(1, 0, 0, 0));
        world.Step(kDt);
        ASSERT_NEAR(world.BodyPosition(pusher).x, target.x, 1e-4f);
        // The height is checked too: neither gravity nor the crate's resistance may take a
        // kinematic body off the path it was given.
        ASSERT_NEAR(world.BodyPosition(pusher).y, target.y, 1e-4f);
    }
    EXPECT_NEAR(world.Velocity(pusher).x, 0.05f / kDt, 1e-2f);
    // The pusher ended at x = 2: the crate was shoved ahead of it.
    EXPECT_GT(world.BodyPosition(crate).x, 2.8f);
}

TEST_F(PhysicsContacts, SwitchingKinematicOffLetsTheBodyFall) {
    BodyDesc kd;
    kd.position = {0, 3, 0};
    kd.isKinematic = true;
    BodyId b = world.CreateBody(kd);
    world.CreateCollider(Box({}, {1, 1, 1}, b));
    Run(0.5f);
    // Half a second of free fall would cover more than a metre, so the tight tolerance shows that
    // gravity leaves a kinematic body alone.
    EXPECT_NEAR(world.BodyPosition(b).y, 3.0f, 1e-5f);
    world.SetKinematic(b, false);
    // After the switch the body must start to move by itself. Its underside needs about 0.71 s for
    // the 2.5 m to the ground, which leaves time to settle.
    Run(1.5f);
    EXPECT_NEAR(world.BodyPosition(b).y, 0.5f, 0.05f);
}

TEST_F(PhysicsContacts, LayerTableAndIgnoredPairsLetBodiesPass) {
    world.SetLayerCollision(0, 9, false);
    BodyDesc d;
    d.position = {-2, 1, 0};
    // The layer is set on the body, while its collider keeps the default one. Passing through the
    // ground therefore shows that the body's layer decides the collision.
    d.layer = 9;
    BodyId ghost = world.CreateBody(d);
    world.CreateCollider(Box({}, {1, 1, 1}, ghost));

    BodyId ignored = Body(world, {2, 1, 0});
    ColliderId ic = world.CreateCollider(Box({}, {1, 1, 1}, ignored));
    world.IgnoreCollision(ic, ground);
    world.IgnoreCollision(ic, ground); // repeated calls change nothing
    // Asked with the handles in the opposite order from the call above: an ignored pair has no
    // direction.
    EXPECT_TRUE(world.IsCollisionIgnored(ground, ic));

    // The control between the two others: it must still land on the ground, so neither the layer
    // table nor the ignored pair may affect unrelated bodies.
    BodyId normal = Body(world, {0, 1, 0});
    world.CreateCollider(Box({}, {1, 1, 1}, normal));
    Run(1.0f);
    EXPECT_LT(world.BodyPosition(ghost).y, -1.0f);
    EXPECT_LT(world.BodyPosition(ignored).y, -1.0f);
    EXPECT_NEAR(world.BodyPosition(normal).y, 0.5f, 0.05f);
}

TEST_F(PhysicsContacts, BodiesSleepOnlyWhenSleepingIsOn) {
    BodyId b = Body(world, {0, 0.5f, 0});
    world.CreateCollider(Box({}, {1, 1, 1}, b));
    Run(3.0f);
    EXPECT_TRUE(world.IsSleeping(b));
    size_t awake = 0;
    world.ForEachAwakeBody([&](BodyId) { ++awake; });
    // The walk over awake bodies skips the sleeper. The ground does not count at any time, as it
    // is a collider without a body.
    EXPECT_EQ(awake, 0u);
    world.SetSleeping(false);
    Run(3.0f);
    // Switching sleeping off has to wake a body that is already asleep, not merely keep others
    // from falling asleep.
    EXPECT_FALSE(world.IsSleeping(b));
    world.ForEachAwakeBody([&](BodyId id) { EXPECT_EQ(id, b); ++awake; });
    EXPECT_EQ(awake, 1u);
}

TEST_F(PhysicsContacts, DestroyingABodyLeavesItsCollidersInPlace) {
    BodyId b = Body(world, {0, 3, 0});
    ColliderId box = world.CreateCollider(Box({}, {1, 1, 1}, b));
    world.DestroyBody(b);
    EXPECT_FALSE(world.IsAlive(b));
    // The collider outlives its body and becomes static where it was. It keeps its world height of
    // 3, so the ray later meets its top at 3.5 instead of finding a fallen box.
    EXPECT_FALSE(world.ColliderBody(box).IsValid());
    Run(0.5f);
    PhysicsHit hit;
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f);
}

// --- settings file --------------------------------------------------------------

TEST(PhysicsSettingsFile, ReadsIgnoredPairsByLayerNumberAndName) {
    PhysicsSettings s;
    // Names must be in place before parsing, because pairs in the file are resolved against this
    // table. Entries may be names or plain numbers.
    s.layerNames[2] = "Ignore Raycast"; // the names come from the engine's layer table
    s.layerNames[8] = "Player";
    s.layerNames[9] = "Enemy";
    std::string error;
    ASSERT_TRUE(ParsePhysicsSettings(R"({"gravity": [0, -20, 0], "sleeping": false,
        "ignoreLayerCollisions": [["Player", "Enemy"], [9, 9]]})",
                                     "physics.json", s, error))
        << error;
    EXPECT_EQ(s.gravity, Vec3(0, -20, 0));
    EXPECT_FALSE(s.sleeping);
    EXPECT_EQ(s.LayerFromName("Enemy"), 9);
    EXPECT_EQ(s.LayerFromName("Ignore Raycast"), 2);
    EXPECT_FALSE(s.LayersCollide(8, 9));
    // A pair counts in both directions, though the file lists it once. [9, 9] turns off collisions
    // within one layer, and pairs that are not listed, such as 8 with 8, still collide.
    EXPECT_FALSE(s.LayersCollide(9, 8));
    EXPECT_FALSE(s.LayersCollide(9, 9));
    EXPECT_TRUE(s.LayersCollide(8, 8));
    EXPECT_TRUE(s.LayersCollide(0, 9));
}

TEST(PhysicsSettingsFile, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Paths give the place inside the document, with list positions counted from 0:
    // /ignoreLayerCollisions/0/0 is the first entry of the first pair. A pair of the wrong length
    // is reported as the pair itself.
    const Case cases[] = {
        {"{", "physics.json: not valid JSON"},
        {R"({"gravity": [0, 1]})", "physics.json: /gravity"},
        {R"({"layers": {"8": "Player"}})", "physics.json: /layers: layer names are kept in layers.json"},
        {R"({"ignoreLayerCollisions": [["Player", 0]]})", "physics.json: /ignoreLayerCollisions/0/0"},
        {R"({"ignoreLayerCollisions": [[0]]})", "physics.json: /ignoreLayerCollisions/0"},
    };
    for (const Case& c : cases) {
        // Fresh settings hold no layer named "Player", and that is what makes the fourth case an
        // error.
        PhysicsSettings s;
        std::string error;
        EXPECT_FALSE(ParsePhysicsSettings(c.text, "physics.json", s, error)) << c.text;
        // Only the start of the message is compared, so the wording after the place may change
        // freely.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
    }
    PhysicsSettings s;
    std::string error;
    EXPECT_FALSE(LoadPhysicsSettings("/nonexistent/physics.json", s, error));
    EXPECT_NE(error.find("/nonexistent/physics.json"), std::string::npos);
}

} // namespace
} // namespace ic
