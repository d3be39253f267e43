// Animation components on scene objects.
//
//   Animator    runs an animator controller asset (assets/animation/*.controller.json):
//               parameters, states, transitions, layers, root motion, animation
//               events and state behaviours. Fields: controller, applyRootMotion,
//               speed, updateMode; switched on and off like any behaviour.
//   Animation   the legacy clip player (animation.h).
//
// Each frame, after Update, delayed calls and routines, the animation subsystem
// steps every active and enabled Animator (see AnimationSubsystem):
//   1. the controller advances by the frame's game time (unscaled with
//      updateMode UnscaledTime) times `speed`, and writes the pose to the bones:
//      child transforms found by each clip bone path from this object;
//   2. state behaviours get OnStateEnter / OnStateUpdate / OnStateExit;
//   3. root motion: when a behaviour on this object overrides OnAnimatorMove,
//      every such behaviour is called and reads deltaPosition()/deltaRotation();
//      otherwise, with applyRootMotion, the transform is moved by them;
//   4. animation events call the handler of that name on every behaviour of the
//      object that registered one (with the event's int, float or string
//      argument). An event nobody handles is logged once per name.
// Parameter and state names that the controller does not have are logged once
// per name and otherwise ignored.
#pragma once

#include "engine/animation/animator_instance.h"
#include "engine/core/engine.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ic {

template <> struct AssetTraits<AnimatorController> {
    static constexpr const char* kind = "animator controller";
};
template <> struct AssetTraits<AnimationClip> {
    static constexpr const char* kind = "animation clip";
};

class Animator;

// Code attached to a state of a controller (the state's "behaviours" list
// names registered types). One object per state and Animator, made when the
// Animator builds its controller instance.
class StateMachineBehaviour {
  public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    // Every animation step while the state is current or being blended to.
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
void RegisterStateBehaviour(const std::string& typeName, StateBehaviourFactory factory);
template <class T> void RegisterStateBehaviour(const std::string& typeName) {
    RegisterStateBehaviour(typeName, [] { return std::unique_ptr<StateMachineBehaviour>(new T()); });
}
bool IsStateBehaviourRegistered(const std::string& typeName);

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
  public:
    AssetRef<AnimatorController> controller; // the controller asset
    bool applyRootMotion = false;            // move the transform by the root motion (when no OnAnimatorMove takes it)
    float speed = 1;                         // playback speed, 1 = as authored
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // --- parameters
    void SetFloat(const std::string& name, float value);
    // Damped: moves toward `value` taking about `dampTime` seconds; `deltaTime` is the caller's step.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    float GetFloat(const std::string& name);
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    // --- states
    // Jumps to a state at a normalised time (negative: wait that long before the
    // clip starts). layer -1 = the first layer that holds the state.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    void CrossFade(const std::string& stateName, float durationSeconds, int layer = -1, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    int layerCount();
    int GetLayerIndex(const std::string& layerName);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);

    // --- root motion of the last step
    Vec3 deltaPosition() const { return deltaPosition_; } // world space
    Quat deltaRotation() const { return deltaRotation_; } // applied as rotation = rotation * deltaRotation
    Vec3 velocity() const { return lastDt_ > 0 ? deltaPosition_ / lastDt_ : Vec3(0); }
    // Moves the transform by this step's root motion (for OnAnimatorMove handlers that want the default).
    void ApplyBuiltinRootMotion();

    // Re-reads the controller and finds the bones again (after changing the
    // hierarchy or the controller). State and parameters start afresh.
    void Rebind();
    // The running controller, built on first use; nullptr without a usable controller.
    AnimatorInstance* instance();
    bool hasController() { return instance() != nullptr; }

    // One animation step of dt seconds (the subsystem calls this each frame;
    // tests and tools may call it directly).
    void Step(float dt);

    // Handler forms for scene bindings and messages.
    void PlayState(std::string stateName) { Play(stateName); }
    void SetTriggerByName(std::string name) { SetTrigger(name); }
    void ResetTriggerByName(std::string name) { ResetTrigger(name); }

    void OnEnable() override;
    void OnDisable() override;

  private:
    void WarnOnce(const std::string& key, const std::string& text);
    void DispatchCallbacks();
    void TakeRootMotion();
    std::string Describe() const;

    std::unique_ptr<AnimatorInstance> instance_;
    std::string boundPath_;
    bool bindFailed_ = false;
    std::vector<Ref<Transform>> bones_;
    // State behaviours per layer and state.
    std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> stateBehaviours_;
    AnimatorOutput output_;
    Vec3 deltaPosition_{0};
    Quat deltaRotation_{1, 0, 0, 0};
    float lastDt_ = 0;
    std::set<std::string> warned_;
    std::vector<Behaviour*> movers_; // scratch: behaviours taking root motion this step
};

// Registers Animator, Animation and the animation asset loaders with the
// component registry and the asset loader table. Call once at start-up.
void RegisterAnimationTypes();

} // namespace ic
