/*
 * Holds the process-wide quit flag and works out the folders the program reads from and writes to.
 * The folder lookups share one Folders object: the assets lookup runs once and is remembered,
 * while the data folder is worked out again on every call. Overrides therefore act on later calls,
 * so --data-dir has to be applied before the data folder is first used.
 */
#include "engine/platform/platform.h"

#include "engine/platform/platform_log.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ic {

namespace {

std::atomic<bool> quitRequested{false};

struct Folders {
    // Tells "not looked up yet" from "looked up, nothing found"; both have an empty assets string.
    bool assetsResolved = false;
    std::string assets;
    std::string dataOverride;
};

Folders& State() {
    static Folders folders;
    return folders;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return !path.empty() && fs::is_directory(path, ec);
}

// Works on the text alone, so symlinks are not resolved: "/opt/game/bin/../assets/" becomes
// "/opt/game/assets". A lone "/" is kept.
std::string Normal(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string FindAssets() {
    if (const char* env = std::getenv("IC_ASSETS_DIR"); env && *env) {
        if (IsDirectory(env)) return Normal(env);
        // A bad override is not fatal; the search goes on with the other places.
        platform_log::Warning(std::string("IC_ASSETS_DIR is not a folder: ") + env);
    }
    std::string exe = ExecutableDir();
    // With an empty folder the candidate would be a plain "../assets", which depends on the
    // working directory.
    if (!exe.empty()) {
        for (const char* rel : {"../assets"}) {
            fs::path candidate = fs::path(exe) / rel;
            if (IsDirectory(candidate.string())) return Normal(candidate);
        }
    }
#ifdef IC_SOURCE_ASSETS_DIR
    if (IsDirectory(IC_SOURCE_ASSETS_DIR)) return Normal(IC_SOURCE_ASSETS_DIR);
#endif
    platform_log::Error("no assets folder found (set IC_ASSETS_DIR)");
    return {};
}

} // namespace

void RequestQuit() { quitRequested = true; }
bool IsQuitRequested() { return quitRequested; }
void ClearQuitRequest() { quitRequested = false; }

std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

const std::string& AssetsDir() {
    Folders& s = State();
    if (!s.assetsResolved) {
        s.assets = FindAssets();
        // Set even when nothing was found, so a failed search is neither repeated nor logged
        // again.
        s.assetsResolved = true;
    }
    return s.assets;
}

void SetAssetsDir(const std::string& dir) {
    Folders& s = State();
    s.assets = dir.empty() ? std::string() : Normal(dir);
    s.assetsResolved = !dir.empty();
}

std::string DataDirPath() {
    const Folders& s = State();
    if (!s.dataOverride.empty()) return s.dataOverride;
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return Normal(fs::path(xdg) / "ironclash");
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return Normal(fs::path(home) / ".local/share/ironclash");
    return {};
}

std::string DataDir() {
    std::string dir = DataDirPath();
    if (dir.empty()) {
        platform_log::Error("no writable data folder: HOME is not set");
        return {};
    }
    std::error_code ec;
    if (IsDirectory(dir)) return dir;
    fs::create_directories(dir, ec);
    if (ec || !IsDirectory(dir)) {
        platform_log::Error("cannot create data folder " + dir + ": " + (ec ? ec.message() : "not a folder"));
        return {};
    }
    return dir;
}

void SetDataDir(const std::string& dir) {
    if (dir.empty()) {
        State().dataOverride.clear();
        return;
    }
    std::error_code ec;
    // Made absolute now, so that a later change of working directory does not move the folder.
    fs::path p = fs::absolute(dir, ec);
    State().dataOverride = Normal(ec ? fs::path(dir) : p);
}

// The first occurrence wins and other arguments are skipped; without the option the result is true
// and nothing changes.
bool ApplyDataDirArgument(int argc, const char* const* argv) {
    const std::string flag = "--data-dir";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (arg == flag) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                platform_log::Error("--data-dir needs a folder");
                return false;
            }
            SetDataDir(argv[i + 1]);
            return true;
        }
        if (arg.rfind(flag + "=", 0) == 0) {
            // The flag has 10 characters, so the value starts at 11: "--data-dir=/tmp/x" gives
            // "/tmp/x".
            std::string value = arg.substr(flag.size() + 1);
            if (value.empty()) {
                platform_log::Error("--data-dir needs a folder");
                return false;
            }
            SetDataDir(value);
            return true;
        }
    }
    return true;
}

} // namespace ic
