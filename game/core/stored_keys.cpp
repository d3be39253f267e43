/*
 * Passes reads and writes through to PlayerPrefs with fixed defaults, and clamps stored numbers by
 * rules that RepairStored takes as function pointers.
 */
#include "game/core/stored_keys.h"

#include "engine/prefs/player_prefs.h"

#include <iterator>

namespace game::keys {

const char* UnlockCountKey(int group) {
    switch (group) {
    case 1: return kTank1;
    case 2: return kTank2;
    case 3: return kTank3;
    case 4: return kTank4;
    default: return nullptr;
    }
}

const KeyInfo* AllKeys(int& count) {
    // The table is static, so the returned pointer stays valid after the call. The flag is true
    // just for the text key, which must not go through ReadInt.
    static const KeyInfo all[] = {
        {kMode, false},          {kEnviroment, false}, {kLevelOpen, false},
        {kTank1, false},         {kTank2, false},      {kTank3, false},
        {kTank4, false},         {kSelectedHorse, false}, {kPlayerselect1, false},
        {kOnfail, false},        {kInventoryStoredToLoad, false}, {kRateSeen, false},
        {kRated, false},         {kConsentAd, false},  {kConsentValue, false},
        {kGameId, true},         {kCoins, false},      {kDiamonds, false},
        {kGems, false},          {kFirstTime, false},
    };
    count = int(std::size(all));
    return all;
}

int ReadInt(const char* key) { return ic::PlayerPrefs::GetInt(key, 0); }
void WriteInt(const char* key, int value) { ic::PlayerPrefs::SetInt(key, value); }
std::string ReadText(const char* key) { return ic::PlayerPrefs::GetString(key, ""); }
void WriteText(const char* key, const std::string& value) { ic::PlayerPrefs::SetString(key, value); }

int RepairLevelOpen(int v) { return v <= 0 ? 1 : (v >= 3 ? 3 : v); }
// The 11 stored after a group's last level comes back as 10.
int RepairUnlockCount(int v) { return v <= 0 ? 1 : (v >= 10 ? 10 : v); }
int RepairEnviroment(int v) { return v < 0 ? 0 : (v > 3 ? 3 : v); }
int RepairPlayerselect1(int v) { return v < 0 ? 0 : (v >= 3 ? 3 : v); }

// An absent key reads as 0 and goes through the rule too, so a first run with RepairLevelOpen
// stores and returns 1.
int RepairStored(const char* key, int (*rule)(int)) {
    int repaired = rule(ReadInt(key));
    WriteInt(key, repaired);
    return ReadInt(key);
}

} // namespace game::keys
