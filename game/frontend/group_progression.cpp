/*
 * Works out whether a won level opens the next level group and, if so, stores the new group
 * number; the decision takes all its input as arguments, while RaiseLevelOpenAfterWin does the
 * reading and writing of the store.
 */
#include "game/frontend/group_progression.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"

namespace game {

namespace {
constexpr int kLevelOpenCap = 3;
}

std::optional<int> LevelOpenAfterWin(int levelIndex, int mode, int storedLevelOpen) {
    if (mode == kModeFreeBattle) return std::nullopt;
    if (levelIndex < 0 || levelIndex >= kLevelGroups * kLevelsPerGroup) return std::nullopt;
    // Index 19 gives group 19 / 10 + 1 = 2, whose last index is 10 + 10 - 1 = 19. With 2 stored
    // the result is 3; with 1 stored the groups differ and nothing changes.
    const int group = levelIndex / kLevelsPerGroup + 1;
    const bool lastOfGroup = levelIndex == FirstLevelIndexOfGroup(group) + kLevelsPerGroup - 1;
    const int highestOpen = keys::RepairLevelOpen(storedLevelOpen);
    if (!lastOfGroup || group != highestOpen || highestOpen >= kLevelOpenCap) return std::nullopt;
    if (storedLevelOpen >= highestOpen + 1) return std::nullopt;
    return highestOpen + 1;
}

void RaiseLevelOpenAfterWin(int levelIndex) {
    const int stored = keys::ReadInt(keys::kLevelOpen);
    if (auto raised = LevelOpenAfterWin(levelIndex, keys::ReadInt(keys::kMode), stored)) {
        keys::WriteInt(keys::kLevelOpen, *raised);
        ic::Log::Info("LevelOpen raised to " + std::to_string(*raised) + " after level index " +
                      std::to_string(levelIndex));
    }
}

} // namespace game
