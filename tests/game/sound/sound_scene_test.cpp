// The music and the hammer's sounds in the shipped scenes, played headless at
// 20 frames a second: the main menu plays the menu theme; a level plays its
// environment's battle theme with the intensity layer risen (enemies stand
// near the spawn point) and, after the player presses 3, the hammer's throw
// sound plays where the hammer flies; T's tornado roars while it is out and V's
// transformation whirrs. The dump lists the sounds playing at the last frame.
#include "tests/game/frontend/headless_game.h"

namespace gametest {
namespace {

// The clips playing at the end of a run, by object path.
std::map<std::string, std::string> Playing(const GameRun& r) {
    std::map<std::string, std::string> out;
    for (auto& p : r.dump["audio"]["playing"]) out[p["object"]] = p["clip"];
    return out;
}

TEST_F(HeadlessGame, TheMainMenuPlaysTheMenuTheme) {
    GameRun r = Play("--headless --scene Mainmenu_GC02 --dt 0.05 --frames 4");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto playing = Playing(r);
    EXPECT_EQ(playing.count("Music/Theme") ? playing.at("Music/Theme") : "", "music/menu.wav") << r.dump["audio"];
    EXPECT_EQ(playing.count("Music/Intensity") ? playing.at("Music/Intensity") : "", "music/menu_intensity.wav");
    EXPECT_EQ(r.Fields("Music", "MusicPlayer")["level"], 0.0) << "no fight in the menu";
}

TEST_F(HeadlessGame, ALevelPlaysItsEnvironmentsBattleThemeAndTheHammerThrowSoundsAsTheHammerLeaves) {
    struct Case {
        int environment;
        const char* root;
        const char* theme;
    };
    // Play pressed at frame 12, the intro over 2 s later; 3 pressed at frame 70, the hammer leaves
    // the hand some 0.7 s later.
    const Json script = Json::array({ClickAt(12, "Canvas/PlayPanel/Play"), Json{{"frame", 70}, {"key_down", "3"}},
                                     Json{{"frame", 72}, {"key_up", "3"}}});
    for (const Case c : {Case{0, "DayCity", "music/battle_city.wav"}, Case{2, "DesertCanyon", "music/battle_open.wav"}}) {
        SCOPED_TRACE(c.root);
        Seed({{"Enviroment", c.environment}});
        GameRun r = Play("--headless --scene GamePlay --dt 0.05 --frames 90", script);
        ASSERT_EQ(r.code, 0) << r.output;
        const auto playing = Playing(r);
        const std::string music = std::string(c.root) + "/Music";
        EXPECT_EQ(playing.count(music + "/Theme") ? playing.at(music + "/Theme") : "", c.theme) << r.dump["audio"];
        EXPECT_TRUE(playing.count(music + "/Intensity"));
        const Json player = r.Fields(music, "MusicPlayer");
        EXPECT_TRUE(player["fighting"].get<bool>()) << "enemies stand within 45 m of the spawn point";
        EXPECT_GT(player["level"].get<float>(), 0.9f) << "the intensity layer rose over the 3 s of play";
        EXPECT_NEAR(r.Fields(music + "/Intensity", "AudioSource")["volume"].get<float>(),
                    player["level"].get<float>() * player["volume"].get<float>(), 1e-4f);

        ASSERT_EQ(r.LogLines("hammer threw: ").size(), 1u);
        EXPECT_EQ(playing.count("Hammer") ? playing.at("Hammer") : "", "sounds/hammer_throw.wav")
            << "the hammer, out of the hand, sounds its throw";
        EXPECT_EQ(r.Fields("Hammer", "AudioSource")["spatialBlend"], 1.0) << "heard where the hammer is";
    }
}

TEST_F(HeadlessGame, ThePlayersTornadoAndTransformationSoundAsTheyHappen) {
    struct Case {
        const char* key;
        int frames;
        const char* object;
        const char* clip;
    };
    // Play pressed at frame 12, the intro over 2 s later, the key pressed at frame 70. The tornado goes
    // out 1 s after T (slow motion stretches that to some 40 frames) and roars while it is out; V shows the
    // transformation model at once.
    for (const Case c : {Case{"t", 120, "PlayerRig/Vozododize/Tornado", "sounds/tornado.wav"},
                         Case{"v", 80, "GameManager/TransformationModel", "sounds/transform.wav"}}) {
        SCOPED_TRACE(c.key);
        const Json script = Json::array({ClickAt(12, "Canvas/PlayPanel/Play"), Json{{"frame", 70}, {"key_down", c.key}},
                                         Json{{"frame", 72}, {"key_up", c.key}}});
        GameRun r = Play("--headless --scene GamePlay --dt 0.05 --frames " + std::to_string(c.frames), script);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_TRUE(r.Active(c.object));
        const auto playing = Playing(r);
        EXPECT_EQ(playing.count(c.object) ? playing.at(c.object) : "", c.clip) << r.dump["audio"];
        EXPECT_EQ(r.Fields(c.object, "AudioSource")["spatialBlend"], 1.0) << "heard where it happens";
    }
}

} // namespace
} // namespace gametest
