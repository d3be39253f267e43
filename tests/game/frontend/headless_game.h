// Runs the game executable headless on the real scene files with an input
// script, as a player would drive it, and reads back its dump.
#pragma once

#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace gametest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct GameRun {
    int code = -1;
    std::string output;
    Json dump;

    const Json* Object(const std::string& path) const {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // Fields of the first component of `type` on the object at `path` (null when missing).
    Json Fields(const std::string& path, const std::string& type) const {
        if (const Json* o = Object(path))
            for (auto& c : (*o)["components"])
                if (c["type"] == type) return c["fields"];
        return nullptr;
    }
    bool Active(const std::string& path) const {
        const Json* o = Object(path);
        return o && (*o)["active"].get<bool>();
    }
    std::string Scene() const { return dump["scene"]["name"].get<std::string>(); }
    Json Pref(const std::string& key) const { return dump["prefs"].contains(key) ? dump["prefs"][key] : Json(nullptr); }
    Json Global(const std::string& field) const { return dump["statics"]["GlobalScripts"][field]; }
    std::vector<std::string> Events() const { return dump["events"].get<std::vector<std::string>>(); }
    int CountLog(const std::string& needle) const {
        int n = 0;
        for (auto& l : dump["log"])
            if (l.get<std::string>().find(needle) != std::string::npos) ++n;
        return n;
    }
    bool HasLog(const std::string& needle) const { return CountLog(needle) > 0; }
};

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

    // `events` is the "events" array of an input script. No desktop session is
    // passed on, so links are never handed to a browser.
    GameRun Play(const std::string& args, const Json& events = Json::array()) {
        GameRun r;
        fs::path script = dir_ / "script.json";
        std::ofstream(script) << Json{{"events", events}}.dump();
        fs::path dump = dir_ / "dump.json";
        fs::remove(dump);
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(IC_GAME_BINARY) +
                          " --headless --data-dir '" + data().string() + "' --dump '" + dump.string() +
                          "' --input '" + script.string() + "' " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
        int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dump);
        if (in) r.dump = Json::parse(in, nullptr, false);
        return r;
    }

    static Json Click(double time, const std::string& path) { return {{"time", time}, {"click", path}}; }
    static Json ClickAt(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

    fs::path dir_;
};

} // namespace gametest
