// Registration of the robot-bike transformation, the bike package and the
// minimap package it drives; the bike's dashboard publishes into the global
// game state.
#include "game/core/global_scripts.h"
#include "game/player/anime_robooff.h"
#include "game/player/tire_rotation.h"
#include "game/player/transformation.h"
#include "packages/bike/bike_dashboard.h"
#include "packages/bike/register_bike.h"
#include "packages/minimap/minimap_canvas.h"

namespace game {

void RegisterTransformationTypes() {
    bike::RegisterBikeTypes();
    minimap::RegisterMinimapTypes();
    bike::BikeDashboard::SetPublishHook([](float speed, int gear) {
        GlobalScripts::speed = speed;
        GlobalScripts::gear = gear;
    });
    Transformation::Register();
    AnimeRobooff::Register();
    TireRotation::Register();
}

} // namespace game
