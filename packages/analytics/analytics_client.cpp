/*
 * Records event names in memory and, when an output folder is set, appends each as one JSON line
 * to a file there. The shared state lives in one function-local static, so the client's methods
 * and the dump see the same list. SendEvent stores the name before it tries the file, so a failed
 * write loses nothing from memory.
 */
#include "packages/analytics/analytics_client.h"

#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace analytics {

namespace {
struct State {
    std::string folder;
    std::vector<std::string> events;
    bool warned = false;
};
State& S() {
    static State s;
    return s;
}

std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so the two parts cannot disagree.
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}
} // namespace

void Client::SetOutputFolder(const std::string& folder) {
    S().folder = folder;
    // Lets a new folder give its own warning.
    S().warned = false;
}
const std::string& Client::OutputFolder() { return S().folder; }

void Client::SendEvent(const std::string& name) {
    State& s = S();
    s.events.push_back(name);
    if (s.folder.empty()) return;
    ic::Json line{{"time", UtcNow()}, {"event", name}};
    if (auto* e = ic::Engine::TryGet()) line["game_time"] = e->time();
    std::filesystem::path path = std::filesystem::path(s.folder) / kFileName;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // Event names can carry stored text; invalid UTF-8 is replaced, never thrown on.
    out << line.dump(-1, ' ', false, ic::Json::error_handler_t::replace) << '\n';
    out.flush();
    // Warns on the first failure only; writing is still tried for later events.
    if (!out && !s.warned) {
        s.warned = true;
        ic::Log::Warning("analytics: cannot append to " + path.string() + "; events are kept in memory only");
    }
}

const std::vector<std::string>& Client::events() { return S().events; }
void Client::ClearEvents() { S().events.clear(); }

void AnalyticsSubsystem::Dump(ic::Json& out) {
    ic::Json& ev = out["events"];
    // An "events" array already in the dump is added to, while anything else there is replaced.
    if (!ev.is_array()) ev = ic::Json::array();
    for (auto& n : Client::events()) ev.push_back(n);
}

} // namespace analytics
