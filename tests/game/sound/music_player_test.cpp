// The music player in a small scene ticked at 60 frames a second: both layers
// start on the music channel, the intensity layer fades in while an enemy is
// near or after a strike and out after, at its rates whatever the time scale,
// the look for enemies runs a few times a second rather than every frame, and
// the player's stored music volume scales the music channel and not the
// effects.
#include "engine/audio/audio_server.h"
#include "game/frontend/game_settings.h"
#include "game/hud/music_player.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Robot", "tag": "Player", "position": [0, 0, 0]},
  {"name": "Enemy", "tag": "Enemy", "position": [0, 0, 100]},
  {"name": "Music", "components": [{"type": "MusicPlayer", "fields": {
     "theme": "Music/Theme", "intensity": "Music/Intensity", "volume": 0.8, "fadeIn": 0.5, "fadeOut": 0.25,
     "enemyRange": 30, "fightHold": 2, "scanInterval": 0}}],
   "children": [
     {"name": "Theme", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/ui_click.wav", "playOnAwake": false}}]},
     {"name": "Intensity", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/ui_click.wav", "playOnAwake": false}}]}]}
]})";

class MusicFixture : public GameFixture {
  protected:
    void TearDown() override {
        ic::Time::setTimeScale(1);
        GameFixture::TearDown();
    }
    ic::AudioSource* Layer(const char* name) {
        ic::GameObject* o = engine_->Find(std::string("Music/") + name);
        return o ? o->GetComponent<ic::AudioSource>() : nullptr;
    }
    game::MusicPlayer* Player() { return Find<game::MusicPlayer>(); }
};

TEST_F(MusicFixture, TheIntensityLayerRisesWhileAnEnemyIsNearOrAfterAStrikeAndFallsAfter) {
    Load(kScene, 2);
    ic::AudioSource* theme = Layer("Theme");
    ic::AudioSource* intensity = Layer("Intensity");
    ASSERT_TRUE(theme && intensity && Player());
    for (ic::AudioSource* s : {theme, intensity}) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(s->music()) << "on the music channel";
        EXPECT_TRUE(s->loop());
    }
    EXPECT_FLOAT_EQ(theme->volume(), 0.8f);
    EXPECT_FLOAT_EQ(intensity->volume(), 0) << "the enemy at 100 m is beyond the 30 m range";

    // The enemy comes within range: 0.5 a second up, also in slow motion (real time counts).
    ic::Time::setTimeScale(0.2f);
    engine_->Find("Enemy")->transform().setPosition({0, 0, 20});
    Tick(60);
    EXPECT_TRUE(Player()->fighting);
    EXPECT_NEAR(Player()->level, 0.5f, 0.02f);
    EXPECT_NEAR(intensity->volume(), 0.8f * Player()->level, 1e-5f);
    Tick(120);
    EXPECT_FLOAT_EQ(Player()->level, 1) << "full, and no further";

    // It leaves: 0.25 a second down, to silence and no further.
    engine_->Find("Enemy")->transform().setPosition({0, 0, 31});
    Tick(60);
    EXPECT_FALSE(Player()->fighting);
    EXPECT_NEAR(Player()->level, 0.75f, 0.02f);
    Tick(240);
    EXPECT_FLOAT_EQ(intensity->volume(), 0);

    // A strike (as the hammer reports it) keeps the fight on for fightHold seconds.
    game::MusicPlayer::NoteFight();
    Tick(60);
    EXPECT_TRUE(Player()->fighting);
    EXPECT_NEAR(Player()->level, 0.5f, 0.02f);
    Tick(66);
    EXPECT_FALSE(Player()->fighting) << "2 s after the strike";
    EXPECT_FLOAT_EQ(theme->volume(), 0.8f) << "the theme itself never fades";
}

TEST_F(MusicFixture, EnemiesAreLookedForFourTimesASecondAndOneThatComesNearIsHeardWithinAQuarterSecond) {
    std::string scene = kScene;
    scene.replace(scene.find("\"scanInterval\": 0"), 17, "\"scanInterval\": 0.25");
    Load(scene, 1);
    ASSERT_TRUE(Player());
    const int before = Player()->scans;
    Tick(60);
    EXPECT_GE(Player()->scans - before, 3) << "one second of frames";
    EXPECT_LE(Player()->scans - before, 5) << "one second of frames";
    EXPECT_FALSE(Player()->fighting);

    engine_->Find("Enemy")->transform().setPosition({0, 0, 20});
    Tick(16);
    EXPECT_TRUE(Player()->fighting) << "a quarter second after the enemy came within range";
    Tick(60);
    // Seen within the first 16 frames, rising 0.5 a second from then on.
    EXPECT_GE(Player()->level, 0.49f);
    EXPECT_LE(Player()->level, 0.64f);
}

TEST_F(MusicFixture, TheStoredMusicVolumeScalesTheMusicChannelAndNotTheEffects) {
    Load(kScene, 1);
    ic::AudioServer& server = ic::AudioServer::Get();
    struct Case {
        int music, effects;
    };
    for (const Case c : {Case{40, 100}, Case{0, 70}, Case{100, 0}}) {
        SCOPED_TRACE(c.music);
        ic::PlayerPrefs::SetInt(game::settings_keys::kMusicVolume, c.music);
        ic::PlayerPrefs::SetInt(game::settings_keys::kEffectsVolume, c.effects);
        game::GameSettings::Load().Apply();
        EXPECT_FLOAT_EQ(server.ChannelVolume(ic::AudioChannel::Music), c.music / 100.0f);
        EXPECT_FLOAT_EQ(server.ChannelVolume(ic::AudioChannel::Effects), c.effects / 100.0f);
        EXPECT_TRUE(Layer("Theme")->music() && Layer("Intensity")->music()) << "both layers follow the music volume";
    }
}

} // namespace
} // namespace gametest
