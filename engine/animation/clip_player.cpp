/*
 * Mixes named clips into one pose over a shared list of bone paths that grows as clips are added.
 * The play calls set up times, weights, fade rates and the queue; Update then advances times and
 * fades, collects events, hands over to a queued clip, sums the weighted samples and fills what is
 * left from the rest pose. States live in a vector and leader_ is an index into it, so code that
 * erases or reorders states has to correct that index.
 */
#include "engine/animation/clip_player.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {
inline Vec4 QuatVec(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat VecQuat(Vec4 v) { return glm::normalize(Quat(v.w, v.x, v.y, v.z)); }
} // namespace

// Binds each track to an index in bones_, so Update needs no path lookups. Reusing a name
// overwrites the whole state in place: playback is reset, but its index, and so leader_, stays
// valid.
void ClipPlayer::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->name;
    ClipState s;
    s.name = name;
    for (const auto& t : clip->tracks) {
        auto it = std::find(bones_.begin(), bones_.end(), t.path);
        if (it == bones_.end()) {
            bones_.push_back(t.path);
            rest_.emplace_back();
            it = bones_.end() - 1;
        }
        s.trackBone.push_back(int(it - bones_.begin()));
    }
    s.clip = std::move(clip);
    if (ClipState* old = GetState(name)) *old = std::move(s);
    else states_.push_back(std::move(s));
}

void ClipPlayer::RemoveClip(std::string_view name) {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name != name) continue;
        states_.erase(states_.begin() + long(i));
        // Later states move down one place. With leader_ at 3, removing index 1 makes it 2.
        if (leader_ == int(i)) leader_ = -1;
        else if (leader_ > int(i)) --leader_;
        return;
    }
}

ClipState* ClipPlayer::GetState(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const ClipState* ClipPlayer::GetState(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// Call after adding clips: the list is cut, or padded with default poses, to the current bone
// count.
void ClipPlayer::SetRestPose(std::vector<BonePose> rest) {
    rest.resize(bones_.size());
    rest_ = std::move(rest);
}

void ClipPlayer::Start(ClipState& s) {
    if (!s.enabled) s.time = s.prevTime = 0;
    s.enabled = true;
    leader_ = int(&s - states_.data());
    leaderEnd_ = s.clip->length;
    // A looping clip already under way hands over at the end of its current pass. With length 2
    // and time 4.5, floor(2.25) + 1 = 3 passes, so the end is 6.
    if (s.clip->loop && s.time > 0) leaderEnd_ = (std::floor(s.time / s.clip->length) + 1) * s.clip->length;
}

bool ClipPlayer::Play(std::string_view name) {
    ClipState* s = GetState(name);
    if (!s) return false;
    for (auto& o : states_)
        if (&o != s) o.enabled = false, o.weight = o.targetWeight = 0, o.time = 0;
    queue_.clear();
    Start(*s);
    s->weight = s->targetWeight = 1;
    s->fadeRate = 0;
    return true;
}

bool ClipPlayer::CrossFade(std::string_view name, float fadeLength) {
    ClipState* s = GetState(name);
    if (!s) return false;
    if (!(fadeLength > 0)) return Play(name);
    queue_.clear();
    // The rate is for a full change of 1, so partly faded clips arrive sooner: over 0.5 s the rate
    // is 2, and a clip at weight 0.5 is out after 0.25 s.
    const float rate = 1 / fadeLength;
    for (auto& o : states_)
        if (&o != s && o.enabled) o.targetWeight = 0, o.fadeRate = rate;
    // A clip still fading out climbs from its present weight instead of jumping to 0.
    if (!s->enabled) s->weight = 0;
    Start(*s);
    s->targetWeight = 1;
    s->fadeRate = rate;
    return true;
}

bool ClipPlayer::PlayQueued(std::string_view name) {
    if (!GetState(name)) return false;
    if (!isPlaying()) return Play(name);
    queue_.emplace_back(name);
    return true;
}

void ClipPlayer::Stop() {
    for (auto& s : states_) s.enabled = false, s.weight = s.targetWeight = 0, s.time = s.prevTime = 0;
    queue_.clear();
    leader_ = -1;
}

void ClipPlayer::Stop(std::string_view name) {
    if (ClipState* s = GetState(name)) s->enabled = false, s->weight = s->targetWeight = 0, s->time = s->prevTime = 0;
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
    const ClipState* s = GetState(name);
    return s && s->enabled;
}

bool ClipPlayer::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const ClipState& s) { return s.enabled; });
}

// Negative speeds are stored, but Update counts them as 0 and the clip stands still.
bool ClipPlayer::SetSpeed(std::string_view name, float sp) {
    ClipState* s = GetState(name);
    if (!s || !std::isfinite(sp)) return false;
    s->speed = sp;
    return true;
}

void ClipPlayer::Update(float dt, ClipPlayerOutput& out) {
    out.events.clear();
    const size_t n = bones_.size();
    out.pose.resize(n);
    out.written.assign(n, 0);
    // NaN, infinite and negative steps become 0, so play time never runs backwards.
    const float step = std::isfinite(dt) ? std::max(dt * std::max(speed, 0.0f), 0.0f) : 0.0f;

    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.prevTime = s.time;
        s.time += double(step) * std::max(s.speed, 0.0f);
        if (s.fadeRate > 0) {
            s.weight = MoveTowards(s.weight, s.targetWeight, s.fadeRate * step);
            if (s.weight == s.targetWeight) s.fadeRate = 0;
        }
        s.clip->ForEachEvent(s.prevTime, s.time, [&](const AnimationEvent& e) { out.events.push_back({&e, s.clip.get()}); });
    }

    // Queue: the next clip takes over when the leader ends its pass.
    if (!queue_.empty() && leader_ >= 0 && states_[size_t(leader_)].time >= leaderEnd_) {
        const std::string next = queue_.front();
        queue_.erase(queue_.begin());
        // Play clears queue_, so the remaining names are set aside and put back. If the clip was
        // removed meanwhile, Play returns false and its entry is dropped.
        std::vector<std::string> rest = std::move(queue_);
        Play(next);
        queue_ = std::move(rest);
    }

    std::fill(accPos_.begin(), accPos_.end(), Vec3(0));
    accPos_.resize(n, Vec3(0));
    std::fill(accScale_.begin(), accScale_.end(), Vec3(0));
    accScale_.resize(n, Vec3(0));
    std::fill(accRot_.begin(), accRot_.end(), Vec4(0));
    accRot_.resize(n, Vec4(0));
    wPos_.assign(n, 0);
    wRot_.assign(n, 0);
    wScale_.assign(n, 0);
    float totalWeight = 0;
    for (const auto& s : states_)
        if (s.enabled) totalWeight += s.weight;
    // Weights are scaled down only above a total of 1: 1 and 0.5 become 0.67 and 0.33. A smaller
    // total is kept, leaving room for the rest pose.
    const float norm = totalWeight > 1 ? 1 / totalWeight : 1;
    for (auto& s : states_) {
        if (!s.enabled) continue;
        const float w = s.weight * norm;
        const AnimationClip& clip = *s.clip;
        const float t = clip.LocalTime(s.time);
        for (size_t i = 0; i < clip.tracks.size(); ++i) {
            const size_t b = size_t(s.trackBone[i]);
            const BoneTrack& track = clip.tracks[i];
            BonePose p = rest_[b];
            clip.SampleTrack(i, t, p);
            if (!track.position.empty()) accPos_[b] += w * p.position, wPos_[b] += w, out.written[b] |= ClipPlayerOutput::kPosition;
            if (!track.rotation.empty()) {
                // q and -q are the same rotation but cancel out in a sum, so each sample is
                // flipped to the rest rotation's side first.
                const Quat q = glm::dot(p.rotation, rest_[b].rotation) < 0 ? -p.rotation : p.rotation;
                accRot_[b] += w * QuatVec(q), wRot_[b] += w, out.written[b] |= ClipPlayerOutput::kRotation;
            }
            if (!track.scale.empty()) accScale_[b] += w * p.scale, wScale_[b] += w, out.written[b] |= ClipPlayerOutput::kScale;
        }
        // Non-looping clips stop at their end (after their final pose and events).
        if (!clip.loop && s.time >= clip.length && s.fadeRate == 0) s.enabled = false;
        // Ends a finished fade-out and rewinds it, so the next start begins at 0.
        if (s.enabled && s.targetWeight == 0 && s.weight == 0) s.enabled = false, s.time = 0;
    }
    for (size_t b = 0; b < n; ++b) {
        const BonePose& r = rest_[b];
        BonePose& o = out.pose[b];
        // Weights are tracked per channel and bone: if only one clip at 0.4 moves this bone, 0.6
        // of the rest position is added.
        o.position = accPos_[b] + r.position * std::max(0.0f, 1 - wPos_[b]);
        o.scale = accScale_[b] + r.scale * std::max(0.0f, 1 - wScale_[b]);
        o.rotation = wRot_[b] > 0 ? VecQuat(accRot_[b] + QuatVec(r.rotation) * std::max(0.0f, 1 - wRot_[b])) : r.rotation;
    }
}

} // namespace ic
