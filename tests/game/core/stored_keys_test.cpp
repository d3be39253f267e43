// Repair rules of the stored keys, the content index, and the key table.
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"

#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

using namespace game;

// Each rule is called directly with a number, so nothing is stored here. The rows sit on and just
// past the bounds: LevelOpen keeps 1 to 3, the unlock count 1 to 10, Enviroment and Playerselect1
// 0 to 3. INT_MIN and INT_MAX must clamp like any other value.
TEST(StoredKeys, RepairRulesClampExactlyAtTheirBounds) {
    struct Case {
        const char* rule;
        int (*fn)(int);
        int stored, repaired;
    };
    const Case cases[] = {
        {"LevelOpen", keys::RepairLevelOpen, INT_MIN, 1}, {"LevelOpen", keys::RepairLevelOpen, -1, 1},
        {"LevelOpen", keys::RepairLevelOpen, 0, 1},       {"LevelOpen", keys::RepairLevelOpen, 1, 1},
        {"LevelOpen", keys::RepairLevelOpen, 2, 2},       {"LevelOpen", keys::RepairLevelOpen, 3, 3},
        {"LevelOpen", keys::RepairLevelOpen, INT_MAX, 3},
        {"Tank", keys::RepairUnlockCount, INT_MIN, 1},    {"Tank", keys::RepairUnlockCount, 0, 1},
        {"Tank", keys::RepairUnlockCount, 1, 1},          {"Tank", keys::RepairUnlockCount, 9, 9},
        {"Tank", keys::RepairUnlockCount, 10, 10},        {"Tank", keys::RepairUnlockCount, 11, 10},
        {"Tank", keys::RepairUnlockCount, INT_MAX, 10},
        {"Enviroment", keys::RepairEnviroment, -1, 0},    {"Enviroment", keys::RepairEnviroment, 0, 0},
        {"Enviroment", keys::RepairEnviroment, 3, 3},     {"Enviroment", keys::RepairEnviroment, 4, 3},
        {"Enviroment", keys::RepairEnviroment, 7, 3},     {"Enviroment", keys::RepairEnviroment, INT_MIN, 0},
        {"Playerselect1", keys::RepairPlayerselect1, -5, 0}, {"Playerselect1", keys::RepairPlayerselect1, 0, 0},
        {"Playerselect1", keys::RepairPlayerselect1, 2, 2},  {"Playerselect1", keys::RepairPlayerselect1, 3, 3},
        {"Playerselect1", keys::RepairPlayerselect1, 4, 3},  {"Playerselect1", keys::RepairPlayerselect1, INT_MAX, 3},
    };
    for (auto& c : cases) EXPECT_EQ(c.fn(c.stored), c.repaired) << c.rule << " " << c.stored;
}

// The prefs are reached through static calls and shared by the tests of this process, so the test
// clears them before and after itself.
TEST(StoredKeys, RepairWritesTheRepairedValueBackAndCreatesAbsentKeys) {
    ic::PlayerPrefs::DeleteAll();
    EXPECT_EQ(keys::RepairStored(keys::kTank2, keys::RepairUnlockCount), 1);
    // The fallback -99 lies outside the rule's range: had the repair only returned 1 without
    // storing it, this read would give -99.
    EXPECT_EQ(ic::PlayerPrefs::GetInt("Tank2", -99), 1); // a fresh install now holds 1

    ic::PlayerPrefs::SetInt("Tank4", 11); // left by the success dialog after the last level
    EXPECT_EQ(keys::RepairStored(keys::kTank4, keys::RepairUnlockCount), 10);
    EXPECT_EQ(ic::PlayerPrefs::GetInt("Tank4"), 10);

    ic::PlayerPrefs::SetString("LevelOpen", "garbage"); // wrong type reads as absent
    EXPECT_EQ(keys::RepairStored(keys::kLevelOpen, keys::RepairLevelOpen), 1);
    EXPECT_EQ(ic::PlayerPrefs::GetInt("LevelOpen"), 1);
    ic::PlayerPrefs::DeleteAll();
}

TEST(StoredKeys, TheKeyTableHoldsEveryKeyOnceWithItsSpelling) {
    int n = 0;
    const keys::KeyInfo* all = keys::AllKeys(n);
    std::set<std::string> names;
    for (int i = 0; i < n; ++i) {
        // insert() reports false in second when the name is already in the set, so a duplicate
        // fails under its own name.
        EXPECT_TRUE(names.insert(all[i].name).second) << all[i].name;
        EXPECT_EQ(all[i].isText, std::string(all[i].name) == "GameId") << all[i].name;
    }
    // Checks presence only: a key added to the table does not fail here until its name is listed
    // too.
    for (const char* k : {"Mode", "Enviroment", "LevelOpen", "Tank1", "Tank4", "SelectedHorse", "Playerselect1",
                          "onfail", "InventoryStoredToLoad", "RateSeen", "Rated", "ConsentAd", "ConsentValue",
                          "GameId", "Coins", "Diamonds", "Gems", "first_time"})
        EXPECT_TRUE(names.count(k)) << k;
    EXPECT_STREQ(keys::UnlockCountKey(1), "Tank1");
    EXPECT_STREQ(keys::UnlockCountKey(4), "Tank4");
    // Groups run from 1 to 4; outside them the result is null, so a caller must check it before
    // using it as a string.
    EXPECT_EQ(keys::UnlockCountKey(0), nullptr);
    EXPECT_EQ(keys::UnlockCountKey(5), nullptr);
}

TEST(GlobalState, ContentIndexIsTheLevelIndexInFreeBattleAndModTenOtherwise) {
    struct Case {
        int level, mode, content;
    };
    // Mode 2 keeps the level index (10 stays 10); modes 0 and 1 take it modulo ten (25 gives 5).
    // For -3 the plain % of C++ would give -3, but the content index must wrap round to 7.
    const Case cases[] = {{4, 0, 4}, {10, 2, 10}, {10, 0, 0}, {19, 0, 9}, {39, 0, 9}, {25, 1, 5}, {0, 2, 0}, {-3, 0, 7}};
    for (auto& c : cases) EXPECT_EQ(ContentIndexFor(c.level, c.mode), c.content) << c.level << " mode " << c.mode;
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(FirstLevelIndexOfGroup(g), 10 * (g - 1));

    ic::PlayerPrefs::DeleteAll();
    // CurrLevelIndex is static and outlives the test, so its value is put back below; EXPECT does
    // not return early, so a failed check still reaches that line.
    const int saved = GlobalScripts::CurrLevelIndex;
    GlobalScripts::CurrLevelIndex = 13;
    EXPECT_EQ(ContentIndex(), 3); // "Mode" absent reads as missions
    ic::PlayerPrefs::SetInt("Mode", 2);
    EXPECT_EQ(ContentIndex(), 13);
    GlobalScripts::CurrLevelIndex = saved;
    ic::PlayerPrefs::DeleteAll();
}

} // namespace
