// Enemy jets in the shipped gameplay scene, reached through the level button
// as a player would: content 3 ("Enemy is Controlling the Sky with jets"). A
// player who stands still is attacked pass after pass and no jet dies on its
// own; a player who holds the trigger shoots jets down and the kills count.
#include "tests/game/frontend/headless_game.h"

#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr const char* kDt = "0.05";
constexpr int kButton = 3;   // the level button, on the level selection screen
constexpr int kPlay = 230;   // the level has loaded (ten seconds) and waits behind the play button
constexpr int kIntro = 60;   // the intro fly-over (3 s) before the jets take off
const std::vector<std::string> kJets = {"Levels/Level3/Step0/Jet1", "Levels/Level3/Step0/Jet2",
                                        "Levels/Level3/Step0/Jet3", "Levels/Level3/Step0/Jet4"};

class JetsScene : public HeadlessGame {
  protected:
    // Level `button` of group 1 (by default 4: level index 3, content 3) in
    // environment `env`, played for `seconds` after the intro with the events of `more`.
    GameRun PlayJets(int env, float seconds, const Json& more = Json::array(), int button = 4) {
        Seed({{"Tank1", 10}, {"Enviroment", env}});
        Json script = Json::array({ClickAt(kButton, "Canvas/LevelPanel/Level" + std::to_string(button)),
                                   ClickAt(kPlay, "Canvas/PlayPanel/Play")});
        for (auto& e : more) script.push_back(e);
        const int frames = kPlay + kIntro + int(seconds / 0.05f);
        GameRun r = Play("--scene LevelSelection1 --dt " + std::string(kDt) + " --frames " + std::to_string(frames), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static int JetsAlive(const GameRun& r) {
        int n = 0;
        for (const std::string& j : kJets) n += r.Object(j) != nullptr;
        return n;
    }
    static int PlayerHP(const GameRun& r) { return r.dump["statics"]["DamageManager"]["PlayerHP"].get<int>(); }
};

TEST_F(JetsScene, APlayerStandingStillIsAttackedPassAfterPassAndNoJetDiesOnItsOwn) {
    // The city (buildings round the arena) and the open canyon.
    for (int env : {0, 2}) {
        GameRun r = PlayJets(env, 45);
        ASSERT_EQ(r.Scene().rfind("GamePlay", 0), 0u) << env;
        ASSERT_TRUE(r.Active("Levels/Level3")) << env;
        EXPECT_EQ(JetsAlive(r), 4) << env;
        for (const std::string& j : kJets)
            if (r.Object(j)) EXPECT_EQ(r.Fields(j, "DamageManager")["HP"], 200) << env << " " << j;
        // Each jet roars as it flies, heard from where it is (fading with distance).
        std::map<std::string, std::string> playing;
        for (auto& p : r.dump["audio"]["playing"]) playing[p["object"]] = p["clip"];
        for (const std::string& j : kJets) {
            EXPECT_EQ(playing.count(j) ? playing.at(j) : "", "sounds/jet_pass.wav") << env << " " << j;
            EXPECT_EQ(r.Fields(j, "AudioSource")["spatialBlend"], 1.0) << env << " " << j;
        }
        EXPECT_LT(PlayerHP(r), 4000 - 3 * 60) << env; // rockets, pass after pass
        // Each rocket's launch is heard from the jet that fires it, far off the player.
        const auto launches = r.OneShots("sounds/rocket_launch.wav");
        ASSERT_FALSE(launches.empty()) << env << " " << r.dump["audio"]["one_shots"];
        const auto me = r.Position("PlayerRig/Vozododize");
        for (const Json& l : launches) {
            EXPECT_EQ(l["spatial_blend"], 1.0) << env;
            EXPECT_GT(ictest::Distance(l["position"].get<std::vector<float>>(), me), 15.0f) << env;
        }
        EXPECT_GT(PlayerHP(r), 0) << env;
        EXPECT_EQ(r.Fields("Objectives", "ObjectiveHandler")["Enemies"], 4) << env;
        EXPECT_EQ(r.Fields("GameManager", "GameManager")["Killed"], 0) << env;
        // Not thrown about: still on his spawn point.
        std::vector<float> at = r.Position("PlayerRig/Vozododize"), spawn = r.Position("SpawnPoints/Spawn3");
        ASSERT_EQ(at.size(), 3u);
        EXPECT_LT(std::hypot(at[0] - spawn[0], at[2] - spawn[2]), 2.0f) << env;
        EXPECT_LT(std::abs(at[1] - spawn[1]), 1.5f) << env;
    }
}

TEST_F(JetsScene, JetsPassOverTheRobotsOfAMixedLevelWithoutCrashingIntoThem) {
    // Level 1 (content 0): robots stand and walk in front of the player, under the passes.
    GameRun r = PlayJets(2, 40, Json::array(), 1);
    ASSERT_TRUE(r.Active("Levels/Level0"));
    for (const char* j : {"Levels/Level0/Step0/Jet1", "Levels/Level0/Step0/Jet2", "Levels/Level0/Step0/Jet3"}) {
        ASSERT_NE(r.Object(j), nullptr) << j;
        EXPECT_EQ(r.Fields(j, "DamageManager")["HP"], 200) << j;
    }
    EXPECT_LT(PlayerHP(r), 4000);
}

TEST_F(JetsScene, HoldingTheTriggerAsTheJetsComeInShootsThemDownAndTheKillsCount) {
    // In the canyon, facing along it where the passes come in: Left Ctrl held from the end of the intro.
    GameRun r = PlayJets(2, 60, Json::array({{{"frame", kPlay + kIntro}, {"key_down", "left ctrl"}}}));
    const int killed = r.Fields("GameManager", "GameManager")["Killed"].get<int>();
    EXPECT_GE(killed, 2);
    EXPECT_EQ(JetsAlive(r), 4 - killed); // every jet gone is one the player shot
    EXPECT_EQ(r.Fields("GameManager", "GameManager")["Score"], 250 * killed);
    EXPECT_EQ(r.Fields("Objectives", "ObjectiveHandler")["Enemies"], 4 - killed);
}

} // namespace
} // namespace gametest
