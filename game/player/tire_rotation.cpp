/*
 * Spins a wheel each physics step from the shared speed and gear that the bike dashboard's publish
 * hook writes into GlobalScripts.
 */
#include "game/player/tire_rotation.h"

#include "game/core/global_scripts.h"

namespace game {

void TireRotation::FixedUpdate() {
    speed = GlobalScripts::speed + 100;
    transform().Rotate(ic::axis::kRight, ic::Time::deltaTime() * speed * float(GlobalScripts::gear));
}

void TireRotation::Register() { ic::Registry::Get().Component<TireRotation>("TireRotation").Field("speed", &TireRotation::speed); }

} // namespace game
