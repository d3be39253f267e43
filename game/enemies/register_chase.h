// Registration of the hunting enemies' behaviours: chase, chase1 and the Patrol
// state behaviour.
#pragma once

namespace game {
void RegisterChaseTypes();
}
