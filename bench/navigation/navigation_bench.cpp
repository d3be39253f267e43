// Navigation costs: building the mesh of a city level, a frame of agents hunting
// moving targets, and our agents beside a bare Detour crowd on the same mesh.
//
//   BM_BuildCityMesh/T ...... 200 buildings over 200 x 200 m, mesh build alone, T workers
//   BM_BuildWideCityMesh/T .. 600 x 600 m with 84 buildings (the gameplay levels), T workers
//   BM_RebuildCityScene ..... the same city as scene colliders: collect + build (scene load)
//   BM_CityFrame/50 ......... one engine frame with 50 agents re-targeted every frame
//   BM_Circles/M ............ M agents, 16 blocks of 16 x 4 x 16 m, each re-targeted every
//                             frame to its own point moving on a circle at 1.5 m/s,
//                             agent speed 4 m/s, 3,000 steps of 1/60 s: our layer
//   BM_CirclesRawDetour/M ... the same with dtCrowd driven directly
#include "bench/navigation/city.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ic {
namespace {

// Argument: worker threads (0 = the default, one per core up to 8).
void BM_BuildCityMesh(benchmark::State& state) {
    const NavMeshInput in = InputOf(City());
    NavMeshBuildSettings settings;
    settings.buildThreads = int(state.range(0));
    NavMesh mesh;
    for (auto _ : state) {
        std::string error;
        if (!mesh.Build(in, settings, error)) state.SkipWithError(error.c_str());
    }
    state.counters["tiles"] = mesh.tileCount();
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_BuildCityMesh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The gameplay levels' size: 600 x 600 m with 84 buildings. Argument: worker threads.
void BM_BuildWideCityMesh(benchmark::State& state) {
    const NavMeshInput in = InputOf(WideCity(), 600);
    NavMeshBuildSettings settings;
    settings.buildThreads = int(state.range(0));
    NavMesh mesh;
    for (auto _ : state) {
        std::string error;
        if (!mesh.Build(in, settings, error)) state.SkipWithError(error.c_str());
    }
    state.counters["tiles"] = mesh.tileCount();
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_BuildWideCityMesh)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

struct World {
    std::unique_ptr<Engine> engine;
    NavigationSubsystem* nav = nullptr;
    explicit World(const std::string& sceneText) {
        static bool registered = false;
        if (!registered) {
            RegisterPhysicsTypes();
            RegisterNavigationTypes();
            registered = true;
        }
        Log::SetStderrLevel(LogLevel::Error);
        engine = std::make_unique<Engine>();
        engine->AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
        nav = engine->AddSubsystem(std::make_unique<NavigationSubsystem>());
        std::string error;
        if (!engine->LoadSceneFromText(sceneText, "city", error)) Log::Error(error);
    }
};

void BM_RebuildCityScene(benchmark::State& state) {
    World w(SceneOf(City()));
    for (auto _ : state)
        if (!w.nav->Rebuild()) state.SkipWithError("no mesh");
    state.counters["firstLoadMs"] = w.nav->lastBuildMilliseconds();
}
BENCHMARK(BM_RebuildCityScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// Agent i walks towards a point that circles around its own centre.
struct Circle {
    Vec3 centre;
    float radius, phase;
    Vec3 At(double t) const {
        const float a = phase + float(t) * 1.5f / radius; // 1.5 m/s along the circle
        return centre + Vec3(std::cos(a), 0, std::sin(a)) * radius;
    }
};

std::vector<Circle> Circles(int n, const NavMesh& mesh, std::vector<Vec3>& starts) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-95, 95), r(4, 12), ph(0, 6.28f);
    std::vector<Circle> out;
    starts.clear();
    while (int(out.size()) < n) {
        Vec3 c(xz(rng), 0, xz(rng)), s(xz(rng), 0, xz(rng)), hit;
        if (!mesh.SamplePosition(c, Vec3(0.5f, 2, 0.5f), hit) ||
            !mesh.SamplePosition(s, Vec3(0.5f, 2, 0.5f), hit))
            continue;
        out.push_back({c, r(rng), ph(rng)});
        starts.push_back(hit);
    }
    return out;
}

// Sets its agent's destination to its circle point every frame.
class CircleChaser : public Behaviour {
  public:
    Circle circle{};
    NavMeshAgent* agent = nullptr;
    void Update() override { agent->SetDestination(circle.At(Time::time())); }
};

void BM_CityFrame(benchmark::State& state) {
    World w(SceneOf(City()));
    Registry::Get().Component<CircleChaser>("CircleChaser");
    std::vector<Vec3> starts;
    const std::vector<Circle> circles = Circles(int(state.range(0)), w.nav->mesh(), starts);
    for (size_t i = 0; i < circles.size(); ++i) {
        GameObject* o = w.engine->CreateObject("Agent" + std::to_string(i));
        o->transform().setPosition(starts[i]);
        auto* agent = o->AddComponent<NavMeshAgent>();
        agent->speed = 4;
        auto* chaser = o->AddComponent<CircleChaser>();
        chaser->circle = circles[i];
        chaser->agent = agent;
    }
    for (int i = 0; i < 120; ++i)
        w.engine->Tick(1.0f / 60.0f); // paths found, crowd moving
    for (auto _ : state)
        w.engine->Tick(1.0f / 60.0f);
}
BENCHMARK(BM_CityFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

constexpr int kSteps = 3000;
constexpr float kStep = 1.0f / 60.0f;

void BM_Circles(benchmark::State& state) {
    World w(SceneOf(SixteenBlocks()));
    Registry::Get().Component<CircleChaser>("CircleChaser");
    std::vector<Vec3> starts;
    const std::vector<Circle> circles = Circles(int(state.range(0)), w.nav->mesh(), starts);
    for (size_t i = 0; i < circles.size(); ++i) {
        GameObject* o = w.engine->CreateObject("Agent" + std::to_string(i));
        o->transform().setPosition(starts[i]);
        auto* agent = o->AddComponent<NavMeshAgent>();
        agent->speed = 4;
        auto* chaser = o->AddComponent<CircleChaser>();
        chaser->circle = circles[i];
        chaser->agent = agent;
    }
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i)
            w.engine->Tick(kStep);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["msPerStep"] = total / double(state.iterations()) / kSteps;
}
BENCHMARK(BM_Circles)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CirclesRawDetour(benchmark::State& state) {
    NavMesh mesh;
    std::string error;
    NavMeshBuildSettings settings;
    if (!mesh.Build(InputOf(SixteenBlocks()), settings, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int n = int(state.range(0));
    std::vector<Vec3> starts;
    const std::vector<Circle> circles = Circles(n, mesh, starts);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(n, 2.0f, mesh.detourMesh());
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 4.0f;
        p.collisionQueryRange = 6.0f;
        p.pathOptimizationRange = 15.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        ids.push_back(crowd->addAgent(&starts[size_t(i)].x, &p));
    }
    const dtNavMeshQuery* q = crowd->getNavMeshQuery();
    const float ext[3] = {2, 4, 2};
    double total = 0, t = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) {
            t += kStep;
            for (int i = 0; i < n; ++i) {
                const Vec3 goal = circles[size_t(i)].At(t);
                dtPolyRef ref = 0;
                float nearest[3];
                q->findNearestPoly(&goal.x, ext, crowd->getFilter(0), &ref, nearest);
                if (ref) crowd->requestMoveTarget(ids[size_t(i)], ref, nearest);
            }
            crowd->update(kStep, nullptr);
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["msPerStep"] = total / double(state.iterations()) / kSteps;
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_CirclesRawDetour)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ic

BENCHMARK_MAIN();
