// Command line of the game and the frame loop around the engine, for windowed
// and headless runs. The headless interface is documented in the README.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ic::app {

struct Options {
    bool headless = false;
    bool validate = false;
    std::string scene;           // name or build index; empty: build index 0
    int64_t frames = -1;         // -1: until the game quits
    double dt = 1.0 / 60.0;      // fixed frame time of headless runs
    bool dtGiven = false;
    std::optional<uint64_t> seed;
    std::string inputScript;
    std::string dataDir;
    std::string dumpFile;
    std::string screenshot;
    int64_t screenshotFrame = -1;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool offscreen = false; // headless but rendering (screenshots)
    bool autoplay = false;  // the bot plays (app/autoplay.h)
    bool autoplayNext = false; // ... and presses Next at the end of each level
    int64_t bench = 0;         // > 0: bench mode, frames measured (app/bench_mode.h)
};

// Parses argv; false with a message (and usage) on bad arguments.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string Usage();
// Runs the game; returns the process exit code.
int Run(const Options& options);

} // namespace ic::app
