// Dropping boxes: the same scene through the engine's physics layer (loaded from
// scene text by the engine, stepped by the physics subsystem) and built with Bullet
// directly, so the layer's overhead shows as a ratio.
//
// Scene: a 200 x 200 m ground (0.5 m thick), 16 obstacles of 16 x 4 x 16 m, N boxes of
// 1 m dropped in columns of ten; 3000 steps of 1/60 s; sleeping on and off.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Steps per timed run, 50 simulated seconds at 1/60 s each. Both sides loop over this count and
// Record divides by it, so the two figures stay comparable.
constexpr int kSteps = 3000;
constexpr float kDt = 1.0f / 60.0f;

struct Placement {
    ic::Vec3 position;
    ic::Vec3 size;
};

// Centres fall at -72, -24, 24 and 72 on x and z. A height of 4 centred at y = 2 puts each base on
// the ground's top face at y = 0.
std::vector<Placement> Obstacles() {
    std::vector<Placement> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.push_back({{-72.0f + 48.0f * i, 2.0f, -72.0f + 48.0f * j}, {16, 4, 16}});
    return out;
}

// Columns of ten boxes on a square grid 4 m apart, the lowest 5 m up, 1.2 m between boxes.
std::vector<ic::Vec3> Boxes(int n) {
    std::vector<ic::Vec3> out;
    // Rounds up, so a last column may hold fewer than ten boxes. The loop below finds the smallest
    // square grid that fits: 100 boxes give 10 columns and side 4, 1000 give 100 columns and side
    // 10.
    const int columns = (n + 9) / 10;
    int side = 1;
    while (side * side < columns) ++side;
    for (int c = 0; c < columns; ++c) {
        // Centres the grid on the origin: with side 4, x runs from -6 to 6. With side 10 it
        // reaches 18, so the four corner columns stand over the obstacles at 24, whose tops at y =
        // 4 are half a metre below the lowest box.
        const float x = (float(c % side) - 0.5f * float(side - 1)) * 4.0f;
        const float z = (float(c / side) - 0.5f * float(side - 1)) * 4.0f;
        // The 1.2 m is measured between centres, so 1 m cubes start with 0.2 m gaps and do not
        // touch. The size check ends a partly filled last column.
        for (int k = 0; k < 10 && int(out.size()) < n; ++k) out.push_back({x, 5.0f + 1.2f * float(k), z});
    }
    return out;
}

std::string Vec(ic::Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// The scene in the engine's scene format.
std::string SceneText(int n) {
    std::string s = R"({"objects": [{"name": "Ground", "position": [0, -0.25, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [200, 0.5, 200]}}]})";
    int i = 0;
    for (const Placement& o : Obstacles())
        s += R"(, {"name": "Obstacle)" + std::to_string(i++) + R"(", "position": )" + Vec(o.position) +
             R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + Vec(o.size) + "}}]}";
    i = 0;
    // Angular drag is set to zero to match the Bullet side, which leaves its bodies at the
    // library's default of no damping.
    for (const ic::Vec3& p : Boxes(n))
        s += R"(, {"name": "Box)" + std::to_string(i++) + R"(", "position": )" + Vec(p) +
             R"(, "components": [{"type": "Rigidbody", "fields": {"angularDrag": 0}}, {"type": "BoxCollider"}]})";
    return s + "]}";
}

// Filled by both benchmarks and read by main after they finish. A repeated case overwrites its
// earlier figure.
std::map<std::tuple<int, bool, bool>, double>& Results() { // (n, sleeping, ours) -> ms per step
    static std::map<std::tuple<int, bool, bool>, double> r;
    return r;
}

// Takes the seconds of one whole run, averaged over iterations: 3 s over 3000 steps is recorded as
// 1 ms.
void Record(benchmark::State& state, int n, bool sleeping, bool ours, double seconds) {
    const double ms = seconds * 1000.0 / kSteps;
    Results()[{n, sleeping, ours}] = ms;
    state.counters["ms_per_step"] = ms;
}

void Layer(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool sleeping = state.range(1) != 0;
    ic::RegisterPhysicsTypes();
    ic::Log::SetStderrLevel(ic::LogLevel::Error);
    const std::string scene = SceneText(n);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<ic::Engine>();
        ic::PhysicsSettings settings;
        settings.sleeping = sleeping;
        auto* physics = engine->AddSubsystem(std::make_unique<ic::PhysicsSubsystem>(settings));
        std::string error;
        if (!engine->LoadSceneFromText(scene, "drop", error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Called before the clock starts, so its cost stays out of the per-step figure.
        physics->Sync();
        state.ResumeTiming();
        // A separate clock covers just the stepping loop, because the printed ratio needs a number
        // the benchmark body can read itself.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) physics->FixedStep(kDt);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        size_t awake = 0;
        physics->world().ForEachAwakeBody([&](ic::BodyId) { ++awake; });
        state.counters["awake_at_end"] = double(awake);
        // The engine owns the physics subsystem, so the awake count has to be read before this.
        // Timing is paused to leave teardown out.
        engine.reset();
        state.ResumeTiming();
    }
    Record(state, n, sleeping, true, total / double(state.iterations()));
}

void Raw(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool sleeping = state.range(1) != 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        // Mass 0 makes a Bullet body static, so its inertia stays zero. Bodies keep plain pointers
        // to their shapes, which the shapes vector must outlive them to hold.
        auto add = [&](btCollisionShape* shape, float mass, btVector3 pos) {
            btVector3 inertia(0, 0, 0);
            if (mass > 0) shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform.setOrigin(pos);
            bodies.push_back(std::make_unique<btRigidBody>(info));
            if (mass > 0 && !sleeping) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
        };
        // Bullet takes half extents, so this is the 200 x 0.5 x 200 ground of the scene text.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.25f, 100)));
        add(shapes.back().get(), 0, btVector3(0, -0.25f, 0));
        for (const Placement& o : Obstacles()) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(o.size.x, o.size.y, o.size.z) * 0.5f));
            add(shapes.back().get(), 0, btVector3(o.position.x, o.position.y, o.position.z));
        }
        for (const ic::Vec3& p : Boxes(n)) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            add(shapes.back().get(), 1, btVector3(p.x, p.y, p.z));
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Zero substeps makes Bullet advance by exactly the given time in one step, with no
        // accumulator or interpolation, so each call matches one FixedStep.
        for (int i = 0; i < kSteps; ++i) world.stepSimulation(kDt, 0, kDt);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        size_t awake = 0;
        // Static bodies have zero inverse mass, which keeps the ground and obstacles out of the
        // count.
        for (auto& b : bodies) awake += (b->getInvMass() > 0 && b->isActive()) ? 1 : 0;
        state.counters["awake_at_end"] = double(awake);
        // The bodies are destroyed before the world, being declared after it, so they must leave
        // it first or its destructor would touch freed memory.
        for (auto& b : bodies) world.removeRigidBody(b.get());
        state.ResumeTiming();
    }
    Record(state, n, sleeping, false, total / double(state.iterations()));
}

// Argument order must match range(0) and range(1) in both benchmarks. One iteration is enough, as
// it already holds 3000 steps.
void Cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"boxes", "sleeping"});
    for (int n : {100, 1000})
        for (int sleep : {1, 0}) b->Args({n, sleep});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Raw)->Apply(Cases);
BENCHMARK(Layer)->Apply(Cases);

} // namespace

// Replaces the library's stock main so that the comparison table can be printed once both sides
// have run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-6s %-9s %12s %12s %7s\n", "boxes", "sleeping", "raw ms/step", "layer ms/step", "ratio");
    for (int n : {100, 1000})
        for (bool sleep : {true, false}) {
            auto raw = Results().find({n, sleep, false});
            auto ours = Results().find({n, sleep, true});
            // A command-line filter can leave one side unrun, and such a pair has no ratio to
            // print.
            if (raw == Results().end() || ours == Results().end()) continue;
            // Layer time over raw time: 1.2 ms against 1.0 ms prints 1.20, a 20 percent overhead.
            std::printf("%-6d %-9s %12.3f %12.3f %7.2f\n", n, sleep ? "on" : "off", raw->second, ours->second,
                        ours->second / raw->second);
        }
    return 0;
}
