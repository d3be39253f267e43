// Registration of everything the game adds to the engine.
#pragma once

namespace ic {
class Engine;
}

namespace game {

// Registers every game component type and enum with the registry.
void RegisterGameTypes();
// What the game adds to an engine that runs it: the "GlobalScripts" dump
// section and the packages' subsystems (analytics, ads, push messages).
void AddGameServices(ic::Engine& engine);

} // namespace game

using game::AddGameServices;
using game::RegisterGameTypes;
