// Registration of the fighter plane, its markers and the free-flight scene's HUD,
// menu and touch controls.
#include "game/aircraft/register_aircraft.h"

#include "game/aircraft/free_flight.h"
#include "game/aircraft/vedova_plane_script.h"

namespace game {

void RegisterAircraftTypes() {
    VEDOVA_PLANE_SCRIPT::Register();
    Plane_AI::Register();
    Plane_Player::Register();
    FreeFlightHud::Register();
    FreeFlightMenu::Register();
    TouchAxisButton::Register();
}

} // namespace game
