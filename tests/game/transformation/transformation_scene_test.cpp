// The robot-bike switch as a player meets it: headless runs of the game on the
// BikeSandbox scene (the robot, the game manager's transformation template,
// streets and ramps), driven by clicks on the transform buttons and scripted
// sticks, checked through the dump. Frames are 1/60 s; "IntoBike" runs 70 % of
// its 2.4 s clip (about 101 frames), "IntoRobot" 130 % (about 188 frames).
#include "tests/game/player/headless_run.h"

#include <cmath>
#include <cstdio>

namespace biketest {
namespace {

using playertest::Distance;
using playertest::GameRun;
using playertest::Json;

const std::string kScene = "BikeSandbox";
const std::string kRobot = "Player/Robot";
const std::string kRobotCamera = "Player/CameraRig/Pivot/MainCamera";
const std::string kManager = "GameManager";
const std::string kBike = "GameManager/Bike";
const std::string kBikeWeapons = "GameManager/Bike/Weapons";
const std::string kModel = "GameManager/TransformationModel";
const std::string kBikeSpot = "GameManager/TransformationModel/BikeSpot";
const std::string kModelCamera = "GameManager/TransformationModel/TransformationCamera";
const std::string kBikeCamera = "GameManager/BikeCamera";
const std::string kToBike = "GameManager/TransformHUD/ToBikeButton";
const std::string kToRobot = "GameManager/TransformHUD/BikeHUD/ToRobotButton";
const std::string kBikeHud = "GameManager/TransformHUD/BikeHUD";
const std::string kBikeControls = "GameManager/BikeControls";
const std::string kRobotControls = "Player/Controls";
const std::string kMinimap = "GameManager/Minimap";

constexpr int kIntoBikeFrames = 101;
constexpr int kIntoRobotFrames = 188;

Json At(int frame, Json action) {
    action["frame"] = frame;
    return action;
}
Json Click(int frame, const std::string& path) { return At(frame, {{"click", path}}); }

// The robot walks off with the camera turned a quarter right, so it stands
// away from the origin and faces +X when the switch starts at frame 130.
std::vector<Json> WalkAndTurn() {
    return {At(5, {{"axis", {{"Mouse X", 1}}}}), At(5, {{"axis", {{"Vertical", 1}}}}),
            At(65, {{"axis", {{"Mouse X", 0}}}}), At(100, {{"axis", {{"Vertical", 0}}}})};
}
constexpr int kSwitchFrame = 130;

class BikeSwitch : public playertest::HeadlessGame {
  protected:
    GameRun Run(int frames, std::vector<Json> events) {
        GameRun r = Play(kScene, frames, events);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static bool Active(const GameRun& r, const std::string& path) {
        const Json* o = r.Object(path);
        return o && (*o)["active"].get<bool>();
    }
    static Json Flags(const GameRun& r) { return r.dump["statics"]["GlobalScripts"]; }
    static bool Interactable(const GameRun& r, const std::string& path) {
        return r.Fields(path, "Button")["interactable"].get<bool>();
    }
    static bool CameraOn(const GameRun& r, const std::string& path) {
        if (!Active(r, path)) return false;
        for (auto& c : r.Object(path)->at("components"))
            if (c["type"] == "Camera") return c["enabled"].get<bool>();
        return false;
    }
    static float Yaw(const GameRun& r, const std::string& path) { return r.Object(path)->at("rotation")[1].get<float>(); }
    static int Errors(const GameRun& r) { return r.CountLog("rror"); }
};

TEST_F(BikeSwitch, StartUpShowsTheRobotAloneWithItsButtonHudAndMinimap) {
    GameRun r = Run(5, {});
    EXPECT_TRUE(Active(r, kRobot));
    EXPECT_FALSE(Active(r, kBike));
    EXPECT_FALSE(Active(r, kModel));
    EXPECT_EQ(Flags(r)["robot"], true);
    EXPECT_EQ(Flags(r)["bike"], false);
    EXPECT_TRUE(Active(r, kToBike));
    EXPECT_TRUE(Interactable(r, kToBike));
    EXPECT_FALSE(Active(r, kBikeHud)); // the Robot button is offered only on the bike
    EXPECT_TRUE(CameraOn(r, kRobotCamera));
    EXPECT_FALSE(CameraOn(r, kBikeCamera));
    EXPECT_EQ(r.Fields(kRobotCamera, "GameUI")["play"], "Player/Robot/Weapons");
    EXPECT_EQ(r.Fields(kMinimap, "MinimapCanvas")["target"], kRobot);
    EXPECT_EQ(r.Fields(kManager, "Transformation")["anim"], kModel);
    EXPECT_EQ(Errors(r), 0) << r.dump["log"].dump(1);
}

TEST_F(BikeSwitch, DuringIntoBikeTheFlagsKeepTheRobotAndEveryListedButtonIsBlocked) {
    // Half way through; a second click on the (hidden, blocked) button changes nothing.
    GameRun r = Run(60, {Click(10, kToBike), Click(40, kToBike)});
    EXPECT_EQ(Flags(r)["robot"], true);
    EXPECT_EQ(Flags(r)["bike"], false);
    EXPECT_EQ(r.State(kModel), "IntoBike");
    EXPECT_FALSE(Active(r, kRobot));
    EXPECT_FALSE(Active(r, kBike));
    EXPECT_TRUE(Active(r, kModel));
    EXPECT_TRUE(CameraOn(r, kModelCamera));
    EXPECT_FALSE(CameraOn(r, kRobotCamera));
    EXPECT_FALSE(Interactable(r, kToBike));
    EXPECT_FALSE(Interactable(r, kToRobot));
    // Both object lists are hidden while the model plays.
    EXPECT_FALSE(Active(r, kRobotControls));
    EXPECT_FALSE(Active(r, kToBike));
    EXPECT_FALSE(Active(r, kBikeControls));
    EXPECT_FALSE(Active(r, kBikeHud));
    // The model stands where the robot stood.
    EXPECT_LT(Distance(r.Position(kModel), r.Position(kRobot)), 1e-3f);
    // The robot stands over the chassis as the fold starts (also on the first switch) and has gone
    // once it is well under way.
    EXPECT_FALSE(Active(r, kModel + "/Robo"));
    EXPECT_TRUE(Active(Run(30, {Click(10, kToBike)}), kModel + "/Robo"));
}

TEST_F(BikeSwitch, AfterTheFinalEventTheBikeStandsAtTheModelsPointAndEverythingFollowsIt) {
    std::vector<Json> events = WalkAndTurn();
    events.push_back(Click(kSwitchFrame, kToBike));
    GameRun r = Run(kSwitchFrame + kIntoBikeFrames + 10, events);
    EXPECT_EQ(Flags(r)["robot"], false);
    EXPECT_EQ(Flags(r)["bike"], true);
    ASSERT_TRUE(Active(r, kBike));
    EXPECT_FALSE(Active(r, kModel));
    EXPECT_FALSE(Active(r, kRobot));
    // Placed at transformobjectPosition; it has only settled on its springs since.
    const auto spot = r.Position(kBikeSpot), bike = r.Position(kBike);
    EXPECT_NEAR(bike[0], spot[0], 0.05f);
    EXPECT_NEAR(bike[2], spot[2], 0.05f);
    EXPECT_NEAR(bike[1], spot[1], 0.1f);
    EXPECT_NEAR(Yaw(r, kBike), Yaw(r, kBikeSpot), 1.0f);
    EXPECT_GT(Distance(spot, {0, 0, 0}), 1.0f); // the robot had walked off the origin
    // HUD, cameras and minimap follow the bike; its buttons are offered and free again.
    Json hud = r.Fields(kRobotCamera, "GameUI");
    EXPECT_EQ(hud["play"], kBikeWeapons);
    EXPECT_EQ(hud["weapon"], kBikeWeapons);
    EXPECT_EQ(r.Fields(kMinimap, "MinimapCanvas")["target"], kBike);
    EXPECT_TRUE(CameraOn(r, kBikeCamera));
    EXPECT_FALSE(CameraOn(r, kRobotCamera));
    EXPECT_FALSE(Active(r, kModelCamera));
    EXPECT_TRUE(Active(r, kToRobot));
    EXPECT_TRUE(Interactable(r, kToRobot));
    EXPECT_TRUE(Interactable(r, kToBike));
    EXPECT_FALSE(Active(r, kToBike));
    EXPECT_FALSE(Active(r, kRobotControls));
    EXPECT_TRUE(Active(r, kBikeControls));
    EXPECT_EQ(Errors(r), 0) << r.dump["log"].dump(1);
}

TEST_F(BikeSwitch, RoundTripLeavesTheRobotWhereTheModelStoodFacingAsBefore) {
    std::vector<Json> events = WalkAndTurn();
    GameRun before = Run(kSwitchFrame - 1, events);
    const float yawBefore = Yaw(before, kRobot);
    ASSERT_GT(std::fabs(yawBefore), 20.0f); // it turned; facing is worth checking

    const int ride = kSwitchFrame + kIntoBikeFrames + 10;
    const int back = ride + 100;
    events.push_back(Click(kSwitchFrame, kToBike));
    events.push_back(At(ride, {{"axis", {{"Vertical", 1}}}}));
    events.push_back(At(ride + 45, {{"axis", {{"Vertical", 0}}}}));
    events.push_back(Click(back, kToRobot));

    // 2.5 s after the click "IntoRobot" (started at -0.3) is still playing: bike flags.
    GameRun mid = Run(back + 150, events);
    EXPECT_EQ(Flags(mid)["bike"], true);
    EXPECT_EQ(Flags(mid)["robot"], false);
    EXPECT_EQ(mid.State(kModel), "IntoRobot");
    EXPECT_EQ(mid.CountLog("after"), 0);

    GameRun r = Run(back + kIntoRobotFrames + 6, events);
    EXPECT_EQ(Flags(r)["robot"], true);
    EXPECT_EQ(Flags(r)["bike"], false);
    EXPECT_EQ(r.CountLog("after"), 1);
    ASSERT_TRUE(Active(r, kRobot));
    EXPECT_FALSE(Active(r, kBike));
    EXPECT_FALSE(Active(r, kModel));
    const auto model = r.Position(kModel), robot = r.Position(kRobot);
    EXPECT_NEAR(robot[0], model[0], 0.05f);
    EXPECT_NEAR(robot[2], model[2], 0.05f);
    EXPECT_GT(Distance(model, before.Position(kRobot)), 3.0f); // the bike had ridden on
    EXPECT_NEAR(Yaw(r, kRobot), yawBefore, 0.5f);
    EXPECT_EQ(r.Fields(kRobotCamera, "GameUI")["play"], "Player/Robot/Weapons");
    EXPECT_EQ(r.Fields(kMinimap, "MinimapCanvas")["target"], kRobot);
    EXPECT_TRUE(CameraOn(r, kRobotCamera));
    EXPECT_FALSE(Active(r, kBikeCamera));
    EXPECT_TRUE(Active(r, kRobotControls));
    EXPECT_TRUE(Active(r, kToBike));
    EXPECT_TRUE(Interactable(r, kToBike));
    EXPECT_FALSE(Active(r, kBikeHud));
    EXPECT_EQ(Errors(r), 0) << r.dump["log"].dump(1);
}

TEST_F(BikeSwitch, BikeRidesBrakesReversesAndPublishesSpeedAndGear) {
    const int ride = kIntoBikeFrames + 20;
    std::vector<Json> base = {Click(5, kToBike), At(ride, {{"axis", {{"Vertical", 1}}}})};
    struct Case {
        const char* name;
        std::vector<Json> more;
        int frames;
        int gear;
        float minKmh, maxKmh;
    };
    const Case cases[] = {
        {"throttle", {}, ride + 90, 1, 40, 200},
        // Backward on the stick brakes first, then reverses.
        {"reverse", {At(ride + 90, {{"axis", {{"Vertical", -1}}}})}, ride + 330, -1, 3, 20},
        // Released and braked to a stand: neutral.
        {"neutral", {At(ride + 90, {{"axis", {{"Vertical", 0}}}}), At(ride + 90, {{"button_down", "Jump"}})},
         ride + 200, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Json> events = base;
        events.insert(events.end(), c.more.begin(), c.more.end());
        GameRun r = Run(c.frames, events);
        Json bike = r.Fields(kBike, "MotorBike");
        Json dash = r.Fields(kBike, "BikeDashboard");
        EXPECT_EQ(bike["gear"], c.gear);
        EXPECT_EQ(Flags(r)["gear"], c.gear);
        const float kmh = Flags(r)["speed"].get<float>();
        EXPECT_NEAR(kmh, dash["speed"].get<float>(), 1e-3f);
        if (c.gear == 1) {
            // What the dashboard shows is the bike's ground speed: 12 frames (0.2 s) on, the
            // distance ridden matches the mean of the two readings in km/h.
            GameRun later = Run(c.frames + 12, events);
            const auto a = r.Position(kBike), b = later.Position(kBike);
            const float ridden = std::hypot(b[0] - a[0], b[2] - a[2]);
            const float measured = ridden / 0.2f * 3600 / 1000;
            const float shown = (kmh + Flags(later)["speed"].get<float>()) / 2;
            EXPECT_NEAR(shown, measured, 0.05f * measured) << "ridden " << ridden << " m in 0.2 s";
        }
        EXPECT_GE(kmh, c.minKmh);
        EXPECT_LE(kmh, c.maxKmh);
        EXPECT_EQ(bike["groundedWheels"], 2);
        // The wheels read the published speed (at the last physics step, up to a frame behind).
        EXPECT_NEAR(r.Fields(kBike + "/WheelBack", "TireRotation")["speed"].get<float>(), kmh + 100, 2.0f);
        EXPECT_LT(std::fabs(bike["leanAngle"].get<float>()), 3.0f);
    }
}

TEST_F(BikeSwitch, TheEnginesNoteClimbsThroughEachGearDropsAtEachShiftAndIsLouderOnTheThrottle) {
    const int ride = kIntoBikeFrames + 20;
    const std::vector<Json> throttle = {Click(5, kToBike), At(ride, {{"axis", {{"Vertical", 1}}}})};
    GameRun r = Run(ride + 90, throttle);
    // The gearbox shifts up through its gears on the way to full speed, each at a higher speed.
    const auto shifts = r.LogLines("bike: gear ");
    ASSERT_GE(shifts.size(), 2u) << r.dump["log"].dump(1);
    int frame = 0, kmh = 0, from = 0, to = 0, lastKmh = -1;
    for (const std::string& line : shifts) {
        ASSERT_EQ(std::sscanf(line.c_str(), "bike: gear %d to %d at %d km/h (frame %d)", &from, &to, &kmh, &frame), 4)
            << line;
        EXPECT_EQ(to, from + 1) << line;
        EXPECT_GT(kmh, lastKmh) << line;
        lastKmh = kmh;
    }
    ASSERT_EQ(std::sscanf(shifts[0].c_str(), "bike: gear %d to %d at %d km/h (frame %d)", &from, &to, &kmh, &frame), 4);
    // Just before the first shift the note is high in first gear; a tenth of a second after it, faster
    // still, the note has dropped in second.
    GameRun before = Run(frame - 1, throttle), after = Run(frame + 6, throttle);
    const Json b = before.Fields(kBike, "MotorBike"), a = after.Fields(kBike, "MotorBike");
    EXPECT_EQ(b["engineGear"], 1);
    EXPECT_EQ(a["engineGear"], 2);
    EXPECT_GT(a["forwardSpeed"].get<float>(), b["forwardSpeed"].get<float>());
    const float high = before.Fields(kBike, "AudioSource")["pitch"].get<float>();
    const float low = after.Fields(kBike, "AudioSource")["pitch"].get<float>();
    EXPECT_GT(high, 1.6f);
    EXPECT_LT(low, high - 0.3f) << "no audible drop at the shift";
    // Full throttle plays the engine at the source's full volume; released, it falls to its idle share.
    const Json engine = r.Fields(kBike, "AudioSource");
    EXPECT_NEAR(engine["volume"].get<float>(), 0.35f, 0.01f);
    GameRun coast = Run(ride + 150, {Click(5, kToBike), At(ride, {{"axis", {{"Vertical", 1}}}}),
                                     At(ride + 90, {{"axis", {{"Vertical", 0}}}})});
    EXPECT_NEAR(coast.Fields(kBike, "AudioSource")["volume"].get<float>(), 0.35f * 0.55f, 0.01f);
    EXPECT_LT(coast.Fields(kBike, "AudioSource")["pitch"].get<float>(), engine["pitch"].get<float>())
        << "coasting slows the bike and the note with it";
}

TEST_F(BikeSwitch, SteeringRightTurnsAndLeansTheBikeRight) {
    const int ride = kIntoBikeFrames + 20;
    GameRun r = Run(ride + 120, {Click(5, kToBike), At(ride, {{"axis", {{"Vertical", 1}}}}),
                                 At(ride + 60, {{"axis", {{"Horizontal", 1}}}})});
    Json bike = r.Fields(kBike, "MotorBike");
    EXPECT_GT(bike["steerAngle"].get<float>(), 5.0f);
    EXPECT_GT(bike["leanAngle"].get<float>(), 5.0f);
    EXPECT_LE(bike["leanAngle"].get<float>(), 36.0f);
    const float yaw = Yaw(r, kBike);
    EXPECT_GT(yaw, 30.0f);
    EXPECT_LT(yaw, 180.0f);
    EXPECT_GT(r.Position(kBike)[0], 2.0f); // right of where it started
    EXPECT_EQ(bike["groundedWheels"], 2);
}

} // namespace
} // namespace biketest
