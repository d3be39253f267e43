// The free-flight scene as a player meets it: from the main menu through the
// mode screen's FREE FLIGHT button, flown with the keyboard, paused and left;
// a crash into the runway shows the flash and puts the plane back at its start.
#include "tests/game/frontend/headless_game.h"

namespace gametest {
namespace {

constexpr const char* kPlane = "VEDOVA PLANE";

class FreeFlight : public HeadlessGame {
  protected:
    // Consent, PLAY, NEXT on the robot screen, FREE FLIGHT on the mode screen at 8 s.
    static Json RoadIn() {
        return Json::array({ClickAt(5, "Canvas/ConsentUntick/Box/TickBox"), ClickAt(10, "Canvas/ConsentTick/Box/Accept"),
                            Click(7.0, "Canvas/Menu/Play"), Click(7.5, "Canvas/Next"), Click(8.0, "Canvas/FreeFlight")});
    }
    static Json Key(double time, const char* key, bool down) {
        return {{"time", time}, {down ? "key_down" : "key_up", key}};
    }
    static std::string Text(const GameRun& run, const std::string& path) {
        return run.Fields(path, "Text")["text"].get<std::string>();
    }
};

TEST_F(FreeFlight, FromTheModeScreenThePlaneFliesWithTheKeyboard) {
    Json events = RoadIn();
    // Throttle up (Shift) from 8.5 s, open the bay (B), raise the gear (G), pull up (S) for half a second.
    for (Json e : {Key(8.5, "left shift", true), Key(9.0, "b", true), Key(9.2, "b", false), Key(9.3, "g", true),
                   Key(9.5, "g", false), Key(11.5, "s", true), Key(12.0, "s", false)})
        events.push_back(e);
    GameRun run = Play("--headless --dt 0.0333333 --frames 450", events); // 15 s
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_EQ(run.Scene(), "FreeFlight");
    // Free flight stores no mode, environment or level: "Mode" is as the mode screen repaired it.
    EXPECT_EQ(run.Pref("Mode"), 0);
    EXPECT_TRUE(run.Pref("Enviroment").is_null());
    EXPECT_EQ(run.Global("CurrLevelIndex"), 4);

    const Json plane = run.Fields(kPlane, "VEDOVA_PLANE_SCRIPT");
    EXPECT_FLOAT_EQ(plane["forward_speed"].get<float>(), -0.5f);
    EXPECT_TRUE(plane["is_flying"].get<bool>());
    EXPECT_EQ(plane["xbutton_current"], 1);
    EXPECT_EQ(plane["dpad_down_select"], 1);
    const std::vector<float> p = run.Position(kPlane);
    EXPECT_LT(p[0], 203 - 40); // flown along the nose, -X
    EXPECT_GT(p[1], 58);       // and climbed
    EXPECT_EQ(run.Position("vedova plane main camera parent object"), p);

    EXPECT_EQ(Text(run, "Canvas/Readouts/Speed"), "SPEED 108 km/h");
    EXPECT_NE(Text(run, "Canvas/Readouts/Altitude"), "ALT 55 m");
    EXPECT_EQ(Text(run, "Canvas/Readouts/Altitude"), "ALT " + std::to_string(int(std::lround(p[1]))) + " m");
    EXPECT_EQ(Text(run, "Canvas/Readouts/Gear"), "GEAR UP");
    EXPECT_EQ(Text(run, "Canvas/Readouts/Bay"), "BAY OPEN");
}

TEST_F(FreeFlight, OnScreenButtonsThrottleUpAndRaiseTheGear) {
    // Fingers (touch coordinates on the 1280x720 screen, origin bottom-left) on THR+ and then GEAR.
    auto touch = [](double time, int id, const char* phase, float x, float y) {
        return Json{{"time", time}, {"touch", {{"id", id}, {"phase", phase}, {"x", x}, {"y", y}}}};
    };
    const Json events = Json::array({touch(0.1, 1, "Began", 1197, 230), touch(0.5, 2, "Began", 1069, 86),
                                     touch(0.7, 2, "Ended", 1069, 86)});
    GameRun run = Play("--headless --scene FreeFlight --dt 0.0333333 --frames 180", events);
    ASSERT_EQ(run.code, 0) << run.output;
    const Json plane = run.Fields(kPlane, "VEDOVA_PLANE_SCRIPT");
    EXPECT_FLOAT_EQ(plane["forward_speed"].get<float>(), -0.5f);
    EXPECT_EQ(plane["dpad_down_select"], 1);
    EXPECT_EQ(Text(run, "Canvas/Readouts/Gear"), "GEAR UP");
}

TEST_F(FreeFlight, PausePanelAndBackButtonLeadToTheModeScreen) {
    // P pauses: the plane stops and the panel shows; its MODE SELECT leaves.
    GameRun paused = Play("--headless --scene FreeFlight --dt 0.05 --frames 40",
                          {Key(0.1, "left shift", true), Key(1.0, "p", true), Key(1.05, "p", false)});
    ASSERT_EQ(paused.code, 0) << paused.output;
    EXPECT_EQ(paused.dump["time_scale"], 0);
    EXPECT_TRUE(paused.Active("Canvas/PausePanel"));
    EXPECT_FALSE(paused.Active("Canvas/PauseBtn"));
    EXPECT_FALSE(paused.Active("FlightControls"));
    GameRun later = Play("--headless --scene FreeFlight --dt 0.05 --frames 60",
                         {Key(0.1, "left shift", true), Key(1.0, "p", true), Key(1.05, "p", false)});
    EXPECT_EQ(later.Position(kPlane), paused.Position(kPlane));

    GameRun left = Play("--headless --scene FreeFlight --dt 0.05 --frames 40",
                        {Key(1.0, "p", true), Key(1.05, "p", false), Click(1.5, "Canvas/PausePanel/Box/Menu")});
    EXPECT_EQ(left.Scene(), "ModeSelection");
    EXPECT_EQ(left.dump["time_scale"], 1);

    GameRun back = Play("--headless --scene FreeFlight --dt 0.05 --frames 20", Json::array({Click(0.5, "Canvas/Back")}));
    ASSERT_EQ(back.code, 0) << back.output;
    EXPECT_EQ(back.Scene(), "ModeSelection");
}

TEST_F(FreeFlight, DivingIntoTheRunwayFlashesAndPutsThePlaneBackAtItsStart) {
    // Throttle up and push the nose down (W): the plane hits the tarmac below it.
    const Json events = Json::array({Key(0.05, "left shift", true), Key(1.0, "w", true)});
    GameRun run = Play("--headless --scene FreeFlight --dt 0.0333333 --frames 75", events);
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(run.HasLog("plane reset to the start point after hitting Mesa")) << run.output;
    EXPECT_TRUE(run.Active("Canvas/Flash"));
    const Json plane = run.Fields(kPlane, "VEDOVA_PLANE_SCRIPT");
    EXPECT_FALSE(plane["is_flying"].get<bool>());
}

} // namespace
} // namespace gametest
