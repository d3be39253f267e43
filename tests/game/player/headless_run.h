// Runs the game executable headless on a scene with an input script and reads
// its dump (through tests/support/game_run.h).
#pragma once

#include "tests/support/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace playertest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using ictest::Distance;
using ictest::GameRun;

class HeadlessGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ic_player_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { if (!std::getenv("IC_KEEP")) fs::remove_all(dir_); }

    static std::string Fixture(const std::string& name) {
        return std::string(IC_SOURCE_DIR) + "/tests/game/player/fixtures/" + name + ".json";
    }

    // `scene` is a scene name or a fixture file path; `events` the script's events;
    // `extra` more command-line options (such as "--dt", "0.05").
    GameRun Play(const std::string& scene, int frames, const std::vector<Json>& events = {},
                 const std::vector<std::string>& extra = {}) {
        const fs::path script = dir_ / ("script" + std::to_string(runs_) + ".json");
        Json list = Json::array();
        for (const Json& e : events) list.push_back(e);
        std::ofstream(script) << Json{{"events", list}}.dump();
        std::vector<std::string> args = {"--scene", scene, "--frames", std::to_string(frames), "--seed", "7",
                                         "--input", script.string(), "--data-dir", (dir_ / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ictest::RunGame(std::move(args), dir_, runs_++);
    }

    fs::path dir_;
    int runs_ = 0;
};

} // namespace playertest
