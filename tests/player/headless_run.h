// Runs the game executable headless on a scene with an input script and reads
// its dump. The process is started with an argument vector (no shell).
#pragma once

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's environment.
extern char** environ;

namespace playertest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The code stays -1 when the process could not be started or did not end by exiting, for example
// on a signal. The dump stays null if no file was written.
struct GameRun {
    int code = -1;
    std::string output;
    Json dump;

    // Points into the dump, so it is good only while this GameRun lives unchanged. The dump must
    // hold an "objects" array.
    const Json* Object(const std::string& path) const {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // Fields of the first component of that type on the object, or null.
    Json Fields(const std::string& path, const std::string& type) const {
        if (const Json* o = Object(path))
            for (auto& c : (*o)["components"])
                if (c["type"] == type) return c["fields"];
        return nullptr;
    }
    bool HasComponent(const std::string& path, const std::string& type) const {
        // Reads null as absent, so it relies on each dumped component having "fields" that are not
        // null.
        return !Fields(path, type).is_null();
    }
    std::vector<float> Position(const std::string& path) const {
        const Json* o = Object(path);
        // The empty result makes Distance return 1e9, so a check for nearness fails instead of
        // reading past the end.
        if (!o) return {};
        return (*o)["position"].get<std::vector<float>>();
    }
    // An unknown animator gives an empty text, but the layer must exist.
    std::string State(const std::string& animatorPath, int layer = 0) const {
        for (auto& a : dump["animation"])
            if (a["path"] == animatorPath) return a["layers"][layer]["state"];
        return {};
    }
    // Counts lines, not matches: a line that holds the text twice adds one.
    int LogCount(const std::string& needle) const {
        int n = 0;
        for (auto& l : dump["log"])
            if (l.get<std::string>().find(needle) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> LogLines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : dump["log"])
            if (l.get<std::string>().rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

inline float Distance(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != 3 || b.size() != 3) return 1e9f;
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

class HeadlessGame : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together give each test its own directory, even when several
        // processes run at once.
        dir_ = fs::temp_directory_path() / ("ic_player_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Setting IC_KEEP to any value keeps the scripts, dumps and output for a look afterwards.
    void TearDown() override { if (!std::getenv("IC_KEEP")) fs::remove_all(dir_); }

    static std::string Fixture(const std::string& name) {
        return std::string(IC_SOURCE_DIR) + "/tests/player/fixtures/" + name + ".json";
    }

    // `scene` is a scene name or a fixture file path; `events` the script's events.
    GameRun Play(const std::string& scene, int frames, const std::vector<Json>& events = {}) {
        GameRun r;
        const fs::path script = dir_ / ("script" + std::to_string(runs_) + ".json");
        const fs::path dump = dir_ / ("dump" + std::to_string(runs_) + ".json");
        const fs::path out = dir_ / ("out" + std::to_string(runs_) + ".txt");
        // Numbered files let one test play several times. The data directory is the same for all
        // its runs, so a later run finds what an earlier one saved.
        ++runs_;
        Json list = Json::array();
        for (const Json& e : events) list.push_back(e);
        // The temporary stream closes here, so the script is complete before the game starts.
        std::ofstream(script) << Json{{"events", list}}.dump();
        std::vector<std::string> args = {IC_GAME_BINARY, "--headless", "--scene", scene, "--frames",
                                         std::to_string(frames), "--seed", "7", "--input", script.string(),
                                         "--data-dir", (dir_ / "data").string(), "--dump", dump.string()};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Has to follow the open above: error output then goes to the same file as standard
        // output.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            // The output and the dump are read only after the process has ended.
            waitpid(pid, &status, 0);
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        std::ifstream o(out);
        r.output.assign(std::istreambuf_iterator<char>(o), {});
        std::ifstream in(dump);
        // Parsing does not throw: bad JSON leaves a discarded value in the dump.
        if (in) r.dump = Json::parse(in, nullptr, false);
        return r;
    }

    fs::path dir_;
    int runs_ = 0;
};

} // namespace playertest
