/*
 * Connects an animator controller to a scene object: builds the running instance on demand, passes
 * parameter and state calls to it, and writes its results to the bones and the object. The calls
 * go through instance(), which rebuilds everything when the controller path has changed. Step
 * fills output_ from the instance and works through it in a fixed order: pose, state callbacks,
 * root motion, events. RegisterAnimationTypes adds the loaders that read clips and controllers and
 * makes both components known to the registry.
 */
#include "engine/animation/animator.h"

#include "engine/animation/animation.h"
#include "engine/animation/animation_binding.h"
#include "engine/animation/animation_subsystem.h"
#include "engine/core/log.h"

#include <unordered_map>

namespace ic {

using namespace animation_detail;

namespace {

// The table is a function-local static, so it is constructed on first use and can be filled from
// static initialisers of other source files, whatever order those run in.
std::unordered_map<std::string, StateBehaviourFactory>& StateBehaviourTable() {
    static std::unordered_map<std::string, StateBehaviourFactory> t;
    return t;
}

bool OverridesAnimatorMove(const Component& c) {
    return c.type() && (c.type()->hooks & kHookAnimatorMove);
}

} // namespace

// Registering a name again replaces the factory. Behaviour objects that were already made stay as
// they are, because the factories run only while instance() binds a controller.
void RegisterStateBehaviour(const std::string& typeName, StateBehaviourFactory factory) {
    StateBehaviourTable()[typeName] = std::move(factory);
}

bool IsStateBehaviourRegistered(const std::string& typeName) { return StateBehaviourTable().count(typeName) > 0; }

// ---------------------------------------------------------------------------

std::string Animator::Describe() const { return "Animator on '" + transform().path() + "'"; }

// The key decides what counts as a repeat, not the text. The same set also holds the "bone:" and
// "event:" keys of the binding helpers, hence the prefixes. Rebind does not clear it, so a known
// problem is not logged again after rebinding.
void Animator::WarnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) Log::Warning(Describe() + ": " + text);
}

void Animator::OnEnable() {
    Track(this, true);
    // Build the controller (and its state behaviours) once the scene's objects exist.
    instance();
}
void Animator::OnDisable() { Track(this, false); }

// Clearing bindFailed_ matters as much as dropping the instance: otherwise a controller that
// failed to load before would not be tried again under the same path.
void Animator::Rebind() {
    instance_.reset();
    boundPath_.clear();
    bindFailed_ = false;
    instance();
}

// Binds lazily and caches by path. With an unchanged path it returns the instance, or nullptr at
// once after a failed attempt, so a bad controller is not loaded anew on each call. When the path
// differs from boundPath_, the old instance, its state behaviours and its bones are dropped
// together, since all three are indexed by the old definition.
AnimatorInstance* Animator::instance() {
    if (instance_ && boundPath_ == controller.path) return instance_.get();
    if (bindFailed_ && boundPath_ == controller.path) return nullptr;
    instance_.reset();
    stateBehaviours_.clear();
    bones_.clear();
    boundPath_ = controller.path;
    // Assume failure first, so that both early returns below leave the path marked as failed. The
    // flag is cleared again at the end.
    bindFailed_ = true;
    if (controller.path.empty()) {
        WarnOnce("nocontroller", "no controller set");
        return nullptr;
    }
    std::shared_ptr<AnimatorController> def = controller.get();
    if (!def) {
        WarnOnce("badcontroller:" + controller.path, "controller '" + controller.path + "' could not be loaded");
        return nullptr;
    }
    instance_ = std::make_unique<AnimatorInstance>(def);
    // Bones and the model's own pose, which bones fall back to when no clip drives them.
    std::vector<BonePose> rest(def->bones.size());
    // bones_ runs parallel to def->bones and to the pose the instance puts out. A bone that is not
    // found keeps its slot as an empty reference and a default rest pose, and Step skips it, so
    // the indices of the other bones still match.
    bones_.resize(def->bones.size());
    for (size_t i = 0; i < def->bones.size(); ++i) {
        bones_[i] = FindBone(transform(), def->bones[i], warned_, Describe());
        if (Transform* t = bones_[i].get()) rest[i] = ReadLocal(*t);
    }
    instance_->SetRestPose(std::move(rest));
    // Indexed by layer and state exactly as in the definition, because DispatchCallbacks looks
    // behaviours up with the indices of the callback. An unknown type is logged and left out; the
    // rest of the controller still runs.
    stateBehaviours_.resize(def->layers.size());
    for (size_t l = 0; l < def->layers.size(); ++l) {
        const auto& states = def->layers[l].states;
        stateBehaviours_[l].resize(states.size());
        for (size_t s = 0; s < states.size(); ++s) {
            for (const std::string& type : states[s].behaviours) {
                auto it = StateBehaviourTable().find(type);
                if (it == StateBehaviourTable().end()) {
                    Log::Error(def->file + ": layer '" + def->layers[l].name + "', state '" + states[s].name +
                               "': unknown state behaviour '" + type + "' (used by " + Describe() + ")");
                    continue;
                }
                // A factory may return null, which simply attaches nothing.
                if (auto b = it->second()) stateBehaviours_[l][s].push_back(std::move(b));
            }
        }
    }
    bindFailed_ = false;
    return instance_.get();
}

// --- parameters

void Animator::SetFloat(const std::string& name, float value) {
    // The setters share one pattern: without a usable controller the call does nothing, and a
    // refusal by the instance is logged once. The key holds just the parameter name, so different
    // setters failing on one name log a single line.
    if (auto* a = instance(); a && !a->SetFloat(name, value)) WarnOnce("param:" + name, "no float parameter '" + name + "'");
}
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
    if (auto* a = instance(); a && !a->SetFloat(name, value, dampTime, deltaTime))
        WarnOnce("param:" + name, "no float parameter '" + name + "'");
}
// Without an instance the getters return a neutral value: 0, false, an empty state info, or -1 for
// a layer index.
float Animator::GetFloat(const std::string& name) {
    auto* a = instance();
    return a ? a->GetFloat(name) : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (auto* a = instance(); a && !a->SetInteger(name, value)) WarnOnce("param:" + name, "no int parameter '" + name + "'");
}
int Animator::GetInteger(const std::string& name) {
    auto* a = instance();
    return a ? a->GetInteger(name) : 0;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (auto* a = instance(); a && !a->SetBool(name, value)) WarnOnce("param:" + name, "no bool parameter '" + name + "'");
}
bool Animator::GetBool(const std::string& name) {
    auto* a = instance();
    return a && a->GetBool(name);
}
void Animator::SetTrigger(const std::string& name) {
    if (auto* a = instance(); a && !a->SetTrigger(name)) WarnOnce("param:" + name, "no trigger '" + name + "'");
}
void Animator::ResetTrigger(const std::string& name) {
    if (auto* a = instance(); a && !a->ResetTrigger(name)) WarnOnce("param:" + name, "no trigger '" + name + "'");
}

// --- states

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (auto* a = instance(); a && !a->Play(stateName, layer, normalizedTime))
        WarnOnce("state:" + stateName, "no state '" + stateName + "'" +
                                           (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
}
void Animator::CrossFade(const std::string& stateName, float duration, int layer, float normalizedTime) {
    if (auto* a = instance(); a && !a->CrossFade(stateName, duration, layer, normalizedTime))
        WarnOnce("state:" + stateName, "no state '" + stateName + "'");
}
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    auto* a = instance();
    return a ? a->GetCurrentStateInfo(layer) : AnimatorStateInfo{};
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    auto* a = instance();
    return a ? a->GetNextStateInfo(layer) : AnimatorStateInfo{};
}
bool Animator::IsInTransition(int layer) {
    auto* a = instance();
    return a && a->IsInTransition(layer);
}
int Animator::layerCount() {
    auto* a = instance();
    return a ? a->layerCount() : 0;
}
int Animator::GetLayerIndex(const std::string& layerName) {
    auto* a = instance();
    return a ? a->controller().FindLayer(layerName) : -1;
}
float Animator::GetLayerWeight(int layer) {
    auto* a = instance();
    return a ? a->GetLayerWeight(layer) : 0.0f;
}
void Animator::SetLayerWeight(int layer, float weight) {
    if (auto* a = instance()) a->SetLayerWeight(layer, weight);
}

// --- stepping

void Animator::ApplyBuiltinRootMotion() {
    // The position delta is already in world space and is added; the rotation delta is multiplied
    // on the right, so it turns about the object's own axes. Normalising keeps rounding errors
    // from building up over many steps.
    Transform& t = transform();
    t.SetPositionAndRotation(t.position() + deltaPosition_, glm::normalize(t.rotation() * deltaRotation_));
}

// A behaviour that calls Play or CrossFade here does not lengthen this list: the instance queues
// those callbacks and hands them out with the next Step.
void Animator::DispatchCallbacks() {
    for (const StateCallback& cb : output_.callbacks) {
        if (cb.layer >= int(stateBehaviours_.size())) continue;
        auto& perState = stateBehaviours_[size_t(cb.layer)];
        if (cb.info.state < 0 || cb.info.state >= int(perState.size())) continue;
        for (auto& b : perState[size_t(cb.info.state)]) {
            switch (cb.kind) {
            case StateCallback::Kind::Enter: b->OnStateEnter(*this, cb.info, cb.layer); break;
            case StateCallback::Kind::Update: b->OnStateUpdate(*this, cb.info, cb.layer); break;
            case StateCallback::Kind::Exit: b->OnStateExit(*this, cb.info, cb.layer); break;
            }
        }
    }
}

// Collects the receivers before calling the first one, because a handler may add components and so
// change the list being walked. One enabled receiver is enough to suppress the built-in motion,
// even with applyRootMotion set. movers_ is a member so that its storage is reused between steps.
void Animator::TakeRootMotion() {
    bool taken = false;
    auto& movers = movers_;
    movers.clear();
    for (const auto& c : gameObject().components())
        if (OverridesAnimatorMove(*c))
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) movers.push_back(b);
    for (size_t i = 0; i < movers.size(); ++i) {
        movers[i]->OnAnimatorMove();
        taken = true;
    }
    if (!taken && applyRootMotion) ApplyBuiltinRootMotion();
}

// The pose is written first, so state behaviours, OnAnimatorMove and event handlers see the bones
// as they are after this step. State behaviours run before the deltas below are set and therefore
// still read the root motion of the previous step.
void Animator::Step(float dt) {
    AnimatorInstance* a = instance();
    if (!a) return;
    a->speed = speed;
    a->Update(dt, output_);
    const auto& bones = a->controller().boneChannels;
    for (size_t i = 0; i < bones_.size(); ++i)
        if (Transform* t = bones_[i].get()) WriteLocal(*t, output_.pose[i], bones[i]);

    DispatchCallbacks();

    // Uses the same clamp as AnimatorInstance::Update: a negative speed holds the animation,
    // lastDt_ becomes 0 and velocity() returns zero instead of dividing by it.
    lastDt_ = dt * std::max(speed, 0.0f);
    deltaPosition_ = transform().TransformVector(output_.rootMotion.position);
    deltaRotation_ = output_.rootMotion.rotation;
    TakeRootMotion();

    // Handlers may Play or change the controller: the events were copied out first.
    if (!output_.events.empty()) {
        const auto events = output_.events;
        for (const FiredEvent& e : events) DispatchEvent(gameObject(), *e.event, *e.clip, warned_, Describe());
    }
}

// ---------------------------------------------------------------------------

namespace {

// Fills in a missing clip name from the file name, so that name lookups and log messages have
// something to use.
std::shared_ptr<void> LoadClipAsset(const std::string& rel, std::string& error) {
    std::string text;
    if (!Assets::ReadText(rel, text, error)) return nullptr;
    auto clip = ParseClipText(text, rel, error);
    if (clip && clip->name.empty()) clip->name = Animation::ClipNameFromPath(rel);
    return clip;
}

std::shared_ptr<void> LoadControllerAsset(const std::string& rel, std::string& error) {
    std::string text;
    if (!Assets::ReadText(rel, text, error)) return nullptr;
    // Gives each cause its own error text: a path that does not resolve, a missing file, or a file
    // that failed to parse. The cast from the untyped cache entry is valid because
    // RegisterAnimationTypes ties this type to LoadClipAsset.
    ClipResolver resolve = [](const std::string& path, std::string& err) -> std::shared_ptr<const AnimationClip> {
        if (Assets::Resolve(path).empty()) {
            err = "invalid asset path";
            return nullptr;
        }
        if (!Assets::Exists(path)) {
            err = "no such file";
            return nullptr;
        }
        // Through the asset cache, so controllers and clip players share clips.
        auto clip = std::static_pointer_cast<AnimationClip>(Assets::Load(typeid(AnimationClip), path));
        if (!clip) err = "the clip file has errors (logged above)";
        return clip;
    };
    return ParseControllerText(text, rel, resolve, error);
}

} // namespace

// The initialiser of the static runs once, so calling this again registers nothing twice.
void RegisterAnimationTypes() {
    static bool done = [] {
        Assets::RegisterLoader(typeid(AnimationClip), LoadClipAsset);
        Assets::RegisterLoader(typeid(AnimatorController), LoadControllerAsset);
        auto& r = Registry::Get();
        r.Enum<AnimatorUpdateMode>("AnimatorUpdateMode",
                                   {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
        // Handlers bind the one-string forms: default arguments do not apply through a member
        // pointer, so Play with its three parameters would not fit. Animation needs them too, as
        // its Play and Stop are overloaded.
        r.Component<Animator>("Animator")
            .Field("controller", &Animator::controller)
            .Field("applyRootMotion", &Animator::applyRootMotion)
            .Field("speed", &Animator::speed)
            .Field("updateMode", &Animator::updateMode)
            .Handler("Play", &Animator::PlayState)
            .Handler("SetTrigger", &Animator::SetTriggerByName)
            .Handler("ResetTrigger", &Animator::ResetTriggerByName);
        r.Component<Animation>("Animation")
            .Field("clip", &Animation::clip)
            .Field("clips", &Animation::clips)
            .Field("playAutomatically", &Animation::playAutomatically)
            .Field("speed", &Animation::speed)
            .Handler("Play", &Animation::PlayByName)
            .Handler("CrossFade", &Animation::CrossFadeByName)
            .Handler("Stop", &Animation::StopAll);
        return true;
    }();
    (void)done;
}

} // namespace ic
