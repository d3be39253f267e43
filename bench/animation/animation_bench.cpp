// Animation cost per frame: 200 characters of 20 bones each, every one on a
// five-clip locomotion blend tree with damped parameters and an upper-body
// layer. Goal: one frame of all of them under 1 ms.
//   BM_EvaluateCharacters  the evaluation alone (controller instances, no scene)
//   BM_AnimatorFrame       Animator components on scene objects, stepped by the
//                          animation subsystem inside a whole engine frame
#include "engine/animation/animation_subsystem.h"
#include "engine/core/log.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ic {
namespace {

// Both benchmarks run the same generated controller. ControllerJson assembles it from clips that
// CycleClip keys for the bones in BonePaths. The first benchmark parses that JSON straight into
// instances; the second writes it to a scratch folder and has Animator components load it in a
// scene whose objects are built from the same paths, so clips and hierarchy name the same bones.
// Drive gives both the same parameter curves.
constexpr int kCharacters = 200;

// Each side adds eight bones, so 4 + 2 * 8 = 20. Paths start below the character object, which has
// Hips as its child.
std::vector<std::string> BonePaths() {
    std::vector<std::string> b = {"Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/Spine/Chest/Head"};
    for (const char* s : {"L", "R"}) {
        const std::string arm = std::string("Hips/Spine/Chest/Arm") + s;
        b.push_back(arm);
        b.push_back(arm + "/Forearm" + s);
        b.push_back(arm + "/Forearm" + s + "/Hand" + s);
        b.push_back(arm + "/Forearm" + s + "/Hand" + s + "/Finger" + s);
        const std::string leg = std::string("Hips/Leg") + s;
        b.push_back(leg);
        b.push_back(leg + "/Shin" + s);
        b.push_back(leg + "/Shin" + s + "/Foot" + s);
        b.push_back(leg + "/Shin" + s + "/Foot" + s + "/Toe" + s);
    }
    return b; // 20
}

// A looping clip keying every bone's rotation (and the hips' position) 17 times.
nlohmann::json CycleClip(float length, float amplitude, float phase, float distance) {
    nlohmann::json bones = nlohmann::json::object();
    const auto paths = BonePaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        nlohmann::json rot = nlohmann::json::array();
        for (int k = 0; k <= 16; ++k) {
            const float u = k / 16.0f;
            // Neighbouring bones are a tenth of a cycle apart. u runs from 0 to 1, a whole sine
            // period, so the first and last keys match and the loop has no jump.
            const float a = amplitude * std::sin(2 * kPi * (u + phase + 0.1f * float(i)));
            rot.push_back({u * length, a, 0.3f * a, 0});
        }
        bones[paths[i]]["rotation"] = rot;
    }
    nlohmann::json hips = nlohmann::json::array();
    // Two bobs per cycle: the height is 1.05 at k = 0, 0.95 at k = 4 and 1.05 again at k = 8.
    for (int k = 0; k <= 16; ++k) hips.push_back({k / 16.0f * length, 0, 1 + 0.05f * std::cos(4 * kPi * k / 16.0f), 0});
    bones["Hips"]["position"] = hips;
    // The root travels `distance` along z in one loop. The event's function name has to match the
    // handler registered for Stepper.
    return {{"length", length},
            {"loop", true},
            {"bones", bones},
            {"root", {{"position", {{0, 0, 0, 0}, {length, 0, 0, distance}}}}},
            {"events", {{{"time", length / 2}, {"function", "Footstep"}}}}};
}

nlohmann::json ControllerJson() {
    using J = nlohmann::json;
    J children = J::array();
    // Blend positions as (Turn, Forward). Child 0 sits at the origin and does not travel; child 2,
    // at (0, 1), covers 3 units in a 1.0 s clip.
    const float pos[5][2] = {{0, 0}, {0, 0.5f}, {0, 1}, {-1.6f, 0}, {1.6f, 0}};
    for (int i = 0; i < 5; ++i)
        children.push_back({{"position", {pos[i][0], pos[i][1]}}, {"clip", CycleClip(0.8f + 0.1f * i, 10.0f + 8 * i, 0.1f * i, 1.5f * i)}});
    J upper = CycleClip(1.0f, 30, 0.25f, 0);
    // Without a root track this clip brings no travel of its own to the upper layer.
    upper.erase("root");
    return {{"parameters", {{{"name", "Forward"}, {"type", "float"}}, {{"name", "Turn"}, {"type", "float"}}}},
            {"layers",
             {{{"name", "Base"},
               {"states", {{{"name", "Grounded"},
                            {"blendTree", {{"type", "2D"}, {"parameterX", "Turn"}, {"parameterY", "Forward"}, {"children", children}}}}}}},
              {{"name", "Upper"}, {"weight", 0.5}, {"mask", {"Hips/Spine/Chest"}}, {"states", {{{"name", "Wave"}, {"clip", upper}}}}}}}};
}

std::shared_ptr<AnimatorController> MakeController() {
    std::string err;
    auto c = ParseController(ControllerJson(), "bench", nullptr, err);
    if (!c) std::abort();
    return c;
}

// Taking the setter as a parameter lets the same curves drive a bare AnimatorInstance or an
// Animator component. Forward swings from 0 to 1 and Turn from -1.2 to 1.2, inside the blend
// tree's outermost positions.
void Drive(int i, int frame, float dt, auto&& setFloat) {
    // Each character steers differently over time.
    const float t = frame * dt + i * 0.37f;
    setFloat("Forward", 0.5f + 0.5f * std::sin(t * 0.7f), 0.1f, dt);
    setFloat("Turn", 1.2f * std::sin(t * 0.3f + i), 0.1f, dt);
}

void BM_EvaluateCharacters(benchmark::State& state) {
    auto ctrl = MakeController();
    std::vector<AnimatorInstance> chars;
    std::vector<AnimatorOutput> outs(kCharacters);
    chars.reserve(kCharacters);
    for (int i = 0; i < kCharacters; ++i) chars.emplace_back(ctrl);
    const float dt = 1.0f / 60;
    int frame = 0;
    // One iteration is one frame of all 200 characters. Instances and outputs are made before the
    // loop to keep their setup out of the timing.
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            Drive(i, frame, dt, [&](const char* n, float v, float d, float s) { chars[size_t(i)].SetFloat(n, v, d, s); });
            chars[size_t(i)].Update(dt, outs[size_t(i)]);
        }
        benchmark::DoNotOptimize(outs.back().pose.data());
        ++frame;
    }
    state.counters["characters"] = kCharacters;
    state.counters["bones"] = double(ctrl->bones.size());
}
BENCHMARK(BM_EvaluateCharacters)->Unit(benchmark::kMicrosecond);

// Steers its own Animator from inside the frame, so the parameter writes count towards the timed
// Tick. The Animator is looked up on the first Update and then kept.
class Stepper : public Behaviour {
  public:
    int index = 0;
    int frame = 0;
    Animator* animator = nullptr;
    void Update() override {
        if (!animator) animator = GetComponent<Animator>();
        Drive(index, frame++, Time::deltaTime(), [&](const char* n, float v, float d, float s) { animator->SetFloat(n, v, d, s); });
    }
    void Footstep() {}
};

void BM_AnimatorFrame(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    RegisterAnimationTypes();
    // The benchmark library may call this function several times while it settles on an iteration
    // count; the static makes Stepper register only once.
    static bool registered = [] {
        Registry::Get().Component<Stepper>("Stepper").Field("index", &Stepper::index).Handler("Footstep", &Stepper::Footstep);
        return true;
    }();
    (void)registered;
    // The controller goes through the asset table like any other: from a scratch assets folder.
    const std::string rel = "bench_locomotion.controller.json";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ic_animation_bench";
    std::filesystem::create_directories(dir);
    const std::string oldRoot = Assets::Root();
    // The asset root is shared by the whole process, so the old one is put back before either way
    // out of this function.
    Assets::SetRoot(dir.string());
    Engine engine;
    std::string err;
    nlohmann::json objects = nlohmann::json::array();
    auto paths = BonePaths();
    // Build a 20-bone hierarchy description from the paths.
    std::function<nlohmann::json(const std::string&)> children = [&](const std::string& prefix) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& p : paths) {
            const auto slash = p.find_last_of('/');
            const std::string parent = slash == std::string::npos ? "" : p.substr(0, slash);
            // Only direct children pass: prefix "Hips" keeps "Hips/Spine" but not
            // "Hips/Spine/Chest". The empty prefix picks Hips, the one path without a slash.
            if (parent != prefix) continue;
            nlohmann::json o = {{"name", p.substr(slash == std::string::npos ? 0 : slash + 1)}};
            auto sub = children(p);
            if (!sub.empty()) o["children"] = sub;
            list.push_back(o);
        }
        return list;
    };
    const std::string ctrlText = ControllerJson().dump();
    {
        // The enclosing block closes the stream, so the text is on disk before the scene asks for
        // it.
        std::ofstream f(dir / rel, std::ios::binary);
        f << ctrlText;
    }
    for (int i = 0; i < kCharacters; ++i) {
        objects.push_back({{"name", "C" + std::to_string(i)},
                           {"position", {i % 20, 0, i / 20}},
                           {"components",
                            {{{"type", "Animator"}, {"fields", {{"controller", rel}, {"applyRootMotion", true}}}},
                             {{"type", "Stepper"}, {"fields", {{"index", i}}}}}},
                           {"children", children("")}});
    }
    engine.AddSubsystem(std::make_unique<AnimationSubsystem>());
    const bool ok = engine.LoadSceneFromText(nlohmann::json{{"objects", objects}}.dump(), "bench", err);
    if (ok) engine.Tick(1.0f / 60); // builds every controller instance
    // The folder may go only after the first Tick, which needs the controller file.
    std::filesystem::remove_all(dir);
    Assets::SetRoot(oldRoot);
    // ok is tested first, since a failed load may leave no Animator to find.
    if (!ok || !engine.FindObjectOfType<Animator>()->hasController()) {
        state.SkipWithError(ok ? "the bench controller did not load" : err.c_str());
        return;
    }
    for (auto _ : state) engine.Tick(1.0f / 60);
    state.counters["characters"] = kCharacters;
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ic

BENCHMARK_MAIN();
