/*
 * Runs scenes with audio components through a real engine and checks what they make the audio
 * server do. The fixture builds an engine with a silent AudioSubsystem, loads scene JSON written
 * in the test and moves time on by ticks of 1/60 s, so the length of a sound is counted in ticks
 * and not waited for. Results are read from the components, from the shared AudioServer::Get() or
 * from the engine's dump. The server, the asset root and the asset cache outlive a single test, so
 * the fixture sets up the assets before each test and shuts the server down after it.
 */
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_subsystem.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ic {
namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 60.0f;

class AudioComponents : public ::testing::Test {
  protected:
    void SetUp() override {
        // Scenes name their component types as text, so the types have to be registered before one
        // is loaded.
        RegisterAudioTypes();
        Log::SetStderrLevel(LogLevel::Error);
        // One test points the root at a temporary folder, so it is set again here. Emptying the
        // cache keeps a clip read under another root from being handed out.
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        Assets::ClearCache();
        engine = std::make_unique<Engine>();
        engine->AddSubsystem(std::make_unique<AudioSubsystem>(*engine, AudioServerDesc{.silent = true}));
    }
    void TearDown() override {
        // The engine and its objects go first, while the server is still up. The pause belongs to
        // the shared server and not to the engine, so it is lifted here or it could hold the
        // sounds of the next test.
        engine.reset();
        AudioServer::Get().SetPaused(false);
        AudioServer::Get().Shutdown();
        Assets::ClearCache();
    }
    // A failed load returns false and leaves its reason in `error`, which the tests print or
    // search.
    bool Load(const std::string& text) { return engine->LoadSceneFromText(text, "test", error); }
    void Ticks(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine->Tick(dt);
    }
    // The path must name an object of the loaded scene, because the result of Find is used at
    // once.
    AudioSource* Source(const char* path) { return engine->Find(path)->GetComponent<AudioSource>(); }

    std::unique_ptr<Engine> engine;
    std::string error;
};

TEST_F(AudioComponents, PlayOnAwakeSoundRunsForItsLengthInRealTime) {
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Speaker", "position": [3, 0, 0], "components": [{"type": "AudioSource", "fields": {
         "clip": "sounds/hit.wav", "volume": 0.5, "spatialBlend": 1}}]},
      {"name": "Quiet", "components": [{"type": "AudioSource", "fields": {
         "clip": "sounds/hit.wav", "playOnAwake": false}}]}
    ]})")) << error;
    AudioSource* s = Source("Speaker");
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(Source("Quiet")->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    // With a time scale of 0, game time stands still and the clip can end by the unscaled dt
    // alone: 10 ticks are 0.167 s, short of 0.18 s, and the 11th makes 0.183 s.
    engine->timeScale = 0; // sounds follow real time, not game time
    Ticks(10);             // hit.wav is 0.18 s long
    EXPECT_TRUE(s->isPlaying());
    Ticks(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioComponents, SourcesAndListenerFollowTheirObjects) {
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Engine", "position": [1, 2, 3], "components": [{"type": "AudioSource", "fields": {
         "clip": "sounds/engine_loop.wav", "loop": true}}]},
      {"name": "Camera", "position": [0, 5, -10], "rotation": [0, 90, 0], "components": [{"type": "AudioListener"}]}
    ]})")) << error;
    // Positions reach the server during a tick, so one tick comes before each reading.
    Ticks(1);
    AudioServer& server = AudioServer::Get();
    AudioSource* s = Source("Engine");
    EXPECT_EQ(server.GetPosition(s->handle()), Vec3(1, 2, 3));
    EXPECT_EQ(server.ListenerPosition(), Vec3(0, 5, -10));
    engine->Find("Engine")->transform().setPosition({7, 0, 0});
    Ticks(1);
    EXPECT_EQ(server.GetPosition(s->handle()), Vec3(7, 0, 0));
    Ticks(120);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip keeps playing";
}

TEST_F(AudioComponents, DisablingStopsAndSettingsAreClamped) {
    // A scene file out of range is refused; code that sets them is clamped.
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Door", "components": [{"type": "AudioSource", "fields": {
         "clip": "sounds/door.wav", "pitch": 7}}]}]})"));
    EXPECT_NE(error.find("object 'Door': field 'pitch': 7 is out of range (0 to 3)"), std::string::npos) << error;
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Door", "components": [{"type": "AudioSource", "fields": {
         "clip": "sounds/door.wav", "pitch": 3, "volume": 0}}]}
    ]})")) << error;
    AudioSource* s = Source("Door");
    // The setters pull a value to the nearest bound: 7 becomes 3 and -1 becomes 0. A volume of 0
    // mutes the sound but does not end it, so isPlaying() stays true.
    s->setPitch(7);
    s->setVolume(-1);
    EXPECT_FLOAT_EQ(s->pitch(), 3.0f);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    EXPECT_TRUE(s->isPlaying());
    GameObject* door = engine->Find("Door");
    door->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    door->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake runs again when enabled";

    // With play on awake off, the sound heard after the clip change can come from Play() alone.
    s->setPlayOnAwake(false);
    s->setClip(AudioClipRef("sounds/click.wav"));
    EXPECT_FALSE(s->isPlaying()) << "a new clip stops the old one";
    s->Play();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioComponents, OneShotsAndClipsAtAPoint) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Gun", "components": [{"type": "AudioSource",
      "fields": {"playOnAwake": false}}]}]})")) << error;
    AudioSource* s = Source("Gun");
    s->PlayOneShot(AudioClipRef("sounds/click.wav"));
    AudioSource::PlayClipAtPoint(AudioClipRef("sounds/explosion.wav"), {0, 0, 20});
    // Neither sound is the source's own clip, so the source reports silence while the server
    // counts two.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioServer::Get().playingCount(), 2);
    // Two ticks are 0.033 s, just past the click. The 72 after them make 74, or 1.23 s, past the
    // explosion's 1.2 s.
    Ticks(2);
    EXPECT_EQ(AudioServer::Get().playingCount(), 1); // the click is 0.03 s
    Ticks(72);
    EXPECT_EQ(AudioServer::Get().playingCount(), 0);
}

TEST_F(AudioComponents, GlobalPauseHoldsEverySound) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource",
      "fields": {"clip": "sounds/hit.wav"}}]}]})")) << error;
    AudioListener::SetPause(true);
    // 100 ticks are 1.67 s, about nine times the clip. After the pause it still needs its full 11
    // ticks, so none of the paused time was counted.
    Ticks(100);
    EXPECT_TRUE(Source("S")->isPlaying());
    AudioListener::SetPause(false);
    Ticks(11);
    EXPECT_FALSE(Source("S")->isPlaying());
}

TEST_F(AudioComponents, MissingClipIsASceneError) {
    EXPECT_FALSE(Load(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource",
      "fields": {"clip": "sounds/nope.wav"}}]}]})"));
    EXPECT_NE(error.find("object 'S': field 'clip': missing audio clip 'sounds/nope.wav'"), std::string::npos)
        << error;
}

// A clip that is there but cannot be parsed lets the scene load and leaves the source silent,
// unlike a missing file, which fails the load.
TEST_F(AudioComponents, BrokenClipIsLoggedAndSilent) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("ic_audio_assets_" + std::to_string(getpid()));
    fs::create_directories(root / "sounds");
    {
        std::ifstream in(std::string(IC_SOURCE_DIR) + "/assets/sounds/hit.wav", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // Half the bytes keep the RIFF header but not the length it announces. The output stream
        // is a temporary, so the file is flushed and closed at the end of this statement, before
        // the scene reads it.
        std::ofstream(root / "sounds/cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    Assets::SetRoot(root.string());
    Log::ClearLines();
    ASSERT_TRUE(Load(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource",
      "fields": {"clip": "sounds/cut.wav"}}]}]})")) << error;
    EXPECT_FALSE(Source("S")->isPlaying());
    bool logged = false;
    for (const std::string& line : Log::Lines())
        logged = logged || line.find("sounds/cut.wav: truncated file") != std::string::npos;
    EXPECT_TRUE(logged);
    fs::remove_all(root);
}

TEST_F(AudioComponents, DumpListsWhatIsPlaying) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Robot", "children": [{"name": "Feet", "components": [
      {"type": "AudioSource", "fields": {"clip": "sounds/robot_move.wav", "loop": true}}]}]}]})")) << error;
    Ticks(1);
    Json dump = engine->BuildDump();
    ASSERT_TRUE(dump.contains("audio")) << dump.dump();
    EXPECT_EQ(dump["audio"]["output"], "silent");
    ASSERT_EQ(dump["audio"]["playing"].size(), 1u);
    EXPECT_EQ(dump["audio"]["playing"][0]["object"], "Robot/Feet");
    EXPECT_EQ(dump["audio"]["playing"][0]["clip"], "sounds/robot_move.wav");
}

TEST_F(AudioComponents, DumpListsTheLatestOneShotsWithTheirSourceAndFrame) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Dialog", "position": [1, 2, 3], "components": [
      {"type": "AudioSource", "fields": {"playOnAwake": false, "volume": 0.5}}]}]})")) << error;
    Ticks(2);
    Source("Dialog")->PlayOneShot(AudioClipRef("sounds/hit.wav"), 0.5f);
    AudioSource::PlayClipAtPoint(AudioClipRef("sounds/robot_move.wav"), Vec3(7, 0, -4), 0.8f);
    // No tick lies between the shots and the dump, so the frame they recorded is still the current
    // one. The newest shot is last, and counting from the end ignores shots left by earlier tests.
    Json shots = engine->BuildDump()["audio"]["one_shots"];
    ASSERT_GE(shots.size(), 2u) << shots;
    const Json& fromSource = shots[shots.size() - 2];
    EXPECT_EQ(fromSource["clip"], "sounds/hit.wav");
    EXPECT_EQ(fromSource["object"], "Dialog");
    EXPECT_EQ(fromSource["position"], Json::array({1.0, 2.0, 3.0}));
    // The source's volume times the scale of the shot: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(fromSource["volume"].get<float>(), 0.25f);
    EXPECT_EQ(fromSource["frame"], engine->frameCount());
    const Json& atPoint = shots.back();
    EXPECT_EQ(atPoint["clip"], "sounds/robot_move.wav");
    EXPECT_TRUE(atPoint["object"].is_null());
    EXPECT_EQ(atPoint["position"], Json::array({7.0, 0.0, -4.0}));
    EXPECT_EQ(atPoint["spatial_blend"], 1.0);
    // Only the latest are kept.
    for (int i = 0; i < 80; ++i) Source("Dialog")->PlayOneShot(AudioClipRef("sounds/hit.wav"));
    EXPECT_EQ(engine->BuildDump()["audio"]["one_shots"].size(), AudioSource::kOneShotsKept);
}

} // namespace
} // namespace ic
