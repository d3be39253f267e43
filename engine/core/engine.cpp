/*
 * Runs the life of scene objects and their behaviours: creation, waking, enabling, starting,
 * per-frame passes, destruction, and lookup by name or tag. An enabled behaviour gets Awake and
 * OnEnable, waits in a queue until RunPendingStarts calls Start, and only then enters the lists
 * that RunPass walks. Disabling leaves null holes in those lists, which RunPass later squeezes
 * out. Destroy only queues work, while DestroyNow tears a tree down on the spot. Callbacks can
 * disable or destroy the very objects being handled, so the code sets its flags before calling out
 * and checks the object again afterwards.
 */
#include "engine/core/engine.h"
#include "engine/core/engine_internal.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace ic {

namespace {
Engine* g_current = nullptr;
} // namespace

// ---------------------------------------------------------------------------

Engine::Engine(EngineConfig config) : config_(config), impl_(std::make_unique<Impl>()) {
    if (g_current) Log::Warning("a second Engine was created; the newest one is current");
    g_current = this;
    RegisterScriptAction("call", [this](const Json& v, std::string& err) { return RunScriptCall(*this, v, err); });
}

Engine::~Engine() {
    // The scene goes while the subsystems and the current-engine pointer are still in place, so
    // code run by the unloading can still reach them.
    UnloadScene();
    subsystems_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Get() {
    if (!g_current) {
        Log::Error("no engine is running");
        std::abort();
    }
    return *g_current;
}
Engine* Engine::TryGet() { return g_current; }

// Argument order matters: std::max returns its first argument when the comparison is false, so a
// NaN becomes 0 too.
void Time::setTimeScale(float s) { Engine::Get().timeScale = std::max(0.0f, s); }

float Engine::deltaTime() const { return inFixed_ ? config_.fixedDeltaTime : dt_; }

void Engine::setFixedDeltaTime(float s) {
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero, negatives and steps up to 0.0001.
    if (!(s > 0.0001f)) {
        Log::Warning("fixed step time must be positive; kept " + std::to_string(config_.fixedDeltaTime));
        return;
    }
    config_.fixedDeltaTime = s;
}

void Engine::RequestQuit() { quitRequested_ = true; }

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set before the callbacks, so an OnApplicationQuit that calls Shutdown again returns at once.
    shutDown_ = true;
    for (GameObject* o : allObjects())
        for (auto& c : o->components())
            if (auto b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) b->OnApplicationQuit();
    for (auto& s : subsystems_) s->Shutdown();
}

// ---------------------------------------------------------------------------
// Pass lists

void Engine::OnBehaviourEnabled(Behaviour& b) {
    if (b.onEnableCalled_) return;
    if (!b.awoken_) {
        // Marked before the call, so a nested enable from inside Awake cannot run Awake twice.
        // Awake may also switch the behaviour off, in which case OnEnable is not called now.
        b.awoken_ = true;
        b.Awake();
        if (!b.alive() || !b.isActiveAndEnabled()) return;
    }
    b.onEnableCalled_ = true;
    b.OnEnable();
    if (!b.onEnableCalled_) return; // disabled itself in OnEnable
    // A behaviour that has had its Start rejoins its passes directly; a new one goes through the
    // start queue, so no pass reaches it before Start. It joins only passes whose bit is set in
    // its type's hooks, and with no type it joins none.
    if (b.started_) {
        uint32_t hooks = b.type() ? b.type()->hooks : 0;
        for (int p = 0; p < 4; ++p)
            if ((hooks & kPassHook[p]) && b.slot_[p] < 0) {
                b.slot_[p] = int32_t(impl_->pass[p].size());
                impl_->pass[p].push_back(&b);
            }
    } else if (!b.startQueued_) {
        // Keeps one queue entry per behaviour even when it is switched off and on several times
        // before its Start.
        b.startQueued_ = true;
        impl_->pendingStarts.emplace_back(&b);
    }
}

void Engine::OnBehaviourDisabled(Behaviour& b) {
    if (!b.onEnableCalled_) return;
    for (int p = 0; p < 4; ++p)
        if (b.slot_[p] >= 0) {
            // The entry is blanked, not erased: erasing would shift later entries, making their
            // slot_ values wrong and upsetting a RunPass in progress.
            impl_->pass[p][size_t(b.slot_[p])] = nullptr;
            ++impl_->holes[p];
            b.slot_[p] = -1;
        }
    // Cleared before OnDisable, so a nested disable stops at the first check.
    b.onEnableCalled_ = false;
    b.OnDisable();
}

void Engine::RunPendingStarts() {
    while (!impl_->pendingStarts.empty()) {
        std::vector<Ref<Behaviour>> list;
        // Taking the queue away first lets Start enable further behaviours without disturbing this
        // loop. Those land in the emptied queue and are started in the next round of the same
        // call.
        list.swap(impl_->pendingStarts);
        for (auto& r : list) {
            Behaviour* b = r.get();
            if (!b) continue;
            // Cleared even if the entry is skipped below, so a behaviour disabled before its Start
            // can be queued again when it is next enabled.
            b->startQueued_ = false;
            if (b->started_ || !b->onEnableCalled_ || b->gameObject().destroyRequested()) continue;
            b->started_ = true;
            b->Start();
            if (!r.get() || !b->onEnableCalled_) continue;
            uint32_t hooks = b->type() ? b->type()->hooks : 0;
            // If Start switched the behaviour off and on again, OnBehaviourEnabled has already
            // listed it; the slot check prevents a second entry and thus double calls per pass.
            for (int p = 0; p < 4; ++p)
                if ((hooks & kPassHook[p]) && b->slot_[p] < 0) {
                    b->slot_[p] = int32_t(impl_->pass[p].size());
                    impl_->pass[p].push_back(b);
                }
        }
    }
}

void Engine::RunPass(int p) {
    auto& list = impl_->pass[p];
    // Counts nested runs of the same pass, since moving entries is only allowed once the outermost
    // run has finished.
    ++impl_->iterating[p];
    size_t n = list.size(); // objects added during the pass join the next one
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b) continue;
        switch (p) {
        case kPassUpdate: b->Update(); break;
        case kPassFixed: b->FixedUpdate(); break;
        case kPassLate: b->LateUpdate(); break;
        case kPassGUI: b->OnGUI(); break;
        }
    }
    --impl_->iterating[p];
    // Compacts only when holes are both numerous and over a quarter of the list: 65 holes in 200
    // entries qualify (260 > 200), 65 in 300 do not.
    if (impl_->iterating[p] == 0 && impl_->holes[p] > 64 && impl_->holes[p] * 4 > list.size()) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r)
            if (list[r]) {
                // Live entries slide down in their old order, and each slot_ must follow, because
                // OnBehaviourDisabled uses it as the index to blank.
                list[r]->slot_[p] = int32_t(w);
                list[w++] = list[r];
            }
        list.resize(w);
        impl_->holes[p] = 0;
    }
}

// ---------------------------------------------------------------------------
// Lifecycle

void Engine::AdoptObject(GameObject* obj, Transform* parent) {
    std::unique_ptr<GameObject> holder(obj);
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->adopted_ = true;
        FileTag(this, *o);
        for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
    if (parent) {
        // Linked by hand without OnParentChanged, so adopting does not update the active state;
        // CreateObject does that as a separate step afterwards.
        obj->transform().parent_ = parent;
        parent->children_.push_back(&obj->transform());
        obj->transform().MarkDirty();
    } else {
        roots_.push_back(obj);
    }
    // Only the top object gets an entry here, not those below it; DestroyNow deletes objects
    // without an entry directly.
    impl_->owned[obj] = std::move(holder);
}

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    auto* obj = new GameObject(name);
    AdoptObject(obj, parent);
    obj->UpdateActiveInHierarchy(!parent || parent->gameObject().activeInHierarchy());
    return obj;
}

void Engine::WakeObject(GameObject& obj) {
    if (!obj.activeInHierarchy() || obj.destroyRequested_) return;
    Ref<GameObject> self(&obj);
    // Components may be added during Awake; index-based loop visits those too.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
        if (!b) continue;
        // Awake needs only an active object, so a disabled behaviour gets it too; OnEnable also
        // needs enabled_.
        if (!b->awoken_) {
            b->awoken_ = true;
            b->Awake();
            if (!self || !obj.activeInHierarchy()) return;
        }
        if (b->enabled_ && !b->onEnableCalled_) OnBehaviourEnabled(*b);
        if (!self || !obj.activeInHierarchy()) return;
    }
}

void Engine::OnObjectActivated(GameObject& obj) {
    // Objects still being built are not adopted yet, and nothing on them may wake.
    if (!obj.adopted_) return;
    WakeObject(obj);
}

void Engine::OnObjectDeactivated(GameObject& obj) {
    for (auto& c : obj.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            // OnBehaviourDisabled does not stop routines itself, so deactivation has to.
            StopRoutines(*b);
            OnBehaviourDisabled(*b);
        }
}

void Engine::OnParentChanged(GameObject& obj, Transform* oldParent) {
    if (!obj.adopted_) return;
    Transform* np = obj.transform().parent();
    // roots_ changes only when an object gains its first parent or loses its last one; a new root
    // goes to the end of the scene order.
    if (!oldParent && np) roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
    if (oldParent && !np) roots_.push_back(&obj);
    obj.UpdateActiveInHierarchy(!np || np->gameObject().activeInHierarchy());
}

void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay > 0) {
        // The object is not marked yet, so an undelayed Destroy can still overtake this one. The
        // delay counts on time_, even inside a fixed step.
        impl_->delayedDestroys.push_back({time_ + delay, Ref<GameObject>(obj), {}});
        return;
    }
    if (obj->destroyRequested_) return;
    // Blocks a second queue entry, and keeps WakeObject and RunPendingStarts from starting the
    // object while it waits.
    obj->destroyRequested_ = true;
    impl_->destroyQueue.emplace_back(obj);
}

void Engine::Destroy(Component* c, float delay) {
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("a Transform cannot be destroyed on its own ('" + c->name() + "'); destroy its object");
        return;
    }
    if (delay > 0) {
        impl_->delayedDestroys.push_back({time_ + delay, {}, Ref<Component>(c)});
        return;
    }
    impl_->destroyComponents.emplace_back(c);
}

void Engine::DestroyImmediate(GameObject* obj) {
    if (obj) DestroyNow(obj);
}

void Engine::DestroyNow(GameObject* obj) {
    Ref<GameObject> self(obj);
    // Children first.
    while (!obj->transform().children().empty()) {
        // The child list is read afresh each round because callbacks may change it; the recursive
        // call unlinks the child, which lets the loop end.
        GameObject* child = &obj->transform().children().back()->gameObject();
        DestroyNow(child);
        if (!self) return;
    }
    obj->destroyRequested_ = true;
    for (auto& c : obj->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            StopRoutines(*b);
            OnBehaviourDisabled(*b);
        }
    // A separate loop, so the object's behaviours have all been disabled before the first
    // OnDestroy runs. Those that never had Awake get no OnDestroy.
    for (auto& c : obj->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) b->OnDestroy();
    if (!self) return;
    // Pending delayed calls of this object's behaviours end with it: their targets read as
    // missing from now on, are never called, and leave the list at the end of the frame.
    impl_->invokesToPurge = !impl_->invokes.empty();
    // Out of its list, searched from the end: children and roots go last first when a
    // whole tree or scene is torn down, so that stays linear.
    auto unlink = [](auto& list, auto* item) {
        auto it = std::find(list.rbegin(), list.rend(), item);
        // A reverse iterator's base() points one element past its own, so stepping on first gives
        // the forward position of the match: in [a, b, c], a match on c erases c.
        if (it != list.rend()) list.erase(std::next(it).base());
    };
    Transform& tr = obj->transform();
    if (tr.parent_) {
        unlink(tr.parent_->children_, &tr);
        tr.parent_ = nullptr;
    } else {
        unlink(roots_, obj);
    }
    auto it = impl_->owned.find(obj);
    if (it != impl_->owned.end()) impl_->owned.erase(it); // frees the object
    else delete obj;
}

std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(impl_->owned.size());
    // Pushed in reverse so the first root or child is popped first. With roots A and B, A's
    // children go on top of B and come out before it.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        auto& ch = o->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return out;
}

GameObject* Engine::Find(std::string_view name) const {
    if (name.empty()) return nullptr;
    if (name.find('/') != std::string_view::npos) {
        std::string_view first = name.substr(0, name.find('/'));
        std::string_view rest = name.substr(name.find('/') + 1);
        if (first.empty()) return Find(rest); // "/Root/Child"
        // For "A/B/C", first is "A" and rest is "B/C". Several roots may share a name, so a failed
        // search under one moves on to the next.
        for (GameObject* r : roots_)
            if (r->name == first && r->activeInHierarchy()) {
                Transform* t = r->transform().Find(rest);
                if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
            }
        return nullptr;
    }
    GameObject* found = nullptr;
    // The assignment inside the condition stores the match and yields true, which ends the walk at
    // the first active object of that name.
    VisitObjects([&](GameObject& o) { return o.name == name && (found = &o); }, false);
    return found;
}

// By tag: only the objects filed under the tag are looked at (object.cpp); the
// answer comes in scene order (depth first), as a walk of the whole scene would give.
namespace {
// Sibling indices from the root down: sorting these orders objects depth first.
std::vector<size_t> ScenePosition(const std::vector<GameObject*>& roots, const GameObject& o) {
    // The third child of the second root gets {1, 2}. A parent's key {1} is a prefix of it and
    // sorts earlier, which gives depth-first order.
    std::vector<size_t> key;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (const Transform* p = t->parent()) {
            const auto& c = p->children();
            key.push_back(size_t(std::find(c.begin(), c.end(), t) - c.begin()));
        } else {
            key.push_back(size_t(std::find(roots.begin(), roots.end(), &t->gameObject()) - roots.begin()));
        }
    }
    std::reverse(key.begin(), key.end());
    return key;
}
} // namespace

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (const std::vector<GameObject*>* list = TagList(tag))
        for (GameObject* o : *list)
            if (o->activeInHierarchy()) out.push_back(o);
    if (out.size() > 1) {
        std::vector<std::pair<std::vector<size_t>, GameObject*>> keyed;
        keyed.reserve(out.size());
        for (GameObject* o : out) keyed.emplace_back(ScenePosition(roots_, *o), o);
        // Pairs compare by key first, and two objects cannot share a scene position, so the
        // pointer values do not affect the order.
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
    }
    return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    // Goes through the sorted list, so the result is the first active match in scene order, not
    // the first one filed.
    const std::vector<GameObject*> all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

} // namespace ic
