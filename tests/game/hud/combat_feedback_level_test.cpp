// The hit feedback as a player meets it in the shipped gameplay scene (level
// index 4, hunting robots straight ahead of the spawn point), driven by the
// player's keys after the play button: a hammer strike on the robot next to
// the player puts up its damage and a health bar over it, and the strike that
// fells it puts up the kill's score ("+250"). Frames are 0.05 s.
#include "tests/game/player/headless_run.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace playertest;

const std::string kBody = "PlayerRig/Vozododize";
const std::string kEnemies = "Levels/Level4/Step0/Robot";
const std::string kHud = "HUDCanvas/HUD";
constexpr int kPlay = 12;  // the scene froze behind the play button at 0.5 s
constexpr int kFight = 60; // the intro is over and the robots are out

Json At(int frame, Json action) {
    action["frame"] = frame;
    return action;
}
Json Key(int frame, bool down, const std::string& key) { return At(frame, {{down ? "key_down" : "key_up", key}}); }

class HitFeedback : public HeadlessGame {
  protected:
    GameRun Run(int frames, std::vector<Json> events) {
        events.insert(events.begin(), At(kPlay, {{"click", "Canvas/PlayPanel/Play"}}));
        GameRun r = Play("GamePlay", frames, events, {"--dt", "0.05"});
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    Json Feedback(const GameRun& r) { return r.Fields(kHud, "CombatFeedback"); }
};

TEST_F(HitFeedback, AStrikeShowsItsDamageAndABarAndTheKillShowsItsScore) {
    // Where the nearest robot stands and how far a sprint carries the robot in 40 frames.
    GameRun still = Run(kFight, {});
    GameRun probe = Run(kFight + 40, {Key(kFight, true, "left shift")});
    Json f = Feedback(still);
    ASSERT_FALSE(f.is_null()) << "no CombatFeedback on the HUD";
    EXPECT_EQ(f["numbersShown"].get<int>(), 0);
    EXPECT_EQ(f["vignette"].get<float>(), 0.0f) << "the player is unhurt";
    int k = 0;
    float gap = 1e9f;
    for (int i = 1; i <= 3; ++i) {
        auto p = still.Position(kEnemies + std::to_string(i));
        if (p.empty()) continue;
        const float d = Distance(p, still.Position(kBody));
        if (d < gap) gap = d, k = i;
    }
    ASSERT_GT(k, 0) << "no enemy robot out";
    const float ran = Distance(probe.Position(kBody), still.Position(kBody));
    ASSERT_GT(ran, 5.0f) << "the robot does not run";
    const int stop = kFight + int(40 * (gap - 2.2f) / ran);

    const std::string hitLog = "ApplyDamage on 'Robot" + std::to_string(k) + "' by 'Vozododize'";
    std::vector<Json> events = {Key(kFight, true, "left shift"), Key(stop, false, "left shift"),
                                Key(stop + 4, true, "2"), Key(stop + 6, false, "2")};
    GameRun hit = Run(stop + 14, events);
    ASSERT_EQ(hit.CountLog(hitLog), 1) << "the strike did not land";
    // Sparks fly where the hammer meets the robot, and the impact is heard from there (the enemies'
    // shots spark on the player's robot, 2 m off).
    const auto enemy = hit.Position(kEnemies + std::to_string(k)), player = hit.Position(kBody);
    auto across = [](const std::vector<float>& a, const std::vector<float>& b) {
        return std::hypot(a[0] - b[0], a[2] - b[2]);
    };
    int sparks = 0;
    for (const Json& o : hit.dump["objects"])
        if (o["name"] == "HitSpark") {
            const auto at = o["position"].get<std::vector<float>>();
            sparks += across(at, enemy) < 1.0f && across(at, enemy) < across(at, player);
        }
    EXPECT_EQ(sparks, 1) << "no sparks where the hammer struck";
    const auto impact = hit.OneShots("sounds/hammer_impact.wav");
    ASSERT_EQ(impact.size(), 1u) << hit.dump["audio"]["one_shots"];
    EXPECT_LT(across(impact[0]["position"].get<std::vector<float>>(), enemy), 0.5f);
    f = Feedback(hit);
    EXPECT_EQ(f["numbersShown"].get<int>(), 1);
    EXPECT_EQ(f["lastNumber"].get<std::string>(), "50");
    EXPECT_EQ(f["barsShown"].get<int>(), 1) << "a bar over the hurt robot";
    EXPECT_EQ(f["scoresShown"].get<int>(), 0);
    EXPECT_EQ(f["scoresPutUp"].get<int>(), 0);

    // More strikes until it falls (a strike is lost while the robot reels from the enemies' fire).
    for (int n = 0; n < 6; ++n) {
        events.push_back(Key(stop + 16 + 12 * n, true, n % 2 ? "2" : "1"));
        events.push_back(Key(stop + 18 + 12 * n, false, n % 2 ? "2" : "1"));
    }
    GameRun kill = Run(stop + 16 + 12 * 6 + 10, events);
    ASSERT_EQ(kill.Fields("GameManager", "GameManager")["Score"].get<int>(), 250) << "the strikes did not fell it";
    f = Feedback(kill);
    EXPECT_EQ(f["scoresPutUp"].get<int>(), 1);
    EXPECT_EQ(f["lastScore"].get<std::string>(), "+250");
    EXPECT_EQ(f["barsShown"].get<int>(), 0) << "no bar over the fallen robot";
}

} // namespace
