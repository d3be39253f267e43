// Registers every behaviour type of the game with the component registry.
#pragma once

void RegisterGameTypes();
