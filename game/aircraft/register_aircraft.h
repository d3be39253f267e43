// Registers the fighter plane, its markers and the free-flight scene's types.
#pragma once

namespace game {
void RegisterAircraftTypes();
}
