// The robot's own controls in the shipped gameplay scenes, on the ground of every
// environment: after PLAY, the move stick walks the robot several metres on the ground,
// and the jump button lifts it off and lands it again.
#include "tests/game/frontend/headless_game.h"

#include <cmath>
#include <string>

namespace gametest {
namespace {

constexpr double kDt = 1.0 / 30.0;
constexpr int kPlay = 20;        // the game froze behind the play button at 0.5 s (frame 15)
constexpr int kStick = 22;       // the move stick is held forward from here on
constexpr int kWalked = 112;     // 3 s of stick; the jump button is pressed here
constexpr int kMidJump = 124;    // 0.4 s into the jump
constexpr int kLanded = 170;     // 1.9 s after the jump
constexpr const char* kRobot = "PlayerRig/Vozododize";

struct Case {
    const char* scene;
    int environment; // the stored "Enviroment"
    const char* ground; // the environment's copy in the scene
};

class PlayControls : public HeadlessGame {
  protected:
    GameRun Run(const Case& c, int frames) {
        const Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                         {{"frame", kStick}, {"axis", {{"Vertical", 1}}}},
                                         {{"frame", kWalked}, {"key_down", "space"}},
                                         {{"frame", kWalked + 1}, {"key_up", "space"}}});
        GameRun r = Play(std::string("--scene ") + c.scene + " --dt " + std::to_string(kDt) + " --frames " +
                             std::to_string(frames),
                         script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static bool Grounded(const GameRun& r) {
        const Json f = r.Fields(kRobot, "MyThirdPersonCharacter");
        return !f.is_null() && f["m_IsGrounded"].get<bool>();
    }
    static float Height(const GameRun& r) {
        const auto p = r.Position(kRobot);
        return p.size() == 3 ? p[1] : -1e9f;
    }
    // Distance on the ground plane from where the level put the robot.
    static float Walked(const GameRun& r) {
        auto from = r.Position("PlayerRig"), to = r.Position(kRobot);
        if (from.size() != 3 || to.size() != 3) return 0;
        return std::hypot(to[0] - from[0], to[2] - from[2]);
    }

    void WalkAndJump(const Case& c) {
        SCOPED_TRACE(std::string(c.scene) + " in environment " + std::to_string(c.environment));
        Seed({{"Enviroment", c.environment}});

        GameRun walked = Run(c, kWalked);
        ASSERT_NE(walked.Object(c.ground), nullptr) << "the environment was not the one stored";
        EXPECT_TRUE(Grounded(walked));
        EXPECT_EQ(walked.State(kRobot), "Grounded");
        EXPECT_GT(Walked(walked), 3.5f); // walking speed, 4.4 m in 3 s
        EXPECT_NEAR(Height(walked), 0.0f, 0.1f);

        GameRun up = Run(c, kMidJump);
        EXPECT_FALSE(Grounded(up));
        EXPECT_EQ(up.State(kRobot), "Airborne");
        EXPECT_GT(Height(up), 1.0f);

        GameRun down = Run(c, kLanded);
        EXPECT_TRUE(Grounded(down));
        EXPECT_EQ(down.State(kRobot), "Grounded");
        EXPECT_NEAR(Height(down), 0.0f, 0.1f);
        EXPECT_GT(Walked(down), Walked(walked) + 1.0f); // still walking after the landing
    }
};

TEST_F(PlayControls, TheRobotWalksAndJumpsInGamePlayInEveryEnvironment) {
    const Case cases[] = {{"GamePlay", 0, "DayCity"},
                          {"GamePlay", 1, "NightCity"},
                          {"GamePlay", 2, "DesertCanyon"},
                          {"GamePlay", 3, "SnowField"}};
    for (const Case& c : cases) WalkAndJump(c);
}

TEST_F(PlayControls, TheRobotWalksAndJumpsInGamePlayGC02) { WalkAndJump({"GamePlay_GC02", 2, "DesertCanyon"}); }

} // namespace
} // namespace gametest
