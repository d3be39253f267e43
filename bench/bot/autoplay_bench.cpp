// One frame of a shipped level while the bot plays it: behaviours, physics,
// navigation, animation, UI layout and the bot's own look at the scene, through
// the game executable's own subsystems. Headless: nothing is drawn.
//
// Each benchmark plays one level from its play button to its end (or a frame
// budget) and reports the mean and worst cost of the frames in play.
#include "app/autoplay.h"
#include "app/subsystems.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/global_scripts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace ic::app {
namespace {

void BM_AutoplayedLevel(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    Assets::SetRoot(IC_SOURCE_DIR "/assets");
    static bool registered = false;
    if (!registered) {
        RegisterAllTypes();
        registered = true;
    }
    const int level = int(state.range(0));
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ic_autoplay_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);

    for (auto _ : state) {
        Options o;
        o.headless = true;
        Engine engine;
        RunContext ctx{o, data.string()};
        std::string err;
        if (!AddSubsystems(engine, ctx, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        engine.AddSubsystem(std::make_unique<PrefsSubsystem>(data.string()));
        PlayerPrefs::SetInt("Mode", level == 10 ? 2 : 0); // free battle is its own mode
        game::GlobalScripts::CurrLevelIndex = level;
        if (!engine.LoadBuildSettings("build.json", err) || !engine.LoadSceneNow("GamePlay_GC02", err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        AutoplaySettings s;
        s.seed = 7;
        Autoplay bot(engine, s);
        constexpr float kDt = 1.0f / 60.0f;
        constexpr int kBudget = 60 * 120; // two minutes of play at most
        double total = 0, worst = 0;
        int played = 0;
        for (int f = 0; f < kBudget + 600 && played < kBudget && !engine.quitRequested(); ++f) {
            if (!bot.Step(err)) {
                state.SkipWithError(err.c_str());
                return;
            }
            GameObject* hud = engine.Find("HUDCanvas");
            const bool inPlay = engine.timeScale > 0 && hud && hud->activeInHierarchy() &&
                                !engine.Find("Canvas/SuccessPanel") && !engine.Find("Canvas/FailedPanel");
            const auto t0 = std::chrono::steady_clock::now();
            engine.Tick(kDt);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (inPlay && f > 60) { // past the first frames' mesh check and Starts
                total += ms;
                worst = std::max(worst, ms);
                ++played;
            }
            if (bot.levelsWon() + bot.levelsLost() > 0) break;
        }
        engine.Shutdown();
        state.SetIterationTime(total / 1000.0);
        state.counters["frames"] = played;
        state.counters["ms_per_frame"] = played ? total / played : 0;
        state.counters["worst_ms"] = worst;
        state.counters["won"] = bot.levelsWon();
    }
    std::filesystem::remove_all(data);
}

// Level index 4 (three robots), 2 (city hunters, then a goal), 7 (eight jets), 10 (free battle).
BENCHMARK(BM_AutoplayedLevel)->Arg(4)->Arg(2)->Arg(7)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ic::app
BENCHMARK_MAIN();
