// One running copy of an animator controller: parameter values, the current
// state (and the state being blended to) of every layer, and the evaluation of
// one step into a pose, root motion, animation events and state callbacks.
// Knows nothing of scene objects; the Animator component drives it.
//
// Timing rules:
//   - A state's normalised time counts passes through its motion: 0 at the
//     start, 1 at the end of the first pass, 2.5 halfway through the third
//     loop. A non-looping clip holds its last pose while the time goes on.
//   - A negative normalised time (Play from -0.3) waits: the motion holds its
//     first pose until the time reaches 0, then plays to its end as usual.
//   - A transition with an exit time below 1 may fire each time the state's
//     time passes (loop + exitTime); one with an exit time of 1 or more fires
//     once the time has reached it. Conditions are checked at that moment.
//   - Transitions are not interrupted; Play and CrossFade cut any transition.
//   - Any-state transitions are checked before the current state's own, in
//     file order; the first whose conditions hold fires and consumes the
//     triggers it tested.
//   - Events: each clip event fires once in every step whose play-time range
//     [previous, current) contains its time (once per loop); a Play from a later
//     time skips the events before it. In a blend tree only the heaviest clip
//     fires events; during a transition both states fire theirs.
//   - Root motion comes from the first layer only.
#pragma once

#include "engine/animation/controller.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ic {

struct AnimatorStateInfo {
    std::string_view name; // empty when the layer has no such state (e.g. no next state)
    std::string_view tag;
    int state = -1;          // index in its layer
    float normalizedTime = 0; // see the timing rules above
    float length = 0;        // seconds of one pass at speed 1
    float speed = 1;         // the state's speed, times its speed parameter
    bool loop = false;
    bool IsName(std::string_view n) const { return state >= 0 && name == n; }
    bool IsTag(std::string_view t) const { return state >= 0 && tag == t; }
};

struct StateCallback {
    enum class Kind : uint8_t { Enter, Update, Exit } kind;
    int layer = 0;
    AnimatorStateInfo info;
};

struct FiredEvent {
    const AnimationEvent* event = nullptr;
    const AnimationClip* clip = nullptr;
    int layer = 0;
    int state = -1;
};

// What one step produced. Kept by the caller and reused between steps.
struct AnimatorOutput {
    std::vector<BonePose> pose; // per bone of the controller (AnimatorController::bones)
    RootDelta rootMotion;       // in the object's own space, already times the playback speed
    std::vector<FiredEvent> events;
    std::vector<StateCallback> callbacks; // in the order they happened
};

class AnimatorInstance {
  public:
    explicit AnimatorInstance(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController& controller() const { return *controller_; }
    const std::shared_ptr<const AnimatorController>& controllerPtr() const { return controller_; }

    // The pose of bones that no playing clip drives (the model's own pose);
    // identity until set. One entry per controller bone.
    void SetRestPose(std::vector<BonePose> rest);
    const std::vector<BonePose>& restPose() const { return rest_; }

    // --- parameters. Setters return false (and change nothing) for an unknown
    // name or the wrong type; getters then return 0 / false.
    int ParameterIndex(std::string_view name) const { return controller_->FindParameter(name); }
    bool SetFloat(std::string_view name, float value);
    // Moves the value toward `value` like a critically damped spring that
    // takes about `dampTime` seconds; `deltaTime` is the caller's step.
    bool SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    bool SetInteger(std::string_view name, int value);
    bool SetBool(std::string_view name, bool value);
    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const; // also tells whether a trigger is set
    bool HasParameter(std::string_view name, ParameterType type) const;

    // --- states
    // Jumps to a state at a normalised time (may be negative). layer -1 means
    // the first layer that holds the state. False when no layer holds it.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // Blends to a state over `duration` seconds, starting it at `normalizedTime`.
    bool CrossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const { return int(layers_.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    float speed = 1; // playback speed of the whole controller

    // Advances by dt seconds (times `speed`) and fills `out`.
    void Update(float dt, AnimatorOutput& out);

  private:
    struct Playing {
        int state = -1;
        double time = 0;     // normalised
        double prevTime = 0; // normalised, at the start of the last step
        float duration = 1;  // seconds per pass at speed 1
    };
    struct ClipWeight {
        int clip;
        float weight;
        float speed; // child speed in a blend tree
    };
    struct LayerRun {
        Playing cur, next;
        bool started = false;
        bool inTransition = false;
        float elapsed = 0, transitionDuration = 0;
        float weight = 1;
        std::vector<ClipWeight> curClips, nextClips;
    };

    union Value {
        float f;
        int i;
        bool b;
    };

    const StateDef& State(int layer, int state) const { return controller_->layers[size_t(layer)].states[size_t(state)]; }
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    float StateSpeed(const StateDef& s) const;
    // Leaf clips of a state's motion with their weights; returns seconds per pass.
    float CollectClips(int motion, std::vector<ClipWeight>& out) const;
    void CollectNode(int node, float weight, float speed, std::vector<ClipWeight>& out) const;
    bool ConditionsHold(const TransitionDef& t) const;
    void ConsumeTriggers(const TransitionDef& t);
    const TransitionDef* FindTransition(int layer, const LayerRun& run) const;
    void StartTransition(int layer, LayerRun& run, int to, float duration, float offset, std::vector<StateCallback>& cb);
    void Advance(int layer, Playing& p, std::vector<ClipWeight>& clips, float dt);
    void FireEvents(int layer, const Playing& p, const std::vector<ClipWeight>& clips, std::vector<FiredEvent>& out) const;
    void AddRootMotion(const Playing& p, const std::vector<ClipWeight>& clips, float weight, Vec3& pos, Vec4& rot,
                       float& total) const;
    void ResolvePlayLayer(std::string_view state, int& layer, int& index) const;
    void AccumulateLayer(int layer, const LayerRun& run);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<float> velocities_; // damping state of float parameters
    std::vector<LayerRun> layers_;
    std::vector<BonePose> rest_;
    std::vector<StateCallback> pending_; // callbacks from Play/CrossFade, handed out by the next Update

    // Per-step blending scratch, one entry per bone.
    std::vector<Vec3> accPos_, accScale_;
    std::vector<Vec4> accRot_;
    std::vector<float> wPos_, wRot_, wScale_;
};

} // namespace ic
