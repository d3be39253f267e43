// The player's road from the opening splash to a gameplay scene, and the
// front end's edge cases, driven through the real scene files.
#include "tests/game/frontend/headless_game.h"

#include <fstream>

namespace gametest {
namespace {

// Drives the menu scenes with scripted clicks and checks the dump, log, stored keys and sent
// events. A test seeds the store if it needs earlier progress, builds a list of events and hands
// it to Play with a frame limit. That limit picks the moment at which the state is read, so pairs
// of runs with limits just below and just above a delay pin down when a change happens. Runs in
// one test share one data folder, so keys stored by an earlier run are still there for the next
// one unless the test removes the folder.
class FrontEndRoad : public HeadlessGame {
  protected:
    // Consent ticked and accepted, then (after the 6 s wait) play, next robot
    // screen, environment 2, missions, group 1 and a level button at 9 s.
    Json RoadTo(const std::string& level) {
        // The consent clicks go by frame number and the rest by game time. Play is pressed at 7.0
        // s, one second after the splash wait ends, so the menu is up by then. The later presses
        // follow in the order in which the screens appear, and moving one means keeping that
        // order.
        return Json::array({ClickAt(5, "Canvas/ConsentUntick/Box/TickBox"), ClickAt(10, "Canvas/ConsentTick/Box/Accept"),
                            Click(7.0, "Canvas/Menu/Play"), Click(7.5, "Canvas/Next"),
                            Click(8.0, "Canvas/Buttons/Environments/Environment2"), Click(8.3, "Canvas/Missions"),
                            Click(8.6, "Canvas/Scroll/Group1"), Click(9.0, "Canvas/LevelPanel/" + level)});
    }
    // Run lengths in the tests are counted from this frame, so it must change together with the
    // 9.0 s press in RoadTo.
    static constexpr int kLevelPressFrame = 540; // 9.0 s at 60 frames per second
};

// Replays one script with growing frame limits, each run starting again from the splash and
// stopping later on the road. The early runs look at passing states such as the loading bar, and
// the last one at the final scene and the store.
TEST_F(FrontEndRoad, FirstRunWalksFromConsentIntoGroupOneLevelThree) {
    // Three is the lowest count that leaves the Level3 button open; without this entry the press
    // at 9 s would be ignored.
    Seed({{"Tank1", 3}}); // levels 1-3 of group 1 won before; nothing else stored, no consent yet

    // Before the wait is over the splash is still up; consent is stored at once.
    GameRun early = Play("--frames 300", RoadTo("Level3"));
    ASSERT_EQ(early.code, 0) << early.output;
    // 300 frames are 5 s, one second short of the splash wait.
    EXPECT_EQ(early.Scene(), "Splash");
    EXPECT_EQ(early.Pref("ConsentAd"), 1);
    EXPECT_FALSE(early.Active("Canvas/ConsentUntick"));
    EXPECT_FALSE(early.Active("Canvas/ConsentTick"));
    EXPECT_EQ(early.Fields("Canvas/ConsentUntick/Box/Picture", "Image")["texture"], "consent/ConsentS1.jpg");
    EXPECT_EQ(early.Fields("Canvas/ConsentTick/Box/Picture", "Image")["texture"], "consent/ConsentS2.jpg");

    // 390 frames are 6.5 s: past the 6 s wait, but before the Play press at 7.0 s would leave the
    // menu.
    GameRun menu = Play("--frames 390", RoadTo("Level3"));
    EXPECT_EQ(menu.Scene(), "Mainmenu_GC02");
    EXPECT_EQ(menu.dump["scene"]["build_index"], 1);

    // The loading bar's label counts up with game time: 0% as loading starts, half way after 5 s.
    GameRun start = Play("--frames " + std::to_string(kLevelPressFrame + 1), RoadTo("Level3"));
    // The checks below are pointless if the press did not reach the level screen, so the test
    // stops here and prints the game's output.
    ASSERT_EQ(start.Scene(), "LevelSelection1") << start.output;
    EXPECT_EQ(start.Fields("Canvas/Loading/LoadingText", "Text")["text"], "0%");
    EXPECT_TRUE(start.Active("Canvas/Loading"));
    EXPECT_FALSE(start.Active("Canvas/LevelPanel"));
    EXPECT_FALSE(start.Active("Canvas/Back")); // loading cannot be cancelled
    // 300 frames after the press are 5 s of the 10 s load, hence 50%.
    GameRun half = Play("--frames " + std::to_string(kLevelPressFrame + 300), RoadTo("Level3"));
    EXPECT_EQ(half.Fields("Canvas/Loading/LoadingText", "Text")["text"], "50%");
    // 590 frames are 9.83 s, which the label shows as 98%, so the fraction is cut off. The scene
    // must not have changed yet.
    GameRun almost = Play("--frames " + std::to_string(kLevelPressFrame + 590), RoadTo("Level3"));
    EXPECT_EQ(almost.Scene(), "LevelSelection1");
    EXPECT_EQ(almost.Fields("Canvas/Loading/LoadingText", "Text")["text"], "98%");

    // 610 frames are about 10.17 s, just past the end of the load.
    GameRun end = Play("--frames " + std::to_string(kLevelPressFrame + 610), RoadTo("Level3"));
    ASSERT_EQ(end.code, 0) << end.output;
    EXPECT_EQ(end.Scene(), "GamePlay_GC02");
    // Level indices count from zero, so the Level3 button gives 2.
    EXPECT_EQ(end.Global("CurrLevelIndex"), 2);
    EXPECT_TRUE(end.HasLog("loadingslider = 1.000000"));
    EXPECT_TRUE(end.HasLog("entered GamePlay_GC02: level index 2, content index 2, Mode 0, Enviroment 2"));
    // Of the buttons pressed on this road only Play sends an event. The blank before the
    // underscore belongs to the name and has to match exactly.
    EXPECT_EQ(end.events(), std::vector<std::string>{"level_started_Play _MainMenu"});
    // A second entry would mean that the finished loading bar started the scene again.
    EXPECT_EQ(end.CountLog("entered GamePlay_GC02"), 1);

    // What the store holds after the road.
    const std::pair<const char*, Json> stored[] = {
        {"ConsentAd", 1}, {"GameId", "consent/"}, {"SelectedHorse", 0}, {"Playerselect1", 0}, {"LevelOpen", 1},
        {"Mode", 0},      {"Enviroment", 2},      {"Tank1", 3},
    };
    for (auto& [key, value] : stored) EXPECT_EQ(end.Pref(key), value) << key;
    // The screen of group 2 was not visited, so its key must not have been created.
    EXPECT_TRUE(end.Pref("Tank2").is_null());

    // The analytics client wrote the same event, with its time, to events.jsonl.
    std::ifstream in(data() / "events.jsonl");
    std::string line;
    std::vector<Json> lines;
    while (std::getline(in, line)) lines.push_back(Json::parse(line));
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // read.
    ASSERT_FALSE(lines.empty());
    // Earlier runs of this test used the same folder, so only the newest line is compared.
    EXPECT_EQ(lines.back()["event"], "level_started_Play _MainMenu");
    EXPECT_TRUE(lines.back()["time"].is_string());
}

// Walks the same road with an empty store and without choosing an environment, then presses a
// level that is still locked.
TEST_F(FrontEndRoad, FreshInstallOpensOnlyTheFirstLevelOfAGroup) {
    // Stopping 20 frames after the press leaves time for a wrongly started load to show itself.
    GameRun r = Play("--frames " + std::to_string(kLevelPressFrame + 20),
                 Json::array({ClickAt(5, "Canvas/ConsentUntick/Box/TickBox"),
                              ClickAt(10, "Canvas/ConsentTick/Box/Accept"), Click(7.0, "Canvas/Menu/Play"),
                              Click(7.5, "Canvas/Next"), Click(8.3, "Canvas/Missions"),
                              Click(8.6, "Canvas/Scroll/Group1"), Click(9.0, "Canvas/LevelPanel/Level3")}));
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(r.Scene(), "LevelSelection1");
    // The missing key was created with 1, the smallest count, which is why Level1 alone is open.
    EXPECT_EQ(r.Pref("Tank1"), 1);
    EXPECT_TRUE(r.HasLog("click ignored: 'Canvas/LevelPanel/Level3'"));
    EXPECT_TRUE(r.Active("Canvas/LevelPanel")); // nothing started loading
    EXPECT_FALSE(r.Active("Canvas/LevelPanel/Level1/Lock"));
    EXPECT_TRUE(r.Fields("Canvas/LevelPanel/Level1", "Button")["interactable"].get<bool>());
    // Lock picture and button state are checked separately, since a button could look locked and
    // still take clicks, or the reverse.
    for (int n = 2; n <= 10; ++n) {
        std::string b = "Canvas/LevelPanel/Level" + std::to_string(n);
        EXPECT_TRUE(r.Active(b + "/Lock")) << b;
        EXPECT_FALSE(r.Fields(b, "Button")["interactable"].get<bool>()) << b;
    }
    // No level chosen yet: the global state still holds its launch values.
    EXPECT_EQ(r.Global("CurrLevelIndex"), 4);
    EXPECT_EQ(r.Global("robot"), true);
    EXPECT_EQ(r.Global("bike"), false);
    EXPECT_EQ(r.Global("speed"), 0.0);
    EXPECT_EQ(r.Global("gear"), 0);
}

// Presses an environment button first, so that the test can tell the value stored by free battle
// from a leftover one.
TEST_F(FrontEndRoad, FreeBattleLoadsGamePlayAfterTenSecondsInEnvironmentThree) {
    auto script = Json::array({ClickAt(5, "Canvas/Buttons/Environments/Environment1"),
                               ClickAt(10, "Canvas/FreeBattle")});
    // Free battle is pressed at frame 10 and loads for 600 frames, so the change is due around
    // frame 610. The limits 605 and 615 lie on either side of it.
    GameRun before = Play("--scene ModeSelection --frames 605", script);
    ASSERT_EQ(before.code, 0) << before.output;
    EXPECT_EQ(before.Scene(), "ModeSelection");
    EXPECT_TRUE(before.Active("Canvas/Loading"));
    EXPECT_FALSE(before.Active("Canvas/Buttons"));
    EXPECT_FALSE(before.Active("Canvas/FreeBattle"));
    EXPECT_TRUE(before.Active("Canvas/Loading/Tip")); // SetLoadingOn showed it with the panel

    GameRun after = Play("--scene ModeSelection --frames 615", script);
    EXPECT_EQ(after.Scene(), "GamePlay");
    // Free battle uses index 10 for the content as well, as the log line below shows; the group
    // screens reduce theirs to 0-9.
    EXPECT_EQ(after.Global("CurrLevelIndex"), 10);
    EXPECT_EQ(after.Pref("Mode"), 2);
    EXPECT_EQ(after.Pref("Enviroment"), 3); // free battle overrides the environment button
    EXPECT_TRUE(after.HasLog("entered GamePlay: level index 10, content index 10, Mode 2, Enviroment 3"));
}

// Mode 2 is what free battle stores. Entering the screen is enough to put it back to 0, with no
// click in the script; otherwise a mission started next would still run as free battle.
TEST_F(FrontEndRoad, ComingBackToTheModeScreenResetsMissionsMode) {
    Seed({{"Mode", 2}});
    GameRun r = Play("--scene ModeSelection --frames 3");
    EXPECT_EQ(r.Pref("Mode"), 0);
}

// A count of 1 in LevelOpen opens the first group only. The test tries the locked groups first and
// then the open one.
TEST_F(FrontEndRoad, OnAFreshInstallOnlyTheFirstModeButtonIsClickable) {
    GameRun r = Play("--scene ModeSelection --frames 30",
                 Json::array({ClickAt(5, "Canvas/Missions"), ClickAt(10, "Canvas/Scroll/Group2"),
                              ClickAt(11, "Canvas/Scroll/Group3"), ClickAt(12, "Canvas/Scroll/Group4")}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.Scene(), "ModeSelection");
    EXPECT_EQ(r.Pref("LevelOpen"), 1);
    EXPECT_TRUE(r.Fields("Canvas/Scroll/Group1", "Button")["interactable"].get<bool>());
    for (const char* g : {"Group2", "Group3", "Group4"})
        EXPECT_FALSE(r.Fields(std::string("Canvas/Scroll/") + g, "Button")["interactable"].get<bool>()) << g;
    // Exactly three: one for each locked group. A fourth would mean that the Missions press was
    // refused too.
    EXPECT_EQ(r.CountLog("click ignored"), 3);

    // The same way in, but through the open group, proves that the refusals above came from the
    // locks and not from the script.
    GameRun open = Play("--scene ModeSelection --frames 30",
                    Json::array({ClickAt(5, "Canvas/Missions"), ClickAt(10, "Canvas/Scroll/Group1")}));
    EXPECT_EQ(open.Scene(), "LevelSelection1");
    EXPECT_EQ(open.dump["scene"]["build_index"], 4);
}

// With consent already stored the panels stay hidden, but the 6 s splash wait still applies in
// full.
TEST_F(FrontEndRoad, SecondRunSkipsTheConsentPanels) {
    Seed({{"ConsentAd", 1}});
    GameRun early = Play("--frames 10");
    EXPECT_EQ(early.Scene(), "Splash");
    EXPECT_FALSE(early.Active("Canvas/ConsentUntick"));
    EXPECT_FALSE(early.Active("Canvas/ConsentTick"));
    EXPECT_TRUE(early.Active("Canvas/Splash"));
    EXPECT_EQ(early.dump["ads"]["banner"]["placement"], 1); // the big top-left banner of the wait

    // The wait ends at frame 360 (6 s at 60 frames per second), so 355 must still show the splash
    // and 365 the menu.
    GameRun before = Play("--frames 355");
    EXPECT_EQ(before.Scene(), "Splash");
    GameRun after = Play("--frames 365");
    EXPECT_EQ(after.Scene(), "Mainmenu_GC02");
}

// Covers the three stages of the exit dialog: open, answered with No, and answered with Yes.
TEST_F(FrontEndRoad, ExitThenNoLeavesTheMainMenuAsItWas) {
    const char* shown[] = {"Canvas/Menu/Play", "Canvas/Menu/Rate", "Canvas/Menu/Exit", "Canvas/Menu/Continue"};
    GameRun confirming = Play("--scene Mainmenu_GC02 --frames 8", Json::array({ClickAt(5, "Canvas/Menu/Exit")}));
    ASSERT_EQ(confirming.code, 0) << confirming.output;
    EXPECT_TRUE(confirming.Active("Canvas/ExitDialog"));
    EXPECT_FALSE(confirming.Active("Canvas/Menu/Play"));
    EXPECT_FALSE(confirming.Active("Canvas/Menu/Rate"));
    EXPECT_FALSE(confirming.Active("Canvas/Menu/Exit"));

    GameRun r = Play("--scene Mainmenu_GC02 --frames 12",
                 Json::array({ClickAt(5, "Canvas/Menu/Exit"), ClickAt(8, "Canvas/ExitDialog/Box/No")}));
    EXPECT_EQ(r.Scene(), "Mainmenu_GC02");
    EXPECT_FALSE(r.Active("Canvas/ExitDialog"));
    for (const char* p : shown) EXPECT_TRUE(r.Active(p)) << p;
    // The names are compared as sent: the first has a blank before _MainMenu, the answer has none.
    EXPECT_EQ(r.events(), (std::vector<std::string>{"level_started_Exit _MainMenu", "level_started_Exit_No_MainMenu"}));

    // Asks for 100 frames, far more than needed, so that a short frame count can only come from
    // the game ending itself.
    GameRun quit = Play("--scene Mainmenu_GC02 --frames 100",
                    Json::array({ClickAt(5, "Canvas/Menu/Exit"), ClickAt(8, "Canvas/ExitDialog/Box/Yes")}));
    EXPECT_EQ(quit.code, 0);
    EXPECT_EQ(quit.dump["frames"], 8); // the game ended in the frame of the answer
    EXPECT_EQ(quit.events().back(), "level_started_Exit_Yes_MainMenu");
}

// Scene 1 is the main menu by its build index, the same scene that other tests open by name. Both
// buttons lead to the same screen, so the event is the only difference checked.
TEST_F(FrontEndRoad, PlayAndContinueLoadTheRobotScreenButOnlyPlaySendsAnEvent) {
    GameRun play = Play("--scene 1 --frames 8", Json::array({ClickAt(5, "Canvas/Menu/Play")}));
    GameRun cont = Play("--scene 1 --frames 8", Json::array({ClickAt(5, "Canvas/Menu/Continue")}));
    EXPECT_EQ(play.Scene(), "RobotSelection");
    EXPECT_EQ(cont.Scene(), "RobotSelection");
    EXPECT_EQ(play.events(), std::vector<std::string>{"level_started_Play _MainMenu"});
    EXPECT_TRUE(cont.events().empty());
}

// The events must come in the order of the clicks. The log lines show that the requests reached
// the ads component.
TEST_F(FrontEndRoad, RateAndMoreAppsSendTheirEventsAndAskForTheConfiguredAddresses) {
    GameRun r = Play("--scene 1 --frames 10",
                 Json::array({ClickAt(5, "Canvas/Menu/Rate"), ClickAt(7, "Canvas/Menu/More")}));
    EXPECT_EQ(r.events(), (std::vector<std::string>{"level_started_Rate _MainMenu", "level_started_More _MainMenu"}));
    EXPECT_TRUE(r.HasLog("QuillfernAds.RateUs"));
    EXPECT_TRUE(r.HasLog("QuillfernAds.MoreApps"));
}

// Each case starts at robot 0, because entering the screen resets the choice. That is why the
// cases can share one data folder without clearing it.
TEST_F(FrontEndRoad, RobotSelectionWrapsAroundAndTheKeyboardPlaysTheSoundTwice) {
    struct Case {
        const char* name;
        Json events;
        int selected;
        int sounds;
    };
    // With three robots the choice wraps both ways: previous from 0 gives 2, and three times next
    // goes 1, 2, 0. A click logs one sound per step, while one arrow key press moves one step but
    // logs two.
    const Case cases[] = {
        {"previous from robot 0", Json::array({ClickAt(5, "Canvas/Previous")}), 2, 1},
        {"next three times", Json::array({ClickAt(5, "Canvas/NextRobot"), ClickAt(7, "Canvas/NextRobot"),
                                          ClickAt(9, "Canvas/NextRobot")}), 0, 3},
        {"right arrow", Json::array({{{"frame", 5}, {"key_down", "right"}}, {{"frame", 7}, {"key_up", "right"}}}), 1, 2},
        {"left arrow", Json::array({{{"frame", 5}, {"key_down", "left"}}, {{"frame", 7}, {"key_up", "left"}}}), 2, 2},
    };
    for (auto& c : cases) {
        GameRun r = Play("--scene RobotSelection --frames 12", c.events);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.Pref("SelectedHorse"), c.selected) << c.name;
        EXPECT_EQ(r.CountLog("buttonSound: Selection"), c.sounds) << c.name;
        // Exactly the chosen robot may be visible; the other two must have been switched off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.Active("Robots/Robot" + std::to_string(i)), i == c.selected) << c.name << " robot " << i;
        // "Playerselect1" 0: only robot 0 is open; a locked robot hides the way on and says so.
        EXPECT_EQ(r.Active("Canvas/Next"), c.selected == 0) << c.name;
        EXPECT_EQ(r.Fields("Canvas/LockText", "Text")["text"], c.selected == 0 ? "" : "LOCKED") << c.name;
    }
}

// Robot 2 is seeded so that the reset to 0 can be seen; with an empty store a missing reset might
// go unnoticed.
TEST_F(FrontEndRoad, EnteringRobotSelectionStoresRobotZeroFirst) {
    Seed({{"SelectedHorse", 2}});
    GameRun r = Play("--scene RobotSelection --frames 2");
    EXPECT_EQ(r.Pref("SelectedHorse"), 0);
    EXPECT_EQ(r.dump["time_scale"], 1.0);
}

// Out-of-range and negative stored values are repaired by the screen that reads them, and only there.
TEST_F(FrontEndRoad, ScreensRepairTheirKeysFromABadStore) {
    struct Case {
        const char* scene;
        const char* key;
        int stored;
        int expected;
    };
    // The expected values are the limits of each key: LevelOpen stays within 1-3, the Tank keys
    // within 1-10 and Playerselect1 within 0-3. Values inside the range, such as 5 for Tank3, must
    // come back unchanged, and the near-limit integers check that the repair does not overflow.
    const Case cases[] = {
        {"ModeSelection", "LevelOpen", -4, 1},       {"ModeSelection", "LevelOpen", 0, 1},
        {"ModeSelection", "LevelOpen", 2, 2},        {"ModeSelection", "LevelOpen", 7, 3},
        {"LevelSelection1", "Tank1", -1, 1},         {"LevelSelection1", "Tank1", 11, 10},
        {"LevelSelection1FM01", "Tank1", 2147483647, 10},
        {"LevelSelection2", "Tank2", -2147483647, 1}, {"LevelSelection2", "Tank2", 11, 10},
        {"LevelSelection3", "Tank3", 0, 1},          {"LevelSelection3", "Tank3", 5, 5},
        {"LevelSelection4", "Tank4", 10, 10},        {"LevelSelection4", "Tank4", 99, 10},
        {"RobotSelection", "Playerselect1", -2, 0},  {"RobotSelection", "Playerselect1", 9, 3},
        {"RobotSelection", "Playerselect1", 2, 2},
        // Not repaired by the front end: the level set-up owns these.
        {"ModeSelection", "Enviroment", 7, 7},       {"ModeSelection", "Enviroment", -3, -3},
    };
    for (auto& c : cases) {
        // Several cases use the same key, and other screens store keys of their own, so the folder
        // is emptied to keep one case from feeding the next.
        fs::remove_all(data());
        Seed({{c.key, c.stored}});
        GameRun r = Play(std::string("--scene ") + c.scene + " --frames 3");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.Pref(c.key), c.expected) << c.scene << " " << c.key << " " << c.stored;
    }
}

// The seeded 11 is cut to 10, and the locks must be drawn from that repaired number, which opens
// all ten levels.
TEST_F(FrontEndRoad, UnlockedButtonsFollowTheRepairedCount) {
    Seed({{"Tank3", 11}});
    GameRun r = Play("--scene LevelSelection3 --frames 3");
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(r.Active("Canvas/LevelPanel/Level" + std::to_string(n) + "/Lock")) << n;
}

// Each group adds ten to the index for every group before it: Level1 of group 3 gives 20. Level1
// is used because it is open even in an empty store.
TEST_F(FrontEndRoad, GroupScreensLoadGamePlayAfterTenSecondsWithTheirLevelIndex) {
    struct Case {
        const char* scene;
        int button;
        int levelIndex;
    };
    for (const Case& c : {Case{"LevelSelection2", 1, 10}, Case{"LevelSelection3", 1, 20}, Case{"LevelSelection4", 1, 30}}) {
        auto script = Json::array({ClickAt(5, "Canvas/LevelPanel/Level" + std::to_string(c.button))});
        // The press at frame 5 plus 600 frames of loading ends near frame 605, so 600 is still
        // loading and 610 is in the new scene.
        GameRun before = Play(std::string("--scene ") + c.scene + " --frames 600", script);
        EXPECT_EQ(before.Scene(), c.scene);
        EXPECT_TRUE(before.Active("Canvas/Loading")) << c.scene;
        EXPECT_FALSE(before.Active("Canvas/Back")) << c.scene;
        GameRun after = Play(std::string("--scene ") + c.scene + " --frames 610", script);
        EXPECT_EQ(after.Scene(), "GamePlay") << c.scene;
        EXPECT_EQ(after.Global("CurrLevelIndex"), c.levelIndex) << c.scene;
        // The content index is the level's place within its group, so 10, 20 and 30 all give 0.
        EXPECT_TRUE(after.HasLog("content index " + std::to_string(c.levelIndex % 10))) << c.scene;
    }
}

// The four group screens return to the mode screen, not to each other, and the spin wheel returns
// to the main menu.
TEST_F(FrontEndRoad, BackButtonsLandOnTheScreensOfTheSceneOrder) {
    struct Case {
        const char* scene;
        const char* button;
        const char* lands;
    };
    const Case cases[] = {
        {"RobotSelection", "Canvas/Back", "Mainmenu_GC02"}, {"ModeSelection", "Canvas/Buttons/Back", "RobotSelection"},
        {"LevelSelection1", "Canvas/Back", "ModeSelection"}, {"LevelSelection2", "Canvas/Back", "ModeSelection"},
        {"LevelSelection3", "Canvas/Back", "ModeSelection"}, {"LevelSelection4", "Canvas/Back", "ModeSelection"},
        {"SpinWheel", "Canvas/Back", "Mainmenu_GC02"},
    };
    for (auto& c : cases) {
        GameRun r = Play(std::string("--scene ") + c.scene + " --frames 8", Json::array({ClickAt(5, c.button)}));
        EXPECT_EQ(r.Scene(), c.lands) << c.scene;
    }
}

// This variant sends its event before it stores the new index, so the event carries the old value
// while the game still plays the chosen level. It also loads GamePlay, not the GamePlay_GC02 that
// the other variant of group 1 loads.
TEST_F(FrontEndRoad, SecondGroupOneVariantSendsTheLevelIndexFromBeforeThePressAndLoadsOnce) {
    Seed({{"Tank1", 3}});
    auto script = Json::array({ClickAt(5, "Canvas/LevelPanel/Level3")});
    GameRun r = Play("--scene LevelSelection1FM01 --frames 620", script);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.Scene(), "GamePlay");
    EXPECT_EQ(r.events(), std::vector<std::string>{"level_started_Level_NO_4"}); // launch value 4, not 2
    EXPECT_EQ(r.Global("CurrLevelIndex"), 2);
    // The colon keeps entries of GamePlay_GC02 out of the count.
    EXPECT_EQ(r.CountLog("entered GamePlay:"), 1);

    GameRun back = Play("--scene LevelSelection1FM01 --frames 60", Json::array({ClickAt(5, "Canvas/Back")}));
    EXPECT_EQ(back.Scene(), "LevelSelection1FM01"); // its back button only reports and plays the sound
    EXPECT_EQ(back.events(), std::vector<std::string>{"level_started_Back_MainMenu"});
}

// The ad depends on coming back within one run: the first entry to the menu shows none, the second
// one does.
TEST_F(FrontEndRoad, ReturningToTheMainMenuShowsAnInterstitialThatThePlayerCloses) {
    auto toRobotsAndBack = Json::array({ClickAt(5, "Canvas/Menu/Continue"), ClickAt(10, "Canvas/Back")});
    GameRun first = Play("--scene Mainmenu_GC02 --frames 4");
    EXPECT_TRUE(first.dump["ads"]["interstitial"].is_null());
    GameRun back = Play("--scene Mainmenu_GC02 --frames 14", toRobotsAndBack);
    EXPECT_EQ(back.Scene(), "Mainmenu_GC02");
    EXPECT_EQ(back.dump["ads"]["interstitial"]["placement"], 1);
    EXPECT_TRUE(back.Active("AdOverlay/Interstitial"));

    // The overlay covers the menu until it is closed.
    auto closeIt = toRobotsAndBack;
    // Pressed while the ad is still up. If the overlay let it through, the robot screen would load
    // and the scene check at the end would fail.
    closeIt.push_back(ClickAt(16, "Canvas/Menu/Play"));
    closeIt.push_back(ClickAt(18, "AdOverlay/Interstitial/Close"));
    // The list is a copy of the shorter script, so this run reaches the ad by the same clicks
    // before closing it.
    GameRun closed = Play("--scene Mainmenu_GC02 --frames 22", closeIt);
    EXPECT_TRUE(closed.HasLog("click ignored: 'Canvas/Menu/Play'"));
    EXPECT_TRUE(closed.dump["ads"]["interstitial"].is_null());
    EXPECT_FALSE(closed.Active("AdOverlay/Interstitial"));
    EXPECT_EQ(closed.Scene(), "Mainmenu_GC02");
}

TEST_F(FrontEndRoad, RewardedVideoCountsDownInRealTimeAndReportsCompletion) {
    // Calls the handler on the component directly, so the video starts at frame 3 without going
    // through a button of the scene.
    auto script = Json::array({{{"frame", 3}, {"call", {{"component", "QuillfernAds"}, {"handler", "ShowRewardedVideo"}}}}});
    // At frame 200 the video has run for a little over 3 s and must not have reported completion
    // yet.
    GameRun during = Play("--scene SpinWheel --frames 200", script);
    ASSERT_EQ(during.code, 0) << during.output;
    EXPECT_TRUE(during.Active("AdOverlay/RewardedVideo"));
    EXPECT_FALSE(during.HasLog("onRewardedVideoAdCompleted"));
    // Added to the same script, so the second run starts the video again at frame 3 and closes it
    // 327 frames later, after the countdown.
    script.push_back({{"frame", 330}, {"click", "AdOverlay/RewardedVideo/Close"}});
    GameRun done = Play("--scene SpinWheel --frames 340", script);
    EXPECT_TRUE(done.HasLog("QuillfernAds: onRewardedVideoAdCompleted"));
    EXPECT_TRUE(done.HasLog("QuillfernAds: onRewardedVideoCompleted"));
    EXPECT_FALSE(done.Active("AdOverlay/RewardedVideo"));
}

} // namespace
} // namespace gametest

namespace gametest {
namespace {

// Uses the base fixture, as no menu road is needed. With no screen visited before it, the scene
// has to run on launch values: index 4, and 0 for mode and environment where nothing is stored.
TEST_F(HeadlessGame, AGameplaySceneEnteredFirstOnAFreshInstallPlaysLevelIndexFourInMissionsMode) {
    GameRun r = Play("--scene GamePlay --frames 3");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.Fields("Canvas/Briefing/Readout", "Text")["text"],
              "Level index 4\nContent index 4\nMode 0 (missions)\nEnvironment 0");
}

} // namespace
} // namespace gametest
