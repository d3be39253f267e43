// The render subsystem: owns the window, the render server and the GUI, and
// plugs them into the engine's frame.
//
//   Frame()   simulates the particle systems (game time)
//   Render()  submits every drawn renderer, terrain, particle system and light,
//             then draws every enabled camera in depth order (lowest first);
//             with no camera the screen is cleared to black
//   BeginGUI / EndGUI  open and close the GUI frame around the OnGUI pass,
//             draw it over the 3D image, take a requested screenshot, swap
//
// While the window is minimised nothing is drawn. With WindowMode::None
// (pure headless) there is no GL at all: Render submits nothing (only the
// cameras are counted; RenderConfig::cullWithoutGpu keeps the culling
// statistics), the GUI pass still routes clicks, and nothing is drawn.
//
// Set-up (the app does this):
//   RegisterRenderTypes();                    // components and asset loaders
//   auto* r = engine.AddSubsystem(std::make_unique<RenderSubsystem>(config));
//   if (!r->Init(error)) ...                  // before loading the first scene
//   r->window().SetEventListener(...);        // route SDL events to the input module
//   each frame: r->window().PumpEvents();     // before engine.Tick
// Pointer input for GUI buttons: r->SetPointerSource(...) (sampled every GUI
// pass) or r->gui().SetPointer(x, y, down) per event; pixels, origin top-left.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/gui.h"
#include "engine/render/post_process.h"
#include "engine/render/render_server.h"
#include "engine/render/window.h"

#include <functional>
#include <memory>
#include <string>

namespace ic {

struct RenderConfig {
    WindowDesc window;
    int shadowMapSize = 2048;
    // Without GL a frame does no render work at all; with this set it still
    // submits and culls (statistics only), for tests of what would be drawn.
    bool cullWithoutGpu = false;
};

// What the player's graphics quality changes. Applied at once by SetQuality.
struct RenderQuality {
    int shadowMapSize = 2048;   // texels per side of the sun's shadow map, 256..8192
    float shadowDistance = 60;  // metres: the most a light's shadows reach from the camera
    float particleScale = 1;    // fraction of every particle system's emission and cap, 0..1
    float renderScale = 1;      // fraction of the window's pixels the 3D image is drawn at, 0.25..1
    int frameRateCap = 0;       // frames per second the app holds to when not headless; 0 = none
    // Light and post-processing (the 3D image is always lit in linear light
    // and tone-mapped; see post_process.h):
    bool softShadows = true;    // a sun with soft shadows gets blurred edges (eight turned disc taps);
                                // false: every shadow has the hard edge of one filtered tap
    bool bloom = true;          // glow around emissive and other very bright surfaces
    bool antiAliasing = true;   // FXAA over the tone-mapped image
    float exposure = 1;         // scales the linear light before the filmic curve, 0.05..8
};

class RenderSubsystem : public Subsystem {
public:
    explicit RenderSubsystem(RenderConfig config = {});
    ~RenderSubsystem() override;

    const char* name() const override { return "render"; }
    // Opens the window (unless WindowMode::None), builds GPU resources and the GUI.
    // A failed window falls back to headless with a logged message; returns
    // false only for errors that leave nothing usable (error set).
    bool Init(std::string& error);

    void Frame() override;
    void Render() override;
    void BeginGUI() override;
    void EndGUI() override;
    void SceneUnloading() override;
    void Shutdown() override;
    void Dump(Json& out) override;

    Window& window() { return window_; }
    RenderServer& server() { return server_; }
    GuiContext& gui() { return gui_; }
    EnvironmentSettings& environment() { return server_.environment(); }
    const std::string& skyName() const { return skyName_; }
    void setSkyName(std::string n) { skyName_ = std::move(n); }

    // Screen size in pixels (the window's drawable, or the headless size).
    int screenWidth() const;
    int screenHeight() const;

    // Where GUI buttons get the pointer from: called at the start of every GUI
    // pass; fills the position (pixels, origin top-left) and whether it is held,
    // returns false when there is no pointer. Changes go to gui().SetPointer.
    using PointerSource = std::function<bool(Vec2& topLeftPixels, bool& down)>;
    void SetPointerSource(PointerSource source) { pointerSource_ = std::move(source); }

    // Saves the next finished frame (GUI included) as a PNG. Logged on failure.
    void RequestScreenshot(const std::string& path);
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    const RenderStats& lastStats() const { return lastStats_; }

    // Graphics quality (values are clamped into their ranges).
    void SetQuality(const RenderQuality& quality);
    const RenderQuality& quality() const { return quality_; }
    // Debug overlay in the top-right corner: frame time, cameras, draw calls,
    // visible items, particles, renderer CPU time.
    bool showStats = false;

    static RenderSubsystem* TryGet();

private:
    RenderConfig config_;
    Window window_;
    RenderServer server_;
    GuiContext gui_;
    std::string skyName_ = "Default";
    std::string screenshotPath_;
    RenderStats lastStats_;
    PointerSource pointerSource_;
    Vec2 lastPointer_{-1, -1};
    bool lastPointerDown_ = false;
    float smoothedDt_ = 0;
    bool initialised_ = false;
    RenderQuality quality_;
    PostProcess post_;    // the scene target (at the render scale) and its way to the screen
};

// Registers Camera, Light, MeshRenderer, ParticleSystem, Terrain,
// RenderSettings and SkySwitcher (with their enums and records) and the
// render asset loaders. Safe to call more than once.
void RegisterRenderTypes();

namespace Screen {
// Pixels of the screen (0 when no render subsystem runs).
int width();
int height();
} // namespace Screen

} // namespace ic
