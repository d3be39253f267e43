// The match's rules as plain functions of their inputs, shared by the
// behaviours of this folder and checked by tables of cases in the tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace game {

// Unlock rule of a won level. Level index i in 0..39 belongs to group
// g = i / 10 + 1 (key "Tank<g>"), at position p = i - 10 (g - 1) + 1. When the
// stored unlock count equals p, the count becomes p + 1; otherwise nothing.
// nullptr / nullopt outside 0..39.
const char* UnlockKeyForLevel(int levelIndex);
std::optional<int> UnlockCountAfterWin(int levelIndex, int storedCount);

// "onfail" after a failed dialog: below 4 it rises by 1, otherwise it wraps to 0.
int NextOnfail(int stored);

// The level index after the next-level button: +1, and 0 once above 13.
int NextLevelIndex(int levelIndex);

// The countdown label for a remaining time in seconds: "0" + minutes + ":" +
// two-digit seconds (90 -> "01:30", 600 -> "010:00", 59.9 -> "00:59").
std::string CountdownLabel(float remaining);

// An entry of a per-content-index table of the scene. A content index without
// an entry (the next-level button can lead free battle to 11..13) is logged
// naming the table and falls back to the last entry, the free-battle content.
// -1 when the table is empty (logged).
int TableEntryFor(int contentIndex, std::size_t tableSize, const std::string& table);

} // namespace game
