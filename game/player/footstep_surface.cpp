/*
 * Registers FootstepSurface and its one field, the clip played underfoot.
 */
#include "game/player/footstep_surface.h"

namespace game {

void FootstepSurface::Register() {
    ic::Registry::Get().Component<FootstepSurface>("FootstepSurface").Field("footstep", &FootstepSurface::footstep);
}

} // namespace game
