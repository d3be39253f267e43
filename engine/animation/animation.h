// Animation: the legacy clip player component. Plays clips by name on this
// object and its children without a controller (see clip_player.h for the
// rules of Play, CrossFade and PlayQueued). Clip names are the clips' own
// "name" (or the file name without ".clip.json" when a clip has none).
// Fields: clip (the default clip), clips (every clip it can play),
// playAutomatically (play `clip` when the object first becomes active), speed.
// Animation events of its clips call handlers on this object's behaviours, as
// for the Animator.
#pragma once

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"

#include <set>
#include <string>
#include <vector>

namespace ic {

class Animation : public Behaviour {
  public:
    AssetRef<AnimationClip> clip;               // default clip
    std::vector<AssetRef<AnimationClip>> clips; // clips known by name
    bool playAutomatically = true;
    float speed = 1; // playback speed of every clip

    bool Play(const std::string& name);
    bool Play(); // the default clip
    bool CrossFade(const std::string& name, float fadeLength = 0.3f);
    bool PlayQueued(const std::string& name);
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name);
    bool isPlaying();
    // Per-clip playback speed; false for an unknown name.
    bool SetSpeed(const std::string& name, float clipSpeed);
    float GetSpeed(const std::string& name);
    // Adds a clip (replacing one of the same name); the name defaults to the clip's own.
    void AddClip(std::shared_ptr<const AnimationClip> c, const std::string& name = {});
    ClipState* GetState(const std::string& name);
    int GetClipCount();
    // The name a clip asset plays under.
    static std::string ClipName(const AssetRef<AnimationClip>& ref);
    // "animation/robot/walk.clip.json" -> "walk".
    static std::string ClipNameFromPath(const std::string& path);

    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Handler forms for scene bindings.
    void PlayByName(std::string name) { Play(name); }
    void CrossFadeByName(std::string name) { CrossFade(name); }
    void StopAll() { Stop(); }

  private:
    void EnsureClips();
    void Bind();
    bool Known(const std::string& name);
    ClipPlayer player_;
    ClipPlayerOutput output_;
    std::vector<Ref<Transform>> bones_;
    size_t boundCount_ = 0;
    bool clipsLoaded_ = false;
    bool autoPlayed_ = false;
    std::set<std::string> warned_;
};

} // namespace ic
