// The bike after a crash, as a player meets it (frames of 0.05 s). Ridden
// head-on into an enemy robot in the shipped gameplay scene (level index 4:
// after PLAY the robot turns into the bike, V, and the player holds the
// throttle, W, straight at the level's first hunter 25 m ahead), the blow is
// taken on the wheels: the bike is not thrown up on its tail and rides on.
// Dropped tipped over (a fixture: on its tail, its side, its back), it rights
// itself within a second and rides off on the throttle the way it faced.
#include "tests/game/frontend/headless_game.h"

#include <cmath>

namespace gametest {
namespace {

constexpr const char* kBike = "GameManager/Bike";
constexpr const char* kHunter = "Levels/Level4/Step0/Robot1";
constexpr int kPlay = 12;
constexpr int kJustAfter = 104; // the bike reaches the hunter at some 90 km/h on frame 99
constexpr int kLater = 150;

// Degrees between the object's up axis and the world's up (rotation in degrees, yaw about up last).
float Tilt(const GameRun& r, const std::string& path) {
    const auto& rot = r.Object(path)->at("rotation");
    constexpr float kDeg = 3.14159265f / 180;
    const float up = std::cos(rot[0].get<float>() * kDeg) * std::cos(rot[2].get<float>() * kDeg);
    return std::acos(std::clamp(up, -1.0f, 1.0f)) / kDeg;
}

class BikeCrash : public HeadlessGame {};

TEST_F(BikeCrash, RiddenHeadOnIntoARobotTheBikeStaysOnItsWheelsAndRidesOn) {
    const Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                     {{"frame", kPlay + 2}, {"key_down", "v"}},
                                     {{"frame", kPlay + 4}, {"key_up", "v"}},
                                     {{"frame", 60}, {"key_down", "w"}}});
    GameRun crash = Play("--scene GamePlay --dt 0.05 --frames " + std::to_string(kJustAfter), script);
    ASSERT_EQ(crash.code, 0) << crash.output;
    ASSERT_TRUE(crash.Active(kBike)) << "the robot did not turn into the bike";
    const auto hunter = crash.Position(kHunter);
    ASSERT_EQ(hunter.size(), 3u);
    EXPECT_GE(crash.Fields(kBike, "MotorBike")["knocks"].get<int>(), 1) << "the bike never hit the hunter";
    EXPECT_LT(Tilt(crash, kBike), 15.0f) << "thrown up on its tail";
    EXPECT_LT(crash.Position(kBike)[1], 0.3f) << "thrown into the air";

    GameRun r = Play("--scene GamePlay --dt 0.05 --frames " + std::to_string(kLater), script);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(r.Active(kBike));
    EXPECT_LT(Tilt(r, kBike), 10.0f) << "not upright";
    const Json bike = r.Fields(kBike, "MotorBike");
    EXPECT_EQ(bike["groundedWheels"], 2) << "not on its wheels";
    EXPECT_GT(bike["forwardSpeed"].get<float>(), 15.0f) << "not riding on with the throttle held";
    EXPECT_GT(r.Position(kBike)[2], hunter[2] + 10) << "not past the hunter";
}

TEST_F(BikeCrash, ATippedOverBikeRightsItselfAndRidesOffTheWayItFaced) {
    const Json script = Json::array({{{"frame", 40}, {"key_down", "w"}}});
    GameRun r = Play("--scene " + std::string(IC_SOURCE_DIR) + "/tests/game/player/fixtures/TippedBikes.json" +
                         " --dt 0.05 --frames 70",
                     script);
    ASSERT_EQ(r.code, 0) << r.output;
    const struct {
        const char* name;
        float x;
    } bikes[] = {{"OnItsTail", -8}, {"OnItsSide", 0}, {"OnItsBack", 8}};
    for (const auto& b : bikes) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(r.Active(b.name));
        EXPECT_LT(Tilt(r, b.name), 5.0f) << "not upright";
        const Json bike = r.Fields(b.name, "MotorBike");
        EXPECT_EQ(bike["groundedWheels"], 2);
        EXPECT_EQ(bike["righting"], false);
        EXPECT_GT(bike["forwardSpeed"].get<float>(), 10.0f) << "not riding off on the throttle";
        const auto p = r.Position(b.name);
        EXPECT_GT(p[2], 8.0f) << "not ridden off ahead";
        EXPECT_NEAR(p[0], b.x, 0.5f) << "turned while righting itself";
    }
}

} // namespace
} // namespace gametest
