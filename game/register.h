// Registration of everything the game adds to the engine.
#pragma once

namespace game {

// Registers every game component type and enum, the "GlobalScripts" dump
// section, and the packages' subsystems (analytics, ads, push messages) on the
// current engine when there is one. Called once per engine, after it exists.
void RegisterGameTypes();

} // namespace game

using game::RegisterGameTypes;
