#include "engine/core/engine.h"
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
constexpr int kPassUpdate = 0, kPassFixed = 1, kPassLate = 2, kPassGUI = 3;
constexpr uint32_t kPassHook[4] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookGUI};

uint64_t IdKey(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }

bool ParseIdRef(const std::string& s, ObjectId& out) {
    if (s.size() < 4 || s[0] != '@') return false;
    size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    unsigned long idx = std::strtoul(s.c_str() + 1, &end, 10);
    if (end != s.c_str() + colon) return false;
    unsigned long gen = std::strtoul(s.c_str() + colon + 1, &end, 10);
    if (*end) return false;
    out = {uint32_t(idx), uint32_t(gen)};
    return true;
}
} // namespace

struct InvokeEntry {
    Ref<Behaviour> target;
    std::string handler;
    float repeat = -1;
};

struct RoutineEntry {
    uint64_t id = 0;
    Ref<Behaviour> owner;
    Routine::Handle handle;
    double due = 0; // game or real time, depending on the wait
    bool dead = false;
    bool running = false;
};

struct DelayedDestroy {
    double due;
    Ref<GameObject> obj;
    Ref<Component> comp;
};

struct Engine::Impl {
    std::vector<Behaviour*> pass[4];
    size_t holes[4] = {0, 0, 0, 0};
    int iterating[4] = {0, 0, 0, 0};
    std::vector<Ref<Behaviour>> pendingStarts;
    std::multimap<double, InvokeEntry> invokes;
    bool invokesToPurge = false; // an object with behaviours went since the last purge
    std::vector<RoutineEntry> routines;
    uint64_t nextRoutineId = 1;
    std::vector<Ref<GameObject>> destroyQueue;
    std::vector<Ref<Component>> destroyComponents;
    std::vector<DelayedDestroy> delayedDestroys;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned;
    std::map<std::string, ScriptAction> actions;
    std::map<std::string, std::function<Json()>> statics;
    // Scene load requested for the end of this frame.
    bool loadPending = false;
    SceneInfo pendingScene;
    std::shared_ptr<AsyncOperation> asyncOp;
    int asyncStage = 0;
    Json asyncDoc;
    SceneInfo asyncScene;
};

// ---------------------------------------------------------------------------

Engine::Engine(EngineConfig config) : config_(config), impl_(std::make_unique<Impl>()) {
    if (g_current) Log::Warning("a second Engine was created; the newest one is current");
    g_current = this;
    RegisterScriptAction("call", [this](const Json& v, std::string& err) {
        if (!v.is_object() || !v.contains("handler") || !v["handler"].is_string()) {
            err = "\"call\" needs {\"object\", \"component\", \"handler\", \"arg\"}";
            return false;
        }
        for (const char* key : {"object", "component"})
            if (v.contains(key) && !v[key].is_string()) {
                err = std::string("\"call\": \"") + key + "\" must be a text, got " + JsonExcerpt(v[key]);
                return false;
            }
        std::string handler = v["handler"].get<std::string>();
        std::string comp = v.value("component", "");
        Component* target = nullptr;
        if (v.contains("object")) {
            std::string path = v["object"].get<std::string>();
            GameObject* obj = Find(path);
            if (!obj)
                for (GameObject* o : AllObjects())
                    if (o->name == path || o->transform().path() == path) {
                        obj = o;
                        break;
                    }
            if (!obj) {
                err = "no object '" + path + "'";
                return false;
            }
            for (auto& c : obj->components())
                if ((comp.empty() && c->type() && c->type()->FindHandler(handler)) ||
                    (!comp.empty() && c->typeName() == comp)) {
                    target = c.get();
                    break;
                }
        } else {
            for (GameObject* o : AllObjects()) {
                for (auto& c : o->components())
                    if (c->typeName() == comp) {
                        target = c.get();
                        break;
                    }
                if (target) break;
            }
        }
        if (!target) {
            err = "no component " + (comp.empty() ? std::string("with handler ") + handler : comp) + " found";
            return false;
        }
        Value arg;
        if (v.contains("arg")) {
            const Json& a = v["arg"];
            if (a.is_boolean()) arg = Value(a.get<bool>());
            else if (a.is_number_integer()) {
                if (!(a.get<double>() >= INT32_MIN && a.get<double>() <= INT32_MAX)) {
                    err = "\"arg\" " + JsonExcerpt(a) + " is outside the range of an integer";
                    return false;
                }
                arg = Value(int(a.get<int64_t>()));
            } else if (a.is_number()) {
                if (!std::isfinite(a.get<double>()) || std::fabs(a.get<double>()) > 3.4e38) {
                    err = "\"arg\" " + JsonExcerpt(a) + " is outside the range of a float";
                    return false;
                }
                arg = Value(a.get<float>());
            } else if (!a.is_string() && !a.is_null()) {
                err = "\"arg\" must be a number, true/false, a text or null, got " + JsonExcerpt(a);
                return false;
            }
            if (a.is_string()) {
                const HandlerInfo* h = target->type()->FindHandler(handler);
                if (h && h->arg == ArgKind::Object) {
                    GameObject* o = Find(a.get<std::string>());
                    if (!o) {
                        err = "no object '" + a.get<std::string>() + "' for the argument";
                        return false;
                    }
                    arg = Value(static_cast<const Object*>(o));
                } else {
                    arg = Value(a.get<std::string>());
                }
            }
        }
        if (!CallHandler(*target, handler, arg)) {
            err = "handler " + target->typeName() + "." + handler + " could not be called";
            return false;
        }
        return true;
    });
}

Engine::~Engine() {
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

void Time::setTimeScale(float s) { Engine::Get().timeScale = std::max(0.0f, s); }

float Engine::deltaTime() const { return inFixed_ ? config_.fixedDeltaTime : dt_; }

void Engine::setFixedDeltaTime(float s) {
    if (!(s > 0.0001f)) {
        Log::Warning("fixed step time must be positive; kept " + std::to_string(config_.fixedDeltaTime));
        return;
    }
    config_.fixedDeltaTime = s;
}

void Engine::RequestQuit() { quitRequested_ = true; }

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (GameObject* o : AllObjects())
        for (auto& c : o->components())
            if (auto b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) b->OnApplicationQuit();
    for (auto& s : subsystems_) s->Shutdown();
}

// ---------------------------------------------------------------------------
// Pass lists

void Engine::OnBehaviourEnabled(Behaviour& b) {
    if (b.onEnableCalled_) return;
    if (!b.awoken_) {
        b.awoken_ = true;
        b.Awake();
        if (!b.alive() || !b.isActiveAndEnabled()) return;
    }
    b.onEnableCalled_ = true;
    b.OnEnable();
    if (!b.onEnableCalled_) return; // disabled itself in OnEnable
    if (b.started_) {
        uint32_t hooks = b.type() ? b.type()->hooks : 0;
        for (int p = 0; p < 4; ++p)
            if ((hooks & kPassHook[p]) && b.slot_[p] < 0) {
                b.slot_[p] = int32_t(impl_->pass[p].size());
                impl_->pass[p].push_back(&b);
            }
    } else if (!b.startQueued_) {
        b.startQueued_ = true;
        impl_->pendingStarts.emplace_back(&b);
    }
}

void Engine::OnBehaviourDisabled(Behaviour& b) {
    if (!b.onEnableCalled_) return;
    for (int p = 0; p < 4; ++p)
        if (b.slot_[p] >= 0) {
            impl_->pass[p][size_t(b.slot_[p])] = nullptr;
            ++impl_->holes[p];
            b.slot_[p] = -1;
        }
    b.onEnableCalled_ = false;
    b.OnDisable();
}

void Engine::RunPendingStarts() {
    while (!impl_->pendingStarts.empty()) {
        std::vector<Ref<Behaviour>> list;
        list.swap(impl_->pendingStarts);
        for (auto& r : list) {
            Behaviour* b = r.get();
            if (!b) continue;
            b->startQueued_ = false;
            if (b->started_ || !b->onEnableCalled_ || b->gameObject().destroyRequested()) continue;
            b->started_ = true;
            b->Start();
            if (!r.get() || !b->onEnableCalled_) continue;
            uint32_t hooks = b->type() ? b->type()->hooks : 0;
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
    if (impl_->iterating[p] == 0 && impl_->holes[p] > 64 && impl_->holes[p] * 4 > list.size()) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r)
            if (list[r]) {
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
        obj->transform().parent_ = parent;
        parent->children_.push_back(&obj->transform());
        obj->transform().MarkDirty();
    } else {
        roots_.push_back(obj);
    }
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
    if (!obj.adopted_) return;
    WakeObject(obj);
}

void Engine::OnObjectDeactivated(GameObject& obj) {
    for (auto& c : obj.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            StopRoutines(*b);
            OnBehaviourDisabled(*b);
        }
}

void Engine::OnParentChanged(GameObject& obj, Transform* oldParent) {
    if (!obj.adopted_) return;
    Transform* np = obj.transform().parent();
    if (!oldParent && np) roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
    if (oldParent && !np) roots_.push_back(&obj);
    obj.UpdateActiveInHierarchy(!np || np->gameObject().activeInHierarchy());
}

void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay > 0) {
        impl_->delayedDestroys.push_back({time_ + delay, Ref<GameObject>(obj), {}});
        return;
    }
    if (obj->destroyRequested_) return;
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

std::vector<GameObject*> Engine::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(impl_->owned.size());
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
        for (GameObject* r : roots_)
            if (r->name == first && r->activeInHierarchy()) {
                Transform* t = r->transform().Find(rest);
                if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
            }
        return nullptr;
    }
    GameObject* found = nullptr;
    VisitObjects([&](GameObject& o) { return o.name == name && (found = &o); }, false);
    return found;
}

// By tag: only the objects filed under the tag are looked at (object.cpp); the
// answer comes in scene order (depth first), as a walk of the whole scene would give.
namespace {
// Sibling indices from the root down: sorting these orders objects depth first.
std::vector<size_t> ScenePosition(const std::vector<GameObject*>& roots, const GameObject& o) {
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
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
    }
    return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    const std::vector<GameObject*> all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// ---------------------------------------------------------------------------
// Scheduler

void Engine::InvokeLater(Behaviour& b, const std::string& handler, float seconds, float repeat) {
    if (!b.type() || !b.type()->FindHandler(handler)) {
        Log::Error("Invoke: " + b.typeName() + " on '" + b.name() + "' has no handler '" + handler + "'");
        return;
    }
    double due = time_ + std::max(0.0f, seconds);
    impl_->invokes.emplace(due, InvokeEntry{Ref<Behaviour>(&b), handler, repeat});
}

void Engine::PurgeDeadInvokes() {
    if (!impl_->invokesToPurge) return;
    impl_->invokesToPurge = false;
    for (auto it = impl_->invokes.begin(); it != impl_->invokes.end();) {
        Behaviour* t = it->second.target.get();
        if (!t || t->gameObject().destroyRequested()) it = impl_->invokes.erase(it);
        else ++it;
    }
}

void Engine::CancelInvoke(const Behaviour& b, const std::string* handler) {
    for (auto it = impl_->invokes.begin(); it != impl_->invokes.end();) {
        if (it->second.target.id() == b.id() && (!handler || it->second.handler == *handler))
            it = impl_->invokes.erase(it);
        else ++it;
    }
}

bool Engine::IsInvoking(const Behaviour& b, const std::string* handler) const {
    for (auto& [due, e] : impl_->invokes)
        if (e.target.id() == b.id() && (!handler || e.handler == *handler)) return true;
    return false;
}

size_t Engine::pendingInvokes() const { return impl_->invokes.size(); }

static bool ResumeRoutine(RoutineEntry& r) {
    // Returns true while the routine waits for more.
    r.running = true;
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    return !r.handle.done();
}

uint64_t Engine::StartRoutine(Behaviour& b, Routine routine) {
    if (!routine.handle) return 0;
    if (!b.gameObject().activeInHierarchy()) {
        Log::Warning("StartCoroutine on inactive object '" + b.name() + "' is ignored");
        return 0;
    }
    RoutineEntry e;
    e.id = impl_->nextRoutineId++;
    e.owner = Ref<Behaviour>(&b);
    e.handle = routine.release();
    uint64_t id = e.id;
    impl_->routines.push_back(e);
    // Run to the first wait now. The vector may grow while it runs, so find it by id after.
    RoutineEntry copy = e;
    bool waiting = ResumeRoutine(copy);
    for (auto& r : impl_->routines)
        if (r.id == id) {
            if (!waiting || r.dead) {
                r.dead = true;
            } else {
                auto& w = r.handle.promise().wait;
                if (w.kind == WaitKind::GameSeconds) r.due = time_ + w.seconds;
                else if (w.kind == WaitKind::RealSeconds) r.due = unscaledTime_ + w.seconds;
            }
            break;
        }
    return id;
}

void Engine::StopRoutine(uint64_t id) {
    for (auto& r : impl_->routines)
        if (r.id == id) r.dead = true;
}

void Engine::StopRoutines(const Behaviour& b) {
    for (auto& r : impl_->routines)
        if (r.owner.id() == b.id()) r.dead = true;
}

size_t Engine::activeRoutines() const {
    size_t n = 0;
    for (auto& r : impl_->routines)
        if (!r.dead) ++n;
    return n;
}

// Resumes the routines whose wait is over. `fixed` selects the fixed-step waits.
static void StepRoutines(std::vector<RoutineEntry>& list, bool fixed, double gameTime, double realTime) {
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (list[i].dead || list[i].running) continue;
        if (!list[i].owner.get()) {
            list[i].dead = true;
            continue;
        }
        auto& w = list[i].handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case WaitKind::None: ready = !fixed; break;
        case WaitKind::NextFrame: ready = !fixed; break;
        case WaitKind::NextFixedStep: ready = fixed; break;
        case WaitKind::GameSeconds: ready = !fixed && gameTime >= list[i].due - 1e-9; break;
        case WaitKind::RealSeconds: ready = !fixed && realTime >= list[i].due - 1e-9; break;
        case WaitKind::Until: ready = !fixed && (!w.until || w.until()); break;
        }
        if (!ready) continue;
        uint64_t id = list[i].id;
        RoutineEntry copy = list[i];
        list[i].running = true;
        bool waiting = ResumeRoutine(copy);
        // The list may have grown; index i still holds this routine.
        RoutineEntry& r = list[i];
        r.running = false;
        if (r.id != id) continue;
        if (!waiting) {
            r.dead = true;
            continue;
        }
        auto& nw = r.handle.promise().wait;
        if (nw.kind == WaitKind::GameSeconds) r.due = gameTime + nw.seconds;
        else if (nw.kind == WaitKind::RealSeconds) r.due = realTime + nw.seconds;
    }
    // Free finished and stopped routines.
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (list[r].dead && !list[r].running) {
            if (list[r].handle) list[r].handle.destroy();
            continue;
        }
        list[w++] = list[r];
    }
    list.resize(w);
}

// ---------------------------------------------------------------------------
// The frame

void Engine::Tick(float realDt) {
    ++frameCount_;
    unscaledDt_ = std::clamp(realDt, 0.0f, config_.maximumDeltaTime);
    float scale = std::max(0.0f, timeScale);
    dt_ = unscaledDt_ * scale;
    unscaledTime_ += unscaledDt_;
    time_ += dt_;

    for (auto& s : subsystems_) s->BeginFrame();
    RunPendingStarts();

    // Fixed steps follow game time, so the time scale slows or stops them.
    accumulator_ += dt_;
    int steps = 0;
    const double fdt = config_.fixedDeltaTime;
    while (accumulator_ + 1e-7 >= fdt && steps < config_.maxFixedStepsPerFrame) {
        inFixed_ = true;
        fixedTime_ += fdt;
        RunPendingStarts();
        RunPass(kPassFixed);
        for (auto& s : subsystems_) s->FixedStep(float(fdt));
        StepRoutines(impl_->routines, true, time_, unscaledTime_);
        inFixed_ = false;
        accumulator_ -= fdt;
        ++steps;
        ++fixedSteps_;
    }
    if (steps == config_.maxFixedStepsPerFrame && accumulator_ > fdt) accumulator_ = 0;
    if (accumulator_ < 0) accumulator_ = 0;

    RunPendingStarts();
    RunPass(kPassUpdate);

    // Delayed calls that are due, in due order; calls added now wait for a later frame.
    while (!impl_->invokes.empty()) {
        auto it = impl_->invokes.begin();
        if (it->first > time_ + 1e-9) break;
        InvokeEntry e = std::move(it->second);
        double due = it->first;
        impl_->invokes.erase(it);
        Behaviour* b = e.target.get();
        if (!b || b->gameObject().destroyRequested()) continue;
        if (e.repeat > 0) impl_->invokes.emplace(due + e.repeat, e);
        CallHandler(*b, e.handler);
    }
    StepRoutines(impl_->routines, false, time_, unscaledTime_);

    for (auto& s : subsystems_) s->Frame();
    RunPendingStarts();
    RunPass(kPassLate);
    for (auto& s : subsystems_) s->AfterLateUpdate();
    for (auto& s : subsystems_) s->Render();
    for (auto& s : subsystems_) s->BeginGUI();
    RunPass(kPassGUI);
    for (auto& s : subsystems_) s->EndGUI();

    ProcessEndOfFrame();
    for (auto& s : subsystems_) s->EndFrame();
}

void Engine::ProcessEndOfFrame() {
    // Delayed destroys that are due.
    auto& dd = impl_->delayedDestroys;
    for (size_t i = 0; i < dd.size();) {
        if (dd[i].due <= time_ + 1e-9) {
            if (GameObject* o = dd[i].obj.get()) Destroy(o);
            if (Component* c = dd[i].comp.get()) Destroy(c);
            dd[i] = dd.back();
            dd.pop_back();
        } else {
            ++i;
        }
    }
    while (!impl_->destroyComponents.empty()) {
        auto list = std::move(impl_->destroyComponents);
        impl_->destroyComponents.clear();
        for (auto& r : list) {
            Component* c = r.get();
            if (!c) continue;
            GameObject& g = c->gameObject();
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                StopRoutines(*b);
                CancelInvoke(*b, nullptr);
                OnBehaviourDisabled(*b);
                if (b->awoken_) b->OnDestroy();
            }
            auto& comps = g.components_;
            for (size_t i = 0; i < comps.size(); ++i)
                if (comps[i].get() == c) {
                    comps.erase(comps.begin() + long(i));
                    break;
                }
        }
    }
    while (!impl_->destroyQueue.empty()) {
        auto list = std::move(impl_->destroyQueue);
        impl_->destroyQueue.clear();
        for (auto& r : list)
            if (GameObject* o = r.get()) DestroyNow(o);
    }
    PurgeDeadInvokes();

    // Asynchronous load: read and parse on one frame, build on a later one.
    if (auto op = impl_->asyncOp) {
        if (impl_->asyncStage == 0) {
            std::string err;
            if (!Assets::ReadJson(impl_->asyncScene.path, impl_->asyncDoc, err)) op->error = err;
            if (!op->error.empty()) {
                Log::Error("scene load failed: " + op->error);
                lastLoadError_ = op->error;
                op->isDone = true;
                impl_->asyncOp.reset();
            } else {
                impl_->asyncStage = 1;
                op->progress = 0.9f;
            }
        } else if (op->allowSceneActivation) {
            std::string err;
            SceneInfo info = impl_->asyncScene;
            Json doc = std::move(impl_->asyncDoc);
            impl_->asyncOp.reset();
            if (!ActivateLoadedScene(info, doc, err)) op->error = err;
            op->progress = 1;
            op->isDone = true;
        }
    }

    if (impl_->loadPending) {
        impl_->loadPending = false;
        std::string err;
        LoadSceneNow(impl_->pendingScene.path, err);
    }
}

// ---------------------------------------------------------------------------
// Scenes

bool Engine::LoadBuildSettings(const std::string& rel, std::string& error) {
    Json doc;
    if (!Assets::ReadJson(rel, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = rel + ": expected {\"scenes\": [...]}";
        return false;
    }
    std::vector<SceneInfo> list;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& s = doc["scenes"][i];
        SceneInfo info;
        info.buildIndex = int(i);
        if (s.is_string()) {
            info.path = s.get<std::string>();
        } else if (s.is_object() && s.contains("path") && s["path"].is_string()) {
            info.path = s["path"].get<std::string>();
            if (s.contains("name")) info.name = s["name"].get<std::string>();
        } else {
            error = rel + ": scenes[" + std::to_string(i) + "]: expected a path or {\"name\", \"path\"}";
            return false;
        }
        if (info.name.empty()) info.name = std::filesystem::path(info.path).stem().string();
        if (!Assets::Exists(info.path)) {
            error = rel + ": scenes[" + std::to_string(i) + "]: missing scene file '" + info.path + "'";
            return false;
        }
        list.push_back(info);
    }
    buildScenes_ = std::move(list);
    return true;
}

const SceneInfo* Engine::FindScene(const std::string& key) const {
    for (auto& s : buildScenes_)
        if (s.name == key || s.path == key) return &s;
    return nullptr;
}

static bool SceneFor(const Engine& e, const std::vector<SceneInfo>& list, const std::string& key, SceneInfo& out) {
    for (auto& s : list)
        if (s.name == key || s.path == key) {
            out = s;
            return true;
        }
    // Scenes outside the build list can still be loaded by name or path.
    std::string path = key;
    if (path.find('/') == std::string::npos) path = "scenes/" + key + ".json";
    if (Assets::Exists(path)) {
        out.name = std::filesystem::path(path).stem().string();
        out.path = path;
        out.buildIndex = -1;
        return true;
    }
    return false;
}

bool Engine::LoadScene(const std::string& name) {
    SceneInfo info;
    if (!SceneFor(*this, buildScenes_, name, info)) {
        Log::Error("LoadScene: no scene named '" + name + "'");
        return false;
    }
    impl_->loadPending = true;
    impl_->pendingScene = info;
    return true;
}

bool Engine::LoadScene(int index) {
    if (index < 0 || index >= int(buildScenes_.size())) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(index));
        return false;
    }
    impl_->loadPending = true;
    impl_->pendingScene = buildScenes_[size_t(index)];
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    SceneInfo info;
    if (!SceneFor(*this, buildScenes_, name, info)) {
        op->error = "no scene named '" + name + "'";
        op->isDone = true;
        Log::Error("LoadSceneAsync: " + op->error);
        return op;
    }
    impl_->asyncOp = op;
    impl_->asyncStage = 0;
    impl_->asyncScene = info;
    return op;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
    if (index < 0 || index >= int(buildScenes_.size())) {
        auto op = std::make_shared<AsyncOperation>();
        op->error = "no scene with build index " + std::to_string(index);
        op->isDone = true;
        Log::Error("LoadSceneAsync: " + op->error);
        return op;
    }
    return LoadSceneAsync(buildScenes_[size_t(index)].path);
}

void Engine::UnloadScene() {
    for (auto& s : subsystems_) s->SceneUnloading();
    impl_->pendingStarts.clear();
    impl_->invokes.clear();
    impl_->delayedDestroys.clear();
    // Every routine ends with the scene: taken out of the list first, so that no destroyed
    // behaviour scans it, and freed after the objects.
    std::vector<RoutineEntry> routines = std::move(impl_->routines);
    impl_->routines.clear();
    for (auto& r : routines) r.dead = true;
    while (!roots_.empty()) DestroyNow(roots_.back());
    impl_->invokes.clear();
    impl_->invokesToPurge = false;
    for (auto* list : {&routines, &impl_->routines})
        for (auto& r : *list)
            if (r.handle && !r.running) r.handle.destroy();
    impl_->routines.clear();
    for (auto& p : impl_->pass) p.clear();
    for (auto& h : impl_->holes) h = 0;
    impl_->owned.clear();
    active_ = {};
}

bool Engine::LoadSceneNow(const std::string& key, std::string& error) {
    SceneInfo info;
    if (!SceneFor(*this, buildScenes_, key, info)) {
        // A plain file path outside scenes/ (tests, --scene FILE).
        std::error_code ec;
        if (std::filesystem::is_regular_file(key, ec)) {
            info.path = key;
            info.name = std::filesystem::path(key).stem().string();
        } else {
            error = "no scene named '" + key + "'";
            Log::Error("scene load failed: " + error);
            UnloadScene();
            lastLoadError_ = error;
            return false;
        }
    }
    std::string text;
    bool ok = false;
    if (std::filesystem::is_regular_file(info.path)) {
        std::ifstream in(info.path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        ok = bool(in) || !text.empty();
        if (!ok) error = "cannot read " + info.path;
    } else {
        ok = Assets::ReadText(info.path, text, error);
    }
    Json doc;
    if (ok) {
        ok = ParseJsonText(text, info.path, doc, error);
    }
    if (!ok) {
        Log::Error("scene load failed: " + error);
        UnloadScene();
        lastLoadError_ = error;
        return false;
    }
    return ActivateLoadedScene(info, doc, error);
}

bool Engine::LoadSceneFromText(const std::string& text, const std::string& sceneName, std::string& error) {
    Json doc;
    if (!ParseJsonText(text, sceneName, doc, error)) {
        UnloadScene();
        return false;
    }
    SceneInfo info;
    info.name = sceneName;
    info.path = sceneName;
    return ActivateLoadedScene(info, doc, error);
}

// The object list of a scene document; throws LoadError when the document is not a scene.
static const Json& SceneObjectList(const Json& doc, const std::string& path) {
    if (!doc.is_object()) throw LoadError(path + ": expected a scene object {\"objects\": [...]}");
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "name" && k != "comment") throw LoadError(path + ": unknown scene key '" + k + "'");
    if (!doc.contains("objects") || !doc["objects"].is_array()) throw LoadError(path + ": expected \"objects\": [...]");
    return doc["objects"];
}

bool Engine::ActivateLoadedScene(const SceneInfo& info, const Json& doc, std::string& error) {
    UnloadScene();
    BuildResult built;
    try {
        built = BuildObjects(SceneObjectList(doc, info.path), info.path, nullptr, nullptr);
    } catch (const std::exception& e) {
        error = e.what();
        Log::Error("scene load failed: " + error);
        lastLoadError_ = error;
        return false;
    }
    lastLoadError_.clear();
    active_ = info;
    for (GameObject* r : built.roots) AdoptObject(r, nullptr);
    for (GameObject* r : built.roots) r->UpdateActiveInHierarchyNoWake(true);
    // Wake in scene order (parents before children), template contents included.
    std::vector<Ref<GameObject>> order;
    for (GameObject* o : AllObjects()) order.emplace_back(o);
    for (auto& r : order)
        if (GameObject* o = r.get()) WakeObject(*o);
    for (auto& s : subsystems_) s->SceneLoaded();
    return true;
}

// ---------------------------------------------------------------------------
// Building objects from descriptions

namespace {

struct BuildScope {
    std::string file;
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<GameObject*> roots;
};

// Objects nest at most this deep, templates placed inside templates included: far
// beyond any real scene, and well within the stack of the recursive builder.
constexpr int kMaxObjectDepth = 256;
// The nesting of the objects being built and the template files being built, across
// templates placed inside templates; a file that reaches itself again is a cycle.
thread_local int t_buildDepth = 0;
thread_local std::vector<std::string> t_templateChain;
// Why the innermost template that failed to build failed.
thread_local std::string t_templateError;

struct TemplateChainEntry {
    explicit TemplateChainEntry(const std::string& path) { t_templateChain.push_back(path); }
    ~TemplateChainEntry() { t_templateChain.pop_back(); }
    TemplateChainEntry(const TemplateChainEntry&) = delete;
    TemplateChainEntry& operator=(const TemplateChainEntry&) = delete;
};

std::string TemplateCycle(const std::string& path) {
    auto it = std::find(t_templateChain.begin(), t_templateChain.end(), path);
    if (it == t_templateChain.end()) return {};
    std::string s = "template cycle: ";
    for (; it != t_templateChain.end(); ++it) s += *it + " \u2192 ";
    return s + path;
}

const std::unordered_set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position",
                                                     "rotation", "scale", "components", "children",
                                                     "template", "overrides", "comment"};

int ReadLayer(const Json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        ctx.fieldPath = {"layer"};
        int l = int(detail::ReadWhole(j, ctx, 0, 31));
        ctx.fieldPath.clear();
        return l;
    }
    if (j.is_string()) {
        int l = Layers::NameToLayer(j.get<std::string>());
        if (l < 0) ctx.Fail("unknown layer name '" + j.get<std::string>() + "'");
        return l;
    }
    ctx.Fail("expected a layer number or name, got " + JsonExcerpt(j));
}

GameObject* ResolvePath(const BuildScope& scope, const std::string& ref) {
    if (ref.empty()) return nullptr;
    if (ref[0] == '#') {
        auto it = scope.ids.find(ref.substr(1));
        return it == scope.ids.end() ? nullptr : it->second;
    }
    std::string_view p = ref;
    std::string_view first = p.substr(0, p.find('/'));
    for (GameObject* r : scope.roots)
        if (r->name == first) {
            if (first.size() == p.size()) return r;
            if (Transform* t = r->transform().Find(p.substr(first.size() + 1))) return &t->gameObject();
        }
    return nullptr;
}

} // namespace

struct ObjectBuilder {
    Engine& engine;
    ReadContext& ctx;
    BuildScope& scope;
    std::vector<GameObject*>& all;

    static void FreeUnadopted(std::vector<GameObject*>& roots);

    void ApplyCommon(GameObject* obj, const Json& j) {
        if (j.contains("name")) {
            if (!j["name"].is_string()) ctx.Fail("\"name\" must be a text");
            obj->name = j["name"].get<std::string>();
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) ctx.Fail("\"tag\" must be a text");
            obj->tag = j["tag"].get<std::string>();
        }
        if (j.contains("layer")) obj->layer = ReadLayer(j["layer"], ctx);
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) ctx.Fail("\"active\" must be true or false");
            obj->activeSelf_ = j["active"].get<bool>();
        }
        Transform& t = obj->transform();
        if (j.contains("position")) {
            ctx.fieldPath = {"position"};
            Vec3 v;
            FieldCodec<Vec3>::read(v, j["position"], ctx);
            t.localPos_ = v;
        }
        if (j.contains("rotation")) {
            ctx.fieldPath = {"rotation"};
            Quat q;
            FieldCodec<Quat>::read(q, j["rotation"], ctx);
            t.localRot_ = q;
        }
        if (j.contains("scale")) {
            ctx.fieldPath = {"scale"};
            Vec3 v;
            if (j["scale"].is_number()) v = Vec3(detail::ReadFloat(j["scale"], ctx));
            else FieldCodec<Vec3>::read(v, j["scale"], ctx);
            t.localScale_ = v;
        }
        ctx.fieldPath.clear();
        t.MarkDirty();
    }

    void AddComponents(GameObject* obj, const Json& list) {
        if (!list.is_array()) ctx.Fail("\"components\" must be an array");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& cj = list[i];
            ctx.fieldPath.clear();
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                ctx.Fail("components[" + std::to_string(i) + "]: expected {\"type\": ..., \"fields\": {...}}");
            std::string type = cj["type"].get<std::string>();
            for (auto& [k, v] : cj.items())
                if (k != "type" && k != "fields" && k != "enabled" && k != "comment")
                    ctx.Fail("components[" + std::to_string(i) + "] (" + type + "): unknown key '" + k + "'");
            const TypeInfo* info = Registry::Get().Find(type);
            if (!info || !info->create) ctx.Fail("unknown component type '" + type + "'");
            Component* c;
            if (type == "Transform") {
                c = &obj->transform();
            } else {
                auto comp = info->create();
                c = comp.get();
                comp->owner_ = obj;
                comp->type_ = info;
                obj->components_.push_back(std::move(comp));
                c->OnAttach();
            }
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean()) ctx.Fail(type + ": \"enabled\" must be true or false");
                if (auto b = dynamic_cast<Behaviour*>(c)) {
                    b->enabled_ = cj["enabled"].get<bool>();
                } else if (const FieldInfo* f = info->FindField("enabled")) {
                    // Components that are not behaviours keep their switch as a field.
                    ctx.fieldPath = {"enabled"};
                    f->read(c, cj["enabled"], ctx);
                    ctx.fieldPath.clear();
                } else {
                    ctx.Fail(type + " cannot be switched off");
                }
            }
            if (cj.contains("fields")) ReadFields(info->fields, c, cj["fields"], ctx, type);
            ctx.fieldPath.clear();
        }
    }

    GameObject* Build(const Json& j, GameObject* parent) {
        struct Depth {
            Depth() { ++t_buildDepth; }
            ~Depth() { --t_buildDepth; }
        } depth;
        if (t_buildDepth > kMaxObjectDepth)
            ctx.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (!j.is_object()) ctx.Fail("expected an object description, got " + JsonExcerpt(j));
        std::string prevPath = ctx.objectPath;
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "GameObject";
        ctx.objectPath = prevPath.empty() ? name : prevPath + "/" + name;
        for (auto& [k, v] : j.items())
            if (!kObjectKeys.count(k)) ctx.Fail("unknown object key '" + k + "'");

        GameObject* obj = nullptr;
        if (j.contains("template")) {
            if (!j["template"].is_string()) ctx.Fail("\"template\" must be a path");
            std::string path = j["template"].get<std::string>();
            if (std::string cycle = TemplateCycle(path); !cycle.empty()) ctx.Fail(cycle);
            auto tmpl = std::static_pointer_cast<Template>(Assets::Load(typeid(Template), path));
            if (!tmpl) ctx.Fail("cannot load template '" + path + "'");
            t_templateError.clear();
            obj = engine.BuildTemplateRoot(*tmpl, nullptr);
            if (!obj)
                ctx.Fail("template '" + path + "' failed to build" +
                         (t_templateError.empty() ? std::string(" (see the log)") : ": " + t_templateError));
        } else {
            obj = new GameObject(name);
        }
        // Link into the tree under construction (no engine callbacks yet).
        if (parent) {
            obj->transform().parent_ = &parent->transform();
            parent->transform().children_.push_back(&obj->transform());
        } else {
            scope.roots.push_back(obj);
        }
        all.push_back(obj);
        ApplyCommon(obj, j);
        if (j.contains("id")) {
            if (!j["id"].is_string()) ctx.Fail("\"id\" must be a text");
            std::string id = j["id"].get<std::string>();
            if (scope.ids.count(id)) ctx.Fail("duplicate id '" + id + "'");
            scope.ids[id] = obj;
        }
        if (j.contains("components")) AddComponents(obj, j["components"]);
        if (j.contains("overrides")) {
            const Json& ov = j["overrides"];
            if (!ov.is_array()) ctx.Fail("\"overrides\" must be an array");
            for (size_t i = 0; i < ov.size(); ++i) {
                const Json& o = ov[i];
                if (!o.is_object() || !o.contains("type") || !o.contains("fields"))
                    ctx.Fail("overrides[" + std::to_string(i) + "]: expected {\"path\", \"type\", \"fields\"}");
                std::string p = o.value("path", "");
                Transform* t = p.empty() ? &obj->transform() : obj->transform().Find(p);
                if (!t) ctx.Fail("overrides[" + std::to_string(i) + "]: no child '" + p + "' in the template");
                std::string type = o["type"].get<std::string>();
                Component* c = t->gameObject().GetComponent(type);
                if (!c) ctx.Fail("overrides[" + std::to_string(i) + "]: no " + type + " on '" + t->path() + "'");
                ReadFields(c->type()->fields, c, o["fields"], ctx, type);
                ctx.fieldPath.clear();
            }
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) ctx.Fail("\"children\" must be an array");
            for (auto& cj : j["children"]) Build(cj, obj);
        }
        ctx.objectPath = prevPath;
        return obj;
    }
};

static void ResolveFixups(ReadContext& ctx, const BuildScope& scope,
                          const std::unordered_map<uint64_t, Object*>* remap) {
    for (auto& f : ctx.fixups) {
        Object* target = nullptr;
        ObjectId id;
        if (ParseIdRef(f.ref, id)) {
            if (remap) {
                auto it = remap->find(IdKey(id));
                if (it != remap->end()) target = it->second;
            }
            if (!target) target = ObjectTable::Resolve(id);
            if (!target) continue; // the original pointed at an object that is gone: stays empty
        } else {
            target = ResolvePath(scope, f.ref);
        }
        if (!target) throw LoadError(f.where + ": dangling reference '" + f.ref + "'");
        if (!f.assign(target))
            throw LoadError(f.where + ": '" + f.ref + "' is not a " + f.expected.substr(4) + "");
    }
    ctx.fixups.clear();
}

void ObjectBuilder::FreeUnadopted(std::vector<GameObject*>& roots) {
    // Objects that never joined the scene: free without callbacks, children first.
    std::vector<GameObject*> order, stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (Transform* c : o->transform().children_) stack.push_back(&c->gameObject());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->transform().children_.clear();
        delete *it;
    }
    roots.clear();
}

// Builds the object descriptions `items` (no copies of the documents are made).
static Engine::BuildResult BuildList(Engine& engine, const std::vector<const Json*>& items, const std::string& file,
                                     const std::unordered_map<uint64_t, Object*>* remap, bool loadAssets = false) {
    ReadContext ctx;
    ctx.file = file;
    ctx.loadAssets = loadAssets;
    BuildScope scope;
    scope.file = file;
    Engine::BuildResult result;
    ObjectBuilder b{engine, ctx, scope, result.all};
    try {
        try {
            for (const Json* j : items) b.Build(*j, nullptr);
            ResolveFixups(ctx, scope, remap);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& e) {
            // A value of the wrong kind that the JSON layer refused, at the place being read.
            throw LoadError(ctx.Where() + ": " + JsonErrorText(e));
        }
    } catch (...) {
        ObjectBuilder::FreeUnadopted(scope.roots);
        throw;
    }
    result.roots = scope.roots;
    return result;
}

Engine::BuildResult Engine::BuildObjects(const Json& objects, const std::string& file, Transform* parent,
                                         const std::unordered_map<uint64_t, Object*>* remap) {
    (void)parent;
    if (!objects.is_array()) throw LoadError(file + ": expected an array of objects");
    std::vector<const Json*> items;
    items.reserve(objects.size());
    for (const Json& j : objects) items.push_back(&j);
    return BuildList(*this, items, file, remap);
}

// The one root object description of a template document; throws LoadError when there is not exactly one.
static const Json& TemplateRootOf(const Json& doc, const std::string& path) {
    if (doc.is_object() && doc.contains("objects")) {
        const Json& list = doc["objects"];
        if (!list.is_array() || list.size() != 1) throw LoadError(path + ": a template holds exactly one root object");
        return list[0];
    }
    return doc;
}

GameObject* Engine::BuildTemplateRoot(const Template& tmpl, const std::unordered_map<uint64_t, Object*>* remap) {
    try {
        if (std::string cycle = TemplateCycle(tmpl.path); !cycle.empty()) throw LoadError(tmpl.path + ": " + cycle);
        TemplateChainEntry entry(tmpl.path);
        BuildResult r = BuildList(*this, {&TemplateRootOf(tmpl.root, tmpl.path)}, tmpl.path, remap);
        return r.roots.empty() ? nullptr : r.roots.front();
    } catch (const LoadError& e) {
        Log::Error(e.what());
        t_templateError = e.what();
        return nullptr;
    }
}

bool Engine::ValidateFile(const std::string& rel, bool isTemplate, std::string& error) {
    std::string text;
    if (!Assets::ReadText(rel, text, error)) return false;
    return ValidateText(text, rel, isTemplate, error);
}

bool Engine::ValidateText(const std::string& text, const std::string& rel, bool isTemplate, std::string& error) {
    Json doc;
    if (!ParseJsonText(text, rel, doc, error)) return false;
    try {
        BuildResult r;
        if (isTemplate) {
            TemplateChainEntry entry(rel);
            r = BuildList(*this, {&TemplateRootOf(doc, rel)}, rel, nullptr, true);
        } else {
            std::vector<const Json*> items;
            for (const Json& j : SceneObjectList(doc, rel)) items.push_back(&j);
            r = BuildList(*this, items, rel, nullptr, true);
        }
        ObjectBuilder::FreeUnadopted(r.roots);
    } catch (const LoadError& e) {
        error = e.what();
        return false;
    } catch (const std::exception& e) {
        error = rel + ": " + JsonErrorText(e);
        return false;
    }
    return true;
}

static GameObject* BuildFromTemplate(Engine& engine, const TemplateRef& tmpl) {
    auto t = tmpl.get();
    if (!t) {
        Log::Error("Instantiate: no template '" + tmpl.path + "'");
        return nullptr;
    }
    return engine.BuildTemplateRoot(*t, nullptr);
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, Transform* parent) {
    GameObject* root = BuildFromTemplate(*this, tmpl);
    if (root) AdoptBuilt(root, parent);
    return root;
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, Vec3 p, Quat r, Transform* parent) {
    GameObject* root = BuildFromTemplate(*this, tmpl);
    if (!root) return nullptr;
    root->transform().localPos_ = p;
    root->transform().localRot_ = r;
    root->transform().MarkDirty();
    AdoptBuilt(root, parent, true);
    return root;
}

void Engine::AdoptBuilt(GameObject* root, Transform* parent, bool poseIsWorld) {
    Vec3 wp = root->transform().localPos_;
    Quat wr = root->transform().localRot_;
    AdoptObject(root, parent);
    if (parent && poseIsWorld) root->transform().SetPositionAndRotation(wp, wr);
    root->UpdateActiveInHierarchyNoWake(!parent || parent->gameObject().activeInHierarchy());
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        auto& ch = o->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    Ref<GameObject> self(root);
    for (GameObject* o : order) {
        if (!self) break;
        WakeObject(*o);
    }
}

static Json DescribeForCopy(const GameObject& o) {
    WriteContext wc{WriteMode::Ids};
    Json j;
    j["name"] = o.name;
    j["tag"] = o.tag.str();
    j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    const Transform& t = o.transform();
    j["position"] = FieldCodec<Vec3>::write(t.localPosition(), wc);
    Vec3 e = QuatToEuler(t.localRotation());
    j["rotation"] = Json::array({e.x, e.y, e.z});
    j["scale"] = FieldCodec<Vec3>::write(t.localScale(), wc);
    Json comps = Json::array();
    for (auto& c : o.components()) {
        if (dynamic_cast<const Transform*>(c.get())) continue;
        if (!c->type() || !c->type()->create) {
            Log::Warning("Instantiate: component without registered type on '" + o.name + "' is not copied");
            continue;
        }
        Json cj;
        cj["type"] = c->type()->name;
        if (auto b = dynamic_cast<const Behaviour*>(c.get())) cj["enabled"] = b->enabled();
        cj["fields"] = WriteFields(c->type()->fields, c.get(), wc);
        comps.push_back(cj);
    }
    j["components"] = comps;
    Json kids = Json::array();
    for (Transform* ch : t.children()) kids.push_back(DescribeForCopy(ch->gameObject()));
    j["children"] = kids;
    return j;
}

static void MapCopy(const GameObject& from, GameObject& to, std::unordered_map<uint64_t, Object*>& map) {
    map[IdKey(from.id())] = &to;
    auto& fc = from.components();
    auto& tc = to.components();
    for (size_t i = 0, k = 0; i < fc.size() && k < tc.size(); ++i) {
        if (!fc[i]->type() || !fc[i]->type()->create) continue;
        map[IdKey(fc[i]->id())] = tc[k++].get();
    }
    auto& fch = from.transform().children();
    auto& tch = to.transform().children();
    for (size_t i = 0; i < fch.size() && i < tch.size(); ++i) MapCopy(fch[i]->gameObject(), tch[i]->gameObject(), map);
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    return Instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 p, Quat r, Transform* parent) {
    Json desc = DescribeForCopy(original);
    // Build without references first to learn the copy's ids, then resolve with the map.
    ReadContext ctx;
    ctx.file = "copy of '" + original.name + "'";
    ctx.checkAssets = false;
    BuildScope scope;
    std::vector<GameObject*> all;
    ObjectBuilder b{*this, ctx, scope, all};
    GameObject* root = nullptr;
    try {
        root = b.Build(desc, nullptr);
        std::unordered_map<uint64_t, Object*> map;
        MapCopy(original, *root, map);
        ResolveFixups(ctx, scope, &map);
    } catch (const LoadError& e) {
        Log::Error(std::string("Instantiate failed: ") + e.what());
        ObjectBuilder::FreeUnadopted(scope.roots);
        return nullptr;
    }
    root->transform().localPos_ = p;
    root->transform().localRot_ = r;
    root->transform().MarkDirty();
    AdoptBuilt(root, parent, true);
    return root;
}

// ---------------------------------------------------------------------------
// Automation and dump

void Engine::RegisterScriptAction(const std::string& name, ScriptAction action) {
    impl_->actions[name] = std::move(action);
}
const Engine::ScriptAction* Engine::FindScriptAction(const std::string& name) const {
    auto it = impl_->actions.find(name);
    return it == impl_->actions.end() ? nullptr : &it->second;
}
void Engine::RegisterStatic(const std::string& name, std::function<Json()> dump) {
    impl_->statics[name] = std::move(dump);
}

Json Engine::BuildDump() const {
    Json out;
    out["frames"] = frameCount_;
    out["time"] = time_;
    out["real_time"] = unscaledTime_;
    out["time_scale"] = timeScale;
    out["scene"] = {{"name", active_.name}, {"build_index", active_.buildIndex}};
    out["prefs"] = Json::object();
    out["events"] = Json::array();
    for (auto& s : subsystems_) s->Dump(out);
    out["log"] = Log::Lines();
    Json st = Json::object();
    for (auto& [n, f] : impl_->statics) st[n] = f();
    out["statics"] = st;
    Json objs = Json::array();
    WriteContext wc{WriteMode::Paths};
    for (GameObject* o : AllObjects()) {
        Json j;
        j["path"] = o->transform().path();
        j["name"] = o->name;
        j["tag"] = o->tag.str();
        j["layer"] = o->layer;
        j["active_self"] = o->activeSelf();
        j["active"] = o->activeInHierarchy();
        j["position"] = FieldCodec<Vec3>::write(o->transform().position(), wc);
        Vec3 e = o->transform().eulerAngles();
        j["rotation"] = Json::array({e.x, e.y, e.z});
        Json comps = Json::array();
        for (auto& c : o->components()) {
            Json cj;
            cj["type"] = c->typeName();
            auto b = dynamic_cast<const Behaviour*>(c.get());
            cj["enabled"] = b ? b->enabled() : true;
            cj["fields"] = c->type() ? WriteFields(c->type()->fields, c.get(), wc) : Json::object();
            comps.push_back(cj);
        }
        j["components"] = comps;
        objs.push_back(j);
    }
    out["objects"] = objs;
    return out;
}

// ---------------------------------------------------------------------------
// Layers

namespace Layers {
namespace {
std::string& NameSlot(int l) {
    static std::string names[32];
    static bool init = [] {
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        // Project layers: assets/layers.json {"8": "Ground", ...}
        std::string text, err;
        if (Assets::Exists("layers.json") && Assets::ReadText("layers.json", text, err)) {
            try {
                Json j = Json::parse(text);
                for (auto& [k, v] : j.items()) {
                    int idx = std::stoi(k);
                    if (idx >= 0 && idx < 32 && v.is_string()) names[idx] = v.get<std::string>();
                }
            } catch (const std::exception& e) {
                Log::Error(std::string("layers.json: ") + e.what());
            }
        }
        return true;
    }();
    (void)init;
    return names[l];
}
} // namespace
int NameToLayer(std::string_view name) {
    for (int i = 0; i < 32; ++i)
        if (NameSlot(i) == name) return i;
    return -1;
}
std::string LayerToName(int layer) { return layer >= 0 && layer < 32 ? NameSlot(layer) : std::string(); }
void SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) NameSlot(layer) = name;
}
} // namespace Layers

} // namespace ic
