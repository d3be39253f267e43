// Helpers for animation tests: controllers from JSON text with inline clips.
#pragma once

#include "engine/animation/animator_instance.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace ic::test {

// A clip that moves bone `bone` along x from 0 to `to` over `length` seconds.
inline std::string SlideClip(double length, bool loop, double to = 1, const std::string& bone = "Arm",
                             const std::string& extra = "") {
    return "{\"length\": " + std::to_string(length) + ", \"loop\": " + (loop ? "true" : "false") +
           ", \"bones\": {\"" + bone + "\": {\"position\": [[0, 0, 0, 0], [" + std::to_string(length) + ", " +
           std::to_string(to) + ", 0, 0]]}}" + extra + "}";
}

// Clips named in the controller text as "@name" resolve from this table.
inline std::shared_ptr<AnimatorController> Controller(const std::string& text,
                                                      const std::map<std::string, std::string>& clips = {}) {
    ClipResolver resolve = [&](const std::string& path, std::string& error) -> std::shared_ptr<const AnimationClip> {
        auto it = clips.find(path);
        if (it == clips.end()) {
            error = "no such clip";
            return nullptr;
        }
        return ParseClipText(it->second, path, error);
    };
    std::string err;
    auto c = ParseControllerText(text, "test.controller.json", resolve, err);
    EXPECT_TRUE(c) << err;
    return c;
}

// Runs `seconds` in steps of `dt`; returns the events fired, by function name.
inline std::vector<std::string> Step(AnimatorInstance& a, AnimatorOutput& out, double seconds, float dt = 1.0f / 60) {
    std::vector<std::string> fired;
    const int steps = int(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) {
        a.Update(dt, out);
        for (const auto& e : out.events) fired.push_back(e.event->function);
    }
    return fired;
}

} // namespace ic::test
