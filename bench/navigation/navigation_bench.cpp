// Navigation costs: building the mesh of a city level and a frame of agents hunting
// moving targets.
//
//   BM_BuildCityMesh/T ...... 200 buildings over 200 x 200 m, mesh build alone, T workers
//   BM_BuildWideCityMesh/T .. 600 x 600 m with 84 buildings (the gameplay levels), T workers
//   BM_RebuildCityScene ..... the same city as scene colliders: collect + build (scene load),
//                             one building moved a centimetre before each so nothing is reused
//   BM_CityFrame/50 ......... one engine frame with 50 agents re-targeted every frame
// Our agents beside a plain Detour crowd on the peers' scene: bench/peer/peer_bench.cpp.
#include "bench/navigation/city.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>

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

// Each rebuild moves one building by a centimetre first: the same colliders would give
// the same input, and the subsystem keeps a mesh whose input has not changed.
void BM_RebuildCityScene(benchmark::State& state) {
    World w(SceneOf(City()));
    Transform& moved = w.engine->Find("B0")->transform();
    const Vec3 home = moved.position();
    int built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moved.setPosition(home + Vec3(built % 2 ? 0.0f : 0.01f, 0, 0));
        PhysicsSubsystem::TryGet()->Sync();
        state.ResumeTiming();
        if (!w.nav->Rebuild()) state.SkipWithError("no mesh");
        built += !w.nav->lastMeshFromCache();
    }
    state.counters["built"] = built;
    state.counters["polygons"] = w.nav->mesh().polygonCount();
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
    int moving = 0;
    for (auto* c : w.engine->FindObjectsOfType<CircleChaser>()) moving += glm::length(c->agent->velocity()) > 0.5f;
    state.counters["agents"] = double(circles.size());
    state.counters["moving"] = moving;
}
BENCHMARK(BM_CityFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);


} // namespace
} // namespace ic

BENCHMARK_MAIN();
