/*
 * Connects the engine to the modules this build includes: registers their types, creates their
 * subsystems, checks their files and does the platform work around each frame. RegisterAllTypes
 * comes before any loading. AddSubsystems then builds the set for the run's mode and leaves the
 * renderer in the run context, where PumpPlatform and AfterFrame pick it up before and after every
 * tick. The validation functions use the same registrations and subsystems, so a check loads data
 * the way a run does.
 */
#include "app/subsystems.h"

#include "engine/core/log.h"
#include "engine/core/spinner.h"
#include "app/debug_view.h"

#ifdef IC_HAVE_INPUT
#include "engine/input/input_config.h"
#include "engine/input/input_subsystem.h"
#endif
#ifdef IC_HAVE_PHYSICS
#include "engine/physics/physics.h"
#endif
#ifdef IC_HAVE_ANIMATION
#include "engine/animation/animation_subsystem.h"
#include "engine/animation/animator.h"
#endif
#ifdef IC_HAVE_NAVIGATION
#include "engine/navigation/navigation_subsystem.h"
#endif
#ifdef IC_HAVE_AUDIO
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_subsystem.h"
#endif
#ifdef IC_HAVE_RENDER
#include "engine/render/render_assets.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/terrain.h"
#endif
#ifdef IC_HAVE_UI
#include "engine/ui/ui_subsystem.h"
#endif
#ifdef IC_HAVE_GAME
#include "game/register.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

namespace ic::app {

#if defined(IC_HAVE_PHYSICS) && defined(IC_HAVE_RENDER)
namespace {
// A TerrainCollider without a "terrainData" file collides with the heights of the
// Terrain on its object (in metres, corner at the object's position).
std::shared_ptr<const HeightfieldData> TerrainHeights(GameObject& obj) {
    // Returns null when the object has no Terrain or its height grid is too small to form a cell.
    Terrain* terrain = obj.GetComponent<Terrain>();
    if (!terrain) return nullptr;
    // A terrain that has no mesh yet is rebuilt before its height data is read.
    if (!terrain->mesh()) terrain->Rebuild();
    const TerrainData& data = terrain->terrainData();
    const int n = data.resolution();
    if (n < 2) return nullptr;
    // The heights are copied, so later changes to the terrain do not reach this field.
    auto field = std::make_shared<HeightfieldData>();
    field->columns = field->rows = n;
    field->size = data.Size();
    field->heights.resize(size_t(n) * size_t(n));
    // Stored row by row along x: with n = 3, the sample at x = 1, z = 2 lands at index 7. Samples
    // are scaled by the terrain's height, so 0.5 on a terrain 100 high becomes 50.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) field->heights[size_t(z) * size_t(n) + size_t(x)] = data.GetHeightSample(x, z) * data.Size().y;
    return field;
}
} // namespace
#endif

void RegisterAllTypes() {
#if defined(IC_HAVE_PHYSICS) && defined(IC_HAVE_RENDER)
    // Physics reaches the terrain through this hook, as the heights come from a render component;
    // it is set only when both modules are built in.
    TerrainCollider::findTerrain = TerrainHeights;
#endif
    Spinner::Register();
#ifdef IC_HAVE_PHYSICS
    RegisterPhysicsTypes();
#endif
#ifdef IC_HAVE_ANIMATION
    RegisterAnimationTypes();
#endif
#ifdef IC_HAVE_NAVIGATION
    RegisterNavigationTypes();
#endif
#ifdef IC_HAVE_AUDIO
    RegisterAudioTypes();
#endif
#ifdef IC_HAVE_RENDER
    RegisterRenderTypes();
#endif
#ifdef IC_HAVE_UI
    ui::RegisterUITypes();
#endif
#ifdef IC_HAVE_GAME
    RegisterGameTypes();
#endif
}

// Loads each asset through its normal loader and collects the messages instead of stopping at the
// first. The count in files is added to, not reset.
std::vector<std::string> ValidateAssetFiles(int& files) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    auto each = [&](const char* folder, const char* suffix, std::type_index type) {
        fs::path dir = fs::path(Assets::Root()) / folder;
        std::error_code ec;
        // A type with no registered loader, or a folder that is absent, is passed over without an
        // error.
        if (!Assets::HasLoader(type) || !fs::is_directory(dir, ec)) return;
        std::vector<std::string> list;
        for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            // The name must be longer than the suffix, which keeps the compare position from
            // wrapping below zero and leaves out a file called just ".json".
            if (e.is_regular_file() && name.size() > std::strlen(suffix) &&
                name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                list.push_back(fs::relative(e.path(), Assets::Root()).string());
        }
        std::sort(list.begin(), list.end());
        for (auto& rel : list) {
            // Controllers are not clips, though both end in .json.
            if (std::string(suffix) == ".json" && rel.find(".controller.json") != std::string::npos) continue;
            ++files;
            std::string err;
            if (!Assets::Load(type, rel, &err)) errors.push_back(err);
        }
    };
#ifdef IC_HAVE_RENDER
    each("models", ".json", typeid(Mesh));
    each("materials", ".json", typeid(Material));
#endif
#ifdef IC_HAVE_ANIMATION
    // Controllers and clips share a folder and are told apart by their double suffix.
    each("animation", ".controller.json", typeid(AnimatorController));
    each("animation", ".clip.json", typeid(AnimationClip));
#endif
#ifdef IC_HAVE_INPUT
    // The file is optional, but if present it must parse.
    if (Assets::Exists("input.json")) {
        ++files;
        InputConfig config;
        std::string err;
        if (!LoadInputConfig(Assets::Resolve("input.json"), config, err, "input.json")) errors.push_back(err);
    }
#endif
    return errors;
}

// Starts each gameplay scene in an engine of its own and lets it run until it should have its
// mesh. Types and layers are not set up here: Validate has done both before it calls this.
std::vector<std::string> CheckNavigationMeshes(const std::string& dataDir, int& scenes) {
    std::vector<std::string> errors;
#ifdef IC_HAVE_NAVIGATION
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(Assets::Root()) / "scenes", ec)) {
        const std::string stem = e.path().stem().string();
        // A prefix test: "GamePlay2" is taken, "OldGamePlay" is not. Subfolders are not searched.
        if (e.path().extension() == ".json" && stem.rfind("GamePlay", 0) == 0) names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    // Everything but the mesh cache goes to a scratch folder: the player's store is not touched.
    const fs::path scratch =
        fs::temp_directory_path() /
        ("ironclash-validate-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Lies in the real data folder, so a mesh built by the check is there for the next game start.
    const std::string cache = (fs::path(dataDir) / "navcache").string();
    Log::SetStderrLevel(LogLevel::Warning); // the scenes' start-up lines are not the check's
    for (const std::string& name : names) {
        ++scenes;
        Options o;
        // With offscreen left off there is no window, no sound device and no debug view.
        o.headless = true;
        RunContext ctx{o, scratch.string()};
        Engine engine;
        std::string err;
        NavigationSubsystem* nav = nullptr;
        // AddSubsystems pointed the cache at the scratch folder; this moves it back before a scene
        // is loaded. If AddSubsystems fails, nav stays null and the test below reports its
        // message.
        if (AddSubsystems(engine, ctx, err) && (nav = NavigationSubsystem::TryGet())) nav->cacheDir = cache;
        if (!nav || !engine.LoadBuildSettings("build.json", err) || !engine.LoadSceneNow(name, err)) {
            // An empty message means that the subsystems came up but no navigation subsystem was
            // among them.
            errors.push_back("navigation mesh of scene '" + name + "': " + (err.empty() ? "no navigation" : err));
            continue;
        }
        for (int i = 0; i < 3; ++i) engine.Tick(1.0f / 60.0f); // level set-up, then the first frame's check
        if (!nav->mesh().valid()) {
            errors.push_back("navigation mesh of scene '" + name + "': none could be made (see the log above)");
        } else {
            const std::string state = nav->lastMeshFromCache() ? "current in " + cache
                                                               : "built (no current file in " + cache + "), kept there now";
            std::printf("navigation mesh of scene '%s': %d tiles, %d polygons, %s\n", name.c_str(),
                        nav->mesh().tileCount(), nav->mesh().polygonCount(), state.c_str());
        }
        engine.Shutdown();
    }
    fs::remove_all(scratch, ec);
#else
    (void)dataDir;
    (void)scenes;
#endif
    // Without the navigation module the list is empty and scenes keeps its value.
    return errors;
}

// Adds the subsystems in a fixed order that later ones rely on: input comes first because the UI
// is handed the Input object, and the debug view comes last. On failure it returns false with the
// reason, and the subsystems added so far stay in the engine.
bool AddSubsystems(Engine& engine, RunContext& ctx, std::string& error) {
    const bool headless = ctx.options.headless;
#ifdef IC_HAVE_INPUT
    {
        auto input = std::make_unique<InputSubsystem>(engine);
        InputSystemDesc desc;
        // Headless runs get their input from scripts or the bot, so attached gamepads must not
        // interfere.
        desc.gamepads = !headless;
        if (!input->Init(desc, error)) return false;
        engine.AddSubsystem(std::move(input));
    }
#endif
#ifdef IC_HAVE_PHYSICS
    engine.AddSubsystem(std::make_unique<PhysicsSubsystem>());
#endif
#ifdef IC_HAVE_NAVIGATION
    // Built meshes are kept in the data folder: a level loads its mesh instead of building it.
    engine.AddSubsystem(std::make_unique<NavigationSubsystem>())->cacheDir =
        (std::filesystem::path(ctx.dataDir) / "navcache").string();
#endif
#ifdef IC_HAVE_ANIMATION
    engine.AddSubsystem(std::make_unique<AnimationSubsystem>());
#endif
#ifdef IC_HAVE_GAME
    // Analytics, ads and push messages.
    AddGameServices(engine);
#endif
#ifdef IC_HAVE_AUDIO
    {
        AudioServerDesc desc;
        desc.silent = headless; // headless runs never need a sound device
        engine.AddSubsystem(std::make_unique<AudioSubsystem>(engine, desc));
    }
#endif
#ifdef IC_HAVE_RENDER
    {
        const Options& o = ctx.options;
        RenderConfig config;
        config.window.width = o.width;
        config.window.height = o.height;
        config.window.fullscreen = o.fullscreen;
        // Offscreen still renders, None does not. Vsync is off so that frames do not wait for a
        // display. A video driver already chosen in the environment is kept.
        if (headless) {
            config.window.mode = o.offscreen ? WindowMode::Offscreen : WindowMode::None;
            config.window.vsync = false;
            // An offscreen GL context needs no display server.
            if (o.offscreen && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        // The driver variable has to be in place by now, since SDL reads it when its video starts.
        auto render = std::make_unique<RenderSubsystem>(config);
        if (!render->Init(error)) return false;
        if (headless) render->window().SetHeadlessSize(o.width, o.height);
        // The callbacks and the run context keep this plain pointer. Moving the unique_ptr into
        // the engine does not move the object, so it stays good for as long as the engine keeps
        // the subsystem.
        RenderSubsystem* r = render.get();
        // Captured by value, so the listener does not depend on the context's lifetime.
        std::string shots = ctx.dataDir;
        r->window().SetEventListener([r, shots](const SDL_Event& e) {
#ifdef IC_HAVE_INPUT
            Input::Get().HandleSdlEvent(e);
#endif
            // Key repeats are ignored, so holding the key takes one picture.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                std::time_t t = std::time(nullptr);
                char name[64];
                std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", std::localtime(&t));
                std::string path = (std::filesystem::path(shots) / name).string();
                r->RequestScreenshot(path);
                Log::Info("screenshot: " + path);
            }
        });
#ifdef IC_HAVE_INPUT
        // GUI buttons follow the first touch (the mouse too when it acts as a touch), else the mouse.
        r->SetPointerSource([](Vec2& p, bool& down) {
            const Input& in = Input::Get();
            Vec2 m = in.MousePosition();
            down = in.GetMouseButton(0);
            if (in.touchCount() > 0) {
                Touch t = in.GetTouch(0);
                m = t.position;
                // A touch that has ended or been cancelled can still be listed; it counts as
                // released while its position is still used, so the button sees the release where
                // the finger was.
                down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            }
            // On a 720 pixel high screen a y of 100 from the bottom becomes 620 from the top.
            p = {m.x, float(in.screenHeight()) - m.y}; // touch coordinates are bottom-left
            return true;
        });
#endif
        ctx.render = r;
        engine.AddSubsystem(std::move(render));
    }
#endif
#ifdef IC_HAVE_UI
    {
#ifdef IC_HAVE_INPUT
        auto ui = std::make_unique<ui::UISubsystem>(engine, &Input::Get());
#else
        auto ui = std::make_unique<ui::UISubsystem>(engine);
#endif
        if (headless) ui->SetHeadlessScreenSize(ctx.options.width, ctx.options.height);
        engine.AddSubsystem(std::move(ui));
    }
#endif
    // Left out when nothing is drawn.
    if (!headless || ctx.options.offscreen) engine.AddSubsystem(std::make_unique<DebugView>());
    return true;
}

// The index is returned as text because Run parses it the same way as a scene given on the command
// line.
std::string DefaultFirstScene(const Engine& engine, RunContext&) {
    return engine.buildScenes().empty() ? std::string() : std::string("0");
}

// Runs before each tick and returns false only when the window reports that it should close;
// without a renderer it always returns true.
bool PumpPlatform(Engine& engine, RunContext& ctx) {
#ifdef IC_HAVE_RENDER
    if (auto* r = static_cast<RenderSubsystem*>(ctx.render)) {
        // While minimised PumpEvents waits for events instead of spinning.
        if (!r->window().PumpEvents()) return false;
#ifdef IC_HAVE_INPUT
        // Passed on every frame after the events, so a resize is known before the tick that
        // follows.
        Input::Get().SetScreenSize(r->window().pixelWidth(), r->window().pixelHeight(),
                                    r->window().logicalWidth(), r->window().logicalHeight());
#endif
#ifdef IC_HAVE_AUDIO
        bool minimized = r->window().IsMinimized();
        // Sound stops while the window is minimised; the comparison limits the call to actual
        // changes.
        if (AudioServer::Get().IsPaused() != minimized) AudioServer::Get().SetPaused(minimized);
#endif
        const Options& o = ctx.options;
        // The request goes in before the tick that draws the frame: for --at-frame 10 that is when
        // nine frames are done.
        if (!o.screenshot.empty() && engine.frameCount() + 1 == o.screenshotFrame) r->RequestScreenshot(o.screenshot);
    }
#endif
    (void)engine;
    (void)ctx;
    return true;
}

void AfterFrame(Engine& engine, RunContext& ctx) {
    // A run that only takes a screenshot ends after it.
    const Options& o = ctx.options;
    // An explicit --frames wins: the run then goes on to its count after the picture.
    if (!o.screenshot.empty() && o.frames < 0 && engine.frameCount() >= o.screenshotFrame) engine.RequestQuit();
#ifdef IC_HAVE_RENDER
    // The player's frame-rate cap (graphics settings): windowed runs wait out the rest of the frame.
    if (auto* r = static_cast<RenderSubsystem*>(ctx.render); r && !o.headless) {
        using Clock = std::chrono::steady_clock;
        // Kept between calls as the deadline of the current frame.
        static Clock::time_point next = Clock::now();
        // Read each frame, so a changed setting takes effect at once.
        const int cap = r->quality().frameRateCap;
        const Clock::time_point now = Clock::now();
        if (cap <= 0) {
            // Keeps the deadline current while there is no cap, so that switching one on later
            // starts from the present.
            next = now;
        } else {
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
            // The deadline moves on from the last deadline, not from now, so small delays even
            // out. At a cap of 50 the period is 20 ms: a frame that takes 25 ms does not sleep,
            // and the next is due 15 ms later. Only a delay of more than a whole period starts the
            // schedule afresh.
            next += period;
            if (next > now) std::this_thread::sleep_until(next);
            else if (now - next > period) next = now; // fell behind: no catching up
        }
    }
#endif
}

} // namespace ic::app
