// Runs the game executable headless and reads back what its dump shows. Shared
// by the game-level tests: they drive real scene files with an input script, as
// a player would, and assert on the dump.
#pragma once

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace ictest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct GameRun {
    int code = -1;
    std::string output; // stdout and stderr of the run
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
    bool HasComponent(const std::string& path, const std::string& type) const {
        return !Fields(path, type).is_null();
    }
    bool Active(const std::string& path) const {
        const Json* o = Object(path);
        return o && (*o)["active"].get<bool>();
    }
    std::vector<float> Position(const std::string& path) const {
        const Json* o = Object(path);
        if (!o) return {};
        return (*o)["position"].get<std::vector<float>>();
    }
    // Current state of an Animator's layer, from the animation section of the dump.
    std::string State(const std::string& animatorPath, int layer = 0) const {
        for (auto& a : dump["animation"])
            if (a["path"] == animatorPath) return a["layers"][layer]["state"];
        return {};
    }
    // The latest one-shots that played `clip` (oldest first): each with its `object` (null for a
    // clip at a point), `position`, `volume`, `spatial_blend` and `frame`.
    std::vector<Json> OneShots(const std::string& clip) const {
        std::vector<Json> out;
        for (auto& o : dump["audio"]["one_shots"])
            if (o["clip"] == clip) out.push_back(o);
        return out;
    }
    std::string Scene() const { return dump["scene"]["name"].get<std::string>(); }
    Json Pref(const std::string& key) const { return dump["prefs"].contains(key) ? dump["prefs"][key] : Json(nullptr); }
    Json Global(const std::string& field) const { return dump["statics"]["GlobalScripts"][field]; }
    std::vector<std::string> events() const { return dump["events"].get<std::vector<std::string>>(); }
    int CountLog(const std::string& needle) const {
        int n = 0;
        for (auto& l : dump["log"])
            if (l.get<std::string>().find(needle) != std::string::npos) ++n;
        return n;
    }
    bool HasLog(const std::string& needle) const { return CountLog(needle) > 0; }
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

// Starts the game with `args` (an argument vector: no shell reads them) plus
// `--headless --dump <dir>/dump<n>.json`, output into a file beside it. No
// desktop session is passed on, so links are never handed to a browser.
inline GameRun RunGame(std::vector<std::string> args, const fs::path& dir, int n) {
    GameRun r;
    const fs::path dump = dir / ("dump" + std::to_string(n) + ".json");
    const fs::path out = dir / ("out" + std::to_string(n) + ".txt");
    fs::remove(dump);
    args.insert(args.begin(), {IC_GAME_BINARY, "--headless", "--dump", dump.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream o(out);
    r.output.assign(std::istreambuf_iterator<char>(o), {});
    std::ifstream in(dump);
    if (in) r.dump = Json::parse(in, nullptr, false);
    return r;
}

// Splits "--scene A --frames 5" into words (the tests' argument texts hold no quotes).
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

} // namespace ictest
