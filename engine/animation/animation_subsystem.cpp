/*
 * Keeps two lists of enabled components and steps them, Animators first and then Animations. Track
 * adds or removes a component as it is switched on or off, Frame works on a copy of each list, and
 * Dump reads the Animator list to report layer states.
 */
#include "engine/animation/animation_subsystem.h"

#include <algorithm>

namespace ic {

namespace animation_detail {

namespace {
std::vector<Ref<Animator>>& Animators() {
    static std::vector<Ref<Animator>> v;
    return v;
}
std::vector<Ref<Animation>>& Players() {
    static std::vector<Ref<Animation>> v;
    return v;
}
// Matches by id, so switching on a component that is already listed adds no second entry, which
// would step it twice a frame. Switching off an absent one does nothing.
template <class T> void TrackIn(std::vector<Ref<T>>& list, T* c, bool on) {
    auto it = std::find_if(list.begin(), list.end(), [c](const Ref<T>& r) { return r.id() == c->id(); });
    if (on && it == list.end()) list.emplace_back(c);
    if (!on && it != list.end()) list.erase(it);
}
} // namespace

void Track(Animator* a, bool on) { TrackIn(Animators(), a, on); }
void Track(Animation* a, bool on) { TrackIn(Players(), a, on); }

} // namespace animation_detail

void AnimationSubsystem::Frame() {
    Engine& engine = Engine::Get();
    const float dt = engine.deltaTime();
    const float unscaled = engine.unscaledDeltaTime();
    // Handlers may switch animators on or off while we step: walk a copy.
    const auto animators = animation_detail::Animators();
    for (const auto& ref : animators) {
        Animator* a = ref.get();
        // The copy may still hold an animator that a handler destroyed or switched off earlier in
        // this loop.
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
    }
    // Copied after the animators ran, so a player enabled by one of their handlers is stepped in
    // this same frame.
    const auto players = animation_detail::Players();
    for (const auto& ref : players) {
        Animation* p = ref.get();
        if (p && p->isActiveAndEnabled()) p->Step(dt);
    }
}

void AnimationSubsystem::Dump(Json& out) {
    Json list = Json::array();
    for (const auto& ref : animation_detail::Animators()) {
        Animator* a = ref.get();
        if (!a) continue;
        Json entry;
        entry["path"] = a->transform().path();
        Json layers = Json::array();
        for (int l = 0; l < a->layerCount(); ++l) {
            const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(l);
            layers.push_back({{"state", std::string(info.name)}, {"normalized_time", info.normalizedTime}});
        }
        entry["layers"] = std::move(layers);
        list.push_back(std::move(entry));
    }
    out["animation"] = std::move(list);
}

} // namespace ic
