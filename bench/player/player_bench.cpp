// One frame of the player robot walking with its camera: one physics step
// (0.02 s frames), the robot's behaviours, its animation and the camera rig,
// on flat ground; and the same frame in the full sandbox arena.
#include "engine/animation/animation_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_subsystem.h"
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "engine/ui/ui_subsystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace game {
void RegisterPlayerTypes();
void RegisterHealthTypes();
} // namespace game

namespace {

using namespace ic;

struct World {
    std::unique_ptr<Engine> engine;
    explicit World(const std::string& scene) {
        Log::SetStderrLevel(LogLevel::Error);
        Log::SetMinLevel(LogLevel::Info); // the per-step movement line is a debug line
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        engine = std::make_unique<Engine>();
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterAudioTypesIfAny();
        RegisterRenderTypes();
        ui::RegisterUITypes();
        game::RegisterPlayerTypes();
        game::RegisterHealthTypes();
        auto* input = engine->AddSubsystem(std::make_unique<InputSubsystem>(*engine));
        std::string error;
        input->Init(InputSystemDesc{.gamepads = false}, error);
        engine->AddSubsystem(std::make_unique<PhysicsSubsystem>());
        engine->AddSubsystem(std::make_unique<AnimationSubsystem>());
        if (!engine->LoadSceneNow(scene, error)) std::fprintf(stderr, "%s\n", error.c_str());
        Input::Get().InjectAxis("Vertical", 1);
        Input::Get().InjectAxis("Horizontal", 0.3f);
        for (int i = 0; i < 30; ++i) engine->Tick(0.02f);
    }
    ~World() { Input::Get().ClearInjected(); }
    static void RegisterAudioTypesIfAny();
};

} // namespace

#include "engine/audio/audio_source.h"
void World::RegisterAudioTypesIfAny() { ic::RegisterAudioTypes(); }

// Walks on; every 500 frames (10 s, about 8 m) the robot is put back where it
// started, outside the timing, so that it never walks off the ground.
static void RunFrames(benchmark::State& state, World& w) {
    GameObject* robot = w.engine->Find("Player/Robot");
    const Vec3 start = robot ? robot->transform().position() : Vec3(0);
    int frame = 0;
    float lowest = 0;
    for (auto _ : state) {
        w.engine->Tick(0.02f);
        if (++frame % 500 == 0 && robot) {
            state.PauseTiming();
            lowest = std::min(lowest, robot->transform().position().y);
            robot->transform().setPosition(start);
            state.ResumeTiming();
        }
    }
    state.counters["lowest_y"] = lowest; // stays near 0 while the robot walks on the ground
}

static void BM_RobotFrameOnFlatGround(benchmark::State& state) {
    World w(std::string(IC_SOURCE_DIR) + "/tests/game/player/fixtures/Flat.json");
    RunFrames(state, w);
}
BENCHMARK(BM_RobotFrameOnFlatGround)->Unit(benchmark::kMicrosecond);

static void BM_RobotFrameInTheSandbox(benchmark::State& state) {
    World w("RobotSandbox");
    RunFrames(state, w);
    state.counters["objects"] = double(w.engine->allObjects().size());
}
BENCHMARK(BM_RobotFrameInTheSandbox)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
