/*
 * Works out which entry of the per-level tables applies, from the level index and the stored mode,
 * and gives the engine a dump of the global state.
 */
#include "game/core/global_scripts.h"

#include "engine/core/engine.h"
#include "game/core/stored_keys.h"

namespace game {

void GlobalScripts::RegisterDump(ic::Engine& engine) {
    engine.RegisterStatic("GlobalScripts", [] {
        return ic::Json{{"CurrLevelIndex", CurrLevelIndex},
                        {"speed", speed},
                        {"gear", gear},
                        {"robot", robot},
                        {"bike", bike}};
    });
}

int ContentIndexFor(int levelIndex, int mode) {
    if (mode == kModeFreeBattle) return levelIndex;
    // The C++ remainder keeps the sign of the left side: 23 gives 3, but -3 gives -3, which the
    // next line turns into 7.
    int r = levelIndex % kLevelsPerGroup;
    return r < 0 ? r + kLevelsPerGroup : r;
}

int ContentIndex() { return ContentIndexFor(GlobalScripts::CurrLevelIndex, keys::ReadInt(keys::kMode)); }

} // namespace game
