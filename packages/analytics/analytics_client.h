// Stand-in for the analytics service client. Events are bare names with no
// parameters. Each event is appended, with its time, as one JSON line to
// "events.jsonl" in the output folder:
//   {"time": "2026-12-23T11:04:05.123Z", "game_time": 12.5, "event": "level_started_Play _MainMenu"}
// Nothing goes over the network. A folder that cannot be written is logged
// once; events are still kept in memory (the headless dump lists them).
#pragma once

#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace analytics {

class Client {
  public:
    static constexpr const char* kFileName = "events.jsonl";

    // Folder of events.jsonl; empty: memory only.
    static void SetOutputFolder(const std::string& folder);
    static const std::string& OutputFolder();

    static void SendEvent(const std::string& name);
    // Names sent since the process started (or since ClearEvents), in order.
    static const std::vector<std::string>& events();
    static void ClearEvents();
};

// Adds the event names sent so far, in order, to the dump's "events".
class AnalyticsSubsystem : public ic::Subsystem {
  public:
    const char* name() const override { return "analytics"; }
    void Dump(ic::Json& out) override;
};

} // namespace analytics
