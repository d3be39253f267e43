// The match's rules as tables of cases, and its behaviours in small scenes:
// dialogs and the unlock rule, objectives with their fade and swap, the kill
// gate, trigger volumes, the HUD's kill counter and the overlays.
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "game/core/global_scripts.h"
#include "game/hud/game_ui.h"
#include "game/hud/overlays.h"
#include "game/match/game_dialogs.h"
#include "game/match/game_manager1.h"
#include "game/match/level_setup.h"
#include "game/match/match_rules.h"
#include "game/match/objective_handler.h"
#include "game/match/time_controller.h"
#include "packages/bullet_targets/as_bullet_hiter.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

using game::GlobalScripts;

// The cases fix levels in groups of ten: the key is "Tank" plus level / 10 + 1, and a win raises
// the stored count by one when it equals level % 10 + 1. Level 31 belongs to Tank4 and is the
// second of its group, so a stored 2 becomes 3. Level 0 with 2 stored is a replay and changes
// nothing.
TEST(MatchRules, UnlockRuleRaisesTheGroupsCountOnlyForTheLastUnlockedLevel) {
    struct Case {
        int level;
        int stored;
        const char* key;
        // Empty when the win leaves the stored count alone, which keeps "no change" apart from a
        // real count.
        std::optional<int> raised;
    };
    const Case cases[] = {
        {0, 1, "Tank1", 2},   {0, 2, "Tank1", std::nullopt}, {1, 2, "Tank1", 3},   {9, 10, "Tank1", 11},
        {9, 9, "Tank1", std::nullopt}, {10, 1, "Tank2", 2},  {19, 10, "Tank2", 11}, {31, 2, "Tank4", 3},
        {25, 6, "Tank3", 7},  {4, 0, "Tank1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(game::UnlockKeyForLevel(c.level), c.key) << c.level;
        EXPECT_EQ(game::UnlockCountAfterWin(c.level, c.stored), c.raised) << c.level << " with " << c.stored;
    }
    // Levels run from 0 to 39, so -1 and 40 are the nearest values outside. They have no key, and
    // thus no count to raise.
    for (int outside : {-1, 40, 41}) {
        EXPECT_EQ(game::UnlockKeyForLevel(outside), nullptr) << outside;
        EXPECT_EQ(game::UnlockCountAfterWin(outside, 1), std::nullopt) << outside;
    }
}

// The label is a literal 0, the whole minutes, a colon and the seconds padded to two digits. The
// leading zero does not depend on the number of minutes, so 600 s reads 010:00 and not 10:00.
TEST(MatchRules, CountdownLabelPutsOneZeroBeforeTheMinutesAndTwoDigitSeconds) {
    // Fractions are cut, not rounded: 125.4 s gives 02:05 and 59.9 s stays at 00:59. A countdown
    // that has slipped just below zero still reads 00:00.
    const std::pair<float, const char*> cases[] = {
        {90, "01:30"},  {600, "010:00"}, {125.4f, "02:05"}, {59.9f, "00:59"}, {9, "00:09"},
        {10, "00:10"},  {0, "00:00"},    {-0.01f, "00:00"}, {3599, "059:59"}, {61, "01:01"},
    };
    for (auto& [seconds, label] : cases) EXPECT_EQ(game::CountdownLabel(seconds), label) << seconds;
}

TEST(MatchRules, SmallRulesOfTheDialogsAndTheHud) {
    // The stored value cycles through 0 to 4. Anything from 4 up goes back to 0, so an
    // out-of-range 7 repairs itself at the next failure.
    const std::pair<int, int> onfail[] = {{0, 1}, {1, 2}, {3, 4}, {4, 0}, {7, 0}};
    for (auto& [stored, next] : onfail) EXPECT_EQ(game::NextOnfail(stored), next) << stored;
    int v = 0;
    for (int i = 0; i < 5; ++i) v = game::NextOnfail(v);
    EXPECT_EQ(v, 0); // five failures in a row

    // The next index passes 10 and goes on to 13 before it wraps to 0. Level set-up must therefore
    // cope with indices above its last content, 10.
    const std::pair<int, int> next[] = {{0, 1}, {9, 10}, {10, 11}, {12, 13}, {13, 0}};
    for (auto& [level, after] : next) EXPECT_EQ(game::NextLevelIndex(level), after) << level;

    // The percentage is what is left of the progress, cut to a whole number: 0.031 leaves 96.9 and
    // shows 96, while 0.001 leaves 99.9 and shows 99, so 100 is not reached here.
    const std::pair<float, int> reload[] = {{1, 0}, {0.55f, 45}, {0.031f, 96}, {0.03f, 97}, {0.001f, 99}};
    for (auto& [progress, percent] : reload) EXPECT_EQ(game::ReloadPercent(progress), percent) << progress;
    EXPECT_EQ(game::ReloadLabel(0.55f), "Reloading 45%");
    EXPECT_EQ(game::ReloadLabel(1), "Reloading 0%");

    // The argument is a frame time in seconds: 1/60 s is 16.67 ms, shown with one decimal. A frame
    // time of zero is accepted, and the float division then prints as inf.
    EXPECT_EQ(game::FpsReadout(1.0f / 60), "16.7 ms (60 fps)");
    EXPECT_EQ(game::FpsReadout(0), "0.0 ms (inf fps)");

    EXPECT_STREQ(game::MissionStatement(3), "Enemy is Controlling the Sky with jets. Destroy them All!!!");
    EXPECT_STREQ(game::MissionStatement(9), game::MissionStatement(2));
    // Null means there is no statement for this index. The level set-up test relies on this to
    // expect the text object's own words to stay.
    EXPECT_EQ(game::MissionStatement(11), nullptr);

    // Tables without an entry for a content index fall back to the last entry.
    const std::tuple<int, size_t, int> entries[] = {{3, 11, 3}, {10, 11, 10}, {13, 11, 10}, {-1, 11, 10}, {0, 0, -1}};
    // In a table of 11, both 13 and -1 lead to entry 10. An empty table has no last entry, so the
    // answer is -1, which a caller must not use as an index.
    for (auto& [index, size, entry] : entries) EXPECT_EQ(game::TableEntryFor(index, size, "t"), entry) << index;
}

// A gameplay frame in miniature: controller, dialogs with their panels, the
// objective tracker and a HUD object, and physics for the volumes.
class MatchFixture : public GameFixture {
  protected:
    // The base set-up runs first because engine_ is used below. The types are registered and the
    // physics subsystem added before a test loads a scene that names those components.
    void SetUp() override {
        GameFixture::SetUp();
        ic::RegisterPhysicsTypes();
        ic::RegisterRenderTypes();
        engine_->AddSubsystem(std::make_unique<ic::PhysicsSubsystem>());
        // Index 4 selects the record that Scene() fills, and it is also the number at the end of
        // the expected analytics events.
        GlobalScripts::CurrLevelIndex = 4;
        // The flag is static and outlives a scene. A test that ends just after a counted hit
        // leaves it false, which would make the next test's first hit count for nothing.
        bullets::AS_BulletHiter::chek = true;
    }
    // Result dialogs leave the global time scale at 0. It is put back here so that the next test
    // does not start in a frozen game.
    void TearDown() override {
        GlobalScripts::CurrLevelIndex = 4;
        ic::Time::setTimeScale(1);
        GameFixture::TearDown();
    }

    // `steps` is the JSON of the Level record of content index 4 (the others stay empty).
    static std::string Scene(const std::string& steps, const std::string& more = "") {
        // Eleven records are built, for content indices 0 to 10, and `steps` goes into the fifth.
        // A test that sets another level index gets an empty record, which is enough when it looks
        // at the dialogs alone.
        std::string levels;
        for (int i = 0; i < 11; ++i) levels += (i ? "," : "") + (i == 4 ? steps : std::string(R"({"All": []})"));
        // `more` is pasted directly behind the last object of the list, so a non-empty value has
        // to begin with a comma.
        return R"({"objects": [
          {"name": "Controller", "components": [{"type": "GameManager1"}]},
          {"name": "Dialogs", "components": [{"type": "GameDialogs_GC02", "fields": {
             "successPanel": "Success", "failedPanel": "Failed", "pausedPanel": "Paused",
             "commercialpanel": "Break", "PauseBtn": "PauseBtn", "RccCanvas": "Rcc", "maincamera": "Hud"}}]},
          {"name": "Objectives", "components": [{"type": "ObjectiveHandler", "fields": {
             "AllObjectives": [)" + levels + R"(], "toFade": "Fade"}}]},
          {"name": "Hud", "components": [{"type": "GameUI"}]},
          {"name": "Success", "active": false}, {"name": "Failed", "active": false},
          {"name": "Paused", "active": false}, {"name": "Break", "active": false},
          {"name": "PauseBtn"}, {"name": "Rcc"},
          {"name": "Fade", "active": false, "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 0]}}]},
          {"name": "A"}, {"name": "B", "active": false}, {"name": "C", "active": false}, {"name": "D", "active": false})" +
               more + "]}";
    }
    // Loads the scene and plays it: past the controller's start wait, then the play button.
    void Begin(const std::string& json) {
        // At 60 frames a second, 31 frames are just over half a second. By then the controller has
        // stopped the time, and StartGame() is what lets the timed parts of a test run on.
        Load(json, 31);
        ASSERT_EQ(ic::Time::timeScale(), 0.0f);
        Find<game::GameManager1>()->StartGame();
    }
    // Dereferences the search result at once, so the scene must hold a tracker. The kill counter
    // test destroys it and must not call this afterwards.
    game::ObjectiveHandler& Tracker() { return *Find<game::ObjectiveHandler>(); }
    game::GameDialogs_GC02& Dialogs() { return *Find<game::GameDialogs_GC02>(); }
    // Reads the object's own active flag, not that of its parents. A name that is not in the scene
    // fails the test here, so a misspelt name can't pass as "hidden".
    bool Shown(const char* name) {
        for (ic::GameObject* o : engine_->allObjects())
            if (o->name == name) return o->activeSelf();
        ADD_FAILURE() << "no object " << name;
        return false;
    }
    // Returns the first object of that name, or null without a failure. Callers use the pointer
    // straight away, so the name has to exist.
    ic::GameObject* Object(const char* name) {
        for (ic::GameObject* o : engine_->allObjects())
            if (o->name == name) return o;
        return nullptr;
    }
    static std::vector<std::string> events() { return analytics::Client::events(); }
    // Adding 0.5 rounds to the nearest frame. Without it, a product that lands a hair below a
    // whole number, as decimal fractions in floats can, would lose a frame and shift the tight
    // time limits in these tests.
    void TickSeconds(float s) { Tick(int(s * 60 + 0.5f)); }
};

// Covers the reader on its own first, then the skin asset, then the moment a HUD in a running
// scene takes over the GUI skin and gives it back.
TEST_F(MatchFixture, HudSkinFilesReadOverTheDefaultSkinAndNameTheFileAndKeyOfAFault) {
    ic::GuiSkin skin;
    std::string error;
    ASSERT_TRUE(game::ReadGuiSkin(ic::Json::parse(R"({"defaultFontSize": 20, "button": {"fontSize": 22,
        "alignment": "MiddleLeft", "fontStyle": "Bold", "normal": {"background": "#ff0000"}}})"),
                                  "ui/test_skin.json", skin, error))
        << error;
    EXPECT_EQ(skin.defaultFontSize, 20);
    EXPECT_EQ(skin.button.fontSize, 22);
    EXPECT_EQ(skin.button.alignment, ic::TextAnchor::MiddleLeft);
    EXPECT_EQ(skin.button.fontStyle, ic::FontStyle::Bold);
    // The colour string is read as channels from 0 to 1, so ff in the red place becomes 1.0.
    EXPECT_EQ(skin.button.normal.background.r, 1.0f);
    EXPECT_EQ(skin.box.rounding, ic::MakeDefaultSkin().box.rounding); // keys not given keep the default

    // One case for each kind of fault: an unknown key at the top, an unknown key two levels down,
    // a word that is no alignment, a value of the wrong type, and a root that is not an object.
    // The last has no key to blame, so the file name is all that is expected.
    const std::pair<const char*, const char*> faults[] = {
        {R"({"lable": {}})", "lable"},
        {R"({"button": {"normal": {"textColour": "#ffffff"}}})", "textColour"},
        {R"({"label": {"alignment": "Middle"}})", "alignment"},
        {R"({"defaultFontSize": "big"})", "defaultFontSize"},
        {R"([1, 2])", "ui/test_skin.json"},
    };
    for (auto& [json, named] : faults) {
        ic::GuiSkin s;
        std::string e;
        EXPECT_FALSE(game::ReadGuiSkin(ic::Json::parse(json), "ui/test_skin.json", s, e)) << json;
        EXPECT_NE(e.find("ui/test_skin.json"), std::string::npos) << e;
        EXPECT_NE(e.find(named), std::string::npos) << e;
    }
    EXPECT_NE(ic::AssetRef<ic::GuiSkin>("ui/hud_skin.json").get(), nullptr); // the skin the gameplay scenes use
    EXPECT_EQ(ic::AssetRef<ic::GuiSkin>("ui/no_such_skin.json").get(), nullptr);

    // The HUD's GUI pass makes its skin current, and hands the default back when it goes.
    Begin(Scene(R"({"All": [{"type": "Kill", "AsociatedObjects": [{"AObject": "A"}]}]})",
                R"(, {"name": "SkinnedHud", "components": [{"type": "GameUI", "fields": {"skin": "ui/hud_skin.json"}}]})"));
    // One frame is enough for the GUI pass, which is where the skin becomes current.
    Tick();
    ic::GameObject* hud = Object("SkinnedHud");
    const ic::GuiSkin* loaded = hud->GetComponent<game::GameUI>()->skin.get().get();
    // Checked before the address comparison, so that the comparison below is made against a skin
    // that really loaded.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(&ic::GUI::Skin(), loaded);
    ic::Destroy(hud);
    Tick();
    // After the HUD is gone `loaded` serves as an address to compare with; it is not read through
    // any more.
    EXPECT_NE(&ic::GUI::Skin(), loaded);
}

// Runs the rule from the table test through the dialog and the stored preferences. Level 31 with 2
// stored under Tank4 must end at 3, while level 0 with 2 stored stays at 2.
TEST_F(MatchFixture, SuccessDialogAppliesTheUnlockRuleOfTheLevelWon) {
    struct Case {
        int level;
        const char* key;
        int stored;
        int after;
    };
    const Case cases[] = {{0, "Tank1", 1, 2}, {0, "Tank1", 2, 2}, {9, "Tank1", 10, 11},
                          {31, "Tank4", 2, 3}, {10, "Tank2", 1, 2}};
    for (const Case& c : cases) {
        // Preferences outlast a scene load, so each case starts from an empty store. Tank3 then
        // gets a 7 as a witness: a win in another group must not touch it.
        ic::PlayerPrefs::DeleteAll();
        ic::PlayerPrefs::SetInt("Tank3", 7);
        ic::PlayerPrefs::SetInt(c.key, c.stored);
        GlobalScripts::CurrLevelIndex = c.level;
        Load(Scene(R"({"All": [{"type": "Kill"}]})"));
        Dialogs().Dia_Success();
        EXPECT_EQ(ic::PlayerPrefs::GetInt(c.key), c.after) << c.level;
        if (std::string(c.key) != "Tank3") {
            EXPECT_EQ(ic::PlayerPrefs::GetInt("Tank3"), 7) << c.level;
        }
        EXPECT_TRUE(Shown("Success"));
        EXPECT_EQ(ic::Time::timeScale(), 0.0f);
        EXPECT_EQ(ic::PlayerPrefs::GetInt("InventoryStoredToLoad"), 0);
        // The dialog has just frozen the game; the next case needs running time when it loads its
        // scene.
        ic::Time::setTimeScale(1);
    }
}

// Whichever result comes first keeps its panel and its effect on the stored values. A later call
// still reports its event, which is why three calls give three events below.
TEST_F(MatchFixture, TheFirstResultDialogWinsInEitherOrder) {
    // Level 4 is the fifth of its group, so 5 is the count at which a win unlocks; the first
    // success makes it 6.
    ic::PlayerPrefs::SetInt("Tank1", 5);
    Load(Scene(R"({"All": [{"type": "Kill"}]})"));
    Dialogs().Dia_Success();
    // Set by hand so that the repeated success has something to clear; otherwise the 0 expected
    // below would prove nothing about that call.
    ic::PlayerPrefs::SetInt("InventoryStoredToLoad", 1);
    Dialogs().Dia_Failed();
    EXPECT_FALSE(Shown("Failed"));
    EXPECT_EQ(ic::PlayerPrefs::GetInt("onfail"), 0);
    Dialogs().Dia_Success(); // again: its event and the stored mark, nothing more
    EXPECT_EQ(ic::PlayerPrefs::GetInt("Tank1"), 6);
    EXPECT_EQ(ic::PlayerPrefs::GetInt("InventoryStoredToLoad"), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"level_started_GamePlay_Success_Level_4",
                                                 "level_started_GamePlay_Fail_Level_4",
                                                 "level_started_GamePlay_Success_Level_4"}));

    // The event list and the time scale are global and survive the load, so both are reset before
    // the opposite order is played.
    analytics::Client::ClearEvents();
    ic::Time::setTimeScale(1);
    Load(Scene(R"({"All": [{"type": "Kill"}]})"));
    Dialogs().Dia_Failed();
    Dialogs().Dia_Success();
    EXPECT_TRUE(Shown("Failed"));
    EXPECT_FALSE(Shown("Success"));
    EXPECT_EQ(ic::PlayerPrefs::GetInt("Tank1"), 6); // the later success unlocked nothing
    EXPECT_EQ(ic::PlayerPrefs::GetInt("onfail"), 1);
    EXPECT_FALSE(Find<game::GameUI>()->enabled()); // the dialog switched the HUD off
}

// The hook is scheduled when addcall is 2 or 5, RateSeen is below 2 and Rated is 0. In the other
// cases ShowAltAdds is scheduled instead, so one of the two is pending after each call.
TEST_F(MatchFixture, RatingDecisionSchedulesTheRatingHookOnlyOnTheSecondAndFifthAdForPlayersWhoHaveNotRated) {
    struct Case {
        int addcall, rateSeen, rated;
        bool rating;
    };
    const Case cases[] = {{2, 0, 0, true},  {5, 1, 0, true},  {2, 2, 0, false}, {5, 0, 1, false},
                          {0, 0, 0, false}, {3, 0, 0, false}, {6, 0, 0, false}};
    for (const Case& c : cases) {
        // Both preferences are written for each case, since the values of the case before are
        // still stored.
        ic::PlayerPrefs::SetInt("RateSeen", c.rateSeen);
        ic::PlayerPrefs::SetInt("Rated", c.rated);
        Begin(Scene(R"({"All": [{"type": "Kill"}]})"));
        auto* gm = Find<game::GameManager1>();
        gm->addcall = c.addcall;
        gm->ShowAltAddsAfter();
        EXPECT_EQ(gm->IsInvoking("OnSuccessRate"), c.rating) << c.addcall << " " << c.rateSeen << " " << c.rated;
        EXPECT_EQ(gm->IsInvoking("ShowAltAdds"), !c.rating) << c.addcall;
        EXPECT_FALSE(Shown("PauseBtn"));
        // Long enough for the scheduled call to run. The ad path then raises addcall by one, for
        // example from 3 to 4, while the rating path leaves it as it was.
        TickSeconds(5.1f);
        EXPECT_EQ(gm->addcall, c.addcall + (c.rating ? 0 : 1)) << c.addcall;
    }
    // The scene of the last case is still loaded, with RateSeen at 0. Two "later" answers bring it
    // to 2, the value at which the table above stops asking.
    auto* gm = Find<game::GameManager1>();
    gm->OnLater();
    gm->OnLater();
    EXPECT_EQ(ic::PlayerPrefs::GetInt("RateSeen"), 2);
    gm->OnRated();
    EXPECT_EQ(ic::PlayerPrefs::GetInt("Rated"), 1);
    EXPECT_TRUE(game::GameDialogs_GC02::rateUsFlag);
}

// Follows one change of step: the count reaches zero, the cover fades in, the objects are swapped
// behind it, and the cover fades out again. Each fade takes about a second.
TEST_F(MatchFixture, ObjectiveStepsFadeInSwapUnderCoverAndFadeOut) {
    Begin(Scene(R"({"All": [
        {"type": "Kill", "AsociatedObjects": [{"DisableOnNext": true, "AObject": "A"}, {"AObject": "B"}]},
        {"type": "Kill", "AsociatedObjects": [{"AObject": "C"}]}]})"));
    game::ObjectiveHandler& t = Tracker();
    t.InitObjeiveMech();
    EXPECT_TRUE(Shown("A"));
    EXPECT_TRUE(Shown("B"));
    // The count comes from the number of objects in the step's record, here A and B.
    EXPECT_EQ(t.Enemies, 2);
    t.EnemyKilled();
    EXPECT_EQ(t.Enemies, 1);
    EXPECT_FALSE(t.fading);
    // Progress moves on with the last kill, but the objects and the new count follow only after
    // the cover is opaque.
    t.EnemyKilled();
    EXPECT_EQ(t.Progress, 1);
    EXPECT_TRUE(Shown("Fade"));
    EXPECT_TRUE(t.fadeIn);

    auto alpha = [&] { return Object("Fade")->GetComponent<ic::ui::Image>()->color.a; };
    TickSeconds(0.5f);
    // Alpha rises by about 1 a second. The tolerance of 0.03 leaves room for one frame, which is
    // worth 0.017.
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    EXPECT_FALSE(Shown("C")); // not swapped before full cover
    // Makes 1.05 s in all, just past full cover, so the swap has happened and the fade out has
    // begun.
    TickSeconds(0.55f);
    EXPECT_TRUE(t.fadeOut);
    EXPECT_FALSE(Shown("A")); // DisableOnNext
    // B has no DisableOnNext, so it stays on into the next step.
    EXPECT_TRUE(Shown("B"));
    EXPECT_TRUE(Shown("C"));
    EXPECT_EQ(t.Enemies, 1);
    TickSeconds(1.05f);
    EXPECT_FALSE(t.fading);
    EXPECT_FALSE(Shown("Fade"));
    EXPECT_NEAR(alpha(), 0.0f, 1e-6f);

    // The last step done: success is requested, the dialog opens 5 s later.
    t.EnemyKilled();
    // The two waits stop at 4.9 s and 5.1 s, on either side of the delay. The pause button is
    // already gone during it, before the dialog shows.
    TickSeconds(4.9f);
    EXPECT_FALSE(Shown("Success"));
    EXPECT_FALSE(Shown("PauseBtn"));
    TickSeconds(0.2f);
    EXPECT_TRUE(Shown("Success"));
    // After the last step, reports change nothing more.
    t.EnemyKilled();
    // Two steps are done and Progress stays at 2, one past the last index.
    EXPECT_EQ(t.Progress, 2);
}

// Takes the tracker through the less usual steps: a secure step that kills can't finish, and a
// kill step whose count starts at zero.
TEST_F(MatchFixture, StepsWithoutObjectsEarlyReportsAndSecureSteps) {
    Begin(Scene(R"({"All": [{"type": "Secure", "AsociatedObjects": [{"AObject": "D"}]},
                           {"type": "Kill"}, {"type": "Kill", "AsociatedObjects": [{"AObject": "C"}]}]})"));
    game::ObjectiveHandler& t = Tracker();
    t.EnemyKilled(); // before the objectives started: step 0 is a secure step, nothing happens
    EXPECT_EQ(t.Progress, 0);
    t.InitObjeiveMech();
    EXPECT_TRUE(Shown("D"));
    t.EnemyKilled();
    EXPECT_EQ(t.Progress, 0); // a secure step ignores kills
    // This is the call that completes a secure step.
    t.Progressed();
    EXPECT_EQ(t.Progress, 1);
    TickSeconds(1.1f); // swapped in: a kill step without objects, finished by the first report
    EXPECT_EQ(t.Enemies, 0);
    t.EnemyKilled();
    // The report lowers the count before the step is judged, so an empty step goes from 0 to -1.
    // Completion has to accept values below zero, or such a step would never end.
    EXPECT_EQ(t.Enemies, -1);
    EXPECT_EQ(t.Progress, 2);
}

TEST_F(MatchFixture, ShotTargetsCountOneKillPerThreeSeconds) {
    // Four objects keep the count above zero for the whole test, so no fade or new step resets it
    // in between.
    Begin(Scene(R"({"All": [{"type": "Kill", "AsociatedObjects": [
        {"AObject": "A"}, {"AObject": "B"}, {"AObject": "C"}, {"AObject": "D"}]}]})",
               R"(, {"name": "Target", "components": [{"type": "AS_BulletHiter"}]})"));
    game::ObjectiveHandler& t = Tracker();
    t.InitObjeiveMech();
    auto* target = Find<bullets::AS_BulletHiter>();
    target->OnHit({0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(t.Enemies, 3);
    // The gate is a static flag, shared by the targets of a scene rather than kept for each one.
    EXPECT_FALSE(bullets::AS_BulletHiter::chek);
    TickSeconds(1);
    target->OnHit({0, 1, 0}, {0, 0, 1}); // one second later: the gate is closed
    EXPECT_EQ(t.Enemies, 3);
    // Together with the second before, this is 3.05 s after the counted hit, just past the time at
    // which the gate opens.
    TickSeconds(2.05f);
    EXPECT_TRUE(bullets::AS_BulletHiter::chek);
    EXPECT_TRUE(LogHas("Check= true"));
    target->OnHit({0, 1, 0}, {0, 0, 1}); // three seconds after the first kill: counts again
    EXPECT_EQ(t.Enemies, 2);
}

TEST_F(MatchFixture, TriggerVolumesReactToTheTagsOfWhatEnters) {
    // The volumes stand 20 apart along x and reach 2 units from their centres. The walker's box
    // adds 0.5, so at z = -10 it is clear of them all and each visit is a separate entry.
    const std::string volumes = R"(,
      {"name": "FailZone", "position": [0, 0, 0], "components": [
         {"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}}, {"type": "failcaller"}]},
      {"name": "Goal", "position": [20, 0, 0], "components": [
         {"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}}, {"type": "successout"}]},
      {"name": "Attack", "position": [40, 0, 0], "components": [
         {"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}},
         {"type": "triggerattack", "fields": {"fireset": "Fires"}}]},
      {"name": "Setter", "position": [60, 0, 0], "components": [
         {"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}},
         {"type": "newsetter", "fields": {"set": "Wave"}}]},
      {"name": "Fires", "active": false}, {"name": "Wave", "active": false},
      {"name": "Walker", "tag": "Player", "position": [0, 0, -10], "components": [
         {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
         {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})";
    Begin(Scene(R"({"All": [{"type": "Kill", "AsociatedObjects": [{"AObject": "A"}, {"AObject": "B"}]}]})", volumes));
    Tracker().InitObjeiveMech();
    ic::GameObject* walker = Object("Walker");
    // The walker is placed, not walked, so it touches nothing on the way. The three frames give
    // physics time to notice the new overlap and deliver the enter or exit call.
    auto moveTo = [&](float x, float z) {
        walker->transform().setPosition({x, 0, z});
        Tick(3);
    };
    moveTo(0, 0); // a player in the fail volume only leaves its name in the log
    EXPECT_FALSE(Shown("Failed"));
    EXPECT_TRUE(LogHas("Walker"));
    moveTo(40, 0);
    EXPECT_TRUE(Shown("Fires"));
    moveTo(40, -10);
    EXPECT_FALSE(Shown("Fires"));
    moveTo(20, 0); // the goal volume counts as a kill, every time the player enters
    // Stepping out is needed for a second entry. The step has two objects, so two entries finish
    // it and Progress becomes 1.
    moveTo(20, -10);
    moveTo(20, 0);
    EXPECT_EQ(Tracker().Progress, 1);
    moveTo(60, 0);
    moveTo(60, -10);
    EXPECT_TRUE(Shown("Wave")); // never hidden again

    // The tag is changed while the walker is outside, so the next entry into the fail volume is
    // made as a Mech. The finished step has a success pending after 5 s, but these moves take only
    // a fraction of a second and the failure comes first.
    walker->tag = "Mech";
    moveTo(0, -10);
    moveTo(0, 0);
    EXPECT_TRUE(Shown("Failed")); // at once
    EXPECT_EQ(ic::Time::timeScale(), 0.0f);
}

TEST_F(MatchFixture, KillCounterCountsTheStepAndStopsAtItsTotalAndPlayerDeathFailsOnceTwoSecondsLater) {
    Begin(Scene(R"({"All": [{"type": "Kill", "AsociatedObjects": [{"AObject": "A"}, {"AObject": "B"}]}]})",
               R"(, {"name": "Score", "components": [{"type": "GameManager"}]},
                   {"name": "Kills", "components": [{"type": "Text"}]},
                   {"name": "Body", "components": [{"type": "WeaponController"}, {"type": "PlayerInputController"}]})"));
    auto* hud = Find<game::GameUI>();
    // The text is attached by hand here because the scene gives the HUD no field for it.
    hud->killedtext = Object("Kills")->GetComponent<ic::ui::Text>();
    Tick();
    // The total is taken from the record of the coming step, so it is right before any object has
    // been switched on.
    EXPECT_EQ(hud->killedtext->text, "0/2"); // the step ahead, before the objectives start
    Tracker().InitObjeiveMech();
    Tracker().EnemyKilled();
    Tick();
    // Killed is the total less what the tracker still counts: 2 - 1 = 1.
    EXPECT_EQ(hud->killedtext->text, "1/2");
    EXPECT_TRUE(hud->play->active);
    Tracker().EnemyKilled();
    Tracker().EnemyKilled(); // after the last step: nothing left to count
    Tick();
    EXPECT_EQ(hud->killedtext->text, "2/2");

    // Without a tracker the score keeper's kills count against the total, up to it.
    ic::Destroy(&Tracker().gameObject());
    Tick();
    // With the tracker gone, the total is this plain field and the killed number is the score
    // keeper's, cut at the total: 11 of 10 still reads 10/10.
    hud->totalenemies = 10;
    auto* score = Find<game::GameManager>();
    score->Killed = 10;
    Tick();
    EXPECT_EQ(hud->killedtext->text, "10/10");
    score->Killed = 11;
    Tick();
    EXPECT_EQ(hud->killedtext->text, "10/10");

    score->GameOver();
    // The HUD changes mode at once; the dialog follows 2 s later, checked at 1.9 s and 2.1 s.
    EXPECT_EQ(hud->Mode, 1);
    TickSeconds(1.9f);
    EXPECT_FALSE(Shown("Failed"));
    TickSeconds(0.2f);
    EXPECT_TRUE(Shown("Failed"));
    // Waiting on shows that the failure is not raised again: a repeat would add a second event
    // even with the panel already open.
    TickSeconds(3);
    EXPECT_EQ(events(), std::vector<std::string>{"level_started_GamePlay_Fail_Level_4"});
}

TEST_F(MatchFixture, LevelSetUpPicksTheContentSpawnStatementAndEnvironmentOfTheContentIndex) {
    // Builds levels L0 to L10, all hidden, and as many spawn points, which the set-up finds by
    // paths such as Levels/L3. Spawn i stands at x = i, so the player's position tells which one
    // was used.
    auto scene = [](const char* extraLevels) {
        std::string levels, spawns, list, points;
        for (int i = 0; i <= 10; ++i) {
            levels += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) + R"(", "active": false})";
            spawns += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" +
                      std::to_string(i) + R"(, 0, 5], "rotation": [0, 90, 0]})";
            list += std::string(i ? "," : "") + "\"Levels/L" + std::to_string(i) + "\"";
            points += std::string(i ? "," : "") + "\"Spawns/S" + std::to_string(i) + "\"";
        }
        return R"({"objects": [
          {"name": "Setup", "position": [3, 3, 3], "components": [{"type": "LevelManger", "fields": {
             "ActiveLevels": [)" + list + R"(], "playerpos": [)" + points + R"(], "playermodel": "Player",
             "textStatment": "Statement", "field": ["templates/environments/env0_DayCity.json",
             "templates/environments/env1_NightCity.json", "templates/environments/env2_DesertCanyon.json",
             "templates/environments/env3_SnowField.json"]}}]},
          {"name": "Statement", "components": [{"type": "Text", "fields": {"text": "as set"}}]},
          {"name": "Player"}, {"name": "Levels", "children": [)" + levels + R"(]},
          {"name": "Spawns", "children": [)" + spawns + "]}" + extraLevels + "]}";
    };
    struct Case {
        int level, mode, stored, content, storedAfter;
        const char* environment;
    };
    // Modes 0 and 2 are covered. In mode 0 the content index is the level within its group, 23 %
    // 10 = 3. A stored environment outside 0 to 3 is moved to the nearer end and written back: -5
    // becomes 0 and 7 becomes 3.
    const Case cases[] = {
        {23, 0, 1, 3, 1, "NightCity"},  // group 3's fourth level: the jets level
        {4, 0, -5, 4, 0, "DayCity"},    // repaired to 0
        {10, 2, 7, 10, 3, "SnowField"}, // free battle, environment repaired to 3
        {12, 2, 2, 10, 2, "DesertCanyon"}, // past free battle (next-level button): the free-battle content
    };
    for (const Case& c : cases) {
        GlobalScripts::CurrLevelIndex = c.level;
        ic::PlayerPrefs::SetInt("Mode", c.mode);
        ic::PlayerPrefs::SetInt("Enviroment", c.stored);
        Load(scene(""));
        auto* setup = Find<game::LevelManger>();
        // For level 12 the remainder stays 12; the fall back to entry 10 happens when the tables
        // of levels and spawns are read.
        EXPECT_EQ(setup->remainder, c.level == 12 ? 12 : c.content) << c.level;
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(Object(("L" + std::to_string(i)).c_str())->activeSelf(), i == c.content) << c.level << " " << i;
        EXPECT_EQ(Object("Player")->transform().position(), ic::Vec3(float(c.content), 0, 5)) << c.level;
        EXPECT_NEAR(Object("Player")->transform().eulerAngles().y, 90, 0.01f) << c.level;
        // The set-up object was placed at (3, 3, 3) and must have moved itself to the origin.
        EXPECT_EQ(setup->transform().position(), ic::Vec3(0));
        EXPECT_EQ(ic::PlayerPrefs::GetInt("Enviroment"), c.storedAfter) << c.level;
        // Stops the test before the name is read through an empty reference.
        ASSERT_TRUE(setup->selectedfield) << c.level;
        EXPECT_EQ(setup->selectedfield->name, c.environment) << c.level;
        // Looked up with the unreduced 12, as the remainder is. Where there is no statement, the
        // text object must keep the words it had in the scene.
        const char* statement = game::MissionStatement(c.level == 12 ? 12 : c.content);
        EXPECT_EQ(Object("Statement")->GetComponent<ic::ui::Text>()->text, statement ? statement : "as set");
    }
}

TEST_F(MatchFixture, ATimeLimitOfZeroTimesOutInTheFirstFrame) {
    // Eleven limits of zero, one for each content index. The clock runs out in the frames of
    // Load() itself, before play has been started.
    Load(Scene(R"({"All": [{"type": "Kill"}]})", R"(,
        {"name": "Timer", "components": [{"type": "TimeController", "fields": {
           "timeToCompleteLevels": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
           "timecounterText": "Clock", "TimeUptext": "Message/Text"}}]},
        {"name": "Clock", "components": [{"type": "Text"}]},
        {"name": "Message", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]})"));
    EXPECT_TRUE(game::TimeController::isTimeOver);
    // The text field points at the child, yet it is the inactive parent that has to be switched on
    // for the message to be seen.
    EXPECT_TRUE(Shown("Message"));
    EXPECT_EQ(Object("Text")->GetComponent<ic::ui::Text>()->text, "Time's Up You Are Late ");
    EXPECT_EQ(Object("Clock")->GetComponent<ic::ui::Text>()->text, "00:00");
    // The failure request waits 5 s of game time, the frozen wait for play included.
    Tick(30);
    Find<game::GameManager1>()->StartGame();
    // The 30 frames above are half a second, so this ends at about 4.9 s and the next wait at
    // about 5.1 s, on either side of the delay.
    TickSeconds(4.4f);
    EXPECT_FALSE(Shown("Failed"));
    TickSeconds(0.2f);
    EXPECT_TRUE(Shown("Failed"));
    EXPECT_EQ(events(), std::vector<std::string>{"level_started_GamePlay_Fail_Level_4"});
}

TEST_F(MatchFixture, FrameRateReadoutSettlesAndPopUpShowsItsTextOnEveryEnable) {
    Load(R"({"objects": [
      {"name": "Fps", "components": [{"type": "fpsDisplay"}]},
      {"name": "Panel", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
      {"name": "Pop", "active": false, "components": [{"type": "PopUp", "fields": {
         "pop_up_panel": "Panel", "pop_up_text": "Panel/Text", "text_to_show": "Hello"}}]}]})");
    // The readout is a smoothed frame time that needs many frames to approach the true 1/60 s, so
    // it is compared after 200 of them.
    Tick(200);
    EXPECT_EQ(game::FpsReadout(Find<game::fpsDisplay>()->smoothedDeltaTime()), "16.7 ms (60 fps)");

    ic::GameObject* pop = Object("Pop");
    ic::GameObject* panel = Object("Panel");
    pop->SetActive(true);
    EXPECT_TRUE(panel->activeSelf());
    auto* text = Object("Text")->GetComponent<ic::ui::Text>();
    EXPECT_EQ(text->text, "Hello");
    // The panel is hidden and its text emptied by hand, so that the second enable must do both
    // jobs again to pass.
    panel->SetActive(false);
    text->text.clear();
    pop->GetComponent<game::PopUp>()->text_to_show = "Again";
    // The object is still active here; it has to go off first for the next SetActive(true) to
    // count as an enable and pick up the changed text.
    pop->SetActive(false);
    pop->SetActive(true);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text, "Again");
}

} // namespace
} // namespace gametest
