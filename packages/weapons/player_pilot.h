// PlayerPilot: marker on the player's bodies. Kills credited to an object that
// carries it count as the player's kills.
#pragma once

#include "engine/core/object.h"

namespace kit {

class PlayerPilot : public ic::Behaviour {};

bool HasPlayerPilot(const ic::GameObject* obj);

} // namespace kit
