// GunHandler: the first-person package's on-screen gun. Its drawing reads the
// class-wide switch `drawGun`; the game's dialogs turn it off while a panel
// covers the play and on again when play resumes.
#pragma once

namespace fps {

struct GunHandler {
    static inline bool drawGun = true; // the gun is drawn over the view
};

} // namespace fps
