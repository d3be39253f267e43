// One explicit list of the game's registrations: each subsystem folder has a
// Register<Folder>Types() function in its own register_<folder>.cpp, declared
// and called here.
#include "game/register.h"

void RegisterGameTypes() {}
