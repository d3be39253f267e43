/*
 * Parses the command line, sets the engine up and drives it frame by frame, or checks the data
 * files instead when validation is asked for. Run prepares the data folder and log first, then
 * layers, subsystems, build settings, input script and first scene, in that order, and gives up
 * with exit code 1 at the first that fails. Each turn of the loop pumps the platform, applies
 * scripted and bot input, ticks the engine and does the after-frame work. Reports and the state
 * dump follow once the loop has ended.
 */
#include "app/runner.h"

#include "engine/core/engine.h"
#include "engine/core/input_script.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/player_prefs.h"
#ifdef IC_HAVE_PLATFORM
#include "engine/platform/link_opener.h"
#include "engine/platform/platform.h"
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/attract.h"
#include "app/autoplay.h"
#include "app/bench_mode.h"
#include "app/subsystems.h"

namespace ic::app {

namespace fs = std::filesystem;

std::string Usage() {
    return "usage: ironclash [--headless] [--scene NAME|INDEX] [--frames N] [--dt SECONDS] [--seed N]\n"
           "                 [--input SCRIPT.json] [--data-dir DIR] [--dump FILE]\n"
           "                 [--screenshot FILE --at-frame N] [--size WxH] [--fullscreen]\n"
           "                 [--autoplay [next]] [--bench [FRAMES]]\n"
           "       ironclash --validate [--data-dir DIR]\n";
}

// Accepts a decimal number only if it fills the whole string: "12" passes, "12x" does not. The
// empty string needs its own test because strtoll leaves end on the terminator there, just as
// after a good number. errno is cleared first since strtoll sets it on overflow but never resets
// it.
static bool ParseInt(const std::string& s, int64_t& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end || errno) return false;
    out = v;
    return true;
}

// Returns false with an empty error for the help option, which is how main tells it from a
// mistake. A later option overwrites an earlier one of the same kind, and settings that depend on
// several options are worked out after the loop, so their order on the command line does not
// matter.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like, even one that starts with dashes,
            // and moves i past it.
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--validate") o.validate = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--autoplay") {
            o.autoplay = true;
            // The word is optional, so it is consumed only on an exact match; anything else is
            // left to be parsed as an argument of its own.
            if (i + 1 < argc && std::string(argv[i + 1]) == "next") o.autoplayNext = true, ++i;
        }
        else if (a == "--bench") {
            o.bench = BenchMode::kDefaultFrames;
            int64_t n;
            // A following argument that is no number belongs to the next turn of the loop, so
            // "--bench --seed 5" measures the default count. A number below 1 is an error instead.
            if (i + 1 < argc && ParseInt(argv[i + 1], n)) {
                if (n < 1) return error = "--bench needs a frame count >= 1", false;
                o.bench = n, ++i;
            }
        }
        else if (a == "--help" || a == "-h") return false;
        else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--frames") {
            int64_t n;
            // Zero is allowed: the first scene is loaded and the loop ends before a tick. The
            // comma expression sets the message and returns false in one go.
            if (!value(v) || !ParseInt(v, n) || n < 0) return error = "--frames needs a whole number >= 0", false;
            o.frames = n;
        } else if (a == "--dt") {
            if (!value(v)) return false;
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            // Written as !(d > 0) so that NaN fails too, and an empty value fails as 0.
            if (*end || !(d > 0) || d > 1) return error = "--dt needs seconds in (0, 1]", false;
            o.dt = d;
            o.dtGiven = true;
        } else if (a == "--seed") {
            int64_t n;
            if (!value(v) || !ParseInt(v, n)) return error = "--seed needs a whole number", false;
            // Negative seeds wrap around: -1 becomes the largest 64-bit value.
            o.seed = uint64_t(n);
        } else if (a == "--input") {
            if (!value(o.inputScript)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--at-frame") {
            int64_t n;
            if (!value(v) || !ParseInt(v, n) || n < 1) return error = "--at-frame needs a frame number >= 1", false;
            o.screenshotFrame = n;
        } else if (a == "--size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
                return error = "--size needs WIDTHxHEIGHT", false;
            o.width = w;
            o.height = h;
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    // Without a frame number the screenshot is taken of the first frame.
    if (!o.screenshot.empty() && o.screenshotFrame < 0) o.screenshotFrame = 1;
    // A plain headless run has no drawing surface, so asking for a picture turns offscreen
    // rendering on.
    if (o.headless && !o.screenshot.empty()) o.offscreen = true;
    if (o.bench > 0) { // drawn offscreen, the bot playing, for a fixed number of frames
        o.headless = o.offscreen = o.autoplay = true;
        if (o.scene.empty()) o.scene = "GamePlay";
        // Replaces a frame count given with --frames; --bench 500 plays 620 frames, 120 of them
        // warm-up.
        o.frames = BenchMode(o.bench).TotalFrames();
    }
    return true;
}

static std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset. With neither variable the folder is
    // relative to the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "ironclash").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/ironclash").string();
    return "ironclash-data";
}

// Links the game asked to open during a headless run: recorded, never opened.
static const std::vector<std::string>* g_headlessLinks = nullptr;

static void WriteDump(const Engine& engine, const std::string& path) {
    Json d = engine.BuildDump();
    // The key appears only while Run has a recorder for a headless run; a windowed run's dump has
    // no links entry.
    if (g_headlessLinks) d["links"] = *g_headlessLinks;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Invalid UTF-8 in names or texts is replaced; the default handler would throw and lose the
    // whole dump.
    out << d.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    if (!out) Log::Error("cannot write the dump to " + path);
}

// Carries on after each failure so that one run lists as many problems as it can; the exit code is
// 1 if there was at least one.
static int Validate(const std::string& dataDir) {
    int failures = 0, files = 0;
    {
        // The block ends this engine's life before the navigation check creates engines of its
        // own.
        Engine engine;
        RegisterAllTypes();
        std::string layersError;
        if (!Layers::Load(layersError)) {
            std::fprintf(stderr, "%s\n", layersError.c_str());
            ++failures;
        }
        for (const char* folder : {"scenes", "templates"}) {
            fs::path dir = fs::path(Assets::Root()) / folder;
            std::error_code ec;
            // A data set without this folder is no error.
            if (!fs::is_directory(dir, ec)) continue;
            std::vector<fs::path> list;
            for (auto& e : fs::recursive_directory_iterator(dir, ec))
                if (e.is_regular_file() && e.path().extension() == ".json") list.push_back(e.path());
            // Directory order is unspecified; sorting keeps the output the same from run to run.
            std::sort(list.begin(), list.end());
            for (auto& p : list) {
                std::string rel = fs::relative(p, Assets::Root()).string();
                std::string err;
                ++files;
                if (!engine.ValidateFile(rel, std::string(folder) == "templates", err)) {
                    std::fprintf(stderr, "%s\n", err.c_str());
                    ++failures;
                }
            }
        }
        // Adds its own files to the same count, which the closing line prints.
        for (const std::string& e : ValidateAssetFiles(files)) {
            std::fprintf(stderr, "%s\n", e.c_str());
            ++failures;
        }
        std::string err;
        // The build settings are optional here, whereas Run cannot start without them.
        if (Assets::Exists("build.json") && !engine.LoadBuildSettings("build.json", err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            ++failures;
        }
    }
    // The gameplay scenes' navigation meshes, as a player's first frames get them.
    int scenes = 0;
    for (const std::string& e : CheckNavigationMeshes(dataDir, scenes)) {
        std::fprintf(stderr, "%s\n", e.c_str());
        ++failures;
    }
    std::printf("checked %d files and %d navigation meshes: %d with errors\n", files, scenes, failures);
    return failures ? 1 : 0;
}

int Run(const Options& o) {
    if (o.validate) return Validate(o.dataDir.empty() ? DefaultDataDir() : o.dataDir);

    std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // Not fatal: the game still runs.
    if (ec) std::fprintf(stderr, "ironclash: cannot create data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
    Log::SetFile((fs::path(dataDir) / "ironclash.log").string());
#ifdef IC_HAVE_PLATFORM
    SetDataDir(dataDir); // the packages keep their files (events.jsonl, inbox/) in the same folder
#endif
    // Seeded before the engine exists, so set-up code already draws from the chosen sequence.
    if (o.seed) Random::Seed(*o.seed);

#ifdef IC_HAVE_PLATFORM
    // A headless run never starts the desktop's link opener; the dump lists the links instead.
    std::optional<UrlRecorder> links;
    // Declared before the engine and so destroyed after it, which keeps the recorder in place for
    // the engine's whole life.
    if (o.headless) links.emplace();
    struct LinksInDump {
        // The dump reads the recorder's list through this pointer. The destructor clears it on
        // every return path, and runs before the recorder goes, so the pointer never outlives the
        // list.
        explicit LinksInDump(const std::optional<UrlRecorder>& r) { g_headlessLinks = r ? &r->urls() : nullptr; }
        ~LinksInDump() { g_headlessLinks = nullptr; }
    } linksInDump(links);
#endif

    Engine engine;
    RegisterAllTypes();
    RunContext ctx{o, dataDir};
    std::string err;
    // Scenes and the physics settings name layers through the one layer table.
    if (!Layers::Load(err)) {
        std::fprintf(stderr, "ironclash: %s\n", err.c_str());
        return 1;
    }
    if (!AddSubsystems(engine, ctx, err)) {
        std::fprintf(stderr, "ironclash: %s\n", err.c_str());
        return 1;
    }
    engine.AddSubsystem(std::make_unique<PrefsSubsystem>(dataDir));
    // The main menu's attract mode; a run the bot plays already has its player.
    if (!o.autoplay) engine.AddSubsystem(std::make_unique<Attract>(engine, dataDir, o.seed.value_or(1)));

    if (!engine.LoadBuildSettings("build.json", err)) {
        std::fprintf(stderr, "ironclash: %s\n", err.c_str());
        return 1;
    }
    InputScript script;
    if (!o.inputScript.empty() && !script.Load(o.inputScript, engine, err)) {
        std::fprintf(stderr, "ironclash: %s\n", err.c_str());
        if (!o.dumpFile.empty()) WriteDump(engine, o.dumpFile); // a run that stops early still tells its state
        return 1;
    }

    std::string first = o.scene;
    // Gives "0" or, when the build lists no scenes, an empty name that is then tried as a scene
    // name.
    if (first.empty()) first = DefaultFirstScene(engine, ctx);
    int64_t index;
    bool ok;
    // A name made only of digits is taken as a build index. With three scenes, "2" loads the last
    // one and "3" is refused.
    if (ParseInt(first, index)) {
        ok = index >= 0 && index < int64_t(engine.buildScenes().size());
        if (ok) ok = engine.LoadSceneNow(engine.buildScenes()[size_t(index)].path, err);
        else err = "no scene with build index " + first;
    } else {
        ok = engine.LoadSceneNow(first, err);
    }
    if (!ok) {
        std::fprintf(stderr, "ironclash: %s\n", err.c_str());
        if (!o.dumpFile.empty()) WriteDump(engine, o.dumpFile);
        return 1;
    }

    std::optional<Autoplay> bot;
    if (o.autoplay) {
        AutoplaySettings bs;
        bs.next = o.autoplayNext;
        // Only a headless bot that does not go on to the next level ends the run by itself.
        bs.quitAtEnd = o.headless && !o.autoplayNext;
        bs.seed = o.seed.value_or(1);
        bot.emplace(engine, bs);
    }

    std::optional<BenchMode> bench;
    if (o.bench > 0) bench.emplace(o.bench);
    int code = 0;
    auto last = std::chrono::steady_clock::now();
    // Headless runs step by the same time each frame, 1/60 s unless --dt says otherwise, so game
    // time does not depend on the machine's speed.
    const bool fixedDt = o.headless || o.dtGiven;
    // A negative count means no limit.
    while (!engine.quitRequested() && (o.frames < 0 || engine.frameCount() < o.frames)) {
        if (!PumpPlatform(engine, ctx)) break; // window closed
        // Input is applied for the frame about to run, hence the + 1: before the first tick that
        // is frame 1.
        if (!script.ApplyDue(engine, engine.frameCount() + 1, engine.unscaledTime(), err)) {
            std::fprintf(stderr, "ironclash: %s\n", err.c_str());
            code = 1;
            break;
        }
        if (bot && !bot->Step(err)) {
            std::fprintf(stderr, "ironclash: %s\n", err.c_str());
            code = 1;
            break;
        }
        float dt;
        if (fixedDt) {
            dt = float(o.dt);
        } else {
            // Measured from one turn to the next, so event handling and the wait for the
            // frame-rate cap are part of the step.
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        // Starts after the input work, and the time is taken before AfterFrame, so the bot is told
        // the cost of the tick alone without the cap's sleep.
        const auto tickStart = std::chrono::steady_clock::now();
        engine.Tick(dt);
        if (bot)
            bot->FrameTimed(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tickStart).count());
        AfterFrame(engine, ctx);
        if (bench) bench->FrameDone();
        // Scenes can also be loaded while the game runs; a failed load ends the run with an error
        // instead of playing on.
        if (!engine.lastLoadError().empty()) {
            std::fprintf(stderr, "ironclash: %s\n", engine.lastLoadError().c_str());
            code = 1;
            break;
        }
    }
    // Runs that broke out of the loop with an error come through here too, so they still get their
    // summary, report and dump.
    if (bot) {
        Log::Info(bot->Summary());
        std::printf("%s\n", bot->Summary().c_str());
    }
    if (bench) {
        Log::Info(bench->Report());
        std::printf("%s\n", bench->Report().c_str());
    }
    engine.Shutdown();
    // Written after Shutdown, so it shows what the engine holds then. linksInDump is still alive,
    // which keeps the recorded links available.
    if (!o.dumpFile.empty()) WriteDump(engine, o.dumpFile);
    return code;
}

} // namespace ic::app
