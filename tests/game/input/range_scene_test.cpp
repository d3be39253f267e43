// The shooting range played headless through the real scene files: reached
// from the main menu with clicks, a target felled with a finger in the shoot
// zone and with the fire button, the shared bullet count spent and refilled by
// walking into an ammunition crate, a click firing a round except on the zoom
// zone, and the ways back to the mode screen.
#include "tests/game/frontend/headless_game.h"

namespace gametest {
namespace {

constexpr int kInRange = 20; // the range is loaded by then
// The shoot zone's centre in touch coordinates (origin bottom-left): GUI x 1090..1260, y 275..445.
constexpr double kShootX = 1175, kShootY = 720 - 360;

class RangeScene : public HeadlessGame {
  protected:
    static Json Road() {
        return Json::array({ClickAt(5, "Canvas/Menu/Play"), ClickAt(10, "Canvas/Next"),
                            ClickAt(15, "Canvas/ShootingRange")});
    }
    static Json Touch(int frame, const std::string& phase) {
        return {{"frame", frame}, {"touch", {{"id", 0}, {"phase", phase}, {"x", kShootX}, {"y", kShootY}}}};
    }
    static Json Axis(int frame, const std::string& name, double value) {
        return {{"frame", frame}, {"axis", {{name, value}}}};
    }
    static Json Button(int frame, const std::string& action) { return {{"frame", frame}, {action, "Fire1"}}; }
    GameRun Run(int frames, const Json& more) {
        Json script = Road();
        for (auto& e : more) script.push_back(e);
        GameRun r = Play("--scene Mainmenu_GC02 --frames " + std::to_string(frames), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static int Rounds(const GameRun& r) { return r.dump["statics"]["FPSInputControllerMobile"]["bulletCount"]; }
    static std::string Label(const GameRun& r, const std::string& path) {
        Json f = r.Fields(path, "Text");
        return f.is_null() ? "<missing " + path + ">" : f["text"].get<std::string>();
    }
};

TEST_F(RangeScene, AFingerInTheShootZoneAndTheFireButtonFellTheTargetAndSpendRoundsAndACrateRefills) {
    // The finger lands in the shoot zone at frame 30 and lifts at 33: one shot down the middle lane at the
    // 50 m target. Fire1 at frame 300, when the target stands again. Then a walk right and back into crate 1.
    const Json script = {Touch(30, "Began"), Touch(33, "Ended"), Button(300, "button_down"),
                         Button(301, "button_up"), Axis(340, "Horizontal", 1), Axis(340, "Vertical", -1),
                         Axis(364, "Vertical", 0), Axis(400, "Horizontal", 0)};

    GameRun entered = Run(kInRange, Json::array());
    EXPECT_EQ(entered.dump["scene"]["name"], "ShootingRange");
    EXPECT_EQ(Rounds(entered), 30); // handed out at the start
    EXPECT_EQ(Label(entered, "Canvas/Rounds/Count"), "30");
    EXPECT_EQ(Label(entered, "Canvas/Score"), "SCORE 0");

    GameRun fell = Run(75, script);
    EXPECT_TRUE(fell.Fields("Range/Target5", "RangeTarget")["down"].get<bool>());
    EXPECT_EQ(fell.Fields("Range/Target5", "RangeTarget")["hits"], 1);
    EXPECT_EQ(Rounds(fell), 29);
    EXPECT_EQ(Label(fell, "Canvas/Rounds/Count"), "30"); // the zone's shots leave the readout alone
    EXPECT_EQ(Label(fell, "Canvas/Score"), "SCORE 30");

    GameRun stood = Run(290, script);
    EXPECT_FALSE(stood.Fields("Range/Target5", "RangeTarget")["down"].get<bool>());

    GameRun fired = Run(335, script);
    EXPECT_EQ(fired.Fields("Range/Target5", "RangeTarget")["hits"], 2);
    EXPECT_EQ(Rounds(fired), 28);
    EXPECT_EQ(Label(fired, "Canvas/Rounds/Count"), "28");
    EXPECT_EQ(Label(fired, "Canvas/Score"), "SCORE 60");

    GameRun refilled = Run(420, script);
    EXPECT_EQ(Rounds(refilled), 58);
    EXPECT_EQ(Label(refilled, "Canvas/Rounds/Count"), "58");
    EXPECT_FALSE(refilled.Active("Range/AmmoCrate1"));
    EXPECT_TRUE(refilled.Active("Range/AmmoCrate2"));
}

TEST_F(RangeScene, AFingerHeldInTheShootZoneSpendsPastZeroAndThenTheFireButtonShowsTheNoBulletsNotice) {
    // Held from frame 30 to 430: a shot per 0.12 s fire interval, the rifle's 30-round magazine, a 1.5 s
    // reload, more shots.
    const Json script = {Touch(30, "Began"), Touch(430, "Ended"), Button(440, "button_down"),
                         Button(441, "button_up")};
    GameRun notice = Run(450, script);
    EXPECT_LT(Rounds(notice), 0);
    EXPECT_TRUE(notice.HasLog("Dont shoot "));
    EXPECT_TRUE(notice.Active("Canvas/NoBullet"));
    EXPECT_FALSE(notice.Active("Canvas/Rounds/Count"));
    GameRun later = Run(440 + 125, script); // 2 s later
    EXPECT_FALSE(later.Active("Canvas/NoBullet"));
    EXPECT_FALSE(later.Active("Canvas/Rounds/Count"));
    EXPECT_EQ(Rounds(later), Rounds(notice)); // nothing was fired
}

TEST_F(RangeScene, AClickOfTheLeftButtonFiresOneRoundButAClickOnTheZoomZoneOnlyZooms) {
    auto click = [](int frame, double x, double y, bool down) {
        return Json{{"frame", frame}, {"pointer", {{"x", x}, {"y", y}, {"button", 0}, {"down", down}}}};
    };
    // Under the crosshair, then on the zoom zone (top right: GUI x 1110..1260, y 90..200).
    GameRun r = Run(50, {click(30, 640, 360, true), click(32, 640, 360, false), click(40, 1185, 720 - 145, true),
                         click(42, 1185, 720 - 145, false)});
    EXPECT_EQ(Rounds(r), 29) << "one round for the click under the crosshair, none for the zoom zone";
    EXPECT_TRUE(r.Fields("Shooter", "FPSInputControllerMobile")["zoom"].get<bool>());
}

TEST_F(RangeScene, TheZoomButtonNarrowsTheViewAndTheWheelStepsTheZoomLevelThroughTheSlider) {
    GameRun r = Run(40, Json::array({{{"frame", 30}, {"button_down", "Fire2"}}, {{"frame", 31}, {"button_up", "Fire2"}},
                                     Axis(34, "Mouse ScrollWheel", 0.1), Axis(35, "Mouse ScrollWheel", 0)}));
    EXPECT_TRUE(r.Fields("Shooter", "FPSInputControllerMobile")["zoom"].get<bool>());
    EXPECT_TRUE(r.Active("Canvas/ZoomSlider"));
    EXPECT_FLOAT_EQ(r.Fields("Canvas/ZoomSlider", "Slider")["value"].get<float>(), 1);
    EXPECT_EQ(r.Fields("Shooter", "FPSInputControllerMobile")["lastvalue"], 1);
    EXPECT_FLOAT_EQ(r.Fields("Shooter/View", "Camera")["fieldOfView"].get<float>(), 28); // the second zoom level
}

TEST_F(RangeScene, BackAndThePausePanelLeadToTheModeScreen) {
    struct Case {
        std::vector<std::string> clicks;
    } cases[] = {{{"Canvas/Back"}}, {{"Canvas/PauseBtn", "Canvas/PausePanel/Box/Menu"}}};
    for (const Case& c : cases) {
        Json more = Json::array();
        int frame = 30;
        for (auto& path : c.clicks) more.push_back(ClickAt(frame += 5, path));
        GameRun r = Run(frame + 8, more);
        EXPECT_EQ(r.dump["scene"]["name"], "ModeSelection") << c.clicks.back();
        EXPECT_EQ(r.dump["time_scale"], 1) << c.clicks.back();
    }
    // Paused, the range stands still behind the panel.
    GameRun paused = Run(40, Json::array({ClickAt(30, "Canvas/PauseBtn")}));
    EXPECT_EQ(paused.dump["time_scale"], 0);
    EXPECT_TRUE(paused.Active("Canvas/PausePanel"));
    EXPECT_FALSE(paused.Active("Controls"));
}

} // namespace
} // namespace gametest
