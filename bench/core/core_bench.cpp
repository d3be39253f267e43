// Frame costs of the engine core.
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace ic;

struct EmptyUpdate : Behaviour {
    void Update() override {}
};
struct Waiter : Behaviour {
    void Fire() {}
};
struct Linker : Behaviour {
    Ref<GameObject> near, far;
    Ref<Waiter> waiter;
};

void RegisterOnce() {
    static bool done = [] {
        Registry::Get().Component<EmptyUpdate>("EmptyUpdate");
        Registry::Get().Component<Waiter>("Waiter").Handler("Fire", &Waiter::Fire);
        Registry::Get()
            .Component<Linker>("Linker")
            .Field("near", &Linker::near)
            .Field("far", &Linker::far)
            .Field("waiter", &Linker::waiter);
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

// Loading a scene file of 5,000 objects from disk (read, parse, build, resolve
// references, wake): 1,000 roots with a behaviour each and four children; every
// behaviour holds two references, one by path to a child of the root before it and
// one by id to a root 500 places away, and a reference to a component.
void BM_LoadSceneOf5000Objects(benchmark::State& state) {
    RegisterOnce();
    Json objects = Json::array();
    for (int i = 0; i < 1000; ++i) {
        const std::string prev = "P" + std::to_string((i + 999) % 1000);
        Json parent = {{"name", "P" + std::to_string(i)},
                       {"id", "p" + std::to_string(i)},
                       {"position", {i, 0, 0}},
                       {"components",
                        Json::array({{{"type", "Waiter"}},
                                     {{"type", "Linker"},
                                      {"fields",
                                       {{"near", prev + "/C2"},
                                        {"far", "#p" + std::to_string((i + 500) % 1000)},
                                        {"waiter", prev}}}}})}};
        Json kids = Json::array();
        for (int k = 0; k < 4; ++k)
            kids.push_back({{"name", "C" + std::to_string(k)}, {"position", {0, k, 0}}, {"rotation", {0, 90, 0}}});
        parent["children"] = kids;
        objects.push_back(parent);
    }
    const std::string text = Json{{"objects", objects}}.dump(1);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ic_core_bench_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file, std::ios::binary) << text;
    Engine engine;
    int resolved = 0;
    for (auto _ : state) {
        std::string err;
        if (!engine.LoadSceneNow(file.string(), err)) state.SkipWithError(err.c_str());
        state.PauseTiming();
        engine.LoadSceneFromText(R"({"objects": []})", "empty", err); // unloading is not timed
        state.ResumeTiming();
    }
    std::string err;
    engine.LoadSceneNow(file.string(), err); // once more, to count what it resolved
    for (auto* l : engine.FindObjectsOfType<Linker>()) resolved += (l->near.get() != nullptr) + (l->far.get() != nullptr) + (l->waiter.get() != nullptr);
    std::filesystem::remove(file);
    state.counters["objects"] = double(engine.roots().size() * 5);
    state.counters["references"] = resolved;
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_LoadSceneOf5000Objects)->Unit(benchmark::kMillisecond);

// A scene of N objects (a fifth of them roots with four children each, every root with a
// behaviour and a pending delayed call): loading it, then unloading it by loading an empty
// scene. Both grow linearly with N.
std::string SceneOf(int64_t objects) {
    Json list = Json::array();
    for (int64_t i = 0; i < objects / 5; ++i) {
        Json kids = Json::array();
        for (int k = 0; k < 4; ++k) kids.push_back({{"name", "C"}, {"position", {0, k, 0}}});
        list.push_back({{"name", "P"}, {"components", Json::array({{{"type", "Waiter"}}})}, {"children", kids}});
    }
    return Json{{"objects", list}}.dump();
}

void BM_SceneLoad(benchmark::State& state) {
    RegisterOnce();
    const std::string text = SceneOf(state.range(0));
    Engine engine;
    for (auto _ : state) {
        std::string err;
        if (!engine.LoadSceneFromText(text, "bench", err)) state.SkipWithError(err.c_str());
        state.PauseTiming();
        engine.LoadSceneFromText(R"({"objects": []})", "bench", err);
        state.ResumeTiming();
    }
    state.counters["objects"] = double(state.range(0));
}
BENCHMARK(BM_SceneLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SceneTeardown(benchmark::State& state) {
    RegisterOnce();
    const std::string text = SceneOf(state.range(0));
    Engine engine;
    for (auto _ : state) {
        std::string err;
        state.PauseTiming();
        engine.LoadSceneFromText(text, "bench", err);
        for (GameObject* root : engine.roots()) root->GetComponent<Waiter>()->Invoke("Fire", 60.0f);
        state.ResumeTiming();
        engine.LoadSceneFromText(R"({"objects": []})", "bench", err);
    }
    state.counters["objects"] = double(state.range(0));
}
BENCHMARK(BM_SceneTeardown)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
