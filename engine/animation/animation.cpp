/*
 * Plays animation clips on a tree of transforms. Clips are loaded on first need and handed to the
 * player under a name, which the play calls check before passing it on. Each Step advances the
 * player, writes the resulting pose to the bound transforms and then sends out the clip events
 * that were passed. Bones are matched to transforms only when a step has something playing, so
 * clips can be added before or after playback starts.
 */
#include "engine/animation/animation.h"

#include "engine/animation/animation_binding.h"
#include "engine/animation/animation_subsystem.h"

namespace ic {

using namespace animation_detail;

std::string Animation::ClipName(const AssetRef<AnimationClip>& ref) {
    if (auto c = ref.get(); c && !c->name.empty()) return c->name;
    return ClipNameFromPath(ref.path);
}

// "robot/walk.clip.json" becomes "walk". The longer ending is tried first, or ".json" would match
// and leave "walk.clip". A name that is nothing but the ending is kept whole.
std::string Animation::ClipNameFromPath(const std::string& path) {
    std::string n = path;
    if (auto slash = n.find_last_of('/'); slash != std::string::npos) n = n.substr(slash + 1);
    for (const char* ext : {".clip.json", ".json"}) {
        const std::string e = ext;
        if (n.size() > e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) {
            n.resize(n.size() - e.size());
            break;
        }
    }
    return n;
}

void Animation::EnsureClips() {
    if (clipsLoaded_) return;
    // Set before loading, so a clip that fails to load is not tried again on each call.
    clipsLoaded_ = true;
    auto add = [this](const AssetRef<AnimationClip>& ref) {
        if (ref.path.empty()) return;
        auto c = ref.get();
        if (!c) return; // the asset table logged why
        // The first clip to take a name keeps it; since the default clip is added first, it wins
        // over a namesake in the list.
        if (!player_.GetState(ClipName(ref))) player_.AddClip(c, ClipName(ref));
    };
    add(clip);
    for (const auto& r : clips) add(r);
}

// Does nothing until the player's bone count changes. Then only bones past boundCount_ are looked
// up, which relies on the player appending new bones and never reordering old ones. A bone without
// a transform keeps an empty slot, so indices still match the player's.
void Animation::Bind() {
    if (boundCount_ == player_.bones().size()) return;
    const std::string who = "Animation on '" + transform().path() + "'";
    std::vector<BonePose> rest(player_.bones().size());
    bones_.resize(player_.bones().size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (i >= boundCount_) bones_[i] = FindBone(transform(), player_.bones()[i], warned_, who);
        if (Transform* t = bones_[i].get()) rest[i] = ReadLocal(*t);
    }
    player_.SetRestPose(std::move(rest));
    boundCount_ = bones_.size();
}

bool Animation::Known(const std::string& name) {
    EnsureClips();
    if (player_.GetState(name)) return true;
    // insert reports whether the key is new, so each missing name is logged once; the prefix
    // separates these keys from others in the shared set.
    if (warned_.insert("clip:" + name).second)
        Log::Warning("Animation on '" + transform().path() + "': no clip named '" + name + "'");
    return false;
}

bool Animation::Play(const std::string& name) { return Known(name) && player_.Play(name); }
bool Animation::Play() {
    EnsureClips();
    return !clip.path.empty() && Play(ClipName(clip));
}
bool Animation::CrossFade(const std::string& name, float fadeLength) { return Known(name) && player_.CrossFade(name, fadeLength); }
bool Animation::PlayQueued(const std::string& name) { return Known(name) && player_.PlayQueued(name); }
void Animation::Stop() { player_.Stop(); }
void Animation::Stop(const std::string& name) { player_.Stop(name); }
bool Animation::IsPlaying(const std::string& name) { return player_.IsPlaying(name); }
bool Animation::isPlaying() { return player_.isPlaying(); }
bool Animation::SetSpeed(const std::string& name, float clipSpeed) { return Known(name) && player_.SetSpeed(name, clipSpeed); }
float Animation::GetSpeed(const std::string& name) {
    EnsureClips();
    // Unlike the play calls, an unknown name gives 0 here without a warning.
    const ClipState* s = player_.GetState(name);
    return s ? s->speed : 0.0f;
}
void Animation::AddClip(std::shared_ptr<const AnimationClip> c, const std::string& name) {
    // Loads the listed clips first; otherwise a name added here would make EnsureClips skip the
    // listed clip of that name later.
    EnsureClips();
    player_.AddClip(std::move(c), name);
}
ClipState* Animation::GetState(const std::string& name) {
    EnsureClips();
    return player_.GetState(name);
}
int Animation::GetClipCount() {
    EnsureClips();
    return int(player_.clipCount());
}

void Animation::Awake() { EnsureClips(); }

void Animation::OnEnable() {
    Track(this, true);
    // Automatic play happens at the first enable only, so switching the component off and on does
    // not restart the clip. It also yields to a clip that is already playing.
    if (!autoPlayed_) {
        autoPlayed_ = true;
        if (playAutomatically && !clip.path.empty() && !player_.isPlaying()) Play();
    }
}

void Animation::OnDisable() { Track(this, false); }

void Animation::Step(float dt) {
    EnsureClips();
    // With nothing playing, the transforms are left untouched and keep their last pose.
    if (!player_.isPlaying()) return;
    Bind();
    player_.speed = speed;
    player_.Update(dt, output_);
    // Skips bones with no live transform and those the clips did not write, so other code can
    // still move them.
    for (size_t i = 0; i < bones_.size(); ++i)
        if (Transform* t = bones_[i].get(); t && output_.written[i]) WriteLocal(*t, output_.pose[i], output_.written[i]);
    if (!output_.events.empty()) {
        // Events go out after the pose is written, so handlers see the new one. The copy keeps
        // this loop valid should a handler cause output_ to be refilled.
        const auto events = output_.events;
        const std::string who = "Animation on '" + transform().path() + "'";
        for (const auto& e : events) DispatchEvent(gameObject(), *e.event, *e.clip, warned_, who);
    }
}

} // namespace ic
