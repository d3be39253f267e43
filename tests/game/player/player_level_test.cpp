// The robot's weapons as a player meets them in the shipped gameplay scene
// (loaded directly: level index 4, three hunting robots straight ahead of the
// spawn point), driven only by the player's keys after the play button:
// strikes (1, 2) and the thrown hammer (3) hurt enemies through their damage
// receivers and the kills score; the tornado (T) lifts and wrecks what it
// meets; Tab and the right mouse button cycle the weapons. Frames are 0.05 s.
#include "tests/game/player/headless_run.h"

#include <algorithm>
#include <cmath>

namespace playertest {
namespace {

const std::string kScene = "GamePlay";
const std::string kBody = "PlayerRig/Vozododize";
const std::string kWeapons = "PlayerRig/Vozododize/Weapons";
const std::string kLooks = "PlayerRig/Vozododize/WeaponLooks";
const std::string kEnemies = "Levels/Level4/Step0/Robot";
const std::vector<std::string> kDt = {"--dt", "0.05"};
constexpr int kPlay = 12;    // the scene froze behind the play button at 0.5 s (frame 10)
constexpr int kFight = 60;   // the 2 s intro is over and the robots are out

Json At(int frame, Json action) {
    action["frame"] = frame;
    return action;
}
Json Key(int frame, bool down, const std::string& key) { return At(frame, {{down ? "key_down" : "key_up", key}}); }
// A key pressed at `frame` and let go two frames later.
void Press(std::vector<Json>& events, int frame, const std::string& key) {
    events.push_back(Key(frame, true, key));
    events.push_back(Key(frame + 2, false, key));
}

class LevelWeapons : public HeadlessGame {
  protected:
    GameRun Run(int frames, std::vector<Json> events) {
        events.insert(events.begin(), At(kPlay, {{"click", "Canvas/PlayPanel/Play"}}));
        const fs::path script = dir_ / ("script" + std::to_string(runs_) + ".json");
        Json list = Json::array();
        for (const Json& e : events) list.push_back(e);
        std::ofstream(script) << Json{{"events", list}}.dump();
        std::vector<std::string> args = {"--scene", kScene, "--frames", std::to_string(frames), "--seed", "7",
                                         "--input", script.string(), "--data-dir", (dir_ / "data").string()};
        args.insert(args.end(), kDt.begin(), kDt.end());
        GameRun r = ictest::RunGame(std::move(args), dir_, runs_++);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static std::string Label(const GameRun& r, const std::string& path) {
        Json f = r.Fields(path, "Text");
        return f.is_null() ? "<missing " + path + ">" : f["text"].get<std::string>();
    }
    static int Killed(const GameRun& r) { return r.Fields("GameManager", "GameManager")["Killed"].get<int>(); }
    static int Score(const GameRun& r) { return r.Fields("GameManager", "GameManager")["Score"].get<int>(); }
    // Hit points of enemy robot k (1-3); -1000 once it is gone.
    static int EnemyHP(const GameRun& r, int k) {
        Json f = r.Fields(kEnemies + std::to_string(k), "DamageManager");
        return f.is_null() ? -1000 : f["HP"].get<int>();
    }
    static bool EnemyDown(const GameRun& r, int k) {
        return !r.Active(kEnemies + std::to_string(k)) || EnemyHP(r, k) <= 0;
    }
    static std::vector<float> Pos(const GameRun& r, const std::string& path) { return r.Position(path); }
    // The enemy robot nearest to the robot (0 when none is out), and how far away it stands.
    static int Nearest(const GameRun& r, float& gap) {
        int best = 0;
        gap = 1e9f;
        for (int k = 1; k <= 3; ++k) {
            auto p = Pos(r, kEnemies + std::to_string(k));
            if (p.empty()) continue;
            const float d = Distance(p, Pos(r, kBody));
            if (d < gap) gap = d, best = k;
        }
        return best;
    }
    // Frames of sprinting (Left Shift, from kFight) that bring the robot to `stopAt` metres short of
    // enemy `k`, straight ahead of the spawn point, measured on a first run.
    int SprintFrames(int& k, float stopAt) {
        GameRun probe = Run(kFight + 40, {Key(kFight, true, "left shift")});
        float gap = 0;
        GameRun still = Run(kFight, {});
        k = Nearest(still, gap);
        EXPECT_GT(k, 0) << "no enemy robot out";
        if (k == 0) return 0;
        auto enemy = Pos(still, kEnemies + std::to_string(k));
        EXPECT_LT(std::abs(enemy[0] - Pos(still, kBody)[0]), 1.0f) << "the nearest robot is not straight ahead";
        const float ran = Distance(Pos(probe, kBody), Pos(still, kBody));
        EXPECT_GT(ran, 5.0f) << "the robot does not run";
        return int(40 * (gap - stopAt) / std::max(ran, 1.0f));
    }
};

TEST_F(LevelWeapons, StrikesFellTheEnemyNextToTheRobotAndTheKillScoresAndCounts) {
    int k = 0;
    const int run = SprintFrames(k, 2.2f);
    const int stop = kFight + run;
    std::vector<Json> events = {Key(kFight, true, "left shift"), Key(stop, false, "left shift")};
    for (int n = 0; n < 8; ++n) Press(events, stop + 4 + 12 * n, n % 2 ? "1" : "2");
    GameRun halfway = Run(stop + 4 + 12 * 2, events);
    EXPECT_LT(Distance(Pos(halfway, kBody), Pos(halfway, kEnemies + std::to_string(k))), 3.0f);
    EXPECT_EQ(Killed(halfway), 0);

    GameRun r = Run(stop + 4 + 12 * 8 + 20, events);
    EXPECT_TRUE(EnemyDown(r, k)) << "HP " << EnemyHP(r, k);
    EXPECT_GE(r.CountLog("ApplyDamage on 'Robot" + std::to_string(k) + "' by 'Vozododize'"), 2);
    EXPECT_EQ(Killed(r), 1);
    EXPECT_EQ(Score(r), 250);
    EXPECT_EQ(Label(r, "HUDCanvas/HUD/Kills/Value").substr(0, 2), "1/");
    // Each strike lands once on what it meets: two of 50 fell a robot of 100.
    EXPECT_LE(r.CountLog("ApplyDamage on 'Robot" + std::to_string(k) + "' by 'Vozododize'"), 2);
}

TEST_F(LevelWeapons, TheThrownHammerHitsTheEnemyAheadAndComesBackToTheHand) {
    int k = 0;
    const int run = SprintFrames(k, 10.0f);
    const int stop = kFight + run, throwAt = stop + 8;
    std::vector<Json> events = {Key(kFight, true, "left shift"), Key(stop, false, "left shift")};
    Press(events, throwAt, "3");
    const std::string enemy = kEnemies + std::to_string(k);
    // A throw at a robot 10 m away slows time to a fifth for 1.2 s of game time (120 frames).
    GameRun flying = Run(throwAt + 70, events);
    EXPECT_NEAR(flying.dump["time_scale"].get<float>(), 0.2f, 1e-5f);
    ASSERT_EQ(flying.LogLines("hammer threw: ").size(), 1u);
    auto hammer = Pos(flying, "Hammer");
    ASSERT_EQ(hammer.size(), 3u) << "the hammer is not out of the hand";
    EXPECT_GT(hammer[1], 0.6f) << "the hammer dropped to the ground";
    EXPECT_EQ(EnemyHP(flying, k), 50);
    EXPECT_EQ(flying.CountLog("ApplyDamage on 'Robot" + std::to_string(k) + "' by 'Vozododize'"), 1);

    GameRun back = Run(throwAt + 220, events);
    EXPECT_EQ(back.CountLog("hammer reset: "), 1);
    EXPECT_FALSE(back.Fields(kBody, "MeleeWeaponHandler")["HammerThrown"].get<bool>());
    EXPECT_NE(back.Object(kBody + "/Hips/Torso/ArmR/ForearmR/HandR/Hammer"), nullptr) << "not caught";
    EXPECT_EQ(EnemyHP(back, k), 50) << "one throw, one hit";
}

TEST_F(LevelWeapons, AThrowAtTheRobotsFarAheadSlowsTimeWithTheCameraOnTheHammerAndTimeComesBack) {
    // Thrown from the spawn point at the robots 15-35 m ahead: the hand is beside the robot's middle, the
    // enemies straight ahead of it. Slow motion lasts 1.2 s of game time, 24 frames at a fifth of 0.05 s.
    std::vector<Json> events;
    Press(events, kFight, "3");
    GameRun slow = Run(kFight + 20, events);
    ASSERT_EQ(slow.LogLines("hammer threw: ").size(), 1u);
    EXPECT_NEAR(slow.dump["time_scale"].get<float>(), 0.2f, 1e-5f);
    EXPECT_EQ(slow.Fields("PlayerRig/CameraRig", "FreeLookCam")["target"], "Hammer");

    GameRun after = Run(kFight + 140, events);
    EXPECT_NEAR(after.dump["time_scale"].get<float>(), 1.0f, 1e-6f);
    EXPECT_NE(after.Fields("PlayerRig/CameraRig", "FreeLookCam")["target"], "Hammer");
}

TEST_F(LevelWeapons, TheTornadoLiftsAndWrecksTheFirstEnemyItMeetsAndLeavesNoneInTheAir) {
    std::vector<Json> events;
    Press(events, kFight, "t");
    // The tornado goes out after the robot's throw at the robots ahead, which slows time for 120 frames.
    GameRun up = Run(kFight + 140, events);
    int lifted = 0;
    for (int k = 1; k <= 3; ++k)
        if (Pos(up, kEnemies + std::to_string(k))[1] > 20) lifted = k;
    ASSERT_GT(lifted, 0) << "no enemy lifted";

    GameRun r = Run(kFight + 240, events);
    EXPECT_TRUE(EnemyDown(r, lifted));
    EXPECT_EQ(Killed(r), 1);
    EXPECT_EQ(Score(r), 250);
    EXPECT_EQ(Label(r, "HUDCanvas/HUD/Kills/Value").substr(0, 2), "1/");
    for (int k = 1; k <= 3; ++k)
        if (k != lifted) {
            EXPECT_FALSE(EnemyDown(r, k)) << k;
            EXPECT_LT(Pos(r, kEnemies + std::to_string(k))[1], 1.0f) << "robot " << k << " left up in the air";
        }
    EXPECT_FALSE(r.Active(kBody + "/Tornado"));
}

TEST_F(LevelWeapons, TabAndTheRightButtonStepTheLauncherTheLookAndTheHudIconTogether) {
    const char* looks[] = {"Gun", "Rockets", "Shotgun", "Cannon"};
    std::vector<Json> events;
    // Tab, Tab, Tab, the right mouse button, Tab: round to the gun and on to the rockets.
    for (int n = 0; n < 5; ++n) {
        const int f = kFight + 6 * n;
        if (n == 3) {
            events.push_back(At(f, {{"pointer", {{"x", 640}, {"y", 360}, {"button", 1}, {"down", true}}}}));
            events.push_back(At(f + 2, {{"pointer", {{"x", 640}, {"y", 360}, {"button", 1}, {"down", false}}}}));
        } else {
            Press(events, f, "tab");
        }
    }
    // After the first Tab, after the right button (round to the gun) and after the last Tab.
    for (int n : {1, 4, 5}) {
        SCOPED_TRACE(n);
        GameRun r = Run(kFight + 6 * n - 2, events);
        const int current = n % 4;
        EXPECT_EQ(r.Fields(kWeapons, "WeaponController")["currentWeapon"], current);
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(r.Active("HUDCanvas/HUD/Weapons/Icon" + std::to_string(w)), w == current) << w;
            EXPECT_EQ(r.Active(kLooks + "/" + looks[w]), w == current) << looks[w];
        }
    }
}

} // namespace
} // namespace playertest
