// The city's scenery in the shipped gameplay scene, played headless at 20
// frames per second as a player would: the robot walks into the trigger volume
// before the west shop's sliding door, which opens and closes again after its
// wait; the roof rotators turn, the fire barrels burn and the neon signs light
// what is near them. And the test yard's debug key that goes back to the first
// scene.
#include "tests/game/frontend/headless_game.h"

#include <cmath>

namespace gametest {
namespace {

constexpr const char* kDoor = "DayCity/ShopWest/Door"; // wherever the level set-up puts the city
constexpr const char* kBody = "PlayerRig/Vozododize";

// The position of the object whose path ends with `tail` (empty when none).
std::vector<float> PositionOf(const GameRun& r, const std::string& tail) {
    for (auto& o : r.dump["objects"]) {
        const std::string path = o["path"];
        if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
            (path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/'))
            return o["position"].get<std::vector<float>>();
    }
    return {};
}

// The material file of the renderer on the object whose path ends with `tail`.
std::string RendererMaterial(const GameRun& r, const std::string& tail) {
    for (auto& o : r.dump["objects"]) {
        const std::string path = o["path"];
        if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0) continue;
        for (auto& c : o["components"])
            if (c["type"] == "MeshRenderer") return c["fields"]["material"].get<std::string>();
    }
    return "(no renderer)";
}

class CityScenery : public HeadlessGame {
  protected:
    // Level index 4 in the first environment; play pressed at frame 12 (the game froze at 0.5 s),
    // the intro over 2 s later. From frame 60 the player holds A (left) until frame `release`:
    // the robot turns to the west and walks towards the shop beside the spawn point.
    GameRun Walk(int frames, int release) {
        const Json script = Json::array({ClickAt(12, "Canvas/PlayPanel/Play"),
                                         Json{{"frame", 60}, {"key_down", "a"}},
                                         Json{{"frame", release}, {"key_up", "a"}}});
        GameRun r = Play("--scene GamePlay --dt 0.05 --frames " + std::to_string(frames), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
};

TEST_F(CityScenery, TheRobotWalksIntoTheShopDoorsVolumeAndTheDoorOpensThenClosesAfterItsWait) {
    const GameRun before = Walk(60, 61);
    const std::vector<float> closed = PositionOf(before, kDoor);
    ASSERT_EQ(closed.size(), 3u) << "no shop door in the city";
    // Scenery that turns and lights: rotators on the roofs, the radar dishes placed by their spawners.
    EXPECT_GT(before.dump["render"]["emissive_lights"].get<int>(), 0);
    // The city's looks: buildings, roofs and streets wear the generated box-mapped materials, and
    // every material and texture of them loaded (a loader names the file it cannot read).
    for (const auto& [tail, material] : {std::pair{"DayCity/Building1", "materials/facade.json"},
                                         std::pair{"DayCity/Roof1", "materials/roof.json"},
                                         std::pair{"DayCity/Streets/Junction0_0", "materials/junction.json"},
                                         std::pair{"DayCity/Streets/Square", "materials/plaza.json"}}) {
        EXPECT_EQ(RendererMaterial(before, tail), material) << tail;
    }
    for (const auto& line : before.dump["log"]) {
        const std::string text = line;
        EXPECT_EQ(text.find("could not be loaded"), std::string::npos) << text;
        EXPECT_EQ(text.find("cannot open"), std::string::npos) << text;
    }

    // The robot reaches the volume (x -10 to -5 in front of the door) and the door slides open.
    const GameRun open = Walk(170, 150);
    const auto body = open.Position(kBody);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_LT(body[0], -5.0f) << "the robot did not reach the door's volume";
    const auto opened = PositionOf(open, kDoor);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NEAR(opened[2] - closed[2], 3.4f, 0.05f) << "the door slid 3.4 m behind the front wall";
    EXPECT_NEAR(opened[0], closed[0], 1e-3f);

    // 3 s after it opened it closes again (1.2 s slide), with the robot standing where it stopped.
    const GameRun shut = Walk(260, 150);
    const auto again = PositionOf(shut, kDoor);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_NEAR(ictest::Distance(again, closed), 0, 0.01f) << "the door did not close";
}

// Level 8 (group 1, level 9) from its button: the robot runs (Sprint) from the spawn point
// straight at the gate on the way to the city, whose two leaves slide apart as it comes
// near and let it through.
TEST_F(CityScenery, TheLevelEightGateOpensBeforeTheRunningRobotAndLetsItThrough) {
    Seed({{"Tank1", 10}});
    const int play = 218; // 20 frames a second: the level loads 10 s after the button, freezes 0.5 s later
    const Json script = Json::array({ClickAt(2, "Canvas/LevelPanel/Level9"), ClickAt(play, "Canvas/PlayPanel/Play"),
                                     Json{{"frame", play + 62}, {"button_down", "Sprint"}}});
    const std::string gate = "Levels/Level8/GateDoors/";
    GameRun r = Play("--scene LevelSelection1 --dt 0.05 --frames " + std::to_string(play + 62 + 200), script);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(r.Active("Levels/Level8")) << r.Scene();
    const auto body = r.Position(kBody);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_GT(body[2], -20.0f) << "the robot did not get through the gate";
    const auto left = r.Position(gate + "LeafLeft"), right = r.Position(gate + "LeafRight");
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_LT(left[0], -3.0f) << "the left leaf is shut";
    EXPECT_GT(right[0], 3.0f) << "the right leaf is shut";
}

TEST_F(CityScenery, LeftAltInTheTestYardGoesBackToTheFirstScene) {
    GameRun r = Play("--scene RobotSandbox --frames 8", Json::array({Json{{"frame", 3}, {"key_down", "left alt"}}}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.dump["scene"]["build_index"], 0);
    GameRun stay = Play("--scene RobotSandbox --frames 8", Json::array({Json{{"frame", 3}, {"key_down", "right alt"}}}));
    EXPECT_EQ(stay.Scene(), "RobotSandbox");
}

} // namespace
} // namespace gametest
