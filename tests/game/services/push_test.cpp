// The push-message stand-in and the game's push hook.
#include "engine/platform/link_opener.h"
#include "game/services/push_messaging_setup.h"
#include "tests/game/game_fixture.h"

#include <fstream>

namespace gametest {
namespace {

// Tests the parser by itself, then the way from an inbox file to the game. Drop() writes a message
// file, StartHook() loads a scene with PushMessagingSetup, and PollNow() or ticked frames deliver
// what the inbox holds. The outcome shows in the analytics events, the links held by UrlRecorder
// and the files left behind. Messaging is one shared object reached through Get(), and the
// recorder is created before the poll so that it catches the links.
TEST(PushMessage, ParseAcceptsOnlyTheMessageForm) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {R"({"tapped": true, "data": {"a": "https://x.example/1", "b": "2"}})", true, ""},
        {R"({})", true, ""},
        {R"({"data": {}})", true, ""},
        {R"({"tapped": "yes"})", false, "\"tapped\" must be true or false"},
        {R"({"data": ["x"]})", false, "\"data\" must be an object of texts"},
        {R"({"data": {"k": {"deep": 1}}})", false, "data \"k\" must be a text"},
        {R"({"tapped": true, "extra": 1})", false, "unknown key \"extra\""},
        {R"([1, 2])", false, "expected an object"},
        {R"({"tapped": tru)", false, "not valid JSON"},
        {"", false, "not valid JSON"},
    };
    for (auto& c : cases) {
        push::Message m;
        std::string err;
        EXPECT_EQ(push::Messaging::Parse(c.text, m, err), c.ok) << c.text;
        if (!c.ok) {
            // The expected text only has to occur somewhere in the error, so the parser may add
            // detail around it.
            EXPECT_NE(err.find(c.error), std::string::npos) << c.text << ": " << err;
        }
    }
}

class Push : public GameFixture {
  protected:
    void Drop(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(tmp_ / "inbox");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any poll reads it.
        std::ofstream(tmp_ / "inbox" / name) << text;
    }
    void StartHook() {
        Load(R"({"objects": [{"name": "Push", "components": [{"type": "PushMessagingSetup"}]}]})");
    }
};

TEST_F(Push, ATappedMessageWithTwoValuesReportsItselfThenOpensBothLinks) {
    ic::UrlRecorder urls;
    StartHook();
    Drop("m.json", R"({"tapped": true, "data": {"first": "https://a.example/one", "second": "https://b.example/two"}})");
    EXPECT_EQ(push::Messaging::Get().PollNow(), 1);
    // One event for the message, then one click for each data value, in the order of the links.
    EXPECT_EQ(analytics::Client::events(),
              (std::vector<std::string>{"Open_Notification_Opened", "Open_Click", "Open_Click"}));
    EXPECT_EQ(urls.urls(), (std::vector<std::string>{"https://a.example/one", "https://b.example/two"}));
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "inbox" / "m.json"));
    EXPECT_EQ(push::Messaging::Get().PollNow(), 0); // delivered once
}

TEST_F(Push, AMessageThatArrivesWhileRunningOpensNothing) {
    ic::UrlRecorder urls;
    StartHook();
    Drop("m.json", R"({"tapped": false, "data": {"link": "https://a.example/"}})");
    push::Messaging::Get().PollNow();
    EXPECT_EQ(analytics::Client::events(), std::vector<std::string>{"Open_Notification_Received"});
    EXPECT_TRUE(urls.urls().empty());
}

TEST_F(Push, OnlyHttpAndHttpsLinksAreOpened) {
    ic::UrlRecorder urls;
    StartHook();
    // The delimiter j is needed because the text contains a closing bracket followed by a quote,
    // which would end a plain raw string early.
    Drop("m.json", R"j({"tapped": true, "data": {"a": "file:///etc/passwd", "b": "javascript:alert(1)",
                       "c": "https://ok.example/x", "d": "http://x.example/$(reboot)"}})j");
    push::Messaging::Get().PollNow();
    // "d" is refused although it starts with http, so the scheme alone doesn't decide.
    EXPECT_EQ(urls.urls(), std::vector<std::string>{"https://ok.example/x"});
    // Refused links still count as clicks: 1 + 4 = 5.
    EXPECT_EQ(analytics::Client::events().size(), 5u); // opened + one click per value
}

TEST_F(Push, MessagesArriveThroughTheFrameAndBrokenFilesAreSetAside) {
    StartHook();
    Drop("1.json", "{broken");
    Drop("2.json", R"({"tapped": false})");
    Drop("notes.txt", "not a message");
    // At 60 frames a second, 40 frames last about 0.67 s, longer than the half second between
    // polls.
    Tick(40); // polled twice a second
    EXPECT_EQ(analytics::Client::events(), std::vector<std::string>{"Open_Notification_Received"});
    // The broken file is renamed and doesn't hold up 2.json, while a file without the .json ending
    // is left alone.
    EXPECT_TRUE(std::filesystem::exists(tmp_ / "inbox" / "1.json.bad"));
    EXPECT_TRUE(std::filesystem::exists(tmp_ / "inbox" / "notes.txt"));
    EXPECT_TRUE(LogHas("1.json: not valid JSON; message skipped"));
}

TEST_F(Push, TheRegistrationTokenIsNeverLogged) {
    std::string token;
    // No scene is loaded here, so the test sets the folder, checks the dependencies and subscribes
    // by itself.
    push::Messaging::Get().SetDataFolder(tmp_.string());
    ASSERT_EQ(push::Messaging::Get().CheckDependencies(), push::DependencyStatus::Available);
    push::Messaging::Get().SubscribeToken([&](const std::string& t) { token = t; });
    push::Messaging::Get().SubscribeMessages([](const push::Message&) {});
    push::Messaging::Get().PollNow();
    // This must stop the test on failure: an empty token would be found at position 0 of every log
    // line.
    ASSERT_EQ(token.size(), 32u);
    for (auto& l : ic::Log::Lines()) EXPECT_EQ(l.find(token), std::string::npos) << l;
}

TEST_F(Push, AnUnusableInboxMakesTheDependencyCheckFail) {
    // A file already holding the name keeps the inbox folder from being created. Drop() can't be
    // used here, as it makes that folder.
    std::ofstream(tmp_ / "inbox") << "a file, not a folder";
    StartHook();
    EXPECT_FALSE(push::Messaging::Get().subscribed());
    EXPECT_TRUE(LogHas("messaging dependencies unavailable"));
}

} // namespace
} // namespace gametest
