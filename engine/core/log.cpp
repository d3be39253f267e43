/*
 * Sends each log line to stderr, an optional file and a list in memory. All functions share one
 * state object without a lock. The minimum level is tested first and drops a line everywhere,
 * while the stderr level affects the console alone.
 */
#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>

namespace ic::Log {

namespace {
struct State {
    LogLevel min = LogLevel::Debug;
    LogLevel stderrMin = LogLevel::Info;
    std::ofstream file;
    std::vector<std::string> lines;
};
// Built on first use, so static initializers elsewhere can already log.
State& S() {
    static State s;
    return s;
}
const char* Name(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
constexpr size_t kMaxLines = 5000;
} // namespace

void Write(LogLevel level, const std::string& text) {
    State& s = S();
    if (level < s.min) return;
    if (level >= s.stderrMin) std::fprintf(stderr, "[%s] %s\n", Name(level), text.c_str());
    if (s.file.is_open()) {
        s.file << '[' << Name(level) << "] " << text << '\n';
        // Flushed line by line, so the last lines are in the file if the process crashes.
        s.file.flush();
    }
    // At 5000 lines the oldest 500 go at once, so shifting the rest is paid for once per 500
    // lines.
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 10);
    s.lines.push_back(text);
}

void SetFile(const std::string& path) {
    State& s = S();
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) {
        s.file.open(path, std::ios::app);
        if (!s.file) std::fprintf(stderr, "[warning] cannot open log file %s\n", path.c_str());
    }
}

void SetMinLevel(LogLevel level) { S().min = level; }
void SetStderrLevel(LogLevel level) { S().stderrMin = level; }
const std::vector<std::string>& Lines() { return S().lines; }
void ClearLines() { S().lines.clear(); }

} // namespace ic::Log
