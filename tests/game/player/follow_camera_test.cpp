// The follow camera as a player meets it in the shipped gameplay scene: after
// the play button, the camera follows the walking robot, turns under the look
// pad and the stick, zooms with the wheel and a pinch, keeps out of buildings,
// and comes back onto the robot after a ride on the bike. Frames are 0.05 s.
#include "tests/game/player/headless_run.h"

#include "engine/prefs/prefs.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace playertest {
namespace {

const std::string kScene = "GamePlay"; // loaded directly: level index 4 in the day city
const std::string kBody = "PlayerRig/Vozododize";
const std::string kPivot = "PlayerRig/CameraRig/Pivot";
const std::string kCamera = "PlayerRig/CameraRig/Pivot/MainCamera";
const std::vector<std::string> kDt = {"--dt", "0.05"};
constexpr int kPlay = 12; // the scene froze behind the play button at 0.5 s (frame 10)

Json At(int frame, Json action) {
    action["frame"] = frame;
    return action;
}
Json Axis(int frame, const std::string& name, float value) { return At(frame, {{"axis", {{name, value}}}}); }
Json Pointer(int frame, float x, float y, std::optional<bool> down = {}) {
    Json p = {{"x", x}, {"y", y}};
    if (down) p["button"] = 0, p["down"] = *down;
    return At(frame, {{"pointer", p}});
}
Json Finger(int frame, int id, const char* phase, float x, float y) {
    return At(frame, {{"touch", {{"id", id}, {"phase", phase}, {"x", x}, {"y", y}}}});
}

float Across(const std::vector<float>& a, const std::vector<float>& b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// Where the orbit puts the camera: `distance` behind the pivot along the view.
std::vector<float> Goal(const std::vector<float>& pivot, float yaw, float pitch, float distance) {
    const float w = yaw * float(M_PI) / 180, p = pitch * float(M_PI) / 180;
    return {pivot[0] - distance * std::sin(w) * std::cos(p), pivot[1] + distance * std::sin(p),
            pivot[2] - distance * std::cos(w) * std::cos(p)};
}

bool CameraOn(const GameRun& r) {
    for (const Json& c : r.Object(kCamera)->at("components"))
        if (c["type"] == "Camera") return c["enabled"].get<bool>();
    return false;
}

class FollowCamera : public HeadlessGame {
  protected:
    GameRun Run(int frames, std::vector<Json> events) {
        events.insert(events.begin(), At(kPlay, {{"click", "Canvas/PlayPanel/Play"}}));
        GameRun r = Play(kScene, frames, events, kDt);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    // Writes entries into the store of the next runs before they start.
    void Seed(const std::map<std::string, int>& entries) {
        ic::Prefs p;
        p.Open(dir_ / "data");
        for (const auto& [k, v] : entries) p.SetInt(k, v);
        p.Close();
    }
    static Json Orbit(const GameRun& r) { return r.Fields(kCamera, "CameraControll"); }
    // The camera stands where its yaw, pitch and zoom say, within `slack` metres.
    static void ExpectOnItsOrbit(const GameRun& r, float slack) {
        Json c = Orbit(r);
        auto goal = Goal(r.Position(kPivot), c["x"], c["y"], c["distance"]);
        EXPECT_LT(Distance(r.Position(kCamera), goal), slack);
        const float d = Distance(r.Position(kCamera), r.Position(kPivot));
        EXPECT_GE(d, c["minDistance"].get<float>() - 0.05f);
        EXPECT_LE(d, c["maxDistance"].get<float>() + 0.05f);
    }
};

TEST_F(FollowCamera, FollowsTheWalkingRobotAfterTheIntroAndStaysStillWhileFrozen) {
    // A drag on the look pad while the game waits for play turns nothing.
    GameRun r = Run(110, {Pointer(5, 900, 400), Pointer(11, 900, 400, true), Pointer(11, 1100, 300),
                          Pointer(11, 1100, 300, false), Axis(14, "Vertical", 1)});
    Json c = Orbit(r);
    EXPECT_NEAR(c["x"].get<float>(), 0, 1e-3f);
    EXPECT_NEAR(c["y"].get<float>(), 20, 1e-3f);
    EXPECT_NEAR(c["distance"].get<float>(), 8, 1e-3f);
    // The intro's fly-over is over and the robot's camera shows again.
    EXPECT_FALSE(r.Active("Levels/Level4/Intro/FlyOver"));
    EXPECT_TRUE(CameraOn(r));
    // The robot walked away from the spawn point and the camera came along, behind it.
    EXPECT_GT(Across(r.Position(kBody), r.Position("SpawnPoints/Spawn4")), 3.0f) << "the robot did not walk";
    EXPECT_LT(Across(r.Position(kPivot), r.Position(kBody)), 0.3f); // the pivot stands over the robot
    ExpectOnItsOrbit(r, 0.05f);
    EXPECT_LT(r.Position(kCamera)[2], r.Position(kBody)[2] - 6);
}

TEST_F(FollowCamera, WheelPinchPadAndStickTurnAndZoomWithinTheLimits) {
    struct Case {
        const char* name;
        std::vector<Json> events;
        float yaw, pitch, distance;
    };
    const Case cases[] = {
        // Wheel toward the screen: in proportion, down to 5; the stick pitching up stops at 20.
        {"wheel in, stick up", {Axis(14, "Mouse ScrollWheel", 0.1f), Axis(30, "Mouse ScrollWheel", 0),
                                Axis(14, "Mouse Y", 1.5f), Axis(30, "Mouse Y", 0)}, 0, 20, 5},
        // Four notches outward from 8 give 11.7; the stick pitching down stops at 80.
        {"wheel out, stick down", {Axis(14, "Mouse ScrollWheel", -0.1f), Axis(18, "Mouse ScrollWheel", 0),
                                   Axis(14, "Mouse Y", -1.5f), Axis(50, "Mouse Y", 0)},
         0, 80, 8 * 1.1f * 1.1f * 1.1f * 1.1f},
        {"far out", {Axis(14, "Mouse ScrollWheel", -0.1f), Axis(40, "Mouse ScrollWheel", 0)}, 0, 20, 20},
        // A drag on the look pad: 200 px right and 100 px down at 0.15 look units per
        // pixel, 1.5 degrees per unit.
        {"pad drag", {Pointer(14, 800, 500, true), Pointer(15, 850, 475), Pointer(16, 950, 425),
                      Pointer(17, 1000, 400), Pointer(18, 1000, 400, false)}, 45, 42.5f, 8},
        // A drag that starts on the move stick steers the robot, not the camera.
        {"stick drag", {Pointer(14, 200, 200, true), Pointer(15, 250, 260), Pointer(16, 300, 300),
                        Pointer(55, 300, 300, false)}, 0, 20, 8},
        // Two fingers on the look pad spread from 200 to 300 px: two thirds of the distance.
        {"pinch", {Finger(14, 1, "Began", 800, 360), Finger(14, 2, "Began", 1000, 360),
                   Finger(15, 1, "Moved", 775, 360), Finger(15, 2, "Moved", 1025, 360),
                   Finger(16, 1, "Moved", 750, 360), Finger(16, 2, "Moved", 1050, 360),
                   Finger(17, 1, "Ended", 750, 360), Finger(17, 2, "Ended", 1050, 360)}, 0, 20, 8 * 2.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r = Run(58, c.events);
        Json o = Orbit(r);
        EXPECT_NEAR(o["x"].get<float>(), c.yaw, 0.01f);
        EXPECT_NEAR(o["y"].get<float>(), c.pitch, 0.01f);
        EXPECT_NEAR(o["distance"].get<float>(), c.distance, 0.01f);
        ExpectOnItsOrbit(r, 0.3f); // still gliding the last bit
        if (std::string(c.name) == "stick drag") {
            EXPECT_GT(Distance(r.Position(kBody), r.Position("SpawnPoints/Spawn4")), 1.0f) << "the stick did not steer";
        }
    }
}

TEST_F(FollowCamera, TheLeftButtonFiresOnTheLookPadWhileItTurnsTheCameraButNotOnAButtonOfTheScreen) {
    // Shots of the robot's gun out in the scene at the end of a run.
    auto shots = [](const GameRun& r) {
        int n = 0;
        for (const Json& o : r.dump["objects"])
            if (o["tag"] == "Player" && o["name"] == "Bullet") ++n;
        return n;
    };
    struct Case {
        const char* name;
        std::vector<Json> events;
        bool fires;
    };
    const Case cases[] = {
        // A drag on the look pad (the right of the screen) with the left button held.
        {"look pad drag", {Pointer(14, 800, 500, true), Pointer(15, 850, 475), Pointer(16, 950, 425),
                           Pointer(17, 1000, 400)}, true},
        {"Left Ctrl", {At(14, {{"key_down", "left ctrl"}})}, true},
        // The on-screen Jump button (bottom right, over the look pad) and the HUD's NEXT weapon button.
        {"on-screen Jump", {Pointer(14, 941, 86, true), Pointer(17, 941, 86, false)}, false},
        {"NEXT weapon button", {Pointer(14, 1055, 355, true), Pointer(17, 1055, 355, false)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r = Run(18, c.events);
        if (c.fires) {
            EXPECT_GT(shots(r), 0) << "did not fire";
        } else {
            EXPECT_EQ(shots(r), 0) << "a click on a button fired too";
        }
        if (std::string(c.name) == "look pad drag") {
            EXPECT_GT(Orbit(r)["x"].get<float>(), 10.0f) << "the drag did not turn the camera";
        }
        if (std::string(c.name) == "NEXT weapon button") {
            EXPECT_EQ(r.Fields(kBody + "/Weapons", "WeaponController")["currentWeapon"], 1) << "the click missed it";
        }
    }
}

// ---------------------------------------------------------------------------

struct Box {
    std::vector<float> lo, hi;
    bool Contains(const std::vector<float>& p, float margin) const {
        for (int i = 0; i < 3; ++i)
            if (p[size_t(i)] < lo[size_t(i)] - margin || p[size_t(i)] > hi[size_t(i)] + margin) return false;
        return true;
    }
};

// The buildings of the day city, from the environment template and where the scene put them.
std::vector<Box> Buildings(const GameRun& r) {
    std::ifstream in(std::string(IC_SOURCE_DIR) + "/assets/templates/environments/env0_DayCity.json");
    const Json env = Json::parse(in);
    std::vector<Box> out;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& o, const std::string& path) {
        const std::string p = path + "/" + o["name"].get<std::string>();
        if (o["name"].get<std::string>().rfind("Building", 0) == 0 && o.contains("scale")) {
            EXPECT_EQ(o.value("rotation", Json::array({0, 0, 0})), Json::array({0, 0, 0})) << p;
            auto c = r.Position(p.substr(1));
            Box b{c, c};
            for (int i = 0; i < 3; ++i) {
                b.lo[size_t(i)] -= o["scale"][size_t(i)].get<float>() / 2;
                b.hi[size_t(i)] += o["scale"][size_t(i)].get<float>() / 2;
            }
            out.push_back(b);
        }
        for (const Json& k : o.value("children", Json::array())) walk(k, p);
    };
    walk(env, "");
    return out;
}

TEST_F(FollowCamera, TheLookPadFollowsThePlayersCameraSettings) {
    // Twice the sensitivity, looking inverted: 200 px right and 100 px up turn
    // twice as far as without, and the upward drag raises the camera.
    Seed({{"settings.cameraSensitivity", 200}, {"settings.invertLook", 1}});
    GameRun r = Run(40, {Pointer(14, 800, 400, true), Pointer(15, 900, 450), Pointer(16, 1000, 500),
                         Pointer(17, 1000, 500, false)});
    Json o = Orbit(r);
    EXPECT_NEAR(o["x"].get<float>(), 90, 0.01f);
    EXPECT_NEAR(o["y"].get<float>(), 65, 0.01f);
}

TEST_F(FollowCamera, StaysOutOfTheBuildingTheRobotStandsAgainst) {
    // Turn the view toward the nearest building behind the spawn point (about
    // 220 degrees round with the stick), sprint into its wall, then turn the camera
    // half round so that its orbit lies inside the building.
    std::vector<Json> events = {Axis(14, "Mouse X", -1.5f), Axis(76, "Mouse X", 0),
                                At(78, {{"button_down", "Sprint"}}), At(360, {{"button_up", "Sprint"}}),
                                Axis(362, "Mouse X", 1.5f), Axis(442, "Mouse X", 0)};
    GameRun r = Run(460, events);
    const auto buildings = Buildings(r);
    ASSERT_GT(buildings.size(), 10u);
    const auto body = r.Position(kBody), cam = r.Position(kCamera);
    // The robot stands against a wall ...
    bool against = false;
    for (const Box& b : buildings) against = against || b.Contains(body, 0.8f);
    ASSERT_TRUE(against) << "the robot did not reach a building: " << body[0] << ", " << body[2];
    // ... the camera looks at it from the wall's side, pulled in off its orbit,
    // and is inside no building.
    Json c = Orbit(r);
    const float orbit = c["distance"].get<float>();
    EXPECT_LT(Distance(cam, r.Position(kPivot)), orbit - 1) << "the orbit was not blocked";
    for (const Box& b : buildings) EXPECT_FALSE(b.Contains(cam, 0.1f)) << cam[0] << ", " << cam[1] << ", " << cam[2];
}

TEST_F(FollowCamera, AShotIntoTheWallTheRobotRunsAtSparksWhereItStrikesAlsoFromRightAgainstIt) {
    // The run of the test above, with one shot of the gun (Left Ctrl) some 8 m short of the wall, and
    // once the robot stands against it, where the barrel on its shoulder reaches into the wall.
    struct Case {
        const char* name;
        int fire;
    };
    for (const Case c : {Case{"short of the wall", 320}, Case{"against the wall", 370}}) {
        SCOPED_TRACE(c.name);
        std::vector<Json> events = {Axis(14, "Mouse X", -1.5f), Axis(76, "Mouse X", 0),
                                    At(78, {{"button_down", "Sprint"}}), At(360, {{"button_up", "Sprint"}}),
                                    At(c.fire, {{"key_down", "left ctrl"}}), At(c.fire + 1, {{"key_up", "left ctrl"}})};
        GameRun r = Run(c.fire + 3, events);
        const auto buildings = Buildings(r);
        const auto body = r.Position(kBody);
        int onWall = 0;
        for (const Json& o : r.dump["objects"]) {
            if (o["name"] != "HitSpark") continue;
            const auto at = o["position"].get<std::vector<float>>();
            bool face = false;
            for (const Box& b : buildings) face = face || (b.Contains(at, 0.1f) && !b.Contains(at, -0.1f));
            onWall += face && Distance(at, body) < 10;
        }
        EXPECT_EQ(onWall, 1) << "the shot left no sparks on the wall";
        EXPECT_EQ(r.Object("Bullet"), nullptr) << "the shot went through the wall";
    }
}

TEST_F(FollowCamera, FollowsTheRobotAgainAfterARideOnTheBike) {
    // To the bike (about 34 frames of the model's animation), ride ahead, back to
    // the robot (about 63 frames), then walk.
    std::vector<Json> events = {
        At(60, {{"click", "GameManager/TransformHUD/ToBikeButton"}}),
        Axis(100, "Vertical", 1), Axis(140, "Vertical", 0),
        At(160, {{"click", "GameManager/TransformHUD/BikeHUD/ToRobotButton"}}),
        Axis(240, "Vertical", 1)};
    GameRun r = Run(280, events);
    EXPECT_TRUE(r.Global("robot").get<bool>());
    EXPECT_FALSE(r.Active("GameManager/BikeCamera"));
    EXPECT_TRUE(CameraOn(r));
    // The HUD on the robot's camera and the minimap are back on the robot.
    EXPECT_EQ(r.Fields("GameManager/Minimap", "MinimapCanvas")["target"], kBody);
    Json hud = r.Fields(kCamera, "GameUI");
    EXPECT_EQ(hud["Mode"], 0);
    EXPECT_EQ(hud["play"], hud["Robot"]);
    EXPECT_EQ(hud["weapon"], hud["Robotweapon"]);
    // The robot came back where the bike stopped, well away from the spawn point, and walks on with the camera.
    EXPECT_GT(Distance(r.Position(kBody), r.Position("SpawnPoints/Spawn4")), 8.0f);
    EXPECT_LT(Across(r.Position(kPivot), r.Position(kBody)), 0.3f); // the pivot stands over the robot
    ExpectOnItsOrbit(r, 0.05f);
}

} // namespace
} // namespace playertest
