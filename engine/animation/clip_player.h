// The legacy clip player: plays clips by name without a state machine, with
// cross-fades, a play queue and per-clip speed. Pure evaluation; the
// `Animation` component drives it on a scene object.
//
//   Play(name)           stops every other clip; a clip already playing keeps its time
//   CrossFade(name, s)   fades the clip in and every other clip out over s seconds
//   PlayQueued(name)     plays the clip once the clip playing now ends its pass
//   Stop() / Stop(name)  stops and rewinds
// A non-looping clip stops by itself at its end and leaves its last pose.
#pragma once

#include "engine/animation/clip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ic {

struct ClipState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> trackBone;
    double time = 0; // seconds since the clip started, unwrapped
    double prevTime = 0;
    float speed = 1;  // playback speed of this clip
    float weight = 0; // 0..1
    float targetWeight = 0;
    float fadeRate = 0; // weight per second toward targetWeight; 0 = jump
    bool enabled = false;
};

struct ClipPlayerOutput {
    enum : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
    std::vector<BonePose> pose;      // per bone of the player (ClipPlayer::bones)
    std::vector<uint8_t> written;    // channels driven this step, per bone
    struct Event {
        const AnimationEvent* event;
        const AnimationClip* clip;
    };
    std::vector<Event> events;
};

class ClipPlayer {
  public:
    // Adds a clip under a name (its own name when empty); replaces a clip of the same name.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    void RemoveClip(std::string_view name);
    ClipState* GetState(std::string_view name);
    const ClipState* GetState(std::string_view name) const;
    size_t clipCount() const { return states_.size(); }

    // Bone paths of every clip added, the layout of the output pose.
    const std::vector<std::string>& bones() const { return bones_; }
    // Pose of bones when playing clips weigh less than 1 in total.
    void SetRestPose(std::vector<BonePose> rest);

    bool Play(std::string_view name);
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    bool PlayQueued(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    bool SetSpeed(std::string_view name, float speed);

    float speed = 1; // playback speed of every clip

    void Update(float dt, ClipPlayerOutput& out);

  private:
    void Start(ClipState& s);
    std::vector<ClipState> states_;
    std::vector<std::string> bones_;
    std::vector<BonePose> rest_;
    std::vector<std::string> queue_;
    int leader_ = -1;       // the clip started last; the queue waits for it
    double leaderEnd_ = 0;  // its play time at which the next queued clip starts
    std::vector<Vec3> accPos_, accScale_;
    std::vector<Vec4> accRot_;
    std::vector<float> wPos_, wRot_, wScale_;
};

} // namespace ic
