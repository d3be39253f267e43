// Frame cost of the renderer: 1280x720 offscreen, a ground plane, a directional
// light with a 2048² shadow map and K one-metre boxes, all in view.
// Each iteration is one whole frame (submit, shadow pass, main pass, swap).
// Second argument 1: wait for the GPU (glFinish) after every frame, so a frame
// never overlaps the next; 0: frames are pipelined (the renderer is fed directly,
// not through engine frames; BM_SceneBoxes is the engine-frame case). "fps" counts
// up to the GPU's end of the last frame.
// Counters: fps (frames per wall-clock second) and cpu_ms (renderer CPU time
// per frame: culling, batching, GL calls).
#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/render_server.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

ic::Window* BenchWindow() {
    static std::unique_ptr<ic::Window> window;
    static bool tried = false;
    if (!tried) {
        tried = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        ic::Log::SetStderrLevel(ic::LogLevel::Warning);
        window = std::make_unique<ic::Window>();
        ic::WindowDesc d;
        d.width = 1280;
        d.height = 720;
        d.mode = ic::WindowMode::Offscreen;
        d.vsync = false;
        if (!window->Create(d) || !window->HasContext()) window.reset();
    }
    return window.get();
}

void BM_Boxes(benchmark::State& state) {
    ic::Window* win = BenchWindow();
    if (!win) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ic::RenderServer server;
    if (!server.Init(true, 2048)) {
        state.SkipWithError("renderer init failed");
        return;
    }
    const int k = static_cast<int>(state.range(0));
    const bool finishEachFrame = state.range(1) != 0;
    // Boxes on a grid in front of the camera, each with its own material (as
    // scene renderers have), in a few colours.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k))));
    const float spacing = 1.6f;
    std::vector<ic::Material> mats(static_cast<size_t>(k));
    std::vector<ic::Mat4> models;
    for (int i = 0; i < k; ++i) {
        int x = i % side, z = i / side;
        float fx = (static_cast<float>(x) - static_cast<float>(side - 1) * 0.5f) * spacing;
        float fz = static_cast<float>(z) * spacing + 4.0f;
        mats[static_cast<size_t>(i)].SetColor("_Color", {0.3f + 0.2f * static_cast<float>(i % 4), 0.5f, 0.7f, 1});
        models.push_back(ic::TRS({fx, 0.5f, fz}, ic::AngleAxis(static_cast<float>(i * 37 % 90), ic::axis::kUp),
                                 ic::Vec3(1)));
    }
    ic::Material ground;
    ground.SetColor("_Color", {0.35f, 0.55f, 0.3f, 1});
    const float extent = static_cast<float>(side) * spacing;
    ic::Mat4 groundModel = ic::TRS({0, 0, extent * 0.5f + 4.0f}, ic::Quat(1, 0, 0, 0),
                                   ic::Vec3(extent / 10.0f + 2, 1, extent / 10.0f + 2));
    ic::CameraParams cam;
    cam.fieldOfView = 60;
    cam.farClip = 500;
    // Back and up far enough that the whole grid is in view.
    cam.position = {0, extent * 0.55f + 4, -extent * 0.35f - 4};
    cam.rotation = ic::LookRotation(ic::Vec3(0, 0.5f, extent * 0.5f + 4) - cam.position);
    ic::DirectionalLight sun;
    sun.direction = {0.4f, -1.0f, 0.6f};
    sun.shadowDistance = extent * 1.6f + 20;

    const auto* box = ic::Mesh::Primitive(ic::PrimitiveType::Box).get();
    const auto* plane = ic::Mesh::Primitive(ic::PrimitiveType::Plane).get();
    double cpuMs = 0;
    int visible = 0, drawCalls = 0;
    auto frame = [&] {
        server.BeginFrame();
        server.SetDirectionalLight(sun);
        server.Submit({plane, &ground, groundModel});
        for (int i = 0; i < k; ++i) server.Submit({box, &mats[static_cast<size_t>(i)], models[static_cast<size_t>(i)]});
        server.RenderCamera(cam, nullptr, win->pixelWidth(), win->pixelHeight());
        const ic::RenderStats& st = server.stats();
        server.EndFrame();
        win->SwapBuffers();
        if (finishEachFrame) glFinish();
        return st;
    };
    for (int i = 0; i < 60; ++i) frame(); // warm-up
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ic::RenderStats st = frame();
        cpuMs += st.cpuMs;
        visible = st.visible;
        drawCalls = st.drawCalls;
    }
    glFinish(); // the last frames' GPU work belongs to the measurement: fps counts up to here
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["visible"] = visible;
    state.counters["draws"] = drawCalls;
}

// The same scene as engine objects: K MeshRenderer boxes, a Camera and a Light,
// drawn by the render subsystem through engine frames (pipelined).
void BM_SceneBoxes(benchmark::State& state) {
    ic::Window* win = BenchWindow();
    if (!win) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    win->Destroy(); // the subsystem opens its own window
    ic::RegisterRenderTypes();
    ic::Engine engine;
    ic::RenderConfig cfg;
    cfg.window.mode = ic::WindowMode::Offscreen;
    cfg.window.width = 1280;
    cfg.window.height = 720;
    cfg.window.vsync = false;
    auto* render = engine.AddSubsystem(std::make_unique<ic::RenderSubsystem>(cfg));
    std::string err;
    if (!render->Init(err) || !render->window().HasContext()) {
        state.SkipWithError("render subsystem init failed");
        return;
    }
    const int k = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k))));
    const float spacing = 1.6f, extent = static_cast<float>(side) * spacing;
    ic::Json objects = ic::Json::array();
    objects.push_back({{"name", "Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, extent * 0.55f + 4, -extent * 0.35f - 4}},
                       {"components", {{{"type", "Camera"}, {"fields", {{"farClipPlane", 500}}}}}}});
    objects.push_back({{"name", "Sun"},
                       {"rotation", {50, 20, 0}},
                       {"components", {{{"type", "Light"}, {"fields", {{"shadowDistance", extent * 1.6f + 20}}}}}}});
    objects.push_back({{"name", "Ground"},
                       {"position", {0, 0, extent * 0.5f + 4}},
                       {"scale", {extent / 10 + 2, 1, extent / 10 + 2}},
                       {"components", {{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Plane"}}}}}}});
    for (int i = 0; i < k; ++i) {
        float fx = (static_cast<float>(i % side) - static_cast<float>(side - 1) * 0.5f) * spacing;
        float fz = static_cast<float>(i / side) * spacing + 4.0f;
        objects.push_back({{"name", "Box" + std::to_string(i)},
                           {"position", {fx, 0.5f, fz}},
                           {"rotation", {0, i * 37 % 90, 0}},
                           {"components",
                            {{{"type", "MeshRenderer"},
                              {"fields", {{"color", {0.3f + 0.2f * static_cast<float>(i % 4), 0.5f, 0.7f, 1}}}}}}}});
    }
    ic::Json scene = {{"objects", objects}};
    if (!engine.LoadSceneFromText(scene.dump(), "bench", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // Aim the camera at the middle of the grid.
    ic::GameObject* cam = engine.Find("Camera");
    cam->transform().LookAt({0, 0.5f, extent * 0.5f + 4});
    for (int i = 0; i < 60; ++i) engine.Tick(1.0f / 60);
    glFinish();
    double cpuMs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.Tick(1.0f / 60);
        cpuMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    glFinish(); // as above: the frames still queued count
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
    state.counters["frame_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["visible"] = render->lastStats().visible;
    state.counters["draws"] = render->lastStats().drawCalls;
    engine.Shutdown();
}

BENCHMARK(BM_Boxes)
    ->ArgNames({"boxes", "finish"})
    ->ArgsProduct({{16, 500, 2000}, {0, 1}})
    ->Iterations(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneBoxes)->Arg(2000)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
