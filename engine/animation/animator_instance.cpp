/*
 * Runs a controller's state machines and blends its clips into one pose, without touching scene
 * objects. Play, CrossFade and the parameter setters change state between steps; Update then
 * advances each layer, fires events, gathers root motion from the first layer, handles transitions
 * and finally mixes the layers over the rest pose. A layer holds a current state and, while
 * blending, a next one, each paired with a list of weighted clips that has to move along with it.
 * Callbacks raised between steps wait in pending_ and come out first in the next Update.
 */
#include "engine/animation/animator_instance.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {

// Branches lighter than this are dropped, so the collected weights may add up to slightly less
// than 1; the pose code allows for that.
constexpr float kMinWeight = 1e-5f;

inline Vec4 QuatVec(Quat q) { return {q.x, q.y, q.z, q.w}; }
// The vector holds x, y, z, w while the Quat constructor takes w first. Normalising here lets
// callers pass a plain weighted sum.
inline Quat VecQuat(Vec4 v) { return glm::normalize(Quat(v.w, v.x, v.y, v.z)); }
// q and -q are the same rotation, but in a weighted sum opposite signs would cancel out, so both
// are brought to the same side first.
inline Quat AlignTo(Quat q, Quat ref) { return glm::dot(q, ref) < 0 ? -q : q; }

// Gradient band weights of a 2D freeform blend (children on a plane).
void Weights2D(const std::vector<MotionNode::Child>& ch, Vec2 p, float* w) {
    // A child's weight is 1 at its own position and falls in a straight line to 0 at each other
    // child; the smallest of these values counts. With children at (0,0) and (1,0) and p =
    // (0.25,0), the first gets 1 - 0.25 = 0.75 and the second 1 - 0.75 = 0.25. The result is
    // scaled to a sum of 1.
    const size_t n = ch.size();
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        float h = 1;
        const Vec2 pi = ch[i].position;
        for (size_t j = 0; j < n && h > 0; ++j) {
            if (j == i) continue;
            const Vec2 d = ch[j].position - pi;
            const float len2 = glm::dot(d, d);
            // Children at the same spot have no direction between them and would divide by zero.
            // Skipping the pair gives both the same weight.
            if (len2 <= 1e-12f) continue;
            h = std::min(h, 1 - glm::dot(p - pi, d) / len2);
        }
        w[i] = std::max(h, 0.0f);
        sum += w[i];
    }
    if (sum <= 0) {
        // Outside every band: the nearest child takes all.
        size_t best = 0;
        float bestD = 1e30f;
        for (size_t i = 0; i < n; ++i) {
            const Vec2 d = ch[i].position - p;
            if (glm::dot(d, d) < bestD) bestD = glm::dot(d, d), best = i;
        }
        for (size_t i = 0; i < n; ++i) w[i] = i == best ? 1.0f : 0.0f;
        return;
    }
    for (size_t i = 0; i < n; ++i) w[i] /= sum;
}

// Is there a pass k >= 0 with prev <= k + exitTime < cur (exit time below 1),
// or has cur reached the exit time (1 or more)?
bool ExitTimeReached(double prev, double cur, float exitTime) {
    // From 1 upwards the exit time is a single point: once passed, the test stays true, so a
    // transition whose conditions hold later can still leave.
    if (exitTime >= 1) return cur >= exitTime;
    // Finds the first pass whose exit point is not before prev. With prev 1.7, cur 1.95 and exit
    // time 0.9, k = ceil(0.8) = 1 and the point 1.9 lies in the step. For the next step, 1.95 to
    // 2.1, k is 2 and 2.9 is not reached. A point exactly at cur counts in the following step, so
    // it is not seen twice.
    const double k = std::max(0.0, std::ceil(prev - exitTime));
    return prev <= k + exitTime && k + exitTime < cur;
}

} // namespace

// Sizes the parameter, layer and bone arrays to match the controller, whose indices are used
// directly from then on. Layers are not started here; the first Update or Play does that.
AnimatorInstance::AnimatorInstance(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
    const auto& c = *controller_;
    values_.resize(c.parameters.size());
    velocities_.assign(c.parameters.size(), 0.0f);
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const auto& p = c.parameters[i];
        switch (p.type) {
        case ParameterType::Float: values_[i].f = p.defaultFloat; break;
        case ParameterType::Int: values_[i].i = p.defaultInt; break;
        case ParameterType::Bool: values_[i].b = p.defaultBool; break;
        case ParameterType::Trigger: values_[i].b = false; break;
        }
    }
    layers_.resize(c.layers.size());
    // The first layer gets full weight whatever the controller says, as the other layers are mixed
    // over it.
    for (size_t i = 0; i < c.layers.size(); ++i) layers_[i].weight = i == 0 ? 1.0f : c.layers[i].weight;
    const size_t n = c.bones.size();
    rest_.assign(n, BonePose{});
    accPos_.resize(n);
    accScale_.resize(n);
    accRot_.resize(n);
    wPos_.resize(n);
    wRot_.resize(n);
    wScale_.resize(n);
}

void AnimatorInstance::SetRestPose(std::vector<BonePose> rest) {
    // Forces the size to the bone count, because the pose loops index rest_ by bone: missing
    // entries become default poses and extra ones are dropped.
    rest.resize(controller_->bones.size());
    rest_ = std::move(rest);
}

// --- parameters

bool AnimatorInstance::HasParameter(std::string_view name, ParameterType type) const {
    const int p = controller_->FindParameter(name);
    return p >= 0 && controller_->parameters[size_t(p)].type == type;
}

bool AnimatorInstance::SetFloat(std::string_view name, float value) {
    const int p = controller_->FindParameter(name);
    // Refuses NaN and infinity, which would otherwise spread through blend weights into the bone
    // poses.
    if (p < 0 || controller_->parameters[size_t(p)].type != ParameterType::Float || !std::isfinite(value)) return false;
    values_[size_t(p)].f = value;
    // Drops the speed left over from damping, so a later damped call starts from rest.
    velocities_[size_t(p)] = 0;
    return true;
}

bool AnimatorInstance::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const int p = controller_->FindParameter(name);
    if (p < 0 || controller_->parameters[size_t(p)].type != ParameterType::Float || !std::isfinite(value)) return false;
    // Without a damping time the value is set at once. Otherwise each call moves it part of the
    // way, with the speed kept per parameter between calls.
    if (dampTime <= 0) return SetFloat(name, value);
    float& v = values_[size_t(p)].f;
    v = SmoothDamp(v, value, velocities_[size_t(p)], dampTime, std::max(deltaTime, 0.0f));
    return true;
}

bool AnimatorInstance::SetInteger(std::string_view name, int value) {
    const int p = controller_->FindParameter(name);
    if (p < 0 || controller_->parameters[size_t(p)].type != ParameterType::Int) return false;
    values_[size_t(p)].i = value;
    return true;
}

bool AnimatorInstance::SetBool(std::string_view name, bool value) {
    const int p = controller_->FindParameter(name);
    if (p < 0 || controller_->parameters[size_t(p)].type != ParameterType::Bool) return false;
    values_[size_t(p)].b = value;
    return true;
}

// The trigger stays set until a transition that tests it is taken or ResetTrigger is called, so it
// is not lost when no transition is ready yet.
bool AnimatorInstance::SetTrigger(std::string_view name) {
    const int p = controller_->FindParameter(name);
    if (p < 0 || controller_->parameters[size_t(p)].type != ParameterType::Trigger) return false;
    values_[size_t(p)].b = true;
    return true;
}

bool AnimatorInstance::ResetTrigger(std::string_view name) {
    const int p = controller_->FindParameter(name);
    if (p < 0 || controller_->parameters[size_t(p)].type != ParameterType::Trigger) return false;
    values_[size_t(p)].b = false;
    return true;
}

float AnimatorInstance::GetFloat(std::string_view name) const {
    const int p = controller_->FindParameter(name);
    return p >= 0 && controller_->parameters[size_t(p)].type == ParameterType::Float ? values_[size_t(p)].f : 0.0f;
}

int AnimatorInstance::GetInteger(std::string_view name) const {
    const int p = controller_->FindParameter(name);
    return p >= 0 && controller_->parameters[size_t(p)].type == ParameterType::Int ? values_[size_t(p)].i : 0;
}

bool AnimatorInstance::GetBool(std::string_view name) const {
    const int p = controller_->FindParameter(name);
    if (p < 0) return false;
    const auto t = controller_->parameters[size_t(p)].type;
    // Triggers can be read as well; true means set and not yet consumed.
    return (t == ParameterType::Bool || t == ParameterType::Trigger) && values_[size_t(p)].b;
}

// --- states

float AnimatorInstance::StateSpeed(const StateDef& s) const {
    float sp = s.speed;
    if (s.speedParameter >= 0) sp *= values_[size_t(s.speedParameter)].f;
    return sp;
}

void AnimatorInstance::CollectNode(int node, float weight, float speed, std::vector<ClipWeight>& out) const {
    if (weight < kMinWeight) return;
    const MotionNode& n = controller_->motions[size_t(node)];
    switch (n.kind) {
    case MotionNode::Kind::Clip: out.push_back({n.clip, weight, speed}); return;
    case MotionNode::Kind::Blend1D: {
        const auto& ch = n.children;
        const float p = values_[size_t(n.parameterX)].f;
        // Outside the thresholds the end child takes the full weight. This relies on at least one
        // child and on ascending thresholds; a single child is caught by one of these two tests.
        if (p <= ch.front().threshold) return CollectNode(ch.front().node, weight, speed * ch.front().speed, out);
        if (p >= ch.back().threshold) return CollectNode(ch.back().node, weight, speed * ch.back().speed, out);
        // Finds the pair around p, stopping early enough that i + 1 is a valid child. With
        // thresholds 0, 2, 6 and p = 3, i is 1 and f = (3 - 2) / 4 = 0.25, so the children get
        // 0.75 and 0.25 of the weight.
        size_t i = 0;
        while (i + 2 < ch.size() && p >= ch[i + 1].threshold) ++i;
        const float span = ch[i + 1].threshold - ch[i].threshold;
        const float f = span > 0 ? (p - ch[i].threshold) / span : 1.0f;
        CollectNode(ch[i].node, weight * (1 - f), speed * ch[i].speed, out);
        CollectNode(ch[i + 1].node, weight * f, speed * ch[i + 1].speed, out);
        return;
    }
    case MotionNode::Kind::Blend2D: {
        const auto& ch = n.children;
        const Vec2 p{values_[size_t(n.parameterX)].f, values_[size_t(n.parameterY)].f};
        // Up to 16 children use the stack, so common blends allocate nothing in a step.
        float local[16];
        std::vector<float> big;
        float* w = local;
        if (ch.size() > 16) big.resize(ch.size()), w = big.data();
        Weights2D(ch, p, w);
        for (size_t i = 0; i < ch.size(); ++i) CollectNode(ch[i].node, weight * w[i], speed * ch[i].speed, out);
        return;
    }
    }
}

// Rebuilds the clip list and returns the seconds one pass takes, the weighted mean of clip length
// over speed. A 1 s clip at weight 0.75 and a 0.6 s clip at 0.25 give 0.75 + 0.15 = 0.9 s. All
// clips of the state share one normalised time and so stay in phase. Without clips a pass lasts 1
// s, and the lower limits keep both divisions away from zero.
float AnimatorInstance::CollectClips(int motion, std::vector<ClipWeight>& out) const {
    out.clear();
    if (motion < 0) return 1.0f;
    CollectNode(motion, 1.0f, 1.0f, out);
    float duration = 0, total = 0;
    for (const auto& cw : out) {
        const float len = controller_->clips[size_t(cw.clip)].clip->length;
        duration += cw.weight * len / std::max(std::fabs(cw.speed), 1e-3f);
        total += cw.weight;
    }
    return total > 0 ? std::max(duration / total, 1e-4f) : 1.0f;
}

AnimatorStateInfo AnimatorInstance::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const StateDef& s = State(layer, p.state);
    info.name = s.name;
    info.tag = s.tag;
    info.state = p.state;
    info.normalizedTime = float(p.time);
    info.length = p.duration;
    info.speed = StateSpeed(s);
    if (s.motion >= 0) {
        const MotionNode& n = controller_->motions[size_t(s.motion)];
        // A single clip reports its own loop flag; a blend counts as looping.
        info.loop = n.kind == MotionNode::Kind::Clip ? controller_->clips[size_t(n.clip)].clip->loop : true;
    }
    return info;
}

// With a negative layer the first layer holding the state is chosen and written back. If none
// does, layer stays negative, so callers must test index before using it.
void AnimatorInstance::ResolvePlayLayer(std::string_view state, int& layer, int& index) const {
    index = -1;
    if (layer >= 0) {
        index = controller_->FindState(layer, state);
        return;
    }
    for (int l = 0; l < int(layers_.size()); ++l) {
        index = controller_->FindState(l, state);
        if (index >= 0) {
            layer = l;
            return;
        }
    }
}

bool AnimatorInstance::Play(std::string_view state, int layer, float normalizedTime) {
    int index;
    ResolvePlayLayer(state, layer, index);
    if (index < 0 || !std::isfinite(normalizedTime)) return false;
    LayerRun& run = layers_[size_t(layer)];
    // A jump ends whatever is running: the current state exits and, in mid-blend, the next one
    // does too. Playing the state that is already current therefore gives an Exit and an Enter. A
    // layer that has not started has nothing to exit.
    if (run.started) {
        pending_.push_back({StateCallback::Kind::Exit, layer, Info(layer, run.cur)});
        if (run.inTransition) pending_.push_back({StateCallback::Kind::Exit, layer, Info(layer, run.next)});
    }
    run.started = true;
    run.inTransition = false;
    run.cur.state = index;
    // Equal times mean the jump itself crosses no events and yields no root motion.
    run.cur.time = run.cur.prevTime = normalizedTime;
    run.cur.duration = CollectClips(State(layer, index).motion, run.curClips);
    pending_.push_back({StateCallback::Kind::Enter, layer, Info(layer, run.cur)});
    return true;
}

bool AnimatorInstance::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
    int index;
    ResolvePlayLayer(state, layer, index);
    if (index < 0 || !std::isfinite(normalizedTime) || !std::isfinite(duration)) return false;
    LayerRun& run = layers_[size_t(layer)];
    // Without a started state there is nothing to blend from, and without a duration there is no
    // blend, so both cases become a plain Play.
    if (!run.started || duration <= 0) return Play(state, layer, normalizedTime);
    // Two states at most are blended. If A to B is under way and C is asked for, A exits, B
    // becomes the current state at full weight, and the blend from B to C starts at 0.
    if (run.inTransition) {
        pending_.push_back({StateCallback::Kind::Exit, layer, Info(layer, run.cur)});
        run.cur = run.next;
        run.curClips = run.nextClips;
        run.inTransition = false;
    }
    StartTransition(layer, run, index, duration, normalizedTime, pending_);
    return true;
}

AnimatorStateInfo AnimatorInstance::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= int(layers_.size())) return {};
    const LayerRun& run = layers_[size_t(layer)];
    if (!run.started) {
        // Before the first step the layer already sits in its default state.
        Playing p;
        p.state = controller_->layers[size_t(layer)].defaultState;
        return Info(layer, p);
    }
    return Info(layer, run.cur);
}

AnimatorStateInfo AnimatorInstance::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= int(layers_.size()) || !layers_[size_t(layer)].inTransition) return {};
    return Info(layer, layers_[size_t(layer)].next);
}

bool AnimatorInstance::IsInTransition(int layer) const {
    return layer >= 0 && layer < int(layers_.size()) && layers_[size_t(layer)].inTransition;
}

float AnimatorInstance::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < int(layers_.size()) ? layers_[size_t(layer)].weight : 0.0f;
}

void AnimatorInstance::SetLayerWeight(int layer, float weight) {
    // The first layer is excluded, as its weight is fixed at 1. Other weights are clamped to 0..1
    // because Update uses them as mix factors.
    if (layer > 0 && layer < int(layers_.size()) && std::isfinite(weight))
        layers_[size_t(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// --- transitions

bool AnimatorInstance::ConditionsHold(const TransitionDef& t) const {
    // All conditions must hold. An empty list holds too, so a transition can depend on its exit
    // time alone.
    for (const auto& c : t.conditions) {
        const auto& def = controller_->parameters[size_t(c.parameter)];
        const Value& v = values_[size_t(c.parameter)];
        const float num = def.type == ParameterType::Int ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = v.b; break;
        case ConditionMode::IfNot: ok = !v.b; break;
        case ConditionMode::Greater: ok = num > c.threshold; break;
        case ConditionMode::Less: ok = num < c.threshold; break;
        // Equality is tested on whole numbers and the threshold is cut, not rounded: 2.9 compares
        // as 2.
        case ConditionMode::Equals: ok = v.i == int(c.threshold); break;
        case ConditionMode::NotEqual: ok = v.i != int(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears just the triggers this transition tests. Left set, they could fire it again in a later
// step; other triggers remain for other transitions or layers.
void AnimatorInstance::ConsumeTriggers(const TransitionDef& t) {
    for (const auto& c : t.conditions)
        if (controller_->parameters[size_t(c.parameter)].type == ParameterType::Trigger) values_[size_t(c.parameter)].b = false;
}

// The first match wins, so list order is priority, and transitions from any state come before the
// state's own. Exit times are tested only for the latter.
const TransitionDef* AnimatorInstance::FindTransition(int layer, const LayerRun& run) const {
    const LayerDef& def = controller_->layers[size_t(layer)];
    for (const auto& t : def.anyState) {
        // Otherwise a condition that stays true would keep restarting the state it has just led
        // to.
        if (t.to == run.cur.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) return &t;
    }
    for (const auto& t : State(layer, run.cur.state).transitions) {
        if (t.hasExitTime && !ExitTimeReached(run.cur.prevTime, run.cur.time, t.exitTime)) continue;
        if (ConditionsHold(t)) return &t;
    }
    return nullptr;
}

void AnimatorInstance::StartTransition(int layer, LayerRun& run, int to, float duration, float offset,
                                       std::vector<StateCallback>& cb) {
    run.next.state = to;
    run.next.time = run.next.prevTime = offset;
    // Collected at once so that the Enter callback below already reports the right length.
    run.next.duration = CollectClips(State(layer, to).motion, run.nextClips);
    cb.push_back({StateCallback::Kind::Enter, layer, Info(layer, run.next)});
    // An instant switch puts both callbacks in this step, Enter before Exit. With a real blend the
    // Exit follows when the blend ends.
    if (duration <= 0) {
        cb.push_back({StateCallback::Kind::Exit, layer, Info(layer, run.cur)});
        run.cur = run.next;
        run.curClips.swap(run.nextClips);
        run.inTransition = false;
        return;
    }
    run.inTransition = true;
    run.elapsed = 0;
    run.transitionDuration = duration;
}

// --- stepping

void AnimatorInstance::Advance(int layer, Playing& p, std::vector<ClipWeight>& clips, float dt) {
    const StateDef& s = State(layer, p.state);
    // The weights are rebuilt each step, since parameters may have changed. Time counts passes,
    // not seconds: 0.1 s at speed 2 in a state lasting 0.5 s adds 0.4. A change of duration
    // therefore keeps the phase and causes no jump.
    p.duration = CollectClips(s.motion, clips);
    p.prevTime = p.time;
    p.time += double(dt) * StateSpeed(s) / p.duration;
}

void AnimatorInstance::FireEvents(int layer, const Playing& p, const std::vector<ClipWeight>& clips,
                                  std::vector<FiredEvent>& out) const {
    // A state that stands still or runs backwards fires nothing.
    if (clips.empty() || !(p.time > p.prevTime)) return;
    // Only the heaviest clip fires, the first one on a tie, so a blend of similar clips does not
    // report the same moment twice.
    const ClipWeight* best = &clips[0];
    for (const auto& cw : clips)
        if (cw.weight > best->weight) best = &cw;
    const AnimationClip& clip = *controller_->clips[size_t(best->clip)].clip;
    // Turns passes into clip seconds without wrapping: 1.25 passes of a 2 s clip end at 2.5 s. The
    // fired event points into the clip, so it is valid only while the clip is alive.
    clip.ForEachEvent(p.prevTime * clip.length, p.time * clip.length,
                      [&](const AnimationEvent& e) { out.push_back({&e, &clip, layer, p.state}); });
}

void AnimatorInstance::AddRootMotion(const Playing& p, const std::vector<ClipWeight>& clips, float weight, Vec3& pos,
                                     Vec4& rot, float& total) const {
    if (weight <= 0) return;
    // A state without clips adds its weight with no motion, so blending towards it fades the root
    // motion out instead of leaving the other state at full strength.
    if (clips.empty()) {
        rot += weight * Vec4(0, 0, 0, 1);
        total += weight;
        return;
    }
    for (const auto& cw : clips) {
        const AnimationClip& clip = *controller_->clips[size_t(cw.clip)].clip;
        const float w = weight * cw.weight;
        if (!(p.time > p.prevTime)) {
            rot += w * Vec4(0, 0, 0, 1);
        } else {
            const RootDelta d = clip.RootMotion(p.prevTime * clip.length, p.time * clip.length);
            pos += w * d.position;
            rot += w * QuatVec(AlignTo(d.rotation, Quat(1, 0, 0, 0)));
        }
        total += w;
    }
}

// Sums the weighted samples of both states of a layer. Position, rotation and scale have separate
// weight sums per bone, because a clip may drive only some of them; Update uses the sums to tell
// how much of a bone is covered.
void AnimatorInstance::AccumulateLayer(int layer, const LayerRun& run) {
    const size_t n = rest_.size();
    std::fill(accPos_.begin(), accPos_.end(), Vec3(0));
    std::fill(accScale_.begin(), accScale_.end(), Vec3(0));
    std::fill(accRot_.begin(), accRot_.end(), Vec4(0));
    std::fill(wPos_.begin(), wPos_.end(), 0.0f);
    std::fill(wRot_.begin(), wRot_.end(), 0.0f);
    std::fill(wScale_.begin(), wScale_.end(), 0.0f);
    (void)n;
    // 0.1 s into a 0.4 s transition gives 0.25, that is 0.75 of the current state and 0.25 of the
    // next. The division is sound because StartTransition sets inTransition only for a duration
    // above zero.
    const float blend = run.inTransition ? std::clamp(run.elapsed / run.transitionDuration, 0.0f, 1.0f) : 0.0f;
    auto add = [&](const Playing& p, const std::vector<ClipWeight>& clips, float stateWeight) {
        if (stateWeight <= 0) return;
        for (const auto& cw : clips) {
            const float w = stateWeight * cw.weight;
            const BoundClip& bc = controller_->clips[size_t(cw.clip)];
            const AnimationClip& clip = *bc.clip;
            const float t = clip.LocalTime(p.time * clip.length);
            for (size_t i = 0; i < clip.tracks.size(); ++i) {
                const size_t b = size_t(bc.trackBone[i]);
                const BoneTrack& track = clip.tracks[i];
                if (!track.rotation.empty()) {
                    Quat q = clip.SampleQuatRaw(track.rotation, t);
                    // Every sample is turned to the side of the rest rotation, so samples from
                    // different clips, and the rest pose that Update adds, do not cancel.
                    if (glm::dot(q, rest_[b].rotation) < 0) q = -q;
                    accRot_[b] += w * QuatVec(q);
                    wRot_[b] += w;
                }
                if (!track.position.empty()) accPos_[b] += w * clip.SampleVec3(track.position, t), wPos_[b] += w;
                if (!track.scale.empty()) accScale_[b] += w * clip.SampleVec3(track.scale, t), wScale_[b] += w;
            }
        }
    };
    add(run.cur, run.curClips, 1 - blend);
    if (run.inTransition) add(run.next, run.nextClips, blend);
}

void AnimatorInstance::Update(float dt, AnimatorOutput& out) {
    out.events.clear();
    out.callbacks.clear();
    // Puts the callbacks queued by Play and CrossFade ahead of this step's own and leaves pending_
    // empty.
    out.callbacks.swap(pending_);
    out.rootMotion = {};
    // Negative, NaN or infinite steps become 0: time stands still, yet transitions are checked and
    // the pose is still written.
    const float step = std::isfinite(dt) ? std::max(dt * std::max(speed, 0.0f), 0.0f) : 0.0f;

    Vec3 rootPos(0);
    Vec4 rootRot(0);
    float rootTotal = 0;
    const auto& layerDefs = controller_->layers;
    for (int l = 0; l < int(layers_.size()); ++l) {
        LayerRun& run = layers_[size_t(l)];
        if (!run.started) {
            run.started = true;
            run.cur = {};
            run.cur.state = layerDefs[size_t(l)].defaultState;
            run.cur.duration = CollectClips(State(l, run.cur.state).motion, run.curClips);
            out.callbacks.push_back({StateCallback::Kind::Enter, l, Info(l, run.cur)});
        }
        Advance(l, run.cur, run.curClips, step);
        if (run.inTransition) {
            Advance(l, run.next, run.nextClips, step);
            run.elapsed += step;
        }
        const float blend = run.inTransition ? std::clamp(run.elapsed / run.transitionDuration, 0.0f, 1.0f) : 0.0f;
        // A layer at weight 0 goes on advancing and changing state, so it is up to date when faded
        // in, but its events stay silent.
        if (l == 0 || run.weight > 0) {
            FireEvents(l, run.cur, run.curClips, out.events);
            if (run.inTransition) FireEvents(l, run.next, run.nextClips, out.events);
        }
        if (l == 0) {
            AddRootMotion(run.cur, run.curClips, 1 - blend, rootPos, rootRot, rootTotal);
            if (run.inTransition) AddRootMotion(run.next, run.nextClips, blend, rootPos, rootRot, rootTotal);
        }
        // A step either continues a blend or looks for a new transition, not both, so the next
        // transition is searched for in the step after a blend ends. The next state moves over
        // with its time and clips and plays on without a break.
        if (run.inTransition) {
            if (run.elapsed >= run.transitionDuration) {
                out.callbacks.push_back({StateCallback::Kind::Exit, l, Info(l, run.cur)});
                run.cur = run.next;
                run.curClips.swap(run.nextClips);
                run.inTransition = false;
            }
        } else if (const TransitionDef* t = FindTransition(l, run)) {
            ConsumeTriggers(*t);
            // A relative duration is a share of the current state's pass: 0.25 of a 0.8 s state is
            // 0.2 s.
            const float duration = t->fixedDuration ? t->duration : t->duration * run.cur.duration;
            StartTransition(l, run, t->to, duration, t->offset, out.callbacks);
        }
        // Sent after any Enter of this step, so a newly entered state gets its first update at
        // once.
        out.callbacks.push_back({StateCallback::Kind::Update, l, Info(l, run.cur)});
        if (run.inTransition) out.callbacks.push_back({StateCallback::Kind::Update, l, Info(l, run.next)});
    }
    // The position is a true average and needs the division; the rotation sum is just normalised.
    if (rootTotal > 0) {
        out.rootMotion.position = rootPos / rootTotal;
        out.rootMotion.rotation = VecQuat(rootRot);
    }

    // Pose: the first layer over the rest pose, then each further layer over the result.
    const size_t n = rest_.size();
    out.pose.resize(n);
    for (int l = 0; l < int(layers_.size()); ++l) {
        const LayerRun& run = layers_[size_t(l)];
        const float lw = l == 0 ? 1.0f : run.weight;
        if (lw <= 0) continue;
        AccumulateLayer(l, run);
        const auto& mask = layerDefs[size_t(l)].boneMask;
        for (size_t b = 0; b < n; ++b) {
            BonePose& o = out.pose[b];
            const BonePose& r = rest_[b];
            if (l == 0) {
                // Where clips cover less than the full weight, the rest pose fills the gap:
                // position 2 at weight 0.75 over a rest of 4 gives 1.5 + 4 * 0.25 = 2.5. Nearly
                // full sums are divided instead, which removes rounding errors and dropped
                // weights.
                o.position = wPos_[b] >= 1 - 1e-4f ? accPos_[b] / wPos_[b] : accPos_[b] + r.position * (1 - wPos_[b]);
                o.scale = wScale_[b] >= 1 - 1e-4f ? accScale_[b] / wScale_[b] : accScale_[b] + r.scale * (1 - wScale_[b]);
                o.rotation = VecQuat(accRot_[b] + QuatVec(r.rotation) * std::max(0.0f, 1 - wRot_[b]));
                continue;
            }
            // An empty mask means the layer affects all bones.
            if (!mask.empty() && !mask[b]) continue;
            // Further layers have no rest pose to fill in. The layer's own average is mixed in by
            // layer weight times coverage, 0.5 * 0.5 = 0.25 for instance, and channels it does not
            // drive keep the result from below.
            if (wPos_[b] > 0) o.position = glm::mix(o.position, accPos_[b] / wPos_[b], lw * std::min(wPos_[b], 1.0f));
            if (wScale_[b] > 0) o.scale = glm::mix(o.scale, accScale_[b] / wScale_[b], lw * std::min(wScale_[b], 1.0f));
            if (wRot_[b] > 0) {
                // Aligned to the pose below so that the mix takes the shorter way round.
                const Quat v = AlignTo(VecQuat(accRot_[b]), o.rotation);
                const float f = lw * std::min(wRot_[b], 1.0f);
                o.rotation = VecQuat(QuatVec(o.rotation) * (1 - f) + QuatVec(v) * f);
            }
        }
    }
}

} // namespace ic
