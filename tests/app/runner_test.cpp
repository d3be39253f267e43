// Drives the game executable headless, as the automation contract says, and
// checks what its dump reports.
#include "tests/support/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using RunResult = ictest::GameRun;

class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ic_runner_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult Run(const std::string& args) {
        std::vector<std::string> argv = {"--data-dir", (dir_ / "data").string()};
        for (auto& w : ictest::Words(args)) argv.push_back(w);
        return ictest::RunGame(std::move(argv), dir_, runs_++);
    }

    std::string Fixture(const std::string& name) { return std::string(IC_SOURCE_DIR) + "/tests/app/fixtures/" + name; }
    fs::path dir_;
    int runs_ = 0;
};

TEST_F(Runner, ScriptedRunReportsItsStateInTheDump) {
    RunResult r = Run("--scene Sample --frames 60 --dt 0.025 --input " + Fixture("spin_then_stop.json"));
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(r.dump.is_object()) << r.output;
    EXPECT_EQ(r.dump["frames"], 60);
    EXPECT_NEAR(r.dump["time"].get<double>(), 1.5, 1e-6);
    EXPECT_EQ(r.dump["scene"]["name"], "Sample");
    EXPECT_EQ(r.dump["scene"]["build_index"], -1); // loaded by name, not in the build list
    for (const char* key : {"real_time", "time_scale", "prefs", "events", "log", "statics", "objects"})
        EXPECT_TRUE(r.dump.contains(key)) << key;
    const Json* box = r.Object("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->at("tag"), "Player");
    // 60 degrees per second for 30 frames of 0.025 s from 45 degrees; the speed is 0
    // from frame 31 and reversing 0 changes nothing.
    EXPECT_NEAR(box->at("rotation")[1].get<double>(), 45 + 60 * 0.75, 0.05);
    const Json& spinner = box->at("components")[1];
    EXPECT_EQ(spinner["type"], "Spinner");
    EXPECT_EQ(spinner["fields"]["degreesPerSecond"], 0.0);
}

TEST_F(Runner, BadInputIsRefusedWithANonZeroExitAndAMessage) {
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--scene Sample --frames 5 --input " + Fixture("broken_script.json"), "events[1]: unknown action 'jump_around'"},
        {"--scene " + Fixture("Broken.json") + " --frames 5", "object 'Box': field 'degreesPerSecnd': unknown field"},
        {"--scene " + Fixture("state_field.json") + " --frames 5",
         "state_field.json: object 'Match/Objectives': field 'fading': runtime state of ObjectiveHandler"},
        {"--scene NoSuchScene --frames 5", "no scene named 'NoSuchScene'"},
        {"--frames many", "--frames needs a whole number"},
    };
    for (auto& c : cases) {
        RunResult r = Run(c.args);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// --validate checks the files, then gets every gameplay scene's navigation mesh as a
// player's first frames do: built into the data folder's cache on the first run,
// loaded from it (no rebuild) on the next, and built again when the file is damaged.
TEST_F(Runner, ValidateChecksEveryPackagedSceneTemplateAndNavigationMesh) {
    const std::string data = (dir_ / "data").string();
    RunResult r = ictest::RunGame({"--validate", "--data-dir", data}, dir_, 0);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("0 with errors"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("navigation mesh of scene 'GamePlay"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("kept there now"), std::string::npos) << r.output;

    r = ictest::RunGame({"--validate", "--data-dir", data}, dir_, 1);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("current in"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("kept there now"), std::string::npos) << "a gameplay scene rebuilt its mesh\n" << r.output;

    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(data) / "navcache", ec))
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "ICNAVMSH damaged";
    r = ictest::RunGame({"--validate", "--data-dir", data}, dir_, 2);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("cached mesh not used"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("kept there now"), std::string::npos) << r.output;
}

} // namespace
