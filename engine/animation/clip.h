// Animation clips: keyframed local position, rotation and scale per bone, an
// optional root-motion trajectory and named events at clip times.
//
// A bone is named by its path relative to the animated object ("Hips/Torso";
// "" is the object itself). Clips are immutable once loaded and shared by every
// player that uses them.
//
// JSON authoring form (times in seconds, rotations as Euler degrees
// [pitch, yaw, roll] in the engine's convention, see engine/math/math.h):
//   {
//     "name": "Walk", "length": 1.0, "loop": true, "interpolation": "linear",
//     "bones": {
//       "Hips/LegL": { "position": [[0, 0, 1, 0], [0.5, 0, 1.1, 0]],
//                      "rotation": [[0, 30, 0, 0], [0.5, -30, 0, 0]],
//                      "scale":    [[0, 1, 1, 1]] }
//     },
//     "root": { "position": [[0, 0, 0, 0], [1, 0, 0, 1.5]],
//               "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]] },
//     "events": [ { "time": 0.5, "function": "FootStep", "int": 1 } ]
//   }
// "length" defaults to the last key time; "loop" to false; "interpolation" is
// "linear" (default) or "step". An event argument is one of "int", "float" or
// "string". "root" holds the character's movement in its own space at clip
// start; the animator hands its per-step change out as root motion.
#pragma once

#include "engine/math/math.h"

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ic {

// Keyframes of one channel. Times ascend strictly.
template <class T> struct Curve {
    std::vector<float> times;
    std::vector<T> values;
    float invStep = 0; // 1 / key spacing when keys are evenly spaced from 0 (set by Finish), else 0
    bool empty() const { return times.empty(); }
};

enum class Interpolation { Linear, Step };

struct BoneTrack {
    std::string path;
    Curve<Vec3> position;
    Curve<Quat> rotation;
    Curve<Vec3> scale;
};

// Argument handed to an event handler; monostate = no argument.
using EventArg = std::variant<std::monostate, int, float, std::string>;

struct AnimationEvent {
    float time = 0;       // seconds from clip start, 0..length
    std::string function; // handler name on the object's behaviours
    EventArg arg;
};

// Local pose of one bone.
struct BonePose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};

// Movement of the character over a stretch of clip time, in the character's
// own space at the start of that stretch.
struct RootDelta {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    // Applies `next` after this one.
    void Append(const RootDelta& next) {
        position += rotation * next.position;
        rotation = glm::normalize(rotation * next.rotation);
    }
};

class AnimationClip {
  public:
    std::string name;
    float length = 0; // seconds; at least a tiny positive value once loaded
    bool loop = false;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<BoneTrack> tracks;
    Curve<Vec3> rootPosition;
    Curve<Quat> rootRotation;
    std::vector<AnimationEvent> events; // sorted by time

    bool hasRootMotion() const { return !rootPosition.empty() || !rootRotation.empty(); }

    // Clip-local time for an unwrapped play time: wraps looping clips, clamps
    // others to 0..length. Negative times (waiting before the start) give 0.
    float LocalTime(double playTime) const;

    // Samples each channel of a track at clip-local time t; channels without
    // keys are left as they are in `out`.
    void SampleTrack(size_t track, float t, BonePose& out) const;
    // One channel at clip-local time t. Rotations come back close to unit
    // length but not normalised (blending normalises once at the end).
    Vec3 SampleVec3(const Curve<Vec3>& c, float t) const;
    Quat SampleQuatRaw(const Curve<Quat>& c, float t) const;
    Vec3 SampleRootPosition(float t) const;
    Quat SampleRootRotation(float t) const;

    // Root movement from unwrapped play time a to b (a <= b), following loops.
    RootDelta RootMotion(double a, double b) const;

    // Calls fn(event) for every event whose time lies in the unwrapped play
    // time range [a, b): once per loop for looping clips; events before the
    // clip's start (a < 0) are reached only once play time passes them.
    template <class Fn> void ForEachEvent(double a, double b, Fn&& fn) const;

    // Sorts events, fixes the length and checks curves; called by the loaders
    // and by code that builds clips by hand. Returns an error text or "".
    std::string Finish();
};

// Parses a clip from its JSON form. `file` names the source in messages.
// Returns nullptr and sets `error` ("file: bones.Hips.rotation[2]: ...").
std::shared_ptr<AnimationClip> ParseClip(const nlohmann::json& j, const std::string& file, std::string& error);
std::shared_ptr<AnimationClip> ParseClipText(const std::string& text, const std::string& file, std::string& error);
// Reads a clip file from disk.
std::shared_ptr<AnimationClip> LoadClipFile(const std::string& path, std::string& error);

// --- inline

template <class Fn> void AnimationClip::ForEachEvent(double a, double b, Fn&& fn) const {
    if (events.empty() || !(b > a)) return;
    if (!loop) {
        for (const auto& e : events)
            if (e.time >= a && e.time < b) fn(e);
        return;
    }
    const double len = length;
    // Loops are counted from the clip's first pass (k >= 0).
    double first = std::floor(std::max(a, 0.0) / len);
    double last = std::floor(b / len);
    if (last - first > 64) first = last - 64; // a huge step fires each event at most 65 times
    for (double k = std::max(first - 1, 0.0); k <= last; k += 1) {
        for (const auto& e : events) {
            const double t = k * len + e.time;
            if (t >= a && t < b) fn(e);
        }
    }
}

} // namespace ic
