// The gameplay scenes played headless through the real scene files, as a
// player would: the play button, the robot's weapons, the pause button and
// the P key, the dialogs' buttons; and what the screen and the store show.
#include "tests/game/frontend/headless_game.h"

#include <cmath>
#include <regex>

namespace gametest {
namespace {

constexpr int kPlayFrame = 40; // the game froze behind the play button at 0.5 s (frame 30)

class MatchScene : public HeadlessGame {
  protected:
    static Json Call(int frame, const std::string& object, const std::string& component, const std::string& handler) {
        return {{"frame", frame}, {"call", {{"object", object}, {"component", component}, {"handler", handler}}}};
    }
    static Json Key(int frame, const std::string& action, const std::string& key) {
        return {{"frame", frame}, {action, key}};
    }
    // Play pressed, then the trigger held from frame 50: level index 4's three
    // robots stand in the line of fire once the intro ends.
    static Json PlayAndFire() {
        return Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), Key(50, "button_down", "Fire1")});
    }
    static Json With(Json script, const Json& more) {
        for (auto& e : more) script.push_back(e);
        return script;
    }
    GameRun Run(int frames, const Json& script, const std::string& scene = "GamePlay") {
        GameRun r = Play("--scene " + scene + " --frames " + std::to_string(frames), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static std::string Label(const GameRun& r, const std::string& path) {
        Json f = r.Fields(path, "Text");
        return f.is_null() ? "<missing " + path + ">" : f["text"].get<std::string>();
    }
    static std::vector<std::string> Only(const GameRun& r, const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& e : r.events())
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    // The first frame after which the objective tracker has no kills left to wait for.
    int FrameOfLastKill(const Json& script) {
        int lo = 120, hi = 300; // the intro ends at frame 130
        EXPECT_EQ(Run(hi, script).Fields("Objectives", "ObjectiveHandler")["Progress"], 1) << "the robots never fell";
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            (Run(mid, script).Fields("Objectives", "ObjectiveHandler")["Progress"] == 1 ? hi : lo) = mid;
        }
        return hi;
    }
};

TEST_F(MatchScene, EnteredFirstPlaysLevelFourOfTheMissionsInTheFirstEnvironmentBehindThePlayButton) {
    GameRun first = Run(1, Json::array());
    EXPECT_EQ(Label(first, "HUDCanvas/HUD/Timer/Text"), "02:00"); // the level's limit, 120 s
    GameRun running = Run(20, Json::array());
    EXPECT_EQ(running.dump["time_scale"], 1.0);
    EXPECT_FALSE(running.Active("Canvas/PlayPanel"));

    GameRun r = Run(60, Json::array());
    EXPECT_EQ(r.Scene(), "GamePlay");
    EXPECT_EQ(r.dump["time_scale"], 0.0);
    EXPECT_NEAR(r.dump["time"].get<double>(), 0.5, 0.02); // game time stopped at the freeze
    EXPECT_TRUE(r.Active("Canvas/PlayPanel"));
    EXPECT_TRUE(r.Active("Canvas/PauseBtn"));
    EXPECT_FALSE(r.Active("HUDCanvas"));
    EXPECT_TRUE(r.HasLog("Level is 4"));
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(r.Active("Levels/Level" + std::to_string(i)), i == 4) << i;
    EXPECT_EQ(Label(r, "Canvas/PlayPanel/Briefing/Statement"), "This is Time For Fun... Destroy All Enemy Robots!!!");
    EXPECT_EQ((*r.Object("PlayerRig"))["position"], (*r.Object("SpawnPoints/Spawn4"))["position"]);
    // Environment 0 and its sky; exactly one environment copy.
    EXPECT_EQ(r.dump["render"]["sky"], "SpaceScene1");
    // Its light: a pale blue haze and daylight from a bluish sky.
    const Json& light = r.dump["render"];
    EXPECT_EQ(light["fog"], true);
    EXPECT_GT(light["fog_color"][0].get<double>(), 0.7);
    EXPECT_GT(light["fog_color"][2].get<double>(), light["fog_color"][0].get<double>());
    EXPECT_GT(light["ambient_sky"][2].get<double>(), light["ambient_sky"][0].get<double>());
    EXPECT_EQ(light["sun_tint"], Json::array({1.0, 1.0, 1.0}));
    EXPECT_NE(r.Object("DayCity"), nullptr);
    for (const char* other : {"NightCity", "DesertCanyon", "SnowField"}) EXPECT_EQ(r.Object(other), nullptr) << other;
    EXPECT_EQ(Label(r, "HUDCanvas/HUD/Timer/Text"), "01:59"); // half a second ran before the freeze
    // Nothing of the mission has started: the intro waits with the frozen game.
    EXPECT_FALSE(r.Active("Levels/Level4/Step0/Robot1"));
    EXPECT_TRUE(r.Active("Levels/Level4/Intro/FlyOver"));
    EXPECT_TRUE(r.events().empty());
}

TEST_F(MatchScene, WinningTheLastUnlockedLevelOpensTheSuccessDialogFiveSecondsAfterTheLastKillAndUnlocksTheNext) {
    Seed({{"Tank1", 5}}); // level index 4 is position 5 of group 1
    const int lastKill = FrameOfLastKill(PlayAndFire());

    GameRun before = Run(lastKill + 295, PlayAndFire());
    EXPECT_FALSE(before.Active("Canvas/SuccessPanel"));
    EXPECT_FALSE(before.Active("Canvas/PauseBtn")); // hidden once success is on its way
    EXPECT_EQ(before.Pref("Tank1"), 5);
    EXPECT_EQ(Label(before, "HUDCanvas/HUD/Kills/Value"), "3/3");
    EXPECT_EQ(before.Fields("GameManager", "GameManager")["Score"], 750);

    GameRun after = Run(lastKill + 305, PlayAndFire());
    EXPECT_TRUE(after.Active("Canvas/SuccessPanel"));
    EXPECT_TRUE(after.Active("Canvas/SuccessPanel/Box/Next"));
    EXPECT_EQ(after.dump["time_scale"], 0.0);
    EXPECT_EQ(after.Pref("Tank1"), 6);
    EXPECT_EQ(after.events(), std::vector<std::string>{"level_started_GamePlay_Success_Level_4"});
    EXPECT_FALSE(after.dump["statics"]["GunHandler"]["drawGun"].get<bool>());
    bool hudOn = true;
    for (auto& c : (*after.Object("PlayerRig/CameraRig/Pivot/MainCamera"))["components"])
        if (c["type"] == "GameUI") hudOn = c["enabled"].get<bool>();
    EXPECT_FALSE(hudOn); // the dialog switched the HUD off

    // Next: the following level of the same scene, frozen again behind its play button.
    const int next = lastKill + 320;
    GameRun on = Run(next + 60, With(PlayAndFire(), Json::array({ClickAt(next, "Canvas/SuccessPanel/Box/Next")})));
    EXPECT_EQ(on.Scene(), "GamePlay");
    EXPECT_EQ(on.Global("CurrLevelIndex"), 5);
    EXPECT_TRUE(on.Active("Levels/Level5"));
    EXPECT_FALSE(on.Active("Levels/Level4"));
    EXPECT_TRUE(on.Active("Canvas/PlayPanel"));
    EXPECT_EQ(Label(on, "Canvas/PlayPanel/Briefing/Statement"), "Assault all the enemies in City & Have Fun!!!");
    EXPECT_EQ(on.events(), (std::vector<std::string>{"level_started_GamePlay_Success_Level_4",
                                                     "level_started_GamePlay_Next_Level_4"}));
    EXPECT_EQ(on.Pref("Tank1"), 6);
}

TEST_F(MatchScene, TimeRunningOutShowsTheMessageAndTheFailedDialogFiveSecondsLater) {
    // starton_failtime (the timer's own shortcut) leaves ten seconds at frame 60, to reach
    // the end of the count-down quickly; what follows is the timer's and the dialogs' own.
    const Json script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"),
                                     Call(60, "Timer", "TimeController", "starton_failtime")});
    GameRun counting = Run(62, script);
    EXPECT_EQ(Label(counting, "HUDCanvas/HUD/Timer/Text"), "00:09");
    EXPECT_FALSE(counting.Active("Canvas/TimeUp"));

    GameRun late = Run(670, script); // ten seconds of play later
    EXPECT_TRUE(late.Active("Canvas/TimeUp"));
    EXPECT_EQ(Label(late, "Canvas/TimeUp/Text"), "Time's Up You Are Late ");
    EXPECT_EQ(Label(late, "HUDCanvas/HUD/Timer/Text"), "00:00");
    EXPECT_TRUE(late.dump["statics"]["TimeController"]["isTimeOver"].get<bool>());
    EXPECT_FALSE(late.Active("Canvas/FailedPanel"));

    EXPECT_FALSE(Run(950, script).Active("Canvas/FailedPanel"));
    GameRun failed = Run(975, script);
    EXPECT_TRUE(failed.Active("Canvas/FailedPanel"));
    EXPECT_EQ(failed.dump["time_scale"], 0.0);
    EXPECT_EQ(failed.events(), std::vector<std::string>{"level_started_GamePlay_Fail_Level_4"});
    EXPECT_EQ(failed.Pref("onfail"), 1);
    EXPECT_EQ(Label(failed, "HUDCanvas/HUD/Timer/Text"), "00:00");
}

TEST_F(MatchScene, APlayerShotDownByTheLevelsRobotsSeesTheFailedDialog) {
    // Play pressed, then the robot stands still: level index 4's robots shoot his
    // 4000 hit points away (within 55 s of play), the HUD shows the game over and
    // the failed dialog opens 2 s later. Frames of 0.05 s.
    GameRun r = Play("--scene GamePlay --dt 0.05 --frames 1200", Json::array({ClickAt(14, "Canvas/PlayPanel/Play")}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_LE(r.dump["statics"]["DamageManager"]["PlayerHP"].get<int>(), 0);
    EXPECT_EQ(r.Fields("PlayerRig/CameraRig/Pivot/MainCamera", "GameUI")["Mode"], 1);
    EXPECT_TRUE(r.Active("Canvas/FailedPanel"));
    EXPECT_FALSE(r.Active("Canvas/SuccessPanel"));
    EXPECT_EQ(r.dump["time_scale"], 0.0);
    EXPECT_EQ(r.events(), std::vector<std::string>{"level_started_GamePlay_Fail_Level_4"});
    EXPECT_EQ(r.Pref("onfail"), 1);
    // The failed dialog plays the lose sting once, from the dialog controller's own source.
    const auto stings = r.OneShots("sounds/sting_lose.wav");
    ASSERT_EQ(stings.size(), 1u) << r.dump["audio"]["one_shots"];
    EXPECT_EQ(stings[0]["object"], "Dialogs");
    EXPECT_TRUE(r.OneShots("sounds/sting_win.wav").empty());
}

TEST_F(MatchScene, TheGameOverHookOpensTheFailedDialogTwoSecondsLaterOnceAndBeatsAPendingSuccess) {
    Seed({{"Tank1", 5}, {"onfail", 4}});
    // Game over (the player body's death hook, reached by a call) at frame 200, after the robots fell.
    const Json script = With(PlayAndFire(), Json::array({Call(200, "GameManager", "GameManager", "GameOver")}));
    GameRun dead = Run(310, script);
    EXPECT_EQ(dead.Fields("PlayerRig/CameraRig/Pivot/MainCamera", "GameUI")["Mode"], 1);
    EXPECT_FALSE(dead.Active("Canvas/FailedPanel"));
    EXPECT_EQ(dead.Fields("Objectives", "ObjectiveHandler")["Progress"], 1); // success is pending

    GameRun r = Run(900, script);
    EXPECT_TRUE(r.Active("Canvas/FailedPanel"));
    EXPECT_FALSE(r.Active("Canvas/SuccessPanel"));
    EXPECT_EQ(r.events(), std::vector<std::string>{"level_started_GamePlay_Fail_Level_4"});
    EXPECT_EQ(r.Pref("onfail"), 0); // 4 wraps to 0
    EXPECT_EQ(r.Pref("Tank1"), 5);  // the pending success never ran
    EXPECT_NEAR(r.dump["time"].get<double>(), 200 / 60.0 - (kPlayFrame - 30) / 60.0 + 2.0, 0.05);
}

TEST_F(MatchScene, PressingRestartTwiceSendsTwoEventsAndReloadsOnce) {
    const Json script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), ClickAt(45, "Canvas/PauseBtn"),
                                     ClickAt(50, "Canvas/PausedPanel/Box/Restart"),
                                     ClickAt(51, "Canvas/PausedPanel/Box/Restart")});
    GameRun r = Run(130, script);
    EXPECT_EQ(r.Scene(), "GamePlay");
    EXPECT_EQ(r.events(), (std::vector<std::string>{"level_started_GamePlay_Pause_Level_4",
                                                    "level_started_GamePlay_Restart_Level_4",
                                                    "level_started_GamePlay_Restart_Level_4"}));
    EXPECT_EQ(r.CountLog("Level is 4"), 2); // the first load and one reload
    EXPECT_EQ(r.Pref("InventoryStoredToLoad"), 1); // the run ended with the scene loaded
    EXPECT_TRUE(r.Active("Canvas/PlayPanel"));     // the reloaded level waits for play again
    EXPECT_FALSE(r.Active("Canvas/PausedPanel"));
    int environments = 0;
    for (auto& o : r.dump["objects"]) environments += o["path"] == "DayCity";
    EXPECT_EQ(environments, 1); // the old scene's copy went with it
}

TEST_F(MatchScene, PauseStopsTimeThroughTheButtonAndTheKeyAndResumeStartsItAgain) {
    struct Case {
        const char* name;
        Json pause;
    };
    const Case cases[] = {
        {"button", ClickAt(100, "Canvas/PauseBtn")},
        {"key P", Key(100, "key_down", "p")},
    };
    for (const Case& c : cases) {
        Json script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), c.pause});
        GameRun paused = Run(160, script);
        EXPECT_EQ(paused.dump["time_scale"], 0.0) << c.name;
        EXPECT_TRUE(paused.Active("Canvas/PausedPanel")) << c.name;
        EXPECT_FALSE(paused.Active("Canvas/PauseBtn")) << c.name;
        EXPECT_EQ(paused.events(), std::vector<std::string>{"level_started_GamePlay_Pause_Level_4"}) << c.name;
        const double frozenAt = paused.dump["time"].get<double>();
        EXPECT_NEAR(frozenAt, 0.5 + (100 - kPlayFrame) / 60.0, 0.05) << c.name;
        EXPECT_EQ(Label(paused, "HUDCanvas/HUD/Timer/Text"), Label(Run(130, script), "HUDCanvas/HUD/Timer/Text"));

        script.push_back(ClickAt(170, "Canvas/PausedPanel/Box/Resume"));
        GameRun resumed = Run(230, script);
        EXPECT_EQ(resumed.dump["time_scale"], 1.0) << c.name;
        EXPECT_FALSE(resumed.Active("Canvas/PausedPanel")) << c.name;
        EXPECT_TRUE(resumed.Active("Canvas/PauseBtn")) << c.name;
        EXPECT_NEAR(resumed.dump["time"].get<double>(), frozenAt + 60 / 60.0, 0.05) << c.name;
    }
}

TEST_F(MatchScene, TheHudShowsKillsHealthAmmunitionReloadAndTheWeaponIconCycle) {
    Json script = PlayAndFire();
    GameRun start = Run(140, Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play")}));
    EXPECT_EQ(Label(start, "HUDCanvas/HUD/Kills/Value"), "0/3");
    EXPECT_EQ(Label(start, "HUDCanvas/HUD/Health/Value"), "4000");
    EXPECT_FALSE(start.Active("HUDCanvas/HUD/Ammo")); // the gun has unlimited rounds
    EXPECT_TRUE(start.Active("HUDCanvas/HUD/Weapons/Icon0"));

    // Rockets: six rounds, then a three-second reload.
    auto rockets = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), ClickAt(60, "HUDCanvas/HUD/SwitchButton")});
    GameRun switched = Run(70, rockets);
    EXPECT_TRUE(switched.Active("HUDCanvas/HUD/Weapons/Icon1"));
    EXPECT_FALSE(switched.Active("HUDCanvas/HUD/Weapons/Icon0"));
    EXPECT_EQ(Label(switched, "HUDCanvas/HUD/Ammo"), "6");
    for (int shot = 0; shot < 6; ++shot) rockets.push_back(ClickAt(80 + shot * 60, "HUDCanvas/HUD/FireButton"));
    GameRun one = Run(90, rockets);
    EXPECT_EQ(Label(one, "HUDCanvas/HUD/Ammo"), "5");
    GameRun reloading = Run(80 + 5 * 60 + 30, rockets);
    ASSERT_TRUE(reloading.Active("HUDCanvas/HUD/Reloading"));
    std::smatch m;
    const std::string text = Label(reloading, "HUDCanvas/HUD/Reloading");
    ASSERT_TRUE(std::regex_match(text, m, std::regex("Reloading (\\d+)%"))) << text;
    EXPECT_NEAR(std::stoi(m[1]), 100 * 0.5 / 3, 2); // half a second into three
    GameRun reloaded = Run(80 + 5 * 60 + 200, rockets);
    EXPECT_FALSE(reloaded.Active("HUDCanvas/HUD/Reloading"));
    EXPECT_EQ(Label(reloaded, "HUDCanvas/HUD/Ammo"), "6");

    // Each switch shows the next icon, round to the first; a jump past the next one shows nothing new.
    auto cycle = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play")});
    for (int k = 0; k < 4; ++k) cycle.push_back(ClickAt(60 + 10 * k, "HUDCanvas/HUD/SwitchButton"));
    for (int k = 1; k <= 4; ++k) {
        GameRun r = Run(55 + 10 * k, cycle);
        for (int icon = 0; icon < 4; ++icon)
            EXPECT_EQ(r.Active("HUDCanvas/HUD/Weapons/Icon" + std::to_string(icon)), icon == k % 4) << k << " " << icon;
    }
    GameRun jump = Run(70, Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"),
                                        {{"frame", 60}, {"call", {{"object", "PlayerRig/Vozododize/Weapons"},
                                                                  {"component", "WeaponController"},
                                                                  {"handler", "SelectWeapon"}, {"arg", 2}}}}}));
    EXPECT_TRUE(jump.Active("HUDCanvas/HUD/Weapons/Icon0"));
    EXPECT_FALSE(jump.Active("HUDCanvas/HUD/Weapons/Icon2"));
    (void)script;
}

TEST_F(MatchScene, AGroupOneLevelFromItsLevelButtonRunsItsStepsInOrderWithTheirOrders) {
    Seed({{"Tank1", 3}, {"Enviroment", 2}});
    // Level 3 of group 1 (level index 2) loads GamePlay_GC02 ten seconds after its button.
    auto script = Json::array({ClickAt(5, "Canvas/LevelPanel/Level3"), ClickAt(680, "Canvas/PlayPanel/Play"),
                               Call(900, "Objectives", "ObjectiveHandler", "Progressed")});
    GameRun loaded = Run(670, script, "LevelSelection1");
    ASSERT_EQ(loaded.Scene(), "GamePlay_GC02");
    EXPECT_TRUE(loaded.Active("Levels/Level2"));
    EXPECT_EQ(loaded.dump["render"]["sky"], "SpaceScene3");
    const Json& dust = loaded.dump["render"]["fog_color"]; // warm dust
    EXPECT_EQ(loaded.dump["render"]["fog"], true);
    EXPECT_GT(dust[0].get<double>(), dust[2].get<double>() + 0.15);
    EXPECT_NE(loaded.Object("DesertCanyon"), nullptr);
    EXPECT_EQ(Label(loaded, "Canvas/PlayPanel/Briefing/Statement"),
              "The Alien Robot's have captured the main city. Destroy them!!!");

    GameRun first = Run(890, script, "LevelSelection1");
    EXPECT_TRUE(first.Active("Levels/Level2/Step0/Alien1"));
    EXPECT_FALSE(first.Active("Levels/Level2/Step1/Extraction"));
    EXPECT_EQ(first.Fields("Objectives", "ObjectiveHandler")["Enemies"], 4);

    GameRun covered = Run(930, script, "LevelSelection1"); // half a second into the transition
    EXPECT_TRUE(covered.Active("Canvas/Fade"));
    EXPECT_FALSE(covered.Active("Levels/Level2/Step1/Extraction"));

    GameRun second = Run(1000, script, "LevelSelection1");
    EXPECT_FALSE(second.Active("Levels/Level2/Step0/Alien1")); // switched off with the old step
    EXPECT_TRUE(second.Active("Levels/Level2/Step1/Extraction"));
    EXPECT_TRUE(second.Active("Canvas/Intel"));
    EXPECT_EQ(Label(second, "Canvas/Intel/Text"), "The city is clear. Reach the extraction point!");
    EXPECT_EQ(second.Fields("Objectives", "ObjectiveHandler")["Enemies"], 1);
}

TEST_F(MatchScene, TheHudFollowsThePlayerIntoTheBikeAndBackIntoTheRobot) {
    auto script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"),
                               ClickAt(50, "HUDCanvas/HUD/SwitchButton"), // icon 1 before the switch
                               ClickAt(60, "GameManager/TransformHUD/ToBikeButton")});
    auto hud = [](const GameRun& r) { return r.Fields("PlayerRig/CameraRig/Pivot/MainCamera", "GameUI"); };
    GameRun bike = Run(300, script);
    EXPECT_EQ(bike.Global("bike"), true);
    EXPECT_EQ(hud(bike)["play"], "GameManager/Bike/Weapons");
    EXPECT_EQ(hud(bike)["weapon"], "GameManager/Bike/Weapons");
    EXPECT_EQ(hud(bike)["i"], 2); // the icon cycle keeps its place
    EXPECT_FALSE(bike.Active("HUDCanvas/HUD/FireButton")); // the robot's buttons go with the robot

    script.push_back(ClickAt(310, "GameManager/TransformHUD/BikeHUD/ToRobotButton"));
    GameRun robot = Run(600, script);
    EXPECT_EQ(robot.Global("robot"), true);
    EXPECT_EQ(hud(robot)["play"], "PlayerRig/Vozododize/Weapons");
    EXPECT_EQ(hud(robot)["weapon"], "PlayerRig/Vozododize/Weapons");
    EXPECT_TRUE(robot.Active("HUDCanvas/HUD/FireButton"));
}

TEST_F(MatchScene, FreeBattleFromTheModeScreenPlaysItsOwnContentAndOffersNoNextLevel) {
    Seed({{"Tank2", 1}});
    // Free battle from the mode screen (environment 3, level index 10); the game loads ten seconds later.
    const int loaded = 610;
    Json script = Json::array({ClickAt(5, "Canvas/FreeBattle")});
    GameRun r = Run(loaded + 60, script, "ModeSelection");
    ASSERT_EQ(r.Scene(), "GamePlay");
    EXPECT_TRUE(r.Active("Levels/Level10"));
    EXPECT_EQ(Label(r, "Canvas/PlayPanel/Briefing/Statement"), "Ready for the Death Battle, the dark forces are here!!!");
    EXPECT_EQ(r.dump["render"]["sky"], "SpaceScene4");
    const Json& snow = r.dump["render"]["fog_color"]; // white-blue
    EXPECT_EQ(r.dump["render"]["fog"], true);
    EXPECT_GT(snow[0].get<double>(), 0.8);
    EXPECT_GT(snow[2].get<double>(), snow[0].get<double>());
    EXPECT_NE(r.Object("SnowField"), nullptr);
    EXPECT_NEAR(r.Fields("Timer", "TimeController")["timeToCompleteLevel"].get<double>(), 600 - 0.5, 0.05);
    EXPECT_EQ(Label(r, "HUDCanvas/HUD/Timer/Text"), "09:59");

    // The scene's objective binding finishes the only step after the intro: success 5 s later, unlocking group 2.
    script.push_back(ClickAt(loaded + 70, "Canvas/PlayPanel/Play"));
    script.push_back(Call(loaded + 300, "Objectives", "ObjectiveHandler", "Progressed"));
    GameRun won = Run(loaded + 300 + 320, script, "ModeSelection");
    EXPECT_TRUE(won.Active("Canvas/SuccessPanel"));
    EXPECT_FALSE(won.Active("Canvas/SuccessPanel/Box/Next"));
    EXPECT_TRUE(won.Active("Canvas/SuccessPanel/Box/Restart"));
    EXPECT_EQ(won.Pref("Tank2"), 2);
    EXPECT_EQ(Only(won, "level_started_GamePlay"), std::vector<std::string>{"level_started_GamePlay_Success_Level_10"});
}

TEST_F(MatchScene, TheSecondGameplaySceneCarriesTheSameLevels) {
    GameRun r = Run(60, Json::array(), "GamePlay_GC02");
    EXPECT_EQ(r.Scene(), "GamePlay_GC02");
    EXPECT_TRUE(r.Active("Levels/Level4"));
    EXPECT_TRUE(r.Active("Canvas/PlayPanel"));
    EXPECT_EQ(r.dump["time_scale"], 0.0);
    // Home from the paused game leads to the robot selection screen and leaves the game frozen.
    GameRun home = Run(80, Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), ClickAt(45, "Canvas/PauseBtn"),
                                        ClickAt(50, "Canvas/PausedPanel/Box/Home")}),
                       "GamePlay_GC02");
    EXPECT_EQ(home.events(), (std::vector<std::string>{"level_started_GamePlay_Pause_Level_4",
                                                       "level_started_GamePlay_Home_Level_4"}));
    EXPECT_EQ(home.dump["scene"]["build_index"], 2);
}

TEST_F(MatchScene, HuntingRobotsOfALevelCloseInOnThePlayer) {
    Seed({{"Tank1", 3}});
    // Level index 2: four hunting robots hold the city 40 to 80 m from the spawn point.
    auto script = Json::array({ClickAt(5, "Canvas/LevelPanel/Level3"), ClickAt(680, "Canvas/PlayPanel/Play")});
    auto distance = [](const GameRun& r, const std::string& enemy) {
        const Json* e = r.Object("Levels/Level2/Step0/" + enemy);
        const Json* p = r.Object("PlayerRig/Vozododize");
        if (!e || !p) return -1.0;
        double dx = (*e)["position"][0].get<double>() - (*p)["position"][0].get<double>();
        double dz = (*e)["position"][2].get<double>() - (*p)["position"][2].get<double>();
        return std::sqrt(dx * dx + dz * dz);
    };
    GameRun early = Run(890, script, "LevelSelection1");
    GameRun later = Run(1200, script, "LevelSelection1");
    for (const char* enemy : {"Alien1", "Alien4"}) {
        double before = distance(early, enemy), after = distance(later, enemy);
        ASSERT_GT(before, 36) << enemy;
        EXPECT_LT(after, before - 3) << enemy << " walked from " << before << " to " << after;
        EXPECT_GT(after, 30) << enemy << " stops near its firing range";
    }
}

TEST_F(MatchScene, TheTransformKeyPressesWhicheverSwitchButtonIsShown) {
    auto press = [](int frame) { return Json::array({Key(frame, "key_down", "v"), Key(frame + 2, "key_up", "v")}); };
    Json once = With(Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play")}), press(60));
    GameRun bike = Run(400, once);
    EXPECT_EQ(bike.Global("bike"), true);
    EXPECT_EQ(bike.Global("robot"), false);
    GameRun back = Run(700, With(once, press(420)));
    EXPECT_EQ(back.Global("robot"), true);
    EXPECT_EQ(back.Global("bike"), false);
}

} // namespace
} // namespace gametest
