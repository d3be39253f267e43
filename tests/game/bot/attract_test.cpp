// The main menu's attract mode, headless: after 30 s without input a demo level
// plays itself under a "DEMO" label; a key, a click or a touch brings the main
// menu back; and a demo leaves the store, the event log and the ads as they were.
#include "tests/game/frontend/headless_game.h"

#include <fstream>

namespace gametest {
namespace {

constexpr double kDt = 0.05;

class AttractMode : public HeadlessGame {
  protected:
    GameRun Menu(double seconds, const Json& script = Json::array()) {
        GameRun r = Play("--scene Mainmenu_GC02 --dt 0.05 --frames " + std::to_string(int(seconds / kDt)), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static Json At(double t, const char* action, Json v) { return {{"time", t}, {action, std::move(v)}}; }
    static bool Shows(const GameRun& r, const std::string& path, const std::string& text) {
        Json f = r.Fields(path, "Text");
        return r.Active(path) && !f.is_null() && f["text"] == text;
    }
    std::string EventLog() const {
        std::ifstream in(data() / "events.jsonl");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(AttractMode, ThirtySecondsWithoutInputStartADemoUnderTheDemoLabel) {
    GameRun waiting = Menu(29);
    EXPECT_EQ(waiting.Scene(), "Mainmenu_GC02");
    EXPECT_FALSE(waiting.HasLog("attract:"));

    GameRun demo = Menu(36);
    EXPECT_EQ(demo.Scene(), "GamePlay_GC02");
    EXPECT_TRUE(Shows(demo, "DemoCanvas/Demo/Label", "DEMO"));
    EXPECT_TRUE(demo.HasLog("bot: press PLAY")); // the bot plays it
    EXPECT_TRUE(demo.dump["attract"]["demo"].get<bool>());
    EXPECT_TRUE(demo.dump["ads"]["banner"].is_null());

    // Input on the menu starts the 30 s again.
    GameRun touched = Menu(36, Json::array({At(10, "key_down", "down"), At(10.1, "key_up", "down")}));
    EXPECT_EQ(touched.Scene(), "Mainmenu_GC02");
}

TEST_F(AttractMode, AKeyAClickOrATouchReturnsToTheMainMenu) {
    struct Case {
        const char* name;
        Json press, release;
    };
    const Case cases[] = {
        {"key", At(34, "key_down", "space"), At(34.1, "key_up", "space")},
        {"click", At(34, "pointer", {{"x", 640}, {"y", 360}, {"button", 0}, {"down", true}}),
         At(34.1, "pointer", {{"x", 640}, {"y", 360}, {"button", 0}, {"down", false}})},
        {"touch", At(34, "touch", {{"id", 0}, {"phase", "Began"}, {"x", 640}, {"y", 360}}),
         At(34.1, "touch", {{"id", 0}, {"phase", "Ended"}, {"x", 640}, {"y", 360}})},
    };
    for (const Case& c : cases) {
        GameRun r = Menu(37, Json::array({c.press, c.release}));
        EXPECT_EQ(r.Scene(), "Mainmenu_GC02") << c.name;
        EXPECT_EQ(r.Object("DemoCanvas"), nullptr) << c.name;
        EXPECT_TRUE(r.HasLog("attract: back to the main menu")) << c.name;
        EXPECT_FALSE(r.dump["attract"]["demo"].get<bool>()) << c.name;
    }
}

TEST_F(AttractMode, ADemoPlayedToItsEndLeavesStoreEventsAndAdsAsTheyWere) {
    // Level index 4 is the fifth of group 1: a player's win there would store "Tank1" = 6.
    Seed({{"Tank1", 5}, {"onfail", 2}});
    GameRun r = Menu(80);
    ASSERT_TRUE(r.HasLog("attract: the demo level ended")) << r.output;
    ASSERT_TRUE(r.HasLog("attract: back to the main menu"));
    // No gameplay event of the demo, neither in the log file nor in memory.
    for (auto& e : r.events()) EXPECT_EQ(e.find("level_started_GamePlay"), std::string::npos) << e;
    EXPECT_EQ(EventLog().find("GamePlay"), std::string::npos) << EventLog();
    EXPECT_TRUE(r.dump["ads"]["interstitial"].is_null());
    EXPECT_TRUE(r.dump["ads"]["rewarded_video"].is_null());

    // The store on disk, as the next run reads it, is the one from before the demo.
    GameRun later = Play("--scene Mainmenu_GC02 --frames 2");
    EXPECT_EQ(later.Pref("Tank1"), 5);
    EXPECT_EQ(later.Pref("onfail"), 2);
    EXPECT_TRUE(later.Pref("InventoryStoredToLoad").is_null()); // the gameplay scene's own write is gone too
}

} // namespace
} // namespace gametest
