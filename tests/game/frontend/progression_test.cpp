// The rules behind the front end's choices: which group a won level opens,
// which robot plays for a stored choice, how stored settings are read.
#include "engine/prefs/player_prefs.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/group_progression.h"
#include "game/frontend/selected_robot_looks.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

TEST(GroupProgression, OnlyTheLastLevelOfTheHighestOpenGroupOpensTheNext) {
    struct Case {
        int level, mode, stored;
        std::optional<int> after;
    };
    const Case cases[] = {
        {9, 0, 1, 2},            // group 1's last level, group 1 the highest open
        {9, 0, 0, 2},            // a store that never saw the mode screen: group 1 open
        {19, 0, 2, 3},           // group 2's last level
        {29, 0, 3, std::nullopt}, // the cap: "LevelOpen" stays 3
        {9, 0, 2, std::nullopt},  // replaying group 1 with group 2 open
        {8, 0, 1, std::nullopt},  // not the last level
        {19, 0, 1, std::nullopt}, // a group above the highest open one (next-level button)
        {10, 2, 1, std::nullopt}, // free battle
        {9, 2, 1, std::nullopt},  // a mission level played in free-battle mode
        {39, 0, 7, std::nullopt}, // out of range stored values are the mode screen's to repair
        {-1, 0, 1, std::nullopt}, {40, 0, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::LevelOpenAfterWin(c.level, c.mode, c.stored), c.after)
            << "level " << c.level << " mode " << c.mode << " stored " << c.stored;
}

TEST(RobotLooks, ALockedOrMissingChoicePlaysRobotZero) {
    struct Case {
        int selected, robots, unlocked, played;
    };
    const Case cases[] = {{2, 3, 2, 2}, {2, 3, 1, 0}, {1, 3, -4, 0}, {3, 3, 3, 0}, {-1, 3, 3, 0}, {2, 3, 9, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(game::SelectedRobotLooks::PlayedRobot(c.selected, c.robots, c.unlocked), c.played)
            << c.selected << " of " << c.robots << ", unlocked " << c.unlocked;
}

class StoredSettings : public GameFixture {};

TEST_F(StoredSettings, AbsentKeysReadAsDefaultsAndOutOfRangeValuesAreClampedNotRewritten) {
    game::GameSettings fresh = game::GameSettings::Load();
    EXPECT_EQ(fresh.masterVolume, 100);
    EXPECT_EQ(fresh.quality, 1);
    EXPECT_EQ(fresh.frameRateCap, 60);

    ic::PlayerPrefs::SetInt("settings.masterVolume", -20);
    ic::PlayerPrefs::SetInt("settings.quality", 9);
    ic::PlayerPrefs::SetInt("settings.frameRateCap", 45);
    ic::PlayerPrefs::SetInt("settings.cameraSensitivity", 5000);
    game::GameSettings s = game::GameSettings::Load();
    EXPECT_EQ(s.masterVolume, 0);
    EXPECT_EQ(s.quality, 2);
    EXPECT_EQ(s.frameRateCap, 0);
    EXPECT_EQ(s.cameraSensitivity, 300);
    EXPECT_EQ(ic::PlayerPrefs::GetInt("settings.quality"), 9); // reading changes nothing stored
}

TEST_F(StoredSettings, QualityPresetsGrowFromLowToHigh) {
    const ic::RenderQuality low = game::GameSettings::QualityPreset(0, 30);
    const ic::RenderQuality mid = game::GameSettings::QualityPreset(1, 0);
    const ic::RenderQuality high = game::GameSettings::QualityPreset(2, 60);
    EXPECT_LT(low.shadowMapSize, mid.shadowMapSize);
    EXPECT_LT(mid.shadowMapSize, high.shadowMapSize);
    EXPECT_LT(low.shadowDistance, mid.shadowDistance);
    EXPECT_LT(low.particleScale, mid.particleScale);
    EXPECT_LT(mid.renderScale, high.renderScale);
    EXPECT_EQ(high.renderScale, 1.0f);
    EXPECT_EQ(low.frameRateCap, 30);
    // Low draws hard shadows and neither bloom nor anti-aliasing, medium adds
    // soft shadows and anti-aliasing, high bloom too.
    EXPECT_FALSE(low.softShadows || low.bloom || low.antiAliasing);
    EXPECT_TRUE(mid.softShadows && mid.antiAliasing && !mid.bloom);
    EXPECT_TRUE(high.softShadows && high.antiAliasing && high.bloom);
}

} // namespace
} // namespace gametest
