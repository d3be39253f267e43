// Global game state: values that live for the whole run of the app and are
// never saved. Scene loads, level restarts and returns to the menu leave them
// as they are; in particular CurrLevelIndex keeps the last level, so reloading
// the gameplay scene replays it.
//
// Level index: group g (1..4) holds level indices 10*(g-1) .. 10*(g-1)+9;
// free battle is level index 10. Content index: the level index itself when
// stored "Mode" is 2 (free battle), otherwise the level index mod 10; every
// per-level table of a gameplay scene is indexed by it.
#pragma once

namespace ic {
class Engine;
}

namespace game {

struct GlobalScripts {
    static inline int CurrLevelIndex = 4; // not 0: a gameplay scene entered directly plays level index 4
    static inline float speed = 0;        // bike speed, from the bike dashboard
    static inline int gear = 0;           // bike gear direction, from the bike dashboard
    static inline bool robot = true;      // the robot body is the active player body
    static inline bool bike = false;      // the bike body is the active player body

    // Shows these fields in the headless dump under "statics"/"GlobalScripts".
    static void RegisterDump(ic::Engine& engine);
};

constexpr int kLevelsPerGroup = 10;
constexpr int kLevelGroups = 4;
constexpr int kFreeBattleLevelIndex = 10;
constexpr int kModeMissions = 0;
constexpr int kModeFreeBattle = 2;

// First level index of level group g (1..4).
constexpr int FirstLevelIndexOfGroup(int group) { return kLevelsPerGroup * (group - 1); }

// Content index of a level index under a "Mode" value. Negative level indices
// (never written by the game) map to 0..9 like their positive residues.
int ContentIndexFor(int levelIndex, int mode);
// The content index now: CurrLevelIndex and the stored "Mode".
int ContentIndex();

} // namespace game
