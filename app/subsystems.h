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
// Loads every gameplay scene (scenes/GamePlay*.json) headless and gets its navigation mesh
// as a player's first frames do: from `dataDir`/navcache/ when the file there is current
// (a damaged or stale file is named in the log and built again), else built and kept
// there. Prints one line per scene (tiles, polygons, where the mesh came from); one
// message per scene that got no mesh. Counts the scenes.
std::vector<std::string> CheckNavigationMeshes(const std::string& dataDir, int& scenes);
// Adds the subsystems in frame order. False with a message when one cannot start.
bool AddSubsystems(Engine& engine, RunContext& ctx, std::string& error);
// The scene to start with when none is given: build index 0.
std::string DefaultFirstScene(const Engine& engine, RunContext& ctx);
// Window events between frames; false when the player closed the window.
bool PumpPlatform(Engine& engine, RunContext& ctx);
// After each frame: screenshots, frame pacing.
void AfterFrame(Engine& engine, RunContext& ctx);

} // namespace ic::app
