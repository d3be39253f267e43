// Runs the game executable headless on the real scene files with an input
// script, as a player would drive it, and reads back its dump.
#pragma once

#include "engine/prefs/prefs.h"
#include "tests/support/game_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

namespace gametest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using ictest::GameRun;

class HeadlessGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ic_game_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path data() const { return dir_ / "data"; }

    // Writes entries into the data folder's store before a run.
    void Seed(const std::map<std::string, std::variant<int, std::string>>& entries) {
        ic::Prefs p;
        p.Open(data());
        for (auto& [k, v] : entries) {
            if (auto i = std::get_if<int>(&v)) p.SetInt(k, *i);
            else p.SetString(k, std::get<std::string>(v));
        }
        p.Close();
    }

    // `events` is the "events" array of an input script.
    GameRun Play(const std::string& args, const Json& events = Json::array()) {
        fs::path script = dir_ / ("script" + std::to_string(runs_) + ".json");
        std::ofstream(script) << Json{{"events", events}}.dump();
        std::vector<std::string> argv = {"--data-dir", data().string(), "--input", script.string()};
        for (auto& w : ictest::Words(args)) argv.push_back(w);
        return ictest::RunGame(std::move(argv), dir_, runs_++);
    }

    static Json Click(double time, const std::string& path) { return {{"time", time}, {"click", path}}; }
    static Json ClickAt(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

    fs::path dir_;
    int runs_ = 0;
};

} // namespace gametest
