// The open-terrain environments in the shipped gameplay scene, played headless
// as a player meets them: level index 4 in the desert canyon and in the snow
// field. After PLAY the player turns the camera round with the right stick and
// holds Left Shift: the robot runs away from the level's three hunters, off
// the flat fighting ground and up the dunes or drifts of the terrain, and the
// hunters come after it over the navigation mesh, up the terrain too, until it
// is in their range again. The same run shows the scatter on the terrain and
// the terrain shader's centre on the main camera.
#include "tests/game/frontend/headless_game.h"

#include <cmath>

namespace gametest {
namespace {

constexpr double kDt = 0.1;
constexpr int kPlay = 7;       // the game froze behind the play button at 0.5 s (frame 5)
constexpr int kTurned = 128;   // the look stick held right from frame 8: the camera has turned half round
constexpr int kRelease = 430;  // Left Shift held from frame 130 to here: about 140 m of running
constexpr int kFrames = 560;   // the hunters have caught up
constexpr const char* kRobot = "PlayerRig/Vozododize";

struct Case {
    const char* name;
    int environment; // the stored "Enviroment"
    const char* root; // the environment's copy in the scene
    std::vector<std::pair<const char*, size_t>> scatters; // TerrainRand objects under the terrain and their counts
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const Case kCases[] = {
    {"DesertCanyon", 2, "DesertCanyon", {{"Rocks", 70}, {"Cacti", 55}}},
    {"SnowField", 3, "SnowField", {{"Pines", 90}, {"Rocks", 35}, {"Ice", 30}}},
};

class TerrainScene : public HeadlessGame, public ::testing::WithParamInterface<Case> {
  protected:
    static float Distance(const std::vector<float>& a, const std::vector<float>& b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    }
};

TEST_P(TerrainScene, TheRobotWalksUpTheTerrainAndTheHuntersFollowItOverTheNavigationMesh) {
    const Case& c = GetParam();
    Seed({{"Enviroment", c.environment}});
    const Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                     {{"frame", kPlay + 1}, {"axis", {{"Mouse X", 1}}}},
                                     {{"frame", kTurned}, {"axis", {{"Mouse X", 0}}}},
                                     {{"frame", kTurned + 2}, {"key_down", "left shift"}},
                                     {{"frame", kRelease}, {"key_up", "left shift"}}});
    char args[128];
    std::snprintf(args, sizeof args, "--scene GamePlay --dt %.2f --frames %d", kDt, kFrames);
    GameRun r = Play(args, script);
    ASSERT_EQ(r.code, 0) << r.output;

    // The environment stands on a terrain with its collider, and the navigation mesh was cut from it.
    const std::string terrain = std::string(c.root) + "/Terrain";
    ASSERT_TRUE(r.HasComponent(terrain, "Terrain")) << terrain;
    EXPECT_TRUE(r.HasComponent(terrain, "TerrainCollider"));
    EXPECT_FALSE(r.HasLog("TerrainCollider has no terrain data"));
    EXPECT_FALSE(r.HasLog("colliders have no usable data"));
    EXPECT_TRUE(r.HasLog("navigation: scene 'GamePlay'"));
    for (const char* other : {"DayCity", "NightCity", "DesertCanyon", "SnowField"}) {
        if (std::string(other) != c.root) {
            EXPECT_EQ(r.Object(other), nullptr) << other;
        }
    }

    // The robot walked off the flat ground (height 0) and up the terrain, standing on it.
    const auto spawn = r.Position("PlayerRig"), body = r.Position(kRobot);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_LT(body[2], spawn[2] - 120) << "walked " << spawn[2] - body[2] << " m";
    EXPECT_GT(body[1], 1.0f) << "the robot is not above the flat ground";
    EXPECT_FALSE(r.Active("Canvas/FailedPanel"));
    EXPECT_TRUE(r.Fields(kRobot, "MyThirdPersonCharacter")["m_IsGrounded"].get<bool>());

    // The hunters followed it over the mesh, up the terrain as well.
    int near = 0;
    for (int k = 1; k <= 3; ++k) {
        const std::string hunter = "Levels/Level4/Step0/Robot" + std::to_string(k);
        ASSERT_TRUE(r.HasComponent(hunter, "NavMeshAgent")) << hunter;
        const auto p = r.Position(hunter);
        if (Distance(p, body) < 40 && p[1] > 0.3f) ++near;
    }
    EXPECT_GE(near, 1) << "no hunter came within 40 m of the robot up on the terrain";
    EXPECT_FALSE(r.HasLog("has no navigation mesh to walk on"));

    // The scatter: every copy stands on the terrain (not below its flat ground), none on the fighting ground.
    for (const auto& [name, count] : c.scatters) {
        const std::string prefix = terrain + "/" + name + "/";
        size_t copies = 0;
        for (auto& o : r.dump["objects"]) {
            const std::string path = o["path"];
            if (path.rfind(prefix, 0) != 0 || path.find('/', prefix.size()) != std::string::npos) continue;
            ++copies;
            const auto p = o["position"].get<std::vector<float>>();
            EXPECT_GE(p[1], -0.01f) << path;
            EXPECT_FALSE(std::abs(p[0]) < 60 && std::abs(p[2]) < 100) << path << " stands on the fighting ground";
        }
        EXPECT_EQ(copies, count) << name;
    }

    // The terrain shader's centre is the main camera's position, w 0 (taken in Update, before the camera's
    // LateUpdate settles it for the frame: a camera coming to rest is a few millimetres further on).
    const Json* camera = nullptr;
    for (auto& o : r.dump["objects"])
        if (o["tag"] == "MainCamera" && o["active"].get<bool>()) camera = &o;
    ASSERT_NE(camera, nullptr);
    const Json centre = r.Fields(terrain, "ApplyShaderTerrain")["center"];
    ASSERT_EQ(centre.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i].get<float>(), (*camera)["position"][i].get<float>(), 0.05) << i;
    EXPECT_EQ(centre[3], 0.0);
}

// The bike on the desert terrain: from the Bike button the player rides off the fighting ground, steers right
// across the dunes and keeps the throttle open into the canyon wall, which it climbs (a body that passed through
// the terrain's face would be falling below it).
class TerrainBike : public HeadlessGame {};

TEST_F(TerrainBike, RidesOverTheDunesAndUpTheCanyonWall) {
    Seed({{"Enviroment", 2}});
    const Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                     ClickAt(15, "GameManager/TransformHUD/ToBikeButton"),
                                     {{"frame", 60}, {"key_down", "w"}}, {{"frame", 60}, {"key_down", "d"}},
                                     {{"frame", 72}, {"key_up", "d"}}});
    char args[128];
    std::snprintf(args, sizeof args, "--scene GamePlay --dt %.2f --frames 160", kDt);
    GameRun r = Play(args, script);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(r.Active("GameManager/Bike"));
    const auto bike = r.Position("GameManager/Bike");
    ASSERT_EQ(bike.size(), 3u);
    EXPECT_GT(bike[0], 110.0f) << "the bike did not ride out to the canyon wall";
    EXPECT_GT(bike[1], 15.0f) << "the bike is not up the wall (at " << bike[0] << ", " << bike[1] << ", " << bike[2] << ")";
}

INSTANTIATE_TEST_SUITE_P(OpenTerrain, TerrainScene, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace
} // namespace gametest
