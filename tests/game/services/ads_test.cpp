// The ad wrapper, the placements and the mediation stand-in.
#include "engine/platform/link_opener.h"
#include "engine/prefs/player_prefs.h"
#include "game/services/ad_placements.h"
#include "game/services/quillfern_ads.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

using game::QuillfernAds;

// Returns the wrapper's logged requests in order, with the 13 characters of "QuillfernAds." cut
// off, so "QuillfernAds.ShowInterstitial" becomes "ShowInterstitial". Lines stay in the log until
// it is cleared, so a test that wants only the latest requests clears it first.
std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (auto& l : ic::Log::Lines())
        if (l.rfind("QuillfernAds.", 0) == 0) out.push_back(l.substr(13));
    return out;
}

class Ads : public GameFixture {};

TEST_F(Ads, BigBannersUseFixedPlacementsWhateverTheScene) {
    Load(R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]}]})");
    QuillfernAds* w = QuillfernAds::Instance();
    ASSERT_NE(w, nullptr);
    // A reference to the mediation's live state, so each check below sees the effect of the call
    // just before it.
    auto& shown = ads::Mediation::Get().showing();
    w->ShowBigBannerTopLeft();
    EXPECT_EQ(shown.bannerPlacement, 1);
    EXPECT_EQ(shown.bannerPosition, ads::BannerPosition::TopLeft);
    w->ShowBigBannerTopRight();
    EXPECT_EQ(shown.bannerPlacement, 0);
    EXPECT_EQ(shown.bannerPosition, ads::BannerPosition::TopRight);
    w->ShowSmartBanner();
    EXPECT_EQ(shown.bannerPlacement, -1); // the active scene's build index (a scene loaded by name)
    w->HideBanner();
    EXPECT_FALSE(shown.banner);
}

TEST_F(Ads, AtStartUpTheWrapperInitialisesPreloadsAVideoAndHidesTheBanner) {
    // Personalised ads need both the scene's permission and the player's stored consent.
    struct Case {
        bool userConsent;
        int consentAd;
        bool consent;
    };
    // Of the three pairs, only the one with both permissions gives consent. The other two each
    // lack one, so neither permission is enough alone.
    for (const Case c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}}) {
        // The stored consent is set before the scene loads, because the wrapper takes it up during
        // its start-up.
        ic::PlayerPrefs::SetInt("ConsentAd", c.consentAd);
        // Without a banner already showing, the last check in this loop would pass even if
        // start-up hid nothing.
        ads::Mediation::Get().ShowBanner(3); // left over from the scene before
        Load(std::string(R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds", "fields": {"userConsent": )") +
             (c.userConsent ? "true" : "false") + "}}]}]}");
        EXPECT_TRUE(ads::Mediation::Get().initialized());
        EXPECT_EQ(ads::Mediation::Get().consent(), c.consent) << c.userConsent << " " << c.consentAd;
        EXPECT_TRUE(ads::Mediation::Get().IsRewardedVideoAvailable(-1));
        EXPECT_FALSE(ads::Mediation::Get().showing().banner);
    }
}

// The wrapper on A, listed first in the scene, stays the shared instance, and the one on B is gone
// by the time the load returns.
TEST_F(Ads, ADuplicateWrapperDestroysItsOwnObject) {
    Load(R"({"objects": [{"name": "A", "components": [{"type": "QuillfernAds"}]},
                         {"name": "B", "components": [{"type": "QuillfernAds"}]}]})");
    EXPECT_EQ(engine_->FindObjectsOfType<QuillfernAds>().size(), 1u);
    EXPECT_EQ(QuillfernAds::Instance()->gameObject().name, "A");
}

TEST_F(Ads, TheFirstMainMenuVisitShowsNoInterstitialAndEveryLaterOneDoes) {
    // The flag is static and outlives scene loads, so it is reset here to make this count as a
    // first visit whichever tests ran earlier. The reset at the end does the same for later tests.
    game::BackToMainMenuAd::isBack = false;
    const char* menu = R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]},
                                       {"name": "P", "components": [{"type": "BackToMainMenuAd"}]}]})";
    Load(menu);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"ShowSmartBanner", "initializeAds"}));
    // The placement asked before the wrapper's start-up: its banner stands.
    EXPECT_TRUE(ads::Mediation::Get().showing().banner);
    // Two further visits are made because a flag that merely flipped on each load would pass the
    // second and fail the third.
    for (int visit = 2; visit <= 3; ++visit) {
        ic::Log::ClearLines();
        // Reloading the same menu stands for coming back to it. The log was just cleared, so the
        // list holds this visit's requests alone.
        Load(menu);
        EXPECT_EQ(Requests(), (std::vector<std::string>{"ShowInterstitial", "ShowSmartBanner", "initializeAds"}))
            << "visit " << visit;
    }
    game::BackToMainMenuAd::isBack = false;
}

// The panel starts inactive, so showing and hiding it can be observed separately from the scene's
// start-up. A native ad changes only what is requested on showing; hiding asks for the same two
// things in both cases.
TEST_F(Ads, PanelAdsSkipTheBigBannerWhenTheSceneHasANativeAd) {
    struct Case {
        bool native;
        std::vector<std::string> onRequests;
    };
    const Case cases[] = {
        {false, {"HideAdIcon", "ShowBigBannerTopRight", "ShowInterstitial"}},
        {true, {"HideAdIcon", "ShowInterstitial"}},
    };
    for (auto& c : cases) {
        std::string scene = R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]},
            {"name": "Icon", "components": [{"type": "QuillfernIconAd"}]},)";
        // The object text ends in a comma because the panel is appended after it in the same list.
        if (c.native) scene += R"({"name": "Native", "components": [{"type": "QuillfernNativeAd"}]},)";
        scene += R"({"name": "Panel", "active": false,
                     "components": [{"type": "PanelAds", "fields": {"BigBannerPostion": "TopRight"}}]}]})";
        Load(scene);
        // Drops the requests that the wrapper and the icon made while the scene started, leaving
        // only the panel's.
        ic::Log::ClearLines();
        ic::GameObject* panel = nullptr;
        // The panel is still inactive here, so it is picked by name from the engine's full object
        // list.
        for (ic::GameObject* o : engine_->allObjects())
            if (o->name == "Panel") panel = o;
        ASSERT_NE(panel, nullptr);
        // No frame is run before the check, so the requests have to be made within SetActive
        // itself. The same holds for hiding the panel below.
        panel->SetActive(true);
        EXPECT_EQ(Requests(), c.onRequests) << (c.native ? "with" : "without") << " native ad";
        ic::Log::ClearLines();
        panel->SetActive(false);
        EXPECT_EQ(Requests(), (std::vector<std::string>{"ShowSmartBanner", "ShowAdIcon"}));
    }
}

// The scene holds eight placement components and no wrapper. Both the log and the mediation's
// banner state are checked, so a placement that went round the wrapper to show a banner would be
// noticed too.
TEST_F(Ads, PlacementsWithoutAWrapperRequestNothing) {
    Load(R"({"objects": [{"name": "P", "components": [{"type": "PanelAds"}, {"type": "LoadingAd"},
        {"type": "SelectionSceneAds"}, {"type": "ShowSmartBanner"}, {"type": "BackToMainMenuAd"},
        {"type": "MoreAppsAdIcon"}, {"type": "QuillfernNativeAd"}, {"type": "PrivacyPolicyAd"}]}]})", 3);
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(ads::Mediation::Get().showing().banner);
}

// Notes each callback by name in the order it arrives. Comparing the whole list then catches a
// call that is missing, repeated, extra or out of order.
struct Recorder : ads::Listener {
    std::vector<std::string> calls;
    void onVideoAdShown() override { calls.push_back("onVideoAdShown"); }
    void onRewardedVideoAdShown() override { calls.push_back("onRewardedVideoAdShown"); }
    void onRewardedVideoAdCompleted() override { calls.push_back("onRewardedVideoAdCompleted"); }
    void onRewardedVideoCompleted() override { calls.push_back("onRewardedVideoCompleted"); }
    void onInterstitialAdShown() override { calls.push_back("onInterstitialAdShown"); }
};

TEST_F(Ads, ARewardedVideoReportsCompletionWhenItsFiveSecondsEnd) {
    auto& m = ads::Mediation::Get();
    Recorder rec;
    m.SetListener(&rec);
    // This attempt must also stay silent towards the listener: the list checked at the end has
    // room for only one onVideoAdShown, which belongs to the second attempt.
    m.ShowRewardedVideo(3); // nothing preloaded for placement 3
    EXPECT_FALSE(m.showing().video);
    m.LoadRewardedVideo(3);
    m.ShowRewardedVideo(3);
    ASSERT_TRUE(m.showing().video);
    EXPECT_FALSE(m.IsRewardedVideoAvailable(3)); // used up
    m.Update(4.9f);
    EXPECT_FALSE(m.showing().videoCompleted);
    // The steps add up: 4.9 s is short of the five seconds, and 0.2 s more makes 5.1 s.
    m.Update(0.2f);
    EXPECT_TRUE(m.showing().videoCompleted);
    // Time running on after the end must not report completion again; each callback appears once
    // in the list.
    m.Update(10);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"onVideoAdShown", "onRewardedVideoAdShown",
                                                   "onRewardedVideoAdCompleted", "onRewardedVideoCompleted"}));
    m.CloseVideo();
    EXPECT_FALSE(m.showing().video);
    // The listener is a local of this test while the mediation stays reachable through Get(), so
    // the pointer is withdrawn before rec goes out of scope.
    m.SetListener(nullptr);
}

// The countdown runs in real time: with the game frozen (time scale 0, as behind
// a dialog) the engine's frames still bring the video to its end in 5 s.
TEST_F(Ads, TheRewardedVideoCountsDownWhileGameTimeIsFrozen) {
    auto& m = ads::Mediation::Get();
    m.LoadRewardedVideo(3);
    m.ShowRewardedVideo(3);
    ASSERT_TRUE(m.showing().video);
    // Frozen before the first tick, so game time can be compared with exactly 0 below.
    engine_->timeScale = 0;
    // At 60 frames a second, 294 frames make 4.9 s. The 12 frames run afterwards bring the total
    // to 306, or 5.1 s, just past the end.
    Tick(60 * 5 - 6); // 4.9 s
    EXPECT_FALSE(m.showing().videoCompleted);
    EXPECT_EQ(engine_->time(), 0.0) << "game time stood still";
    Tick(12);
    EXPECT_TRUE(m.showing().videoCompleted);
    m.CloseVideo();
}

TEST_F(Ads, AClosedVideoBeforeItsEndGivesNoReward) {
    auto& m = ads::Mediation::Get();
    Recorder rec;
    m.SetListener(&rec);
    m.LoadRewardedVideo(1);
    m.ShowRewardedVideo(1);
    m.Update(1);
    m.CloseVideo();
    // Ten more seconds would carry the video well past its end had closing not stopped the
    // countdown. The list therefore holds the two shown callbacks and no completion.
    m.Update(10);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"onVideoAdShown", "onRewardedVideoAdShown"}));
    m.SetListener(nullptr);
}

// All three buttons start out not clickable. Other is there to show that only the two prize wheel
// buttons are switched back on, not every button on the canvas.
TEST_F(Ads, ACompletedVideoMakesThePrizeWheelButtonsClickableAgain) {
    Load(R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "ExchangeButton", "components": [{"type": "Button", "fields": {"interactable": false}}]},
          {"name": "FreeTurnButton", "components": [{"type": "Button", "fields": {"interactable": false}}]},
          {"name": "Other", "components": [{"type": "Button", "fields": {"interactable": false}}]}]}]})");
    // No explicit load is needed, since the wrapper preloads a video at start-up. The test touches
    // no button itself, so the change has to come from the video's completion.
    QuillfernAds::Instance()->ShowRewardedVideo();
    ads::Mediation::Get().Update(60);
    auto interactable = [&](const char* name) {
        return engine_->Find(std::string("Canvas/") + name)->GetComponent<ic::ui::Button>()->interactable;
    };
    EXPECT_TRUE(interactable("ExchangeButton"));
    EXPECT_TRUE(interactable("FreeTurnButton"));
    EXPECT_FALSE(interactable("Other"));
}

TEST_F(Ads, RateAndMoreAppsOpenTheConfiguredAddressesThroughTheLinkOpener) {
    // The recorder is in place before the clicks and its list is compared whole, in click order,
    // so an extra or missing opening fails the test.
    ic::UrlRecorder urls;
    Load(R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Rate", "components": [{"type": "Button"}, {"type": "RateUS"}]},
          {"name": "More", "components": [{"type": "Button"}, {"type": "MoreGames"}]}]}]})");
    engine_->Find("Canvas/Rate")->GetComponent<ic::ui::Button>()->InvokeOnClick();
    engine_->Find("Canvas/More")->GetComponent<ic::ui::Button>()->InvokeOnClick();
    EXPECT_EQ(urls.urls(), (std::vector<std::string>{"https://ironclash.example.com/rate",
                                                     "https://ironclash.example.com/more-games"}));
}

TEST_F(Ads, ABrokenSettingsFileIsLoggedAndNothingIsOpened) {
    ic::UrlRecorder urls;
    // The settings are replaced before the scene loads, so the wrapper has no rating address when
    // RateUs is called. The log must then show both the failed read, with the file's name, and the
    // missing address.
    ads::Mediation::Get().ReloadSettings("ads/no_such_settings.json");
    Load(R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]}]})");
    QuillfernAds::Instance()->RateUs();
    EXPECT_TRUE(urls.urls().empty());
    EXPECT_TRUE(LogHas("ads: settings not read"));
    EXPECT_TRUE(LogHas("no_such_settings.json"));
    EXPECT_TRUE(LogHas("no rating address configured"));
}

TEST_F(Ads, NativeAndIconAdsSitInTheirObjectsWhileShown) {
    Load(R"({"objects": [{"name": "Ads", "components": [{"type": "QuillfernAds"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Native", "components": [{"type": "UIRect"}, {"type": "QuillfernNativeAd"}]},
          {"name": "Icon", "components": [{"type": "UIRect"}, {"type": "QuillfernIconAd"}]}]}]})", 2);
    EXPECT_NE(engine_->Find("Canvas/Native/NativeAd"), nullptr);
    EXPECT_NE(engine_->Find("Canvas/Icon/AdIcon"), nullptr);
    // Only the icon's object is switched off. Its entry must leave the mediation's list while the
    // native ad's stays, which shows that each ad follows its own object.
    engine_->Find("Canvas/Icon")->SetActive(false);
    Tick(2);
    EXPECT_TRUE(ads::Mediation::Get().showing().icons.empty());
    EXPECT_EQ(ads::Mediation::Get().showing().natives.size(), 1u);
}

} // namespace
} // namespace gametest
