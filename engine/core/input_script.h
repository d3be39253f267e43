// Scripted input for headless runs:
//   {"events": [{"frame": 10, "key_down": "space"},
//               {"time": 1.5, "click": "Canvas/PlayButton"},
//               {"frame": 20, "call": {"object": "Robot", "component": "Door", "handler": "Open", "arg": 1}}]}
// Each event has "frame" (1-based frame number) or "time" (unscaled seconds
// since the run began) and exactly one action. Actions are registered with the
// engine by the subsystems that handle them ("key_down", "touch", "click", ...).
#pragma once

#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace ic {

class InputScript {
  public:
    // Reads and checks a script; false with a message naming the event index.
    bool Load(const std::string& path, const Engine& engine, std::string& error);
    bool Parse(const std::string& text, const std::string& name, const Engine& engine, std::string& error);
    // Runs the actions due at this frame (before its Tick). False with a message
    // when an action fails.
    bool ApplyDue(Engine& engine, int64_t frame, double unscaledTime, std::string& error);
    bool finished() const { return next_ >= events_.size(); }

  private:
    struct Event {
        int64_t frame = -1;
        double time = -1;
        std::string action;
        Json value;
        size_t index = 0;
    };
    std::vector<Event> events_;
    size_t next_ = 0;
    std::string name_;
};

} // namespace ic
