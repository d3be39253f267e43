// N hunting enemies (chase on the navigation agents, the enemy controller, a gun
// each) in the 200-building city around the player's robot, which stands still
// near the middle with a collider that the shots strike: one frame of behaviours,
// crowd, animation and physics with the shots in flight (rendering aside).
//
// Timed only in a steady state: the hunt runs until the number of enemies firing
// and walking has stopped changing (it changes by at most 1% of N over 5 s of game
// time, after at least 15 s), then a fixed 600 frames are timed, so the mean does
// not depend on how long the benchmark library decides to run. Counters: enemies
// attacking (firing), walking and doing neither at the end of the timing, those of
// them waiting in line behind others (queued, held by the crowd), the attackers at
// its start, and the shots in flight.
//
//   hunting_bench [--enemies=50,100,200,400] [benchmark options]
#include "bench/navigation/city.h"
#include "engine/animation/animation_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "game/combat/register_combat.h"
#include "game/core/global_scripts.h"
#include "game/enemies/chase.h"
#include "game/enemies/register_chase.h"
#include "game/player/transformation.h"
#include "packages/weapons/projectile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ic {
namespace {

std::string Vec(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

std::string HuntersScene(int count, const NavMesh& mesh, Vec3 player) {
    std::string extra = R"(, {"name": "Robot", "tag": "Player", "position": )" + Vec(player) + R"(, "components": [
          {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
          {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2, "center": [0, 1, 0]}}]},
        {"name": "Bike", "position": )" + Vec(player) + R"(},
        {"name": "Model", "active": false, "components": [
          {"type": "Animator", "fields": {"controller": "animation/transformation.controller.json"}}]},
        {"name": "GameManager", "tag": "GameManger", "components": [{"type": "Transformation",
          "fields": {"Player": "Robot", "Bike": "Bike", "Robot": "Robot", "TransformationObject": "Model"}}]})";
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> xz(-98, 98);
    for (int placed = 0; placed < count;) {
        Vec3 p(xz(rng), 0, xz(rng)), hit;
        if (!mesh.SamplePosition(p, Vec3(0.3f, 1, 0.3f), hit)) continue;
        const std::string name = "E" + std::to_string(placed++);
        extra += R"(, {"name": ")" + name + R"(", "tag": "Enemy", "position": )" + Vec(hit) + R"(, "components": [
            {"type": "Animator", "fields": {"controller": "animation/enemy.controller.json"}},
            {"type": "NavMeshAgent", "fields": {"speed": 4, "updateRotation": false}},
            {"type": "chase", "fields": {"roboweapon": ")" +
                 name + R"(/Gun"}}],
          "children": [{"name": "Gun", "position": [0, 1.4, 0.6], "components": [
            {"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/enemy_bullet.json",
                                                  "fireInterval": 0.6, "unlimitedAmmo": true}},
            {"type": "WeaponController", "fields": {"weapons": [")" +
                 name + R"(/Gun"]}}]}]})";
    }
    return SceneOf(City(), extra);
}

struct Census {
    int attacking = 0, walking = 0, queued = 0;
};

Census Count(Engine& engine) {
    Census c;
    for (auto* e : engine.FindObjectsOfType<game::chase>()) {
        Animator* a = e->animator();
        if (!a) continue;
        c.attacking += a->GetBool("isAttacking");
        c.walking += a->GetBool("isWalking");
        if (const NavMeshAgent* agent = e->navAgent()) c.queued += agent->isQueued();
    }
    return c;
}

constexpr int kTimedFrames = 600;

void BM_HuntersFrame(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Assets::SetRoot(IC_SOURCE_DIR "/assets");
    static bool registered = [] {
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterNavigationTypes();
        RegisterRenderTypes(); // the shots' looks load; nothing is drawn without a render subsystem
        game::RegisterCombatTypes();
        game::Transformation::Register();
        game::RegisterChaseTypes();
        return true;
    }();
    (void)registered;
    const int count = int(state.range(0));
    NavMesh mesh;
    std::string error;
    mesh.Build(InputOf(City()), NavMeshBuildSettings(), error);
    Vec3 player(0, 0, 0);
    mesh.SamplePosition(Vec3(0, 0, 0), Vec3(10, 2, 10), player);

    Engine engine;
    engine.AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
    engine.AddSubsystem(std::make_unique<NavigationSubsystem>());
    engine.AddSubsystem(std::make_unique<AnimationSubsystem>());
    if (!engine.LoadSceneFromText(HuntersScene(count, mesh, player), "city", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto frame = [&] { engine.Tick(1.0f / 60.0f); };
    // Warm-up: at least 15 s of game time, then until 5 s pass with the census steady.
    std::vector<Census> history;
    const int window = 300, tolerance = std::max(1, count / 100);
    for (int i = 0; i < 60 * 60; ++i) {
        frame();
        history.push_back(Count(engine));
        if (i < 900) continue;
        const Census& now = history.back();
        bool steady = true;
        for (size_t k = history.size() - window; k < history.size() && steady; ++k)
            steady = std::abs(history[k].attacking - now.attacking) <= tolerance &&
                     std::abs(history[k].walking - now.walking) <= tolerance;
        if (steady) break;
    }
    const int warmup = int(history.size());
    const Census start = Count(engine);
    for (auto _ : state)
        frame();
    const Census end = Count(engine);
    state.counters["attacking_at_start"] = start.attacking;
    state.counters["attacking"] = end.attacking;
    state.counters["walking"] = end.walking;
    state.counters["queued"] = end.queued;
    state.counters["neither"] = count - end.attacking - end.walking;
    state.counters["shots"] = double(engine.FindObjectsOfType<kit::Projectile>().size());
    state.counters["warmup_frames"] = warmup;
}

} // namespace
} // namespace ic

// --enemies=A,B,... picks the enemy counts (50, 100, 200 and 400 by default).
int main(int argc, char** argv) {
    std::vector<int> counts = {50, 100, 200, 400};
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--enemies=", 0) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        counts.clear();
        std::stringstream list(a.substr(10));
        for (std::string item; std::getline(list, item, ',');) {
            char* end = nullptr;
            const long n = std::strtol(item.c_str(), &end, 10);
            if (item.empty() || *end || n < 1 || n > 5000) {
                std::fprintf(stderr, "hunting_bench: --enemies: '%s' is not a count from 1 to 5000\n", item.c_str());
                return 2;
            }
            counts.push_back(int(n));
        }
    }
    argc = kept;
    auto* b = benchmark::RegisterBenchmark("BM_HuntersFrame", ic::BM_HuntersFrame);
    for (int n : counts) b->Arg(n);
    b->Iterations(ic::kTimedFrames)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
