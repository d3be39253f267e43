// Opening the level groups one after another: winning the last level (the
// tenth) of the highest open group raises the stored "LevelOpen" by one, up
// to its cap of 3, so the mode selection screen offers the next group. The
// mode selection screen's repair of "LevelOpen" (<= 0 -> 1, >= 3 -> 3) stays
// as it is; an absent or non-positive value counts as group 1 open. Replaying
// the last level of a lower group, or any other level, changes nothing, and a
// stored value is never lowered, so stores written before keep their meaning.
// Free battle (level index 10 in free-battle mode) is no group's last level.
#pragma once

#include <optional>

namespace game {

// The "LevelOpen" to store after winning level index `levelIndex` in `mode`
// with `storedLevelOpen` stored; nullopt when it stays as it is.
std::optional<int> LevelOpenAfterWin(int levelIndex, int mode, int storedLevelOpen);

// Applies the rule to the store for a won level (the success dialog calls it
// after the unlock rule); logs a raise.
void RaiseLevelOpenAfterWin(int levelIndex);

} // namespace game
