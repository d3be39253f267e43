/*
 * Holds the arithmetic behind progress, the countdown text and table lookups. Level indices count
 * from 0, while groups and positions within a group count from 1.
 */
#include "game/match/match_rules.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"

#include <cmath>
#include <cstdlib>

namespace game {

const char* UnlockKeyForLevel(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= kLevelGroups * kLevelsPerGroup) return nullptr;
    return keys::UnlockCountKey(levelIndex / kLevelsPerGroup + 1);
}

// The count rises only when it equals the position of the level won. For the third level of a
// group, a stored 3 gives 4; a stored 5, from a replay, gives nothing.
std::optional<int> UnlockCountAfterWin(int levelIndex, int storedCount) {
    if (!UnlockKeyForLevel(levelIndex)) return std::nullopt;
    const int group = levelIndex / kLevelsPerGroup + 1;
    const int position = levelIndex - FirstLevelIndexOfGroup(group) + 1;
    if (storedCount != position) return std::nullopt;
    return position + 1;
}

int NextOnfail(int stored) { return stored < 4 ? stored + 1 : 0; }

int NextLevelIndex(int levelIndex) {
    const int next = levelIndex + 1;
    return next > 13 ? 0 : next;
}

// The fraction is cut off, not rounded: 125.7 leaves 125 whole seconds, so 5 after the minutes,
// and 125.7 / 60 cut to 2, giving "02:05".
std::string CountdownLabel(float remaining) {
    const int seconds = int(std::trunc(remaining)) % 60;
    const int minutes = int(std::fabs(remaining / 60.0f));
    std::string label = "0" + std::to_string(minutes) + ":";
    label += seconds <= 9 ? "0" + std::to_string(seconds) : std::to_string(seconds);
    return label;
}

int TableEntryFor(int contentIndex, std::size_t tableSize, const std::string& table) {
    if (tableSize == 0) {
        ic::Log::Error(table + " is empty: content index " + std::to_string(contentIndex) + " has no entry");
        return -1;
    }
    // A negative index also ends at the last entry: in a table of 8, both -1 and 9 give 7.
    if (contentIndex >= 0 && std::size_t(contentIndex) < tableSize) return contentIndex;
    const int fallback = int(tableSize) - 1;
    ic::Log::Warning(table + " has no entry for content index " + std::to_string(contentIndex) + "; using entry " +
                     std::to_string(fallback));
    return fallback;
}

} // namespace game
