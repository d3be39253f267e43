// Event-name rules of CustomAnalytics and the analytics client's event log.
#include "game/services/custom_analytics.h"
#include "tests/game/game_fixture.h"

#include <fstream>

namespace gametest {
namespace {

using game::CustomAnalytics;

// Checks event names first as plain strings returned by the name functions, then as events sent
// through CustomAnalytics. Sent events are read back from three places that must agree: the
// client's list in memory, events.jsonl in the temporary folder and the engine's dump. The tests
// compare whole lists or counts, so they need an empty log at the start and depend on the order of
// calls. ConsentValue is static, so the test that changes it also resets it.
TEST(EventNames, FollowTheRuleOfEachOperation) {
    struct Case {
        std::string got, expected;
    };
    const Case cases[] = {
        // The two-argument form keeps spaces: the menus rely on it.
        {CustomAnalytics::LevelStartedName("Play ", "MainMenu"), "level_started_Play _MainMenu"},
        {CustomAnalytics::LevelStartedName("Exit_No", "MainMenu"), "level_started_Exit_No_MainMenu"},
        {CustomAnalytics::LevelStartedName("Level_NO", "4"), "level_started_Level_NO_4"},
        {CustomAnalytics::LevelStartedName("GamePlay_Fail_Level", "3"), "level_started_GamePlay_Fail_Level_3"},
        {CustomAnalytics::LevelStartedName("", ""), "level_started__"},
        // The three-argument form replaces spaces in the level only; the world is not used.
        {CustomAnalytics::LevelStartedName("World 1", "Play  now", "7 b"), "level_started_Play__now_7 b"},
        {CustomAnalytics::LevelFailedName("Boss fight", "2"), "level_failed_Boss_fight_2"},
        {CustomAnalytics::LevelCompletedName(" a ", "10"), "level_completed__a__10"},
        {CustomAnalytics::DesignEventName("Spin GO now"), "Spin_GO_now"},
        {CustomAnalytics::NotificationOpenedName("Notification_Opened"), "Open_Notification_Opened"},
        {CustomAnalytics::NotificationOpenedName("Click"), "Open_Click"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

class Analytics : public GameFixture {};

TEST_F(Analytics, EveryOperationSendsOneBareEventInOrderAndAppendsItToTheEventLog) {
    CustomAnalytics::logLevelStarted("Play ", "MainMenu");
    CustomAnalytics::logLevelStarted("w", "Boss fight", "1");
    CustomAnalytics::logLevelFailed("Boss fight", "1");
    CustomAnalytics::logLevelFailed("w", "Boss fight", "2");
    CustomAnalytics::logLevelCompleted("Boss fight", "3");
    CustomAnalytics::logLevelCompleted("w", "Boss fight", "4");
    CustomAnalytics::logDesignEvent("Coins Exchange");
    CustomAnalytics::logNotificationOpened("Click");
    // The world "w" is dropped, so both forms of an operation end in the same shape. Only the
    // first entry keeps its space, because it comes from the two-argument start form.
    const std::vector<std::string> expected = {
        "level_started_Play _MainMenu", "level_started_Boss_fight_1", "level_failed_Boss_fight_1",
        "level_failed_Boss_fight_2",    "level_completed_Boss_fight_3", "level_completed_Boss_fight_4",
        "Coins_Exchange",               "Open_Click"};
    EXPECT_EQ(analytics::Client::events(), expected);

    std::ifstream in(tmp_ / "events.jsonl");
    std::string line;
    std::vector<std::string> logged;
    // Each line is parsed by itself, so an event spread over two lines would fail here.
    while (std::getline(in, line)) {
        ic::Json j = ic::Json::parse(line);
        EXPECT_TRUE(j["time"].is_string());
        EXPECT_EQ(j["time"].get<std::string>().back(), 'Z');
        logged.push_back(j["event"]);
    }
    EXPECT_EQ(logged, expected);

    ic::Json dump = engine_->BuildDump();
    EXPECT_EQ(dump["events"].get<std::vector<std::string>>(), expected);
}

TEST_F(Analytics, NamesThatAreNotUtf8StillMakeOneLineEach) {
    // The bytes ff and fe can't occur in valid UTF-8. The line break in the next name must be
    // escaped when written, or the count below would be 3 instead of 2.
    CustomAnalytics::logLevelStarted(std::string("bad\xff\xfe"), "1");
    CustomAnalytics::logLevelStarted("next\nline", "2");
    std::ifstream in(tmp_ / "events.jsonl");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // With exceptions turned off, a bad line gives a discarded value, so the failure can print
        // the line.
        EXPECT_FALSE(ic::Json::parse(line, nullptr, false).is_discarded()) << line;
        ++n;
    }
    EXPECT_EQ(n, 2);
}

TEST_F(Analytics, AnUnwritableFolderKeepsEventsInMemoryAndWarnsOnce) {
    analytics::Client::SetOutputFolder((tmp_ / "missing" / "deeper").string());
    CustomAnalytics::logDesignEvent("a");
    // The second event is what tests "once": a warning for each failed append would give 2.
    CustomAnalytics::logDesignEvent("b");
    EXPECT_EQ(analytics::Client::events().size(), 2u);
    int warnings = 0;
    for (auto& l : ic::Log::Lines())
        if (l.find("analytics: cannot append") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(Analytics, ConsentValueIsReloadedFromTheStoreWhileBelowTwo) {
    // Starting below 2 forces a read from the store. The absent key gives 0, still below 2, so the
    // next call reads 3; from then on the stored 1 is ignored.
    CustomAnalytics::ConsentValue = -1;
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 0); // absent key
    ic::PlayerPrefs::SetInt("ConsentValue", 3);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 3);
    ic::PlayerPrefs::SetInt("ConsentValue", 1);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 3); // 2 or more is kept for the process
    EXPECT_TRUE(analytics::Client::events().empty());
    // Left at 3, the static would hide the stored value from later tests in the same process.
    CustomAnalytics::ConsentValue = -1;
}

} // namespace
} // namespace gametest
