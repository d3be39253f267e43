// Every level of group 1 (in both gameplay scenes) and free battle played by
// the bot (`--autoplay`) from the level's own button, headless, with a fixed
// seed and a coarse frame time. The bot only presses what a player presses;
// the proof is what the screen and the store show at the end.
#include "tests/game/frontend/headless_game.h"

#include <chrono>
#include <cstdio>

namespace gametest {
namespace {

constexpr double kDt = 0.05;

struct LevelCase {
    const char* name;
    const char* screen;  // the level selection screen the run starts on
    int button;          // its level button, 1..10
    const char* gameplay;
    int environment;     // stored "Enviroment" (chosen on the mode screen)
    int timeLimit;       // the level's limit in seconds
};

std::ostream& operator<<(std::ostream& os, const LevelCase& c) { return os << c.name; }

// Time limits as the levels' timer reads them (content indices 0-9).
const LevelCase kLevels[] = {
    {"Level1", "LevelSelection1", 1, "GamePlay_GC02", 0, 240},
    {"Level2", "LevelSelection1", 2, "GamePlay_GC02", 1, 180},
    {"Level3", "LevelSelection1", 3, "GamePlay_GC02", 2, 240},
    {"Level4", "LevelSelection1", 4, "GamePlay_GC02", 3, 200},
    {"Level5", "LevelSelection1", 5, "GamePlay_GC02", 0, 120},
    {"Level6", "LevelSelection1", 6, "GamePlay_GC02", 1, 240},
    {"Level7", "LevelSelection1", 7, "GamePlay_GC02", 2, 200},
    {"Level8", "LevelSelection1", 8, "GamePlay_GC02", 3, 300},
    {"Level9", "LevelSelection1", 9, "GamePlay_GC02", 0, 200},
    {"Level10", "LevelSelection1", 10, "GamePlay_GC02", 1, 240},
    {"GamePlayLevel5", "LevelSelection1FM01", 5, "GamePlay", 2, 120},
};

class BotLevel : public HeadlessGame, public ::testing::WithParamInterface<LevelCase> {};

std::string Label(const GameRun& r, const std::string& path) {
    Json f = r.Fields(path, "Text");
    return f.is_null() ? std::string() : f["text"].get<std::string>();
}

std::string Tail(const GameRun& r, size_t n) {
    std::string out;
    auto lines = r.LogLines("");
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

TEST_P(BotLevel, IsWonFromItsButtonWithinTheTimeLimit) {
    const LevelCase& c = GetParam();
    // The level is the last one unlocked, so winning it unlocks the next.
    Seed({{"Tank1", c.button}, {"Enviroment", c.environment}});
    // Loading (10 s), the briefing, the intro, the level, the success dialog's delay.
    const int frames = int((10 + 4 + c.timeLimit + 10) / kDt);
    char args[256];
    std::snprintf(args, sizeof args, "--scene %s --autoplay --seed 7 --dt %.2f --frames %d", c.screen, kDt, frames);
    const auto start = std::chrono::steady_clock::now();
    GameRun r = Play(args, Json::array({ClickAt(3, "Canvas/LevelPanel/Level" + std::to_string(c.button))}));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("wall_seconds", std::to_string(wall));
    std::printf("%s: %.1f s of wall time for %lld frames\n", c.name, wall, r.dump.value("frames", 0LL));

    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(r.Scene(), c.gameplay);
    EXPECT_EQ(r.Global("CurrLevelIndex"), c.button - 1);
    EXPECT_TRUE(r.Active("Canvas/SuccessPanel")) << "the bot did not win; the end of its log:\n" << Tail(r, 40);
    EXPECT_FALSE(r.Active("Canvas/FailedPanel"));
    EXPECT_FALSE(r.Active("Canvas/TimeUp"));
    EXPECT_EQ(r.Pref("Tank1"), c.button + 1);
    EXPECT_EQ(r.Pref("Enviroment"), c.environment);
    EXPECT_TRUE(r.HasLog("bot: level won"));
    // The success dialog plays the win sting once, from the dialog controller's own source.
    const auto stings = r.OneShots("sounds/sting_win.wav");
    ASSERT_EQ(stings.size(), 1u) << r.dump["audio"]["one_shots"];
    EXPECT_EQ(stings[0]["object"], "Dialogs");
    EXPECT_TRUE(r.OneShots("sounds/sting_lose.wav").empty());
    // The bot stopped the run at the end: well before the frame budget.
    EXPECT_LT(r.dump["frames"].get<int64_t>(), frames);
}

INSTANTIATE_TEST_SUITE_P(GroupOne, BotLevel, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.name); });

class BotFreeBattle : public HeadlessGame {};

TEST_F(BotFreeBattle, IsSurvivedForTwoMinutes) {
    // Free battle from the mode screen: loading 10 s, then the briefing and two minutes of play.
    const int frames = int((10 + 2 + 3 + 122) / kDt);
    char args[256];
    std::snprintf(args, sizeof args, "--scene ModeSelection --autoplay --seed 7 --dt %.2f --frames %d", kDt, frames);
    GameRun r = Play(args, Json::array({ClickAt(3, "Canvas/FreeBattle")}));
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(r.Scene(), "GamePlay");
    EXPECT_EQ(r.Global("CurrLevelIndex"), 10);
    EXPECT_EQ(r.Pref("Enviroment"), 3);
    EXPECT_FALSE(r.Active("Canvas/FailedPanel")) << Tail(r, 40);
    // Two minutes of the level's ten have run, unless the bot cleared the battle before.
    const std::string timer = Label(r, "HUDCanvas/HUD/Timer/Text");
    ASSERT_EQ(timer.size(), 5u) << timer;
    if (!r.Active("Canvas/SuccessPanel")) {
        EXPECT_LE(std::stoi(timer.substr(0, 2)) * 60 + std::stoi(timer.substr(3)), 480) << timer;
    }
    EXPECT_FALSE(r.Active("Canvas/TimeUp"));
    EXPECT_GT(std::atoi(Label(r, "HUDCanvas/HUD/Health/Value").c_str()), 0);
    // It fought: some of the battle's enemies fell.
    EXPECT_NE(Label(r, "HUDCanvas/HUD/Kills/Value").rfind("0/", 0), 0u) << Label(r, "HUDCanvas/HUD/Kills/Value");
}

} // namespace
} // namespace gametest
