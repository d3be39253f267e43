/*
 * Drives the input subsystem of a real engine with scripted events and looks at the result from
 * inside a behaviour. Run parses a script, applies the events due for the coming frame and then
 * ticks the engine; during the tick InputProbe reads the input and appends one row to a journal
 * shared by the process. The tests then compare the rows with the script. Act leaves out the
 * script and calls a single action, which is how its error texts are checked.
 */
#include "engine/core/input_script.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input_subsystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ic {
namespace {

namespace fs = std::filesystem;

// Records what a behaviour sees of the input in each Update.
struct Seen {
    int64_t frame;
    bool jumpDown, jumpHeld, spaceDown;
    float horizontal;
    int touches;
    // Only meaningful when touches is above 0; without a touch the probe stores Began as a filler.
    TouchPhase phase;
    bool pointerHeld;
};
std::vector<Seen>& Journal() {
    static std::vector<Seen> j;
    return j;
}

class InputProbe final : public Behaviour {
  public:
    void Update() override {
        const Input& in = Input::Get();
        Journal().push_back({Engine::Get().frameCount(), in.GetButtonDown("Jump"), in.GetButton("Jump"),
                             in.GetKeyDown("space"), in.GetAxis("Horizontal"), in.touchCount(),
                             in.touchCount() ? in.GetTouch(0).phase : TouchPhase::Began, in.GetMouseButton(0)});
    }
};

class InputSystemTest : public ::testing::Test {
  protected:
    // The probe type is registered before the scene that names it is loaded, and the subsystem is
    // initialised before the first tick. The engine owns the subsystem, so system is a plain
    // pointer that is valid only while the engine lives.
    void SetUp() override {
        Registry::Get().Component<InputProbe>("InputProbe");
        Log::SetStderrLevel(LogLevel::Error);
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        Journal().clear();
        engine = std::make_unique<Engine>();
        system = engine->AddSubsystem(std::make_unique<InputSubsystem>(*engine));
        std::string error;
        ASSERT_TRUE(system->Init(InputSystemDesc{.gamepads = false}, error)) << error;
        // Keeps the scripted pointer press from counting as a touch, since one test expects a held
        // pointer with no touches.
        Input::Get().SetMouseAsTouch(false);
        ASSERT_TRUE(engine->LoadSceneFromText(R"({"objects": [{"name": "P", "components": [{"type": "InputProbe"}]}]})",
                                              "test", error))
            << error;
    }
    // Injected input is dropped and space released while the engine still exists, and two more
    // frames run before it is destroyed.
    void TearDown() override {
        Input::Get().ClearInjected();
        Input::Get().InjectKey("space", false);
        engine->Tick(1.0f / 60);
        engine->Tick(1.0f / 60);
        engine.reset();
    }
    // Runs an input script of `frames` frames the way the headless runner does.
    void Run(const std::string& script, int frames) {
        // A failed assertion in here leaves only this helper, not the calling test, so callers
        // also check how many rows the journal has.
        InputScript s;
        std::string error;
        ASSERT_TRUE(s.Parse(script, "script.json", *engine, error)) << error;
        for (int64_t f = 1; f <= frames; ++f) {
            // The next Tick raises the frame number, so events are looked up for frameCount() + 1.
            // Before the second tick the count is 1, and an event for frame 2 is applied in time
            // for that frame's Update.
            ASSERT_TRUE(s.ApplyDue(*engine, engine->frameCount() + 1, engine->unscaledTime(), error)) << error;
            engine->Tick(1.0f / 60);
        }
    }
    bool Act(const std::string& action, const Json& value, std::string& error) {
        const Engine::ScriptAction* a = engine->FindScriptAction(action);
        // The comma expression stores the message and then returns false, so an unknown action
        // fails like a bad value does.
        if (!a) return error = "no action " + action, false;
        return (*a)(value, error);
    }

    std::unique_ptr<Engine> engine;
    InputSubsystem* system = nullptr;
};

// The script never mentions Jump; it follows from the space key through the shipped configuration.
// Pressed in frame 2 and released in frame 5, the key is held in frames 2, 3 and 4, but counts as
// newly down only in frame 2.
TEST_F(InputSystemTest, ScriptedKeyIsSeenDownInExactlyOneUpdate) {
    Run(R"({"events": [{"frame": 2, "key_down": "space"}, {"frame": 5, "key_up": "space"}]})", 6);
    ASSERT_EQ(Journal().size(), 6u);
    for (const Seen& s : Journal()) {
        EXPECT_EQ(s.jumpDown, s.frame == 2) << "frame " << s.frame;
        EXPECT_EQ(s.spaceDown, s.frame == 2) << "frame " << s.frame;
        EXPECT_EQ(s.jumpHeld, s.frame >= 2 && s.frame < 5) << "frame " << s.frame;
    }
}

TEST_F(InputSystemTest, ScriptedAxisButtonTouchAndPointer) {
    Run(R"({"events": [
      {"frame": 1, "axis": {"Horizontal": -1}},
      {"frame": 1, "button_down": "Jump"},
      {"frame": 2, "touch": {"id": 0, "phase": "Began", "x": 10, "y": 20}},
      {"frame": 3, "touch": {"id": 0, "phase": "Moved", "x": 15, "y": 20}},
      {"frame": 5, "touch": {"id": 0, "phase": "Ended", "x": 15, "y": 20}},
      {"frame": 6, "pointer": {"x": 5, "y": 5, "button": 0}},
      {"frame": 7, "axis": {"Horizontal": 0}},
      {"frame": 7, "button_up": "Jump"}
    ]})", 7);
    const auto& j = Journal();
    // One row per frame, so j[0] is frame 1 and j[6] is frame 7.
    ASSERT_EQ(j.size(), 7u);
    EXPECT_FLOAT_EQ(j[0].horizontal, -1);
    EXPECT_TRUE(j[0].jumpDown);
    EXPECT_TRUE(j[5].jumpHeld);
    EXPECT_FLOAT_EQ(j[5].horizontal, -1) << "held until changed";
    EXPECT_EQ(j[6].horizontal, 0);
    EXPECT_FALSE(j[6].jumpHeld);
    EXPECT_EQ(j[1].phase, TouchPhase::Began);
    EXPECT_EQ(j[2].phase, TouchPhase::Moved);
    // Frame 4 has no touch event, so the finger still down is reported as Stationary.
    EXPECT_EQ(j[3].phase, TouchPhase::Stationary);
    EXPECT_EQ(j[4].phase, TouchPhase::Ended);
    // The touch that ended in frame 5 is still seen there as Ended and is gone in frame 6.
    EXPECT_EQ(j[5].touches, 0);
    EXPECT_TRUE(j[5].pointerHeld);
}

TEST_F(InputSystemTest, BadActionValuesAreErrors) {
    struct Case {
        const char* action;
        const char* value;
        const char* message;
    };
    // The value column is JSON text: "5" is a number, while R"("foo")" is a string with its
    // quotes.
    const Case cases[] = {
        {"key_down", "5", "expected a key name"},
        {"key_up", R"("foo")", "unknown key name 'foo'"},
        {"button_down", R"("")", "expected a button name"},
        {"axis", R"({"Horizontal": "left"})", "axis 'Horizontal' needs a number"},
        {"axis", "[]", "expected {\"axis name\": value}"},
        {"touch", R"({"id": 0, "phase": "Wiggle", "x": 1, "y": 1})", "\"phase\" must be Began"},
        {"touch", R"({"id": -1, "phase": "Began", "x": 1, "y": 1})", "\"id\" must be a whole number"},
        {"touch", R"({"id": 0, "phase": "Began", "x": 1})", "missing \"y\""},
        {"pointer", R"({"x": 1, "y": 1, "button": 9})", "\"button\" must be 0..4"},
        {"pointer", R"({"x": "a", "y": 1})", "\"x\" must be a number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Act(c.action, Json::parse(c.value), error)) << c.action << " " << c.value;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.action << " " << c.value << ": " << error;
    }
}

// A second subsystem is initialised from a broken file beside the working one. Both act on the
// input behind Input::Get(), so a failed Init must not replace the configuration already there.
TEST_F(InputSystemTest, BrokenConfigurationIsRefusedWithFileAndPath) {
    fs::path root = fs::temp_directory_path() / ("ic_input_assets_" + std::to_string(getpid()));
    fs::create_directories(root);
    std::ofstream(root / "input.json") << R"({"axes": [{"name": "A", "positive": "foo"}]})";
    // Moves the shared asset root for the rest of this test; the next SetUp sets it back.
    Assets::SetRoot(root.string());
    InputSubsystem other(*engine);
    std::string error;
    EXPECT_FALSE(other.Init(InputSystemDesc{.gamepads = false}, error));
    // The error gives the path below the asset root, not the temporary folder.
    EXPECT_EQ(error, "input.json: axes[0].positive: unknown key name 'foo'");
    EXPECT_TRUE(Input::Get().HasButton("Jump")) << "the working configuration stays";
    fs::remove_all(root);
}

} // namespace
} // namespace ic
