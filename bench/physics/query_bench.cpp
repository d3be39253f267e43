// Scene queries on a level-sized ground: the engine's queries (exact against boxes) beside
// Bullet's own world queries on the same shapes, which miss short probes on such a ground.
//
// Scene: a 600 x 1 x 600 m ground and 80 buildings of 20 x 40 x 20 m on a grid. Each
// iteration runs one query at the next of 256 places spread over the ground: a ground
// probe (0.3 m down from 0.1 m up), a sphere cast (radius 0.2, 1 m down), an overlap sphere
// (radius 0.5 at 0.3 m up) and a character move (capsule 0.4 x 2, 5 cm sideways with a
// little gravity).
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Edge length of the square ground in metres. Level passes it as a full size, RawLevel passes half
// of it, and Places spreads its points over 90% of it.
constexpr float kGround = 600.0f;

// Spreads 256 points evenly without random numbers, so each run queries the same places: z climbs
// in equal rows while x jumps by the golden ratio's fraction. Index 0 gives u = 0.5 and v =
// 0.00195, so x = 0 and z = -268.9; index 1 gives u = 0.118, so x = -206.3. A place may lie inside
// a building: index 8 is at about (-30.1, -252.1), within the one centred on (-30, -245).
std::vector<ic::Vec3> Places() {
    std::vector<ic::Vec3> out;
    for (int i = 0; i < 256; ++i) {
        // fmod keeps only the fraction, so u stays in [0, 1) however large i grows.
        const float u = std::fmod(0.5f + 0.6180339f * float(i), 1.0f);
        const float v = (float(i) + 0.5f) / 256.0f;
        out.push_back({(u - 0.5f) * kGround * 0.9f, 0, (v - 0.5f) * kGround * 0.9f});
    }
    return out;
}

// Returns box centres, not corners: y = 20 is half the 40 m height, which stands each building on
// y = 0. The centres run from -270 to 270 in x and from -245 to 245 in z, so the outermost walls,
// at 280 and 255, stay within the ground's edge at 300.
std::vector<ic::Vec3> Buildings() {
    std::vector<ic::Vec3> out;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 8; ++j) out.push_back({-270.0f + 60.0f * float(i), 20.0f, -245.0f + 70.0f * float(j)});
    return out;
}

struct Level {
    ic::PhysicsWorld world;
    ic::ColliderId character;
    Level() {
        ic::ColliderDesc g;
        g.shape.type = ic::ShapeType::Box;
        g.shape.size = {kGround, 1, kGround};
        // Half the 1 m thickness below zero, so the top face lies at y = 0, the height that the
        // queries' offsets are measured from.
        g.position = {0, -0.5f, 0};
        world.CreateCollider(g);
        for (const ic::Vec3& b : Buildings()) {
            ic::ColliderDesc d;
            d.shape.type = ic::ShapeType::Box;
            d.shape.size = {20, 40, 20};
            d.position = b;
            world.CreateCollider(d);
        }
        ic::CharacterDesc c;
        c.radius = 0.4f;
        c.height = 2.0f;
        // The centre sits half the height above the character's position, so a pose at y = 0 puts
        // its feet level with the ground's top.
        c.center = {0, 1, 0};
        character = world.CreateCharacter(c);
        world.Step(0.02f);
    }
};

// The same shapes in a plain Bullet world, queried through btCollisionWorld.
struct RawLevel {
    // These four members are built in declaration order and each takes addresses of earlier ones,
    // so keep config, dispatcher and broadphase ahead of world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Bullet boxes take half extents: 300 x 0.5 x 300 here is the same box as Level's 600 x 1 x
    // 600, and 10 x 20 x 10 below matches its 20 x 40 x 20.
    btBoxShape ground{btVector3(kGround / 2, 0.5f, kGround / 2)};
    btBoxShape building{btVector3(10, 20, 10)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // The shape is passed by pointer and not copied, so all 80 buildings share one btBoxShape and
    // differ only in their transforms.
    void Add(btCollisionShape* s, ic::Vec3 p) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    RawLevel() {
        Add(&ground, {0, -0.5f, 0});
        for (const ic::Vec3& b : Buildings()) Add(&building, b);
        world.updateAabbs();
    }
};

void Probe(benchmark::State& state) {
    Level level;
    const auto places = Places();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index from 255 back to 0; it works only while Places returns 256
        // points, a power of two.
        const ic::Vec3 p = places[i++ & 255];
        hits += level.world.Raycast(p + ic::Vec3(0, 0.1f, 0), {0, -1, 0}, 0.3f);
    }
    // The mean result per query, so a drop in hits shows up beside the timing; a fast query that
    // misses the ground is not a fair comparison.
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

void RawProbe(benchmark::State& state) {
    RawLevel level;
    const auto places = Places();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const ic::Vec3 p = places[i++ & 255];
        // The same segment as Probe's: from 0.1 m above the ground's top to 0.2 m below it, 0.3 m
        // in all.
        const btVector3 from(p.x, 0.1f, p.z), to(p.x, -0.2f, p.z);
        // Made anew each time because the callback keeps its closest hit; a reused one would go on
        // reporting an earlier hit.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        level.world.rayTest(from, to, cb);
        hits += cb.hasHit();
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

void SphereCast(benchmark::State& state) {
    Level level;
    const auto places = Places();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const ic::Vec3 p = places[i++ & 255];
        // The sphere's lowest point starts at 0.5 - 0.2 = 0.3 m, so over open ground it touches
        // after 0.3 m of the 1 m path.
        hits += level.world.SphereCast(p + ic::Vec3(0, 0.5f, 0), 0.2f, {0, -1, 0}, 1.0f);
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

void RawSphereCast(benchmark::State& state) {
    RawLevel level;
    const auto places = Places();
    btSphereShape sphere(0.2f);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const ic::Vec3 p = places[i++ & 255];
        const btTransform from(btQuaternion::getIdentity(), btVector3(p.x, 0.5f, p.z));
        // One metre below the start, to match the direction and distance that SphereCast passes.
        const btTransform to(btQuaternion::getIdentity(), btVector3(p.x, -0.5f, p.z));
        btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
        level.world.convexSweepTest(&sphere, from, to, cb, 0.0f);
        hits += cb.hasHit();
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

void Overlap(benchmark::State& state) {
    Level level;
    const auto places = Places();
    // Kept outside the loop so that the vector's storage can be reused from one query to the next.
    std::vector<ic::ColliderId> found;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const ic::Vec3 p = places[i++ & 255];
        // The sphere spans y from -0.2 to 0.8, so it reaches into the ground at every place.
        hits += level.world.OverlapSphere(p + ic::Vec3(0, 0.3f, 0), 0.5f, found);
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

void CharacterMove(benchmark::State& state) {
    Level level;
    const auto places = Places();
    const ic::CharacterMoveSettings settings;
    size_t i = 0, grounded = 0;
    for (auto _ : state) {
        const ic::Vec3 p = places[i++ & 255];
        // Puts the character back at a fresh place, or the 5 cm moves would add up from one
        // iteration to the next. This call is inside the timed loop, so its cost is part of the
        // result.
        level.world.SetColliderPose(level.character, p, ic::Quat(1, 0, 0, 0));
        grounded += (level.world.MoveCharacter(level.character, {0.05f, -0.02f, 0}, settings) & ic::kCollidedBelow) != 0;
    }
    state.counters["grounded_rate"] = double(grounded) / double(state.iterations());
}

BENCHMARK(Probe);
BENCHMARK(RawProbe);
BENCHMARK(SphereCast);
BENCHMARK(RawSphereCast);
BENCHMARK(Overlap);
BENCHMARK(CharacterMove);

} // namespace

BENCHMARK_MAIN();
