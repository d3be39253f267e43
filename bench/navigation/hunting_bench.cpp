// 200 hunting enemies (chase on the navigation agents, the enemy controller) in
// the 200-building city, the player's robot walking a circle through it: one
// frame of behaviours, crowd and animation.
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
#include <random>

namespace ic {
namespace {

std::string HuntersScene(int count, const NavMesh& mesh) {
    std::string extra =
        R"(, {"name": "Robot", "position": [0, 0, 60]}, {"name": "Bike", "position": [0, 0, 60]},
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
        extra += R"(, {"name": ")" + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(hit.x) +
                 ",0," + std::to_string(hit.z) + R"(], "components": [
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

void BM_HuntersFrame(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Assets::SetRoot(IC_SOURCE_DIR "/assets");
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    RegisterNavigationTypes();
    RegisterRenderTypes(); // the shots' looks load; nothing is drawn without a render subsystem
    game::RegisterCombatTypes();
    game::Transformation::Register();
    game::RegisterChaseTypes();
    NavMesh mesh;
    std::string error;
    mesh.Build(InputOf(City()), NavMeshBuildSettings(), error);

    Engine engine;
    engine.AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
    engine.AddSubsystem(std::make_unique<NavigationSubsystem>());
    engine.AddSubsystem(std::make_unique<AnimationSubsystem>());
    if (!engine.LoadSceneFromText(HuntersScene(int(state.range(0)), mesh), "city", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Transform& robot = engine.Find("Robot")->transform();
    double t = 0;
    auto step = [&] {
        t += 1.0 / 60.0;
        const float a = float(t) * 0.05f; // 3 m/s on a 60 m circle
        robot.setPosition(Vec3(std::sin(a), 0, std::cos(a)) * 60.0f);
        engine.Tick(1.0f / 60.0f);
    };
    for (int i = 0; i < 300; ++i)
        step(); // the hunt is on
    for (auto _ : state)
        step();
    int walking = 0;
    for (auto* c : engine.FindObjectsOfType<game::chase>())
        walking += c->navAgent() && glm::length(c->navAgent()->velocity()) > 0.5f;
    state.counters["walking"] = walking;
    // Shots in flight at the end: the frame includes their physics and hits.
    state.counters["projectiles"] = double(engine.FindObjectsOfType<kit::Projectile>().size());
}
// 100 is the free-battle load (goal: game logic and physics under 2 ms a frame, rendering aside).
BENCHMARK(BM_HuntersFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ic

BENCHMARK_MAIN();
