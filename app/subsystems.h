// Which engine subsystems and component types the game runs with.
#pragma once

#include "app/runner.h"
#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace ic::app {

struct RunContext {
    const Options& options;
    std::string dataDir;
    void* render = nullptr; // the render subsystem, when there is one
};

// Registers every component type of the engine, the packages and the game.
void RegisterAllTypes();
// Loads every model, material, animation controller and clip file and the input bindings
// through the loaders the game uses; one message per file that fails. Counts the files.
std::vector<std::string> ValidateAssetFiles(int& files);
// Adds the subsystems in frame order. False with a message when one cannot start.
bool AddSubsystems(Engine& engine, RunContext& ctx, std::string& error);
// The scene to start with when none is given: build index 0.
std::string DefaultFirstScene(const Engine& engine, RunContext& ctx);
// Window events between frames; false when the player closed the window.
bool PumpPlatform(Engine& engine, RunContext& ctx);
// After each frame: screenshots, frame pacing.
void AfterFrame(Engine& engine, RunContext& ctx);

} // namespace ic::app
