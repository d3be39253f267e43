// Moments of a match in the shipped gameplay scenes, played headless as a
// player meets them: the attempt card over the frozen start, the kill
// counter through the intro and from step to step, the rating decision at a
// win, the commercial break between the steps of a level, the time's-up
// dialog and the ammunition readout during a reload.
#include "tests/game/frontend/headless_game.h"

#include <regex>

namespace gametest {
namespace {

constexpr int kPlayFrame = 40; // the game froze behind the play button at 0.5 s (frame 30)
const char* const kHud = "PlayerRig/CameraRig/Pivot/MainCamera";

class MatchMoments : public HeadlessGame {
  protected:
    static Json Call(int frame, const std::string& object, const std::string& component, const std::string& handler) {
        return {{"frame", frame}, {"call", {{"object", object}, {"component", component}, {"handler", handler}}}};
    }
    static Json Key(int frame, const std::string& action, const std::string& key) {
        return {{"frame", frame}, {action, key}};
    }
    static Json Kill(int frame) { return Call(frame, "Objectives", "ObjectiveHandler", "EnemyKilled"); }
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
    static bool HudOn(const GameRun& r) {
        if (const Json* cam = r.Object(kHud))
            for (auto& c : (*cam)["components"])
                if (c["type"] == "GameUI") return c["enabled"].get<bool>();
        return false;
    }
    static int Addcall(const GameRun& r) { return r.Fields("MatchController", "GameManager1")["addcall"].get<int>(); }
};

TEST_F(MatchMoments, TheAttemptCardStandsOverTheFrozenStartAndTheKillCounterShowsTheStepAheadThroughTheIntro) {
    const Json play = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play")});
    GameRun waiting = Run(35, play);
    EXPECT_TRUE(waiting.Active("Canvas/PlayPanel"));
    EXPECT_TRUE(waiting.Active("Canvas/Attempts"));
    EXPECT_EQ(waiting.Fields("MatchController", "GameManager1")["AttemptImage"], "Canvas/Attempts");

    // Level index 4's intro runs for 1.5 s after PLAY; its three robots come on when it ends.
    GameRun intro = Run(100, play);
    EXPECT_FALSE(intro.Active("Canvas/Attempts")); // gone with the play button
    EXPECT_FALSE(intro.Fields("Objectives", "ObjectiveHandler")["Started"].get<bool>());
    EXPECT_TRUE(HudOn(intro));
    EXPECT_EQ(Label(intro, "HUDCanvas/HUD/Kills/Value"), "0/3");
    EXPECT_EQ(intro.Fields(kHud, "GameUI")["skin"], "ui/hud_skin.json");
}

TEST_F(MatchMoments, WinningRunsTheRatingDecisionWhoseAdHookFallsDueWithTheSuccessDialog) {
    // The intro ends at frame 130; three kill reports finish the only step.
    const Json script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), Kill(140), Kill(141), Kill(142)});
    GameRun ending = Run(300, script);
    EXPECT_EQ(Label(ending, "HUDCanvas/HUD/Kills/Value"), "3/3");
    EXPECT_FALSE(ending.Active("Canvas/SuccessPanel"));
    EXPECT_FALSE(ending.Active("PlayerRig/Controls")); // the decision hides the touch controls
    EXPECT_FALSE(ending.Active("Canvas/PauseBtn"));
    EXPECT_EQ(ending.dump["time_scale"], 1.0);
    EXPECT_EQ(Addcall(ending), 0);

    GameRun won = Run(460, script); // five seconds after the last kill
    EXPECT_TRUE(won.Active("Canvas/SuccessPanel"));
    EXPECT_EQ(won.dump["time_scale"], 0.0);
    EXPECT_EQ(Addcall(won), 1); // the first ad hook of this scene load: no rating prompt
    EXPECT_FALSE(won.HasLog("rateShow"));
    EXPECT_EQ(won.events(), std::vector<std::string>{"level_started_GamePlay_Success_Level_4"});
}

TEST_F(MatchMoments, TimeRunningOutOffersTheTimesUpDialogAndThePendingFailureNeverFollows) {
    // The scene's fail-time binding leaves ten seconds at frame 60; they run out near frame 660.
    const Json script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"),
                                     Call(60, "Timer", "TimeController", "starton_failtime"),
                                     ClickAt(700, "Canvas/TimeUp/Dialog")});
    GameRun message = Run(690, script);
    EXPECT_TRUE(message.Active("Canvas/TimeUp/Dialog"));
    EXPECT_FALSE(message.Active("Canvas/FailedPanel"));

    GameRun timesUp = Run(720, script);
    EXPECT_TRUE(timesUp.Active("Canvas/FailedPanel"));
    EXPECT_EQ(timesUp.dump["time_scale"], 0.0);
    EXPECT_FALSE(timesUp.Active("Canvas/PauseBtn"));
    EXPECT_FALSE(HudOn(timesUp));
    EXPECT_EQ(timesUp.events(), std::vector<std::string>{"level_started_GamePlay_TimesUp_Level_4"});

    // The failed dialog the timer asked for would have come at frame 960: the frozen game never reaches it.
    GameRun later = Run(1000, script);
    EXPECT_EQ(later.events(), std::vector<std::string>{"level_started_GamePlay_TimesUp_Level_4"});
    EXPECT_TRUE(later.Pref("onfail").is_null()); // a time's-up is not counted as a failure
    EXPECT_TRUE(later.Active("Canvas/FailedPanel"));
}

TEST_F(MatchMoments, TheAmmunitionReadoutReadsZeroWhileTheLauncherReloads) {
    // NEXT selects the rockets (six rounds, three seconds to reload); Left Ctrl fires them one by one.
    Json script = Json::array({ClickAt(kPlayFrame, "Canvas/PlayPanel/Play"), ClickAt(60, "HUDCanvas/HUD/SwitchButton")});
    for (int shot = 0; shot < 6; ++shot) {
        script.push_back(Key(80 + shot * 60, "key_down", "left ctrl"));
        script.push_back(Key(83 + shot * 60, "key_up", "left ctrl"));
    }
    GameRun last = Run(80 + 4 * 60 + 30, script);
    EXPECT_EQ(Label(last, "HUDCanvas/HUD/Ammo"), "1");

    GameRun reloading = Run(80 + 5 * 60 + 60, script);
    ASSERT_TRUE(reloading.Active("HUDCanvas/HUD/Reloading"));
    std::smatch m;
    const std::string text = Label(reloading, "HUDCanvas/HUD/Reloading");
    ASSERT_TRUE(std::regex_match(text, m, std::regex("Reloading (\\d+)%"))) << text;
    EXPECT_NEAR(std::stoi(m[1]), 100 * 1.0 / 3, 2); // a second into three
    EXPECT_TRUE(reloading.Active("HUDCanvas/HUD/Ammo"));
    EXPECT_EQ(Label(reloading, "HUDCanvas/HUD/Ammo"), "0");
}

TEST_F(MatchMoments, ATwoStepLevelBreaksBetweenItsStepsAndCountsEachStepsOwnKills) {
    Seed({{"Tank1", 6}});
    // Level 6 of group 1 (level index 5: three robots, then two depots) loads about ten seconds after
    // its button; PLAY at frame 680, and its intro ends 2.5 s later (frame 830).
    Json script = Json::array({ClickAt(5, "Canvas/LevelPanel/Level6"), ClickAt(680, "Canvas/PlayPanel/Play")});
    auto run = [&](int frames) { return Run(frames, script, "LevelSelection1"); };
    GameRun intro = run(760);
    ASSERT_EQ(intro.Scene(), "GamePlay_GC02");
    EXPECT_EQ(Label(intro, "HUDCanvas/HUD/Kills/Value"), "0/3");

    script = With(script, Json::array({Kill(850), Call(860, "Objectives", "ObjectiveHandler", "Progressed")}));
    GameRun counted = run(858);
    EXPECT_EQ(Label(counted, "HUDCanvas/HUD/Kills/Value"), "1/3");
    EXPECT_FALSE(counted.Active("Canvas/CommercialPanel"));

    // The first step done: the break comes with the transition's cover.
    GameRun brk = run(870);
    EXPECT_TRUE(brk.Active("Canvas/Fade"));
    EXPECT_TRUE(brk.Active("Canvas/CommercialPanel"));
    EXPECT_FALSE(brk.Active("PlayerRig/Controls"));
    EXPECT_FALSE(brk.Active("Canvas/PauseBtn"));
    EXPECT_FALSE(HudOn(brk));
    EXPECT_FALSE(brk.dump["statics"]["GunHandler"]["drawGun"].get<bool>());

    // CONTINUE: back to play with the controls, the pause button and the HUD.
    script.push_back(ClickAt(900, "Canvas/CommercialPanel/Box/Close"));
    GameRun resumed = run(1000); // past the swap at full cover (frame 920)
    EXPECT_FALSE(resumed.Active("Canvas/CommercialPanel"));
    EXPECT_TRUE(resumed.Active("PlayerRig/Controls"));
    EXPECT_TRUE(resumed.Active("Canvas/PauseBtn"));
    EXPECT_TRUE(HudOn(resumed));
    EXPECT_EQ(resumed.dump["time_scale"], 1.0);
    EXPECT_TRUE(resumed.Active("Levels/Level5/Step1/Depot1"));
    EXPECT_EQ(Label(resumed, "HUDCanvas/HUD/Kills/Value"), "0/2"); // the second step's own total
    EXPECT_EQ(Addcall(resumed), 0);

    // The break's ad hook falls due five seconds after it began; the win's decision counts the next one.
    script = With(script, Json::array({Kill(1180), Kill(1181)}));
    GameRun second = run(1175);
    EXPECT_EQ(Addcall(second), 1);
    GameRun won = run(1500);
    EXPECT_TRUE(won.Active("Canvas/SuccessPanel"));
    EXPECT_EQ(Label(won, "HUDCanvas/HUD/Kills/Value"), "2/2");
    EXPECT_EQ(Addcall(won), 2);
}

} // namespace
} // namespace gametest
