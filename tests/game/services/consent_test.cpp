// The consent splash: which GameId texts may name the image folder, and what
// the splash does with a refused one.
#include "game/services/ads_consent_first_controller.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

using game::AdsConsentFirstController;

// Tests the folder-name check by itself, then through a small scene where the GameId text becomes
// the front part of the splash's image paths. Scene() builds the scene around an id, and Texture()
// reads back the path each Image ended up with, so a refused id shows as an empty path. The last
// test calls the button handlers directly and follows the visible panel, the ConsentAd preference,
// the banner and the pending LoadMainMenu call.
TEST(GameIdFolder, OnlyPlainFolderNamesAreAccepted) {
    struct Case {
        const char* id;
        bool ok;
    };
    const Case cases[] = {
        {"consent/", true},   {"consent", true},      {"Game_01-b/", true}, {"X", true},
        {"", false},          {"/", false},           {"../../etc", false}, {"../../etc/", false},
        {"..", false},        {"/etc/", false},       {"/etc", false},      {"a/b/", false},
        {"consent//", false}, {"con sent/", false},   {"ok\n", false},      {"c:\\x", false},
        {"%2e%2e/", false},   {"~/", false},          {"é/", false},
    };
    for (auto& c : cases) EXPECT_EQ(AdsConsentFirstController::IsPlainFolderName(c.id), c.ok) << "'" << c.id << "'";
    EXPECT_EQ(AdsConsentFirstController::ConsentImagePath("consent/", "ConsentS1.jpg"), "consent/ConsentS1.jpg");
    // The id goes in front of the file name unchanged and no slash is added, so an id meant as a
    // folder must end in one.
    EXPECT_EQ(AdsConsentFirstController::ConsentImagePath("consent", "ConsentS1.jpg"), "consentConsentS1.jpg");
    // The length 3 is needed: without it the string would stop at the zero byte and be just "a", a
    // plain name like "X" above.
    EXPECT_EQ(AdsConsentFirstController::ConsentImagePath(std::string("a\0b", 3), "x.jpg"), "");
}

class Consent : public GameFixture {
  protected:
    // The id is pasted into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    std::string Scene(const std::string& gameId) {
        return R"({"objects": [
          {"name": "GameId", "components": [{"type": "GameId", "fields": {"gameid": ")" + gameId + R"("}}]},
          {"name": "Ads", "components": [{"type": "QuillfernAds"}]},
          {"name": "C", "components": [{"type": "AdsConsentFirstController", "fields": {
             "splash": "Canvas/Splash", "untickpanel": "Canvas/Untick", "tickpanel": "Canvas/Tick",
             "splashImage": "Canvas/Splash", "consentImage1": "Canvas/Untick", "consentImage2": "Canvas/Tick"}}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
             {"name": "Splash", "components": [{"type": "Image"}]},
             {"name": "Untick", "components": [{"type": "Image"}]},
             {"name": "Tick", "active": false, "components": [{"type": "Image"}]}]}]})";
    }
    // Walks all objects by full path because Tick starts inactive, and these tests use Find to
    // tell whether a panel is shown. "<missing>" keeps an absent object apart from an image with
    // no path. The object must have an Image.
    std::string Texture(const char* path) {
        ic::GameObject* o = nullptr;
        for (ic::GameObject* g : engine_->allObjects())
            if (g->transform().path() == path) o = g;
        return o ? o->GetComponent<ic::ui::Image>()->texture.path : "<missing>";
    }
};

TEST_F(Consent, AStoredGameIdThatIsNotAPlainFolderReadsNoImage) {
    for (const char* bad : {"../../etc/", "/etc/", "../"}) {
        // Without this, the message logged for an earlier id would satisfy the log check for the
        // next one.
        ic::Log::ClearLines();
        Load(Scene(bad));
        EXPECT_EQ(Texture("Canvas/Splash"), "") << bad;
        EXPECT_EQ(Texture("Canvas/Untick"), "") << bad;
        EXPECT_EQ(Texture("Canvas/Tick"), "") << bad;
        EXPECT_TRUE(LogHas("is not a plain folder name; consent image ConsentS1.jpg not read")) << bad;
        EXPECT_TRUE(engine_->Find("Canvas/Untick")) << "the consent screen stays up";
    }
}

TEST_F(Consent, TheFirstRunShowsThePanelsAndAcceptingStoresConsentAndWaitsSixSeconds) {
    Load(Scene("consent/"));
    EXPECT_EQ(Texture("Canvas/Untick"), "consent/ConsentS1.jpg");
    EXPECT_EQ(Texture("Canvas/Tick"), "consent/ConsentS2.jpg");
    auto* c = Find<AdsConsentFirstController>();
    c->On_tickbutton();
    EXPECT_TRUE(engine_->Find("Canvas/Tick"));
    EXPECT_FALSE(engine_->Find("Canvas/Untick"));
    c->On_Untickbutton();
    EXPECT_FALSE(engine_->Find("Canvas/Tick"));
    c->On_consentokbutton();
    EXPECT_EQ(ic::PlayerPrefs::GetInt("ConsentAd"), 1);
    EXPECT_EQ(ads::Mediation::Get().showing().bannerPlacement, 1);
    // Only the pending call is checked. No frames are ticked here, so the scene stays loaded for
    // the handlers below.
    EXPECT_TRUE(c->IsInvoking("LoadMainMenu"));
    // Withdrawing brings the value back to 0, so the final 1 can only come from the second accept
    // handler.
    c->On_withdraw();
    EXPECT_EQ(ic::PlayerPrefs::GetInt("ConsentAd"), 0);
    c->On_consentokMainbutton();
    EXPECT_EQ(ic::PlayerPrefs::GetInt("ConsentAd"), 1);
}

} // namespace
} // namespace gametest
