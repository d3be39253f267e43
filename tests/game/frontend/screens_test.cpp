// Front-end behaviours in small scenes: robot selection's start-up and lock
// rule, the loading overlay's real-time countdown.
#include "game/frontend/horse_selection.h"
#include "game/frontend/loading_widgets.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

// Builds the scenes from JSON text and looks objects up by name, so each test can check what
// start-up changed against a known starting state.
class Screens : public GameFixture {
  protected:
    // nextActive is pasted in as a bare JSON literal, so it must be "true" or "false". The lock
    // text starts as "Locked robot", which lets a test see it being cleared.
    static std::string Robots(const std::string& nextActive) {
        return R"({"objects": [
          {"name": "S", "components": [{"type": "HorseSelection", "fields": {
             "GOList": ["R0", "R1", "R2"], "nextbtn": "Next", "textselect": "Canvas/Lock"}}]},
          {"name": "R0"}, {"name": "R1"}, {"name": "R2"},
          {"name": "Next", "active": )" + nextActive + R"(},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
             {"name": "Lock", "components": [{"type": "Text", "fields": {"text": "Locked robot"}}]}]}]})";
    }
    // Reads an object's own switch and ignores its parents. A name that isn't in the scene also
    // gives false, so pair a false check with a true one for the same name.
    bool Active(const char* name) {
        for (ic::GameObject* o : engine_->allObjects())
            if (o->name == name) return o->activeSelf();
        return false;
    }
};

TEST_F(Screens, RobotSelectionRestoresTheTimeScaleLeftAtZeroByAPausedMatch) {
    // Set before Load, because the scene's first frame runs inside Load and has to find the zero
    // there.
    ic::Time::setTimeScale(0);
    Load(Robots("true"));
    EXPECT_EQ(ic::Time::timeScale(), 1.0f);
}

TEST_F(Screens, ARobotAboveTheOpenCountShowsAsLockedAndCannotBeTakenOn) {
    // "Next" starts switched off, so finding it on below proves that start-up turned it on.
    Load(Robots("false"));
    auto* s = Find<game::HorseSelection>();
    // Start showed robot 0, which is open ("Playerselect1" 0): next shown, lock text cleared.
    EXPECT_TRUE(Active("Next"));
    EXPECT_TRUE(Active("R0"));
    EXPECT_FALSE(Active("R1"));
    EXPECT_EQ(s->textselect->text, "");

    s->ShowID(1);
    EXPECT_FALSE(Active("Next"));
    EXPECT_EQ(s->textselect->text, "LOCKED");
    EXPECT_TRUE(Active("R1"));
    EXPECT_FALSE(Active("R0"));
    // The choice is stored even for a locked robot; only the way onward is withheld.
    EXPECT_EQ(ic::PlayerPrefs::GetInt("SelectedHorse"), 1);
    s->ShowID(3); // one past the end wraps to 0, which is open again
    EXPECT_EQ(s->_currentID, 0);
    EXPECT_TRUE(Active("Next"));
    EXPECT_EQ(s->textselect->text, "");
    s->ShowID(-1); // below 0 wraps to the last
    EXPECT_EQ(s->_currentID, 2);
}

TEST_F(Screens, TheLoadingOverlayCountsDownFourRealSecondsThenSwitchesItselfOff) {
    // Both overlays start inactive, so the frame that Load runs uses up none of their countdown.
    const char* scene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Overlay", "active": false, "components": [{"type": "loadingscreen1", "fields": {"loadingBar": "Canvas/Bar"}}]},
        {"name": "MainLoading", "active": false, "components": [{"type": "loadingscreen1", "fields": {"loadingBar": "Canvas/Bar2"}}]},
        {"name": "Bar", "components": [{"type": "Image", "fields": {"fillMethod": "Horizontal"}}]},
        {"name": "Bar2", "components": [{"type": "Image", "fields": {"fillMethod": "Horizontal"}}]}]}]})";
    Load(scene);
    ic::GameObject* overlay = nullptr;
    ic::GameObject* main = nullptr;
    for (ic::GameObject* o : engine_->allObjects()) {
        if (o->name == "Overlay") overlay = o;
        if (o->name == "MainLoading") main = o;
    }
    overlay->SetActive(true);
    main->SetActive(true);
    auto* bar = engine_->Find("Canvas/Bar")->GetComponent<ic::ui::Image>();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
    // 180 frames of 1/60 s make 3 s, one short of the switch-off. The next 62 bring it to about
    // 4.03 s, two frames past the limit to absorb rounding.
    Tick(3 * 60);
    EXPECT_TRUE(overlay->activeSelf());
    Tick(60 + 2);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(main->activeSelf()); // "MainLoading" stays up
    EXPECT_FALSE(main->GetComponent<game::loadingscreen1>()->coolingDown);
    EXPECT_NEAR(bar->fillAmount(), 0.8f, 0.02f);
    // The bar keeps moving after the countdown and is full when the next scene loads (10 s).
    auto* bar2 = engine_->Find("Canvas/Bar2")->GetComponent<ic::ui::Image>();
    // Bar2 belongs to the overlay that stays active. A steady climb from 0.8 at 4 s to 1 at 10 s
    // passes 0.9 at 7 s, inside the bounds below.
    Tick(3 * 60);
    EXPECT_GT(bar2->fillAmount(), 0.88f);
    EXPECT_LT(bar2->fillAmount(), 0.93f);
    Tick(3 * 60);
    EXPECT_NEAR(bar2->fillAmount(), 1.0f, 0.005f);
    int countdownLines = 0;
    // The fixture clears the log before each test, so only this scene's lines count.
    for (auto& l : ic::Log::Lines())
        if (l.rfind("Countdown: ", 0) == 0) ++countdownLines;
    EXPECT_EQ(countdownLines, 16); // 10 down to 3, for each overlay
}

} // namespace
} // namespace gametest
