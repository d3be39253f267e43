// Cost of the retained UI per frame: layout and pointer routing of a menu-sized
// canvas, and the same with drawing into a GUI frame (no window).
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/gui.h"
#include "engine/ui/ui.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ic;

// Brackets each engine frame with the input and GUI frame calls, in place of a window. It owns
// neither object, so both must outlive the engine that holds it. A null gui leaves out the drawing
// frame and is how the layout-only benchmark runs.
class Driver : public Subsystem {
  public:
    Driver(Input& input, GuiContext* gui) : input_(input), gui_(gui) {}
    const char* name() const override { return "bench driver"; }
    void BeginFrame() override { input_.BeginFrame(1.0f / 60); }
    void BeginGUI() override {
        if (gui_) gui_->BeginFrame(1.0f / 60);
    }
    void EndGUI() override {
        if (gui_) gui_->EndFrame();
    }
    void EndFrame() override { input_.EndFrame(); }

  private:
    Input& input_;
    GuiContext* gui_;
};

// `panels` panels of a title, an icon, a fill bar and two buttons with labels.
std::string MenuScene(int panels) {
    // Panels fill columns of ten from the top down, 60 units apart, with 420 between columns:
    // panel 23 has 23 % 10 = 3 and 23 / 10 = 2, so y = 120 and x = 440. Each Play button names its
    // own panel's Bar by full path, so the Canvas and Panel names here must stay in step with that
    // target string.
    std::string children;
    for (int i = 0; i < panels; ++i) {
        const std::string y = std::to_string(300 - (i % 10) * 60), x = std::to_string(-400 + (i / 10) * 420);
        // A comma goes before each panel except the first, since JSON allows no trailing one.
        if (!children.empty()) children += ",";
        children += R"({"name": "Panel)" + std::to_string(i) + R"(", "components": [
            {"type": "UIRect", "fields": {"anchoredPosition": [)" + x + ", " + y + R"(], "sizeDelta": [400, 56]}}, {"type": "Image"}],
          "children": [
            {"name": "Title", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}},
                                             {"type": "Text", "fields": {"text": "Level", "fontSize": 20}}]},
            {"name": "Icon", "components": [{"type": "UIRect", "fields": {"sizeDelta": [40, 40]}}, {"type": "Image", "fields": {"fillMethod": "Radial360", "fillAmount": 0.7}}]},
            {"name": "Bar", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 6]}},
                                           {"type": "Image", "fields": {"fillMethod": "Horizontal", "fillAmount": 0.4}}]},
            {"name": "Play", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [120, 0], "sizeDelta": [60, 40]}}, {"type": "Image"},
                                            {"type": "Button", "fields": {"onClick": [{"target": "Canvas/Panel)" + std::to_string(i) + R"(/Bar", "component": "Image", "handler": "SetFillAmount", "arg": 1}]}}],
             "children": [{"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "Play"}}]}]},
            {"name": "Lock", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [170, 0], "sizeDelta": [30, 40]}}, {"type": "Image"},
                                            {"type": "Button", "fields": {"interactable": false}}]}
          ]})";
    }
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + children + "]}]}";
}

// Shared body of both benchmarks; draw decides only whether a GUI context is set up and handed to
// Driver. Input and gui are declared before engine so that they are destroyed after it, as its
// subsystems hold pointers or references to them.
void RunMenu(benchmark::State& state, bool draw) {
    Log::SetStderrLevel(LogLevel::Error);
    Input input;
    GuiContext gui;
    if (draw) gui.Init(nullptr);
    Engine engine;
    // The scene text names UI component types, so they are registered before it is loaded.
    ui::RegisterUITypes();
    engine.AddSubsystem(std::make_unique<Driver>(input, draw ? &gui : nullptr));
    engine.AddSubsystem(std::make_unique<ui::UISubsystem>(engine, &input));
    std::string err;
    const int panels = int(state.range(0));
    if (!engine.LoadSceneFromText(MenuScene(panels), "Menu", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // A finger resting on the screen keeps the routing busy every frame.
    input.InjectTouch(0, TouchPhase::Began, 300, 300);
    // Ticks with the same 1/60 s that Driver gives to the input and GUI frames; scene building and
    // loading stay outside the timing.
    for (auto _ : state) engine.Tick(1.0f / 60);
    // Seven objects per panel (the panel, Title, Icon, Bar, Play, its Label, Lock) plus the
    // Canvas: 20 panels give 141. Change the factor along with MenuScene.
    state.counters["elements"] = double(panels * 7 + 1);
    if (draw) gui.Shutdown();
}

void BM_UiFrameLayoutAndRouting(benchmark::State& state) { RunMenu(state, false); }
void BM_UiFrameWithDrawing(benchmark::State& state) { RunMenu(state, true); }

// 20 panels make two columns; 100 make ten, the last at x = -400 + 9 * 420 = 3380.
BENCHMARK(BM_UiFrameLayoutAndRouting)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameWithDrawing)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
