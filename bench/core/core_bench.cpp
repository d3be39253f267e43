// Frame costs of the engine core.
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ic;

struct EmptyUpdate : Behaviour {
    void Update() override {}
};
struct Waiter : Behaviour {
    void Fire() {}
};

void RegisterOnce() {
    static bool done = [] {
        Registry::Get().Component<EmptyUpdate>("EmptyUpdate");
        Registry::Get().Component<Waiter>("Waiter").Handler("Fire", &Waiter::Fire);
        Log::SetStderrLevel(LogLevel::Error);
        return true;
    }();
    (void)done;
}

// One frame over 10,000 behaviours whose per-frame step does nothing.
void BM_FrameOverEmptyBehaviours(benchmark::State& state) {
    RegisterOnce();
    Engine engine;
    std::string err;
    engine.LoadSceneFromText(R"({"objects": []})", "bench", err);
    for (int i = 0; i < state.range(0); ++i) engine.CreateObject("B")->AddComponent<EmptyUpdate>();
    engine.Tick(0.016f); // Start everything
    for (auto _ : state) engine.Tick(1.0f / 60);
    state.counters["behaviours"] = double(state.range(0));
}
BENCHMARK(BM_FrameOverEmptyBehaviours)->Arg(10000)->Unit(benchmark::kMillisecond);

// One frame with 10,000 delayed calls pending, none due.
void BM_FrameWithPendingDelayedCalls(benchmark::State& state) {
    RegisterOnce();
    Engine engine;
    std::string err;
    engine.LoadSceneFromText(R"({"objects": []})", "bench", err);
    auto* w = engine.CreateObject("W")->AddComponent<Waiter>();
    for (int i = 0; i < state.range(0); ++i) w->Invoke("Fire", 1e6f + float(i));
    for (auto _ : state) engine.Tick(1.0f / 60);
    state.counters["pending"] = double(engine.pendingInvokes());
}
BENCHMARK(BM_FrameWithPendingDelayedCalls)->Arg(10000)->Unit(benchmark::kMillisecond);

// Loading a scene file of 5,000 objects (parse, build, resolve references, wake).
void BM_LoadSceneOf5000Objects(benchmark::State& state) {
    RegisterOnce();
    Json objects = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json parent = {{"name", "P" + std::to_string(i)},
                       {"position", {i, 0, 0}},
                       {"components", Json::array({{{"type", "Waiter"}}})}};
        Json kids = Json::array();
        for (int k = 0; k < 4; ++k)
            kids.push_back({{"name", "C" + std::to_string(k)}, {"position", {0, k, 0}}, {"rotation", {0, 90, 0}}});
        parent["children"] = kids;
        objects.push_back(parent);
    }
    std::string text = Json{{"objects", objects}}.dump();
    Engine engine;
    for (auto _ : state) {
        std::string err;
        if (!engine.LoadSceneFromText(text, "bench", err)) state.SkipWithError(err.c_str());
    }
    state.counters["objects"] = 5000;
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_LoadSceneOf5000Objects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
