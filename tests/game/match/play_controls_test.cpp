// The robot's own controls in the shipped gameplay scenes, on the ground of every
// environment: after PLAY, the move stick walks the robot several metres on the ground,
// and the jump button lifts it off and lands it again.
#include "tests/game/frontend/headless_game.h"

#include <cmath>
#include <string>

namespace gametest {
namespace {

constexpr double kDt = 0.05;
constexpr int kPlay = 14;        // the game froze behind the play button at 0.5 s (frame 10)
constexpr int kStick = 15;       // the move stick is held forward from here on
constexpr int kJump = 75;        // after 3 s of stick the jump button is pressed
constexpr int kMidJump = 83;     // 0.4 s into the jump
constexpr int kLanded = 113;     // 1.9 s after the jump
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
                                         {{"frame", kJump}, {"key_down", "space"}},
                                         {{"frame", kJump + 1}, {"key_up", "space"}}});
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

    // The jump only lifts a robot that stands on the ground, so the run to mid-jump shows that
    // the 3 s of stick walked the robot on the ground; the run to after the landing that it
    // came down and walks on. `midJump` false leaves out the first run.
    void WalkAndJump(const Case& c, bool midJump = true) {
        SCOPED_TRACE(std::string(c.scene) + " in environment " + std::to_string(c.environment));
        Seed({{"Enviroment", c.environment}});

        float walked = 3.5f; // walking speed: 4.4 m in 3 s
        if (midJump) {
            GameRun up = Run(c, kMidJump);
            ASSERT_NE(up.Object(c.ground), nullptr) << "the environment was not the one stored";
            EXPECT_GT(Walked(up), walked);
            EXPECT_FALSE(Grounded(up));
            EXPECT_EQ(up.State(kRobot), "Airborne");
            EXPECT_GT(Height(up), 1.0f);
            walked = Walked(up);
        }

        GameRun down = Run(c, kLanded);
        ASSERT_NE(down.Object(c.ground), nullptr) << "the environment was not the one stored";
        EXPECT_TRUE(Grounded(down));
        EXPECT_EQ(down.State(kRobot), "Grounded");
        EXPECT_NEAR(Height(down), 0.0f, 0.1f);
        EXPECT_GT(Walked(down), walked + 1.0f); // still walking after the landing
    }
};

TEST_F(PlayControls, TheRobotWalksAndJumpsInGamePlayInEveryEnvironment) {
    const Case cases[] = {{"GamePlay", 0, "DayCity"},
                          {"GamePlay", 1, "NightCity"},
                          {"GamePlay", 2, "DesertCanyon"},
                          {"GamePlay", 3, "SnowField"}};
    for (const Case& c : cases) WalkAndJump(c, c.environment == 0);
}

TEST_F(PlayControls, TheRobotWalksAndJumpsInGamePlayGC02) { WalkAndJump({"GamePlay_GC02", 2, "DesertCanyon"}); }

} // namespace
} // namespace gametest
