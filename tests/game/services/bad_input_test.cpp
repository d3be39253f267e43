// Bad outside input reaching the game through files: stored GameId texts that
// are not plain folder names, and push messages that are malformed or carry
// links that must not be opened.
#include "tests/game/frontend/headless_game.h"

namespace gametest {
namespace {

class BadInput : public HeadlessGame {};

TEST_F(BadInput, PushMessagesWithFileLinksOrBrokenJsonAreSkippedAndTheGameGoesOn) {
    fs::create_directories(data() / "inbox");
    std::ofstream(data() / "inbox" / "01_file_link.json") << R"({"tapped": true, "data": {"link": "file:///etc/passwd"}})";
    std::ofstream(data() / "inbox" / "02_broken.json") << R"({"tapped": tru)";
    std::ofstream(data() / "inbox" / "03_received.json") << R"({"tapped": false, "data": {"link": "https://example.com/x"}})";
    std::ofstream(data() / "inbox" / "04_wrong_type.json") << R"({"tapped": true, "data": {"n": 5}})";

    GameRun r = Play("--frames 120", Json::array({ClickAt(5, "Canvas/ConsentUntick/Box/TickBox")}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.events(), (std::vector<std::string>{"Open_Notification_Opened", "Open_Click",
                                                    "Open_Notification_Received"}));
    EXPECT_TRUE(r.HasLog("OpenURL refused a link"));
    EXPECT_TRUE(r.HasLog("02_broken.json: not valid JSON; message skipped"));
    EXPECT_TRUE(r.HasLog("04_wrong_type.json: data \"n\" must be a text; message skipped"));
    EXPECT_TRUE(fs::exists(data() / "inbox" / "02_broken.json.bad"));
    EXPECT_FALSE(fs::exists(data() / "inbox" / "01_file_link.json")); // delivered once
    EXPECT_TRUE(r.Active("Canvas/ConsentTick")); // the player's click still worked
    EXPECT_EQ(r.dump["frames"], 120);
}

TEST_F(BadInput, AnUnusableInboxLeavesPushMessagesOffAndTheGameRuns) {
    std::ofstream(data() / "inbox") << "a file where the folder should be";
    GameRun r = Play("--frames 30");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(r.HasLog("PushMessagingSetup: messaging dependencies unavailable"));
    EXPECT_EQ(r.Scene(), "Splash");
}

} // namespace
} // namespace gametest
