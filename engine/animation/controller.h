// Animator controllers: the shared, read-only definition of a state machine
// (parameters, layers, states with clips or blend trees, transitions, state
// behaviour names), loaded from JSON under assets/animation/.
//
// JSON form:
//   {
//     "parameters": [ { "name": "Forward", "type": "float", "default": 0 },
//                     { "name": "Attack", "type": "int" }, { "name": "Crouch", "type": "bool" },
//                     { "name": "die", "type": "trigger" } ],
//     "layers": [ {
//       "name": "Base", "weight": 1, "defaultState": "Grounded",
//       "mask": ["Hips/Torso"],            // optional: bones (and their children) this layer drives
//       "states": [ {
//         "name": "Grounded", "tag": "", "speed": 1, "speedParameter": "AnimSpeed",
//         "clip": "animation/robot_idle.clip.json",     // or an inline clip object, or:
//         "blendTree": { "type": "2D", "parameterX": "Turn", "parameterY": "Forward",
//                        "children": [ { "position": [0, 0], "clip": "..." }, ... ] },
//         // 1D: { "type": "1D", "parameter": "Forward", "children": [ { "threshold": 0, "clip": "..." } ] }
//         // a child may hold a nested "blendTree" instead of a "clip", and a "speed"
//         "behaviours": ["Patrol"],
//         "transitions": [ { "to": "Airborne", "conditions": [ { "parameter": "OnGround", "mode": "IfNot" } ],
//                            "hasExitTime": false, "exitTime": 0.9, "duration": 0.1,
//                            "fixedDuration": true, "offset": 0 } ]
//       } ],
//       "anyStateTransitions": [ { "to": "Die", "conditions": [ { "parameter": "die", "mode": "If" } ],
//                                  "canTransitionToSelf": false } ]
//     } ]
//   }
// Condition modes: "If" (bool true or trigger set), "IfNot" (bool false),
// "Trigger" (same as "If", for triggers), "Greater", "Less" (float or int
// against "threshold"), "Equals", "NotEqual" (int against "threshold").
// A transition with neither conditions nor an exit time is refused.
// "duration" is in seconds, or a fraction of the source state's length when
// "fixedDuration" is false; "offset" is the normalised start time in the target.
#pragma once

#include "engine/animation/clip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ic {

enum class ParameterType { Float, Int, Bool, Trigger };

struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct ConditionDef {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct TransitionDef {
    int to = -1; // state index in the same layer
    std::vector<ConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1;     // normalised time of the source state
    float duration = 0;     // seconds, or a fraction of the source length
    bool fixedDuration = true;
    float offset = 0;       // normalised start time in the target
    bool canTransitionToSelf = false; // any-state transitions only
};

// A node of a state's motion: a clip or a blend tree of child nodes.
struct MotionNode {
    enum class Kind { Clip, Blend1D, Blend2D } kind = Kind::Clip;
    int clip = -1;                      // Clip: index into AnimatorController::clips
    int parameterX = -1, parameterY = -1; // blend parameters (1D uses X)
    struct Child {
        int node = -1;
        float threshold = 0; // 1D
        Vec2 position{0};    // 2D
        float speed = 1;
    };
    std::vector<Child> children; // 1D children sorted by threshold
};

struct StateDef {
    std::string name;
    std::string tag;
    int motion = -1; // root motion node or -1 (an empty state lasting one second)
    float speed = 1;
    int speedParameter = -1;
    std::vector<TransitionDef> transitions;
    std::vector<std::string> behaviours; // registered state behaviour type names
};

struct LayerDef {
    std::string name;
    float weight = 1; // the first layer always counts fully
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> anyState;
    std::vector<uint8_t> boneMask; // per bone of the controller; empty = every bone
};

// A clip used by the controller, with each track's bone index.
struct BoundClip {
    std::string source; // asset path, or "<inline>"
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> trackBone;
};

class AnimatorController {
  public:
    std::string file;
    std::vector<ParameterDef> parameters;
    std::vector<LayerDef> layers;
    std::vector<MotionNode> motions;
    std::vector<BoundClip> clips;
    // Every bone path animated by any clip: the pose layout of the instances.
    std::vector<std::string> bones;
    // Per bone, the channels some clip keys (kChannelPosition | kChannelRotation | kChannelScale).
    std::vector<uint8_t> boneChannels;
    static constexpr uint8_t kChannelPosition = 1, kChannelRotation = 2, kChannelScale = 4;

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
    int FindBone(std::string_view path) const;

    // Whether the state `state` (on the first layer that has one) plays a clip
    // with an event calling `function`. A state whose motion is a blend tree or
    // empty has no events of its own and answers NoEvent.
    enum class EventLookup { NoState, NoEvent, Found };
    EventLookup FindStateEvent(std::string_view state, std::string_view function) const;
};

// Finds a clip by asset path for the controller loader; nullptr and `error` when it cannot.
using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(const std::string& path, std::string& error)>;

// Builds a controller from JSON; nullptr and `error` ("file: layers[0].states[2]...: ...").
std::shared_ptr<AnimatorController> ParseController(const nlohmann::json& j, const std::string& file,
                                                    const ClipResolver& clips, std::string& error);
std::shared_ptr<AnimatorController> ParseControllerText(const std::string& text, const std::string& file,
                                                        const ClipResolver& clips, std::string& error);

} // namespace ic
