// A bike ridden head-on into an enemy robot in the shipped gameplay scene (level
// index 4, frames of 0.05 s): after PLAY the robot turns into the bike (V) and
// the player holds the throttle (W) straight ahead, where the level's first
// hunter stands 25 m off. The crash throws the bike up on its tail; it rights
// itself and, the throttle still held, rides on upright on both wheels.
#include "tests/game/frontend/headless_game.h"

#include <cmath>

namespace gametest {
namespace {

constexpr const char* kBike = "GameManager/Bike";
constexpr const char* kHunter = "Levels/Level4/Step0/Robot1";
constexpr int kPlay = 12;
constexpr int kCrash = 104;  // just after the bike reaches the hunter at some 90 km/h
constexpr int kFrames = 200; // 4.8 s after the crash

// Degrees between the object's up axis and the world's up (its rotation in degrees, yaw about up last).
float Tilt(const GameRun& r, const char* path) {
    const auto& rot = r.Object(path)->at("rotation");
    constexpr float kDeg = 3.14159265f / 180;
    const float up = std::cos(rot[0].get<float>() * kDeg) * std::cos(rot[2].get<float>() * kDeg);
    return std::acos(std::clamp(up, -1.0f, 1.0f)) / kDeg;
}

class BikeCrash : public HeadlessGame {};

TEST_F(BikeCrash, ABikeThrownOnItsTailByARobotRightsItselfAndRidesOn) {
    const Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                     {{"frame", kPlay + 2}, {"key_down", "v"}},
                                     {{"frame", kPlay + 4}, {"key_up", "v"}},
                                     {{"frame", 60}, {"key_down", "w"}}});
    GameRun crash = Play("--scene GamePlay --dt 0.05 --frames " + std::to_string(kCrash), script);
    ASSERT_EQ(crash.code, 0) << crash.output;
    ASSERT_TRUE(crash.Active(kBike)) << "the robot did not turn into the bike";
    const auto hunter = crash.Position(kHunter);
    ASSERT_EQ(hunter.size(), 3u);
    EXPECT_LT(std::hypot(crash.Position(kBike)[0] - hunter[0], crash.Position(kBike)[2] - hunter[2]), 1.5f)
        << "the bike did not reach the hunter";
    EXPECT_GT(Tilt(crash, kBike), 45.0f) << "the crash no longer throws the bike up: this test shows nothing";

    GameRun r = Play("--scene GamePlay --dt 0.05 --frames " + std::to_string(kFrames), script);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(r.Active(kBike));
    EXPECT_LT(Tilt(r, kBike), 10.0f) << "not upright";
    const Json bike = r.Fields(kBike, "MotorBike");
    EXPECT_EQ(bike["groundedWheels"], 2) << "not on its wheels";
    EXPECT_EQ(bike["righting"], false);
    EXPECT_GT(bike["forwardSpeed"].get<float>(), 8.0f) << "not riding on with the throttle held";
    EXPECT_GT(r.Position(kBike)[2], hunter[2] + 5) << "not past the hunter";
    EXPECT_LT(std::abs(bike["leanAngle"].get<float>()), 10.0f);
}

} // namespace
} // namespace gametest
