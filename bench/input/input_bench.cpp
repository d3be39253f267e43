// Cost of one input frame: the shipped configuration, ten fingers moving and a
// few key presses per frame.
#include "engine/input/input.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times injecting events, BeginFrame, two queries and EndFrame as one input frame. The fingers are
// put down in an untimed frame first, so the timed ones only move them.
void BM_InputFrame(benchmark::State& state) {
    ic::Input input;
    input.LoadConfig(std::string(IC_SOURCE_DIR) + "/assets/input.json");
    // Keeps the injected pointer from counting as one more finger.
    input.SetMouseAsTouch(false);
    const int fingers = int(state.range(0));
    for (int f = 0; f < fingers; ++f) input.InjectTouch(f, ic::TouchPhase::Began, 10.0f * f, 10);
    input.BeginFrame(1.0f / 60);
    input.EndFrame();
    float x = 0;
    bool down = false;
    for (auto _ : state) {
        x += 1;
        // Flipping each frame makes both keys change state every time, pressed on odd frames and
        // released on even ones.
        down = !down;
        for (int f = 0; f < fingers; ++f) input.InjectTouch(f, ic::TouchPhase::Moved, 10.0f * f + x, 10);
        input.InjectKey("w", down);
        input.InjectKey("space", down);
        input.InjectPointer(x, 100);
        input.BeginFrame(1.0f / 60);
        benchmark::DoNotOptimize(input.GetAxis("Horizontal"));
        benchmark::DoNotOptimize(input.GetButtonDown("Jump"));
        input.EndFrame();
    }
}
BENCHMARK(BM_InputFrame)->Arg(0)->Arg(10);

} // namespace

BENCHMARK_MAIN();
