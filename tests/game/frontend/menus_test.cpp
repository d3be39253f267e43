// The menus as a player meets them: banners, links, the consent choice, the
// environment and robot choices, the groups after group 1 and the settings
// screen, driven through the shipped scene files.
#include "tests/game/frontend/headless_game.h"

#include <cstdio>

namespace gametest {
namespace {

class Menus : public HeadlessGame {
  protected:
    static Json Key(int frame, const std::string& key) {
        return Json::array({{{"frame", frame}, {"key_down", key}}, {{"frame", frame + 1}, {"key_up", key}}});
    }
    static void Append(Json& events, const Json& more) {
        for (auto& e : more) events.push_back(e);
    }
    static std::string Text(const GameRun& r, const std::string& path) {
        Json f = r.Fields(path, "Text");
        return f.is_null() ? "<missing " + path + ">" : f["text"].get<std::string>();
    }
    static constexpr const char* kBox = "Canvas/Settings/Panel/Box/";
};

TEST_F(Menus, EveryMenuScreenShowsItsBannerFromTheFirstVisit) {
    // Placements switched on with the scene ask for their banner before the
    // wrapper's own start-up; the request stands.
    for (const char* scene : {"Mainmenu_GC02", "RobotSelection", "ModeSelection", "LevelSelection1", "LevelSelection2"}) {
        GameRun r = Play(std::string("--scene ") + scene + " --frames 3");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_FALSE(r.dump["ads"]["banner"].is_null()) << scene;
    }
    // The main menu on the player's road: after the splash's wait, first visit (no interstitial).
    Seed({{"ConsentAd", 1}});
    GameRun menu = Play("--frames 380");
    ASSERT_EQ(menu.Scene(), "Mainmenu_GC02") << menu.output;
    EXPECT_EQ(menu.dump["ads"]["banner"]["placement"], 1);
    EXPECT_TRUE(menu.dump["ads"]["interstitial"].is_null());
}

TEST_F(Menus, RateAndMoreGamesInAHeadlessRunAreRecordedAndNothingIsOpened) {
    GameRun r = Play("--scene Mainmenu_GC02 --frames 6",
                     Json::array({ClickAt(2, "Canvas/Menu/Rate"), ClickAt(4, "Canvas/Menu/More")}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.dump["links"], Json::array({"https://ironclash.example.com/rate",
                                            "https://ironclash.example.com/more-games"}));
    EXPECT_FALSE(r.HasLog("no desktop session")); // the desktop opener was never asked
}

TEST_F(Menus, DecliningConsentStoresZeroGoesOnAndIsNotAskedAgain) {
    const Json decline = Json::array({ClickAt(5, "Canvas/ConsentUntick/Box/Decline")});
    GameRun r = Play("--frames 380", decline);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.Scene(), "Mainmenu_GC02");
    EXPECT_EQ(r.Pref("ConsentAd"), 0);
    EXPECT_FALSE(r.dump["ads"]["consent"].get<bool>()); // no personalised ads
    // From the ticked panel too: declining is always possible.
    GameRun ticked = Play("--frames 20", Json::array({ClickAt(3, "Canvas/ConsentUntick/Box/TickBox"),
                                                      ClickAt(6, "Canvas/ConsentTick/Box/Decline")}));
    EXPECT_EQ(ticked.Pref("ConsentAd"), 0);
    EXPECT_FALSE(ticked.Active("Canvas/ConsentTick"));
    // The next start remembers the answer: no consent panel, straight on to the menu.
    GameRun next = Play("--frames 5");
    EXPECT_FALSE(next.Active("Canvas/ConsentUntick"));
    EXPECT_FALSE(next.Active("Canvas/ConsentTick"));
    EXPECT_EQ(next.Pref("ConsentAd"), 0);
    // The consent text sends the player to a settings screen that exists.
    EXPECT_NE(Text(next, "Canvas/ConsentUntick/Box/Body").find("Settings in the main menu"), std::string::npos);
}

TEST_F(Menus, EnvironmentButtonsNameWhatLoadsAndMarkTheChoice) {
    const char* labels[] = {"DAY CITY", "NIGHT CITY", "DESERT\nCANYON", "SNOW FIELD"};
    for (int pick = 0; pick < 4; ++pick) {
        GameRun r = Play("--scene ModeSelection --frames 5",
                         Json::array({ClickAt(2, "Canvas/Buttons/Environments/Environment" + std::to_string(pick))}));
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.Pref("Enviroment"), pick);
        for (int i = 0; i < 4; ++i) {
            const std::string b = "Canvas/Buttons/Environments/Environment" + std::to_string(i);
            EXPECT_EQ(Text(r, b + "/Label"), labels[i]);
            EXPECT_EQ(r.Active(b + "/Selected"), i == pick) << "picked " << pick << ", button " << i;
        }
    }
}

TEST_F(Menus, TheChosenRobotIsReadAtSetUpAndPlaysWithItsLooks) {
    // Robots 0-2 open; the player steps to robot 2 and takes it into free battle.
    Seed({{"Playerselect1", 2}});
    Json road = Json::array({ClickAt(3, "Canvas/NextRobot"), ClickAt(5, "Canvas/NextRobot"), ClickAt(7, "Canvas/Next"),
                             ClickAt(10, "Canvas/FreeBattle")});
    GameRun r = Play("--scene RobotSelection --dt 0.1 --frames 118", road);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(r.Scene(), "GamePlay") << r.output;
    EXPECT_TRUE(r.HasLog("Level set-up: SelectedHorse 2"));
    EXPECT_EQ(r.Fields("RobotLooks", "SelectedRobotLooks")["appliedRobot"], 2);
    // The body wears the chosen robot's colour (the selection screen's green), with the same tuning.
    const Json torso = r.Fields("PlayerRig/Vozododize/Hips/Torso/Mesh", "MeshRenderer");
    ASSERT_FALSE(torso.is_null());
    EXPECT_NEAR(torso["color"][1].get<double>(), 0.75, 0.01);

    // A stored choice that is locked or out of range plays robot 0, saying why.
    struct Case {
        int selected, unlocked, played;
    };
    for (const Case c : {Case{1, 0, 0}, Case{7, 3, 0}, Case{1, 1, 1}}) {
        Seed({{"SelectedHorse", c.selected}, {"Playerselect1", c.unlocked}});
        GameRun g = Play("--scene GamePlay --frames 2");
        EXPECT_TRUE(g.HasLog("Level set-up: SelectedHorse " + std::to_string(c.selected)));
        EXPECT_EQ(g.Fields("RobotLooks", "SelectedRobotLooks")["appliedRobot"], c.played) << c.selected;
    }
}

TEST_F(Menus, WinningTheLastLevelOfGroupOneOpensGroupTwo) {
    // Group 1 open to its last level; the player starts level 10 of group 1 and wins it.
    Seed({{"Tank1", 10}, {"LevelOpen", 1}, {"ConsentAd", 1}});
    Json road = Json::array({ClickAt(2, "Canvas/LevelPanel/Level10")});
    Append(road, Json::array({{{"frame", 115}, {"click", "Canvas/PlayPanel/Play"}},
                              {{"frame", 120}, {"call", {{"component", "GameDialogs_GC02"}, {"handler", "Dia_Success"}}}},
                              {{"frame", 123}, {"click", "Canvas/SuccessPanel/Box/Home"}},
                              {{"frame", 127}, {"click", "Canvas/Next"}},
                              {{"frame", 130}, {"click", "Canvas/Missions"}},
                              {{"frame", 133}, {"click", "Canvas/Scroll/Group2"}}}));
    GameRun won = Play("--scene LevelSelection1 --dt 0.1 --frames 122", road);
    ASSERT_EQ(won.code, 0) << won.output;
    ASSERT_EQ(won.Scene(), "GamePlay_GC02") << won.output;
    EXPECT_EQ(won.Global("CurrLevelIndex"), 9);
    EXPECT_EQ(won.Pref("Tank1"), 11);
    EXPECT_EQ(won.Pref("LevelOpen"), 2);

    GameRun offered = Play("--scene LevelSelection1 --dt 0.1 --frames 136", road);
    ASSERT_EQ(offered.code, 0) << offered.output;
    EXPECT_EQ(offered.Scene(), "LevelSelection2") << offered.output;
    EXPECT_EQ(offered.Pref("Tank2"), 1);
    EXPECT_EQ(offered.Pref("LevelOpen"), 2);
}

TEST_F(Menus, SettingsChangeAtOnceAndSurviveARestart) {
    // From the main menu; keyboard: down to music, left twice; mouse: low quality, invert look;
    // touch: master volume set half way along its slider; gamepad's Submit on the focused row.
    Json events = Json::array({ClickAt(2, "Canvas/Menu/Settings")});
    Append(events, Key(6, "down"));
    Append(events, Key(8, "left"));
    Append(events, Key(10, "left"));
    Append(events, Json::array({ClickAt(12, std::string(kBox) + "RowQuality/Option0"),
                                ClickAt(14, std::string(kBox) + "RowInvertLook/Toggle"),
                                {{"frame", 16}, {"touch", {{"id", 1}, {"phase", "Began"}, {"x", 450}, {"y", 530}}}},
                                {{"frame", 17}, {"touch", {{"id", 1}, {"phase", "Ended"}, {"x", 450}, {"y", 530}}}}}));
    Append(events, Key(19, "down"));
    Append(events, Key(21, "down"));
    Append(events, Key(23, "down")); // frame-rate cap: 60 -> none
    Append(events, Json::array({{{"frame", 25}, {"button_down", "Submit"}}, {{"frame", 26}, {"button_up", "Submit"}}}));
    GameRun r = Play("--scene Mainmenu_GC02 --frames 28", events);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(r.Scene(), "Settings");
    const std::pair<const char*, int> stored[] = {
        {"settings.musicVolume", 90}, {"settings.quality", 0}, {"settings.invertLook", 1},
        {"settings.masterVolume", 50}, {"settings.frameRateCap", 0},
    };
    for (auto& [key, value] : stored) EXPECT_EQ(r.Pref(key), value) << key;
    const Json& applied = r.dump["settings"]["applied"];
    EXPECT_NEAR(applied["master_volume"].get<double>(), 0.5, 1e-4);
    EXPECT_NEAR(applied["music_volume"].get<double>(), 0.9, 1e-4);
    EXPECT_EQ(applied["shadow_map_size"], 512);
    EXPECT_NEAR(applied["render_scale"].get<double>(), 0.6, 1e-4);
    EXPECT_EQ(applied["soft_shadows"], false) << "low quality: hard shadow edges, no bloom, no anti-aliasing";
    EXPECT_EQ(applied["bloom"], false);
    EXPECT_EQ(applied["anti_aliasing"], false);
    EXPECT_EQ(applied["frame_rate_cap"], 0);
    EXPECT_EQ(applied["look_y"], -1.0);
    // The game's own progress keys are not touched by the settings.
    for (const char* key : {"Tank1", "LevelOpen", "Mode", "Enviroment"}) EXPECT_TRUE(r.Pref(key).is_null()) << key;

    // A new start: applied from the store before the menu shows; the screen shows the stored values.
    GameRun again = Play("--scene Settings --frames 3");
    EXPECT_NEAR(again.dump["settings"]["applied"]["master_volume"].get<double>(), 0.5, 1e-4);
    EXPECT_EQ(again.dump["settings"]["quality"], "LOW");
    EXPECT_EQ(Text(again, std::string(kBox) + "RowMusic/Value"), "90%");
    EXPECT_EQ(Text(again, std::string(kBox) + "RowInvertLook/Toggle/Label"), "ON");
    EXPECT_TRUE(again.Active(std::string(kBox) + "RowQuality/Option0/Selected"));
    EXPECT_FALSE(again.Active(std::string(kBox) + "RowQuality/Option2/Selected"));
    // Back (Escape on the keyboard) returns to the main menu.
    GameRun back = Play("--scene Settings --frames 6", Key(2, "escape"));
    EXPECT_EQ(back.Scene(), "Mainmenu_GC02");
}

TEST_F(Menus, TheConsentChoiceCanBeChangedInTheSettings) {
    Seed({{"ConsentAd", 0}});
    GameRun r = Play("--scene Settings --frames 4", Json::array({ClickAt(2, std::string(kBox) + "RowConsent/Toggle")}));
    EXPECT_EQ(r.Pref("ConsentAd"), 1);
    EXPECT_TRUE(r.dump["settings"]["applied"]["ads_consent"].get<bool>());
    EXPECT_EQ(Text(r, std::string(kBox) + "RowConsent/Toggle/Label"), "ON");
}

TEST_F(Menus, ResettingProgressAsksFirst) {
    Seed({{"Tank1", 6}, {"Tank2", 3}, {"LevelOpen", 2}, {"Playerselect1", 1}, {"ConsentAd", 1},
          {"settings.masterVolume", 40}});
    const std::string reset = std::string(kBox) + "RowReset/Reset";
    struct Case {
        const char* name;
        Json events;
        bool asking;
        bool resetDone;
    };
    const Case cases[] = {
        {"asked", Json::array({ClickAt(2, reset)}), true, false},
        {"cancelled", Json::array({ClickAt(2, reset), ClickAt(4, "Canvas/Settings/Panel/ResetDialog/Box/No")}), false,
         false},
        {"confirmed", Json::array({ClickAt(2, reset), ClickAt(4, "Canvas/Settings/Panel/ResetDialog/Box/Yes")}), false,
         true},
    };
    for (auto& c : cases) {
        GameRun r = Play("--scene Settings --frames 6", c.events);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.Active("Canvas/Settings/Panel/ResetDialog"), c.asking) << c.name;
        const int tank1 = c.resetDone ? 0 : 6;
        EXPECT_EQ(r.Pref("Tank1"), tank1) << c.name;
        EXPECT_EQ(r.Pref("LevelOpen"), c.resetDone ? 0 : 2) << c.name;
        EXPECT_EQ(r.Pref("ConsentAd"), 1) << c.name;              // not progress
        EXPECT_EQ(r.Pref("settings.masterVolume"), 40) << c.name; // the settings stay
        if (c.resetDone) break;                                   // the store is reset for good now
    }
}

TEST_F(Menus, ALevelPausesWhenTheWindowLosesTheFocus) {
    Json events = Json::array({ClickAt(3, "Canvas/PlayPanel/Play"), {{"frame", 60}, {"focus", false}}});
    GameRun r = Play("--scene GamePlay --frames 64", events);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(r.Active("Canvas/PausedPanel"));
    EXPECT_EQ(r.dump["time_scale"], 0.0);
    EXPECT_FALSE(r.dump["settings"]["focused"].get<bool>());
    // The pause panel leads to the settings, which come back to it (Escape) with the level still paused.
    Append(events, Json::array({ClickAt(66, "Canvas/PausedPanel/Box/Settings")}));
    GameRun open = Play("--scene GamePlay --frames 70", events);
    EXPECT_TRUE(open.Active("Canvas/Settings/Panel"));
    Append(events, Key(72, "escape"));
    GameRun closed = Play("--scene GamePlay --frames 76", events);
    EXPECT_FALSE(closed.Active("Canvas/Settings/Panel"));
    EXPECT_TRUE(closed.Active("Canvas/PausedPanel"));
    EXPECT_EQ(closed.dump["time_scale"], 0.0);
    // In a menu there is nothing to pause.
    GameRun menu = Play("--scene Mainmenu_GC02 --frames 4", Json::array({{{"frame", 2}, {"focus", false}}}));
    EXPECT_EQ(menu.dump["time_scale"], 1.0);
}

TEST_F(Menus, ABrokenInputScriptStillLeavesADumpAndHelpGoesToStandardOutput) {
    GameRun r = Play("--scene Mainmenu_GC02 --frames 3", Json::array({{{"frame", 1}, {"wave", "hello"}}}));
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("wave"), std::string::npos) << r.output;
    EXPECT_TRUE(r.dump.is_object()) << r.output;

    FILE* p = popen(IC_GAME_BINARY " --help 2>/dev/null", "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("usage: ironclash"), std::string::npos);
}

} // namespace
} // namespace gametest
