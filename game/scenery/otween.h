// OTween: a tween of one number or a 2- or 3-component vector, reported to an
// object through named messages.
//
//   OTween::ValueTo(door, EaseType::CubicOut, 0.0f, -2.0f, 1.0f, 0, "StartOpen", "UpdateOpenDoor", "EndOpen");
//
// ValueTo attaches a new OTween component to the object, gives it a new
// globally unique identifier (returned as text) and files it in the
// process-wide list. A routine waits the start delay in game seconds, then the
// tween starts: it records the start on the real-time clock and sends the start
// message. Every frame after that, at t real seconds since the start, it sends
// the step message with the eased value while t < duration; then the step
// message with the end value, the end message, and it leaves the list and
// destroys its component. So the values run on real time (on through a pause or
// slow motion), while the start delay follows game time. Empty message names
// are not sent; every message may have no receiver. A number goes with its
// message as a float, a vector as its components joined by commas ("1.5,0,-2").
#pragma once

#include "engine/core/engine.h"

#include <string>
#include <variant>
#include <vector>

namespace game {

// The easing equations, with t seconds into a tween of `duration` seconds from
// `start` to `end` (t / duration is the time fraction).
enum class EaseType { Linear = 0, CubicIn = 1, CubicOut = 2, BounceIn = 3, BounceOut = 4, ElasticIn = 5, ElasticOut = 6 };

namespace easing {
float Linear(float start, float end, float t, float duration);
float CubicIn(float start, float end, float t, float duration);
float CubicOut(float start, float end, float t, float duration);
float BounceIn(float start, float end, float t, float duration);
float BounceOut(float start, float end, float t, float duration);
float ElasticIn(float start, float end, float t, float duration);
float ElasticOut(float start, float end, float t, float duration);
float Ease(EaseType type, float start, float end, float t, float duration);
} // namespace easing

using TweenValue = std::variant<float, ic::Vec2, ic::Vec3>;

class OTween : public ic::Behaviour {
  public:
    // Shown in the dump; set by ValueTo.
    EaseType easeType = EaseType::Linear;
    float duration = 0;       // seconds of real time
    float delaytToStart = 0;  // seconds of game time
    std::string startCallBack, updateCallBack, endCallBack;
    std::string id;           // globally unique identifier
    bool started = false;

    // Starts a tween on `obj`; returns its identifier (empty when obj is null).
    static std::string ValueTo(ic::GameObject* obj, EaseType easeType, TweenValue startValue, TweenValue endValue,
                               float duration, float delaytToStart, const std::string& startCallBack,
                               const std::string& updateCallBack, const std::string& endCallBack);

    // The process-wide list of running and waiting tweens.
    static const std::vector<ic::Ref<OTween>>& tweens();
    static OTween* Find(const std::string& id);

    // Components (1 for a number, 2 or 3 for a vector) and their values at the last step.
    int components() const { return count_; }
    ic::Vec3 current() const { return current_; }
    // Seconds on the real-time clock at which the tween started (0 before).
    double startTime() const { return startTime_; }

    void Update() override;
    void OnDestroy() override;
    static void Register();

  private:
    ic::Routine WaitAndStart();
    void Begin();
    void Send(const ic::Vec3& value) const;

    int count_ = 1;
    ic::Vec3 from_{0}, to_{0}, current_{0};
    double startTime_ = 0;
    bool finished_ = false;
};

} // namespace game
