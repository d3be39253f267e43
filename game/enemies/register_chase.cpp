/*
 * Gathers the behaviour types' own Register calls into one entry point.
 */
#include "game/enemies/register_chase.h"

#include "game/enemies/chase.h"
#include "game/enemies/patrol.h"

namespace game {

void RegisterChaseTypes() {
    chase::Register();
    chase1::Register();
    Patrol::Register();
}

} // namespace game
