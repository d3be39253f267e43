// The edge of the playable ground in the shipped gameplay scene (level index 4,
// frames of 0.05 s), as a player meets it: after PLAY the robot turns into the
// bike (V) and the player holds the throttle (W) towards the edge of the 600 m
// ground for long enough to ride off it. The camera is first turned a little
// (the look stick) and the robot sprints along it (Left Shift), so the bike
// points past the level's hunters and, in the night city, down a street clear
// to the edge; on the open terrains the bike rides on up the canyon's end or
// the snow ridges, whose steep faces a fast bike would otherwise sink through. Each time the bike ends on
// its wheels at the edge, inside the level, stopped with the throttle held.
#include "tests/game/frontend/headless_game.h"

#include <cmath>

namespace gametest {
namespace {

constexpr const char* kBike = "GameManager/Bike";
constexpr int kPlay = 12;      // the game froze behind the play button at 0.5 s (frame 10)
constexpr int kFrames = 480;   // the edge is reached by frame 430 in every environment

struct Case {
    const char* name;
    int environment;  // the stored "Enviroment"
    float minHeight;  // the ground at the edge where the bike stops is at least this high
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const Case kCases[] = {
    {"NightCity", 1, -0.5f},
    {"DesertCanyon", 2, 20.0f},
    {"SnowField", 3, 20.0f},
};

class LevelEdge : public HeadlessGame, public ::testing::WithParamInterface<Case> {};

TEST_P(LevelEdge, HoldingTheThrottleTowardsTheEdgeStopsTheBikeOnTheGroundAtTheEdge) {
    const Case& c = GetParam();
    Seed({{"Enviroment", c.environment}});
    // The camera turned about 10 degrees right, the robot sprinting round to face that way, then the bike.
    const Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                     {{"frame", kPlay + 1}, {"axis", {{"Mouse X", 1}}}},
                                     {{"frame", kPlay + 8}, {"axis", {{"Mouse X", 0}}}},
                                     {{"frame", 72}, {"key_down", "left shift"}},
                                     {{"frame", 90}, {"key_up", "left shift"}},
                                     {{"frame", 91}, {"key_down", "v"}},
                                     {{"frame", 93}, {"key_up", "v"}},
                                     {{"frame", 125}, {"key_down", "w"}}});
    char args[96];
    std::snprintf(args, sizeof args, "--scene GamePlay --dt 0.05 --frames %d", kFrames);
    GameRun r = Play(args, script);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(r.Active(kBike)) << "the robot did not turn into the bike";

    const auto p = r.Position(kBike);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[2], 297.0f, 0.05f) << "the bike is not at the edge ahead";
    EXPECT_LT(std::abs(p[0]), 297.0f);
    EXPECT_GT(p[1], c.minHeight) << "the bike is not up on the ground at the edge";
    const Json bike = r.Fields(kBike, "MotorBike");
    EXPECT_EQ(bike["groundedWheels"], 2) << "not on its wheels";
    EXPECT_LT(std::abs(bike["forwardSpeed"].get<float>()), 0.5f) << "still riding with the throttle held";
    EXPECT_GT(r.Fields("LevelBounds", "LevelBounds")["holds"].get<int>(), 0);
    EXPECT_FALSE(r.Active("Canvas/FailedPanel"));
}

INSTANTIATE_TEST_SUITE_P(Environments, LevelEdge, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace gametest
