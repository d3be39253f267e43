// The stored keys of the preferences store that the game's own code reads or
// writes, and the repair rules of the keys that screens clamp.
//
// Every integer key reads as 0 when absent; the one text key ("GameId") reads
// as empty text. The game never deletes a key and never flushes the store
// itself. A repair reads the key, clamps it and writes the repaired value back;
// each repair runs only in the screen that owns it:
//   "LevelOpen"        mode selection screen at start-up    <= 0 -> 1, >= 3 -> 3
//   "Tank1".."Tank4"   the group's level selection screen   <= 0 -> 1, >= 10 -> 10
//   "Enviroment"       level set-up and sky variant switcher < 0 -> 0,  > 3 -> 3
//   "Playerselect1"    robot selection screen at start-up    < 0 -> 0, >= 3 -> 3
// No other key is repaired.
#pragma once

#include <string>

namespace game::keys {

// Integer keys (the spellings are part of the stored data).
inline constexpr const char* kMode = "Mode";                  // 0 missions, 2 free battle
inline constexpr const char* kEnviroment = "Enviroment";      // 0..3
inline constexpr const char* kLevelOpen = "LevelOpen";        // 1..3 once clamped
inline constexpr const char* kTank1 = "Tank1";                // unlock count of group 1, 1..10 (11 after the last level)
inline constexpr const char* kTank2 = "Tank2";
inline constexpr const char* kTank3 = "Tank3";
inline constexpr const char* kTank4 = "Tank4";
inline constexpr const char* kSelectedHorse = "SelectedHorse"; // shown robot index
inline constexpr const char* kPlayerselect1 = "Playerselect1"; // 0..3 once clamped
inline constexpr const char* kOnfail = "onfail";               // 0..4, wraps after 4
inline constexpr const char* kInventoryStoredToLoad = "InventoryStoredToLoad"; // 0 or 1
inline constexpr const char* kRateSeen = "RateSeen";           // 0 and up
inline constexpr const char* kRated = "Rated";                 // 0 or 1
inline constexpr const char* kConsentAd = "ConsentAd";         // 0 or 1
inline constexpr const char* kConsentValue = "ConsentValue";   // never written; reads 0
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kDiamonds = "Diamonds";
inline constexpr const char* kGems = "Gems";
inline constexpr const char* kFirstTime = "first_time";        // 0 or 1
// Text key: the folder name of the consent images and the privacy text.
inline constexpr const char* kGameId = "GameId";

// "Tank1".."Tank4" for level group 1..4 (nullptr outside 1..4).
const char* UnlockCountKey(int group);

struct KeyInfo {
    const char* name;
    bool isText;
};
// Every stored key of the game, in table order.
const KeyInfo* AllKeys(int& count);

// Integer read with the game's default of 0; text read with empty text.
int ReadInt(const char* key);
void WriteInt(const char* key, int value);
std::string ReadText(const char* key);
void WriteText(const char* key, const std::string& value);

// The repair rules as pure functions of the stored value.
int RepairLevelOpen(int stored);
int RepairUnlockCount(int stored);
int RepairEnviroment(int stored);
int RepairPlayerselect1(int stored);

// Reads `key`, applies `rule` and writes the result back. Returns the repaired value.
int RepairStored(const char* key, int (*rule)(int));

} // namespace game::keys
