/*
 * Drives the frame and the work that is put off to a later one. Tick advances the scaled and
 * unscaled clocks, runs fixed steps from an accumulator, then the update pass, due delayed calls,
 * waiting coroutines, the late and GUI passes, and ends in ProcessEndOfFrame. Delayed calls sit in
 * a map ordered by due time and coroutines in a vector. Their targets and owners are held as
 * references that are resolved again before use, since script code may destroy them in between.
 * Stopping a coroutine just marks its entry; StepRoutines frees it later. Destroys and scene loads
 * come at the end of the frame, after the passes.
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

// ---------------------------------------------------------------------------
// Scheduler

void Engine::InvokeLater(Behaviour& b, const std::string& handler, float seconds, float repeat) {
    if (!b.type() || !b.type()->FindHandler(handler)) {
        Log::Error("Invoke: " + b.typeName() + " on '" + b.name() + "' has no handler '" + handler + "'");
        return;
    }
    // A negative delay counts as zero. The due moment is in game time, so 2 seconds asked for at
    // time 10 gives 12, which takes 4 unscaled seconds to reach at a time scale of 0.5.
    double due = time_ + std::max(0.0f, seconds);
    impl_->invokes.emplace(due, InvokeEntry{Ref<Behaviour>(&b), handler, repeat});
}

// Walks the whole map, so it does nothing until the flag says that an object with behaviours has
// gone.
void Engine::PurgeDeadInvokes() {
    if (!impl_->invokesToPurge) return;
    impl_->invokesToPurge = false;
    for (auto it = impl_->invokes.begin(); it != impl_->invokes.end();) {
        Behaviour* t = it->second.target.get();
        if (!t || t->gameObject().destroyRequested()) it = impl_->invokes.erase(it);
        else ++it;
    }
}

// Compares ids without resolving the target, so it needs no live pointer in the entry. A null
// handler cancels every call of the behaviour.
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

// The old wait is cleared first, so that a wait found after the resume was set by this run.
// Callers pass a copy of their entry, because the coroutine may start others and make the vector
// reallocate.
static bool ResumeRoutine(RoutineEntry& r) {
    // Returns true while the routine waits for more.
    r.running = true;
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    return !r.handle.done();
}

// Takes over the coroutine handle and runs the body up to its first wait before returning. The id
// is returned even if the body has already finished; 0 means that nothing was started.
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
    // Listed before it runs, so that a StopRoutine or StopRoutines call from inside the body finds
    // the entry and marks it.
    impl_->routines.push_back(e);
    // Run to the first wait now. The vector may grow while it runs, so find it by id after.
    RoutineEntry copy = e;
    bool waiting = ResumeRoutine(copy);
    for (auto& r : impl_->routines)
        if (r.id == id) {
            // Covers both a body that ran to its end and one that stopped itself. The coroutine is
            // freed by the next StepRoutines, not here.
            if (!waiting || r.dead) {
                r.dead = true;
            } else {
                auto& w = r.handle.promise().wait;
                // Timed waits count from the clock they are measured on. The other kinds never
                // read `due`.
                if (w.kind == WaitKind::GameSeconds) r.due = time_ + w.seconds;
                else if (w.kind == WaitKind::RealSeconds) r.due = unscaledTime_ + w.seconds;
            }
            break;
        }
    return id;
}

// Marks without destroying, as the routine being stopped may be the one that is calling, and a
// running coroutine must not be destroyed.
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
    // The count is fixed up front: routines started during this loop have already run to their
    // first wait and get their next turn in a later step.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (list[i].dead || list[i].running) continue;
        // The owner was destroyed while the routine waited, so its body must not run again.
        if (!list[i].owner.get()) {
            list[i].dead = true;
            continue;
        }
        auto& w = list[i].handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        // A routine that suspended without naming a wait is treated like one waiting for the next
        // frame.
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
        // Set on the list's own entry, since the copy's flag is not seen by others. It keeps the
        // routine from being resumed again or freed while its body is on the stack.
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
        // Counted from now, not from the old due time, so lateness adds up: a wait due at 5.0 but
        // resumed at 5.02 that waits 1 second more is due at 6.02.
        if (nw.kind == WaitKind::GameSeconds) r.due = gameTime + nw.seconds;
        else if (nw.kind == WaitKind::RealSeconds) r.due = realTime + nw.seconds;
    }
    // Free finished and stopped routines.
    size_t w = 0;
    // Closes the gaps in place and keeps the order of the survivors. Copies of an entry share one
    // coroutine, so destroy must be called once, as its entry is dropped.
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
    // A long stall is cut to maximumDeltaTime and a negative step to 0. Both clocks advance by the
    // cut value, so unscaledTime_ falls behind the wall clock after a stall.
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
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried to the next
    // frame. The tolerance lets a sum that rounding left just short of a step still count.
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
    // At the step limit a backlog of more than one step is dropped. Carried over, it would make
    // the following frames slow as well.
    if (steps == config_.maxFixedStepsPerFrame && accumulator_ > fdt) accumulator_ = 0;
    // The tolerance in the loop can leave a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;

    RunPendingStarts();
    RunPass(kPassUpdate);

    // Delayed calls that are due, in due order; calls added now wait for a later frame.
    while (!impl_->invokes.empty()) {
        auto it = impl_->invokes.begin();
        if (it->first > time_ + 1e-9) break;
        // Taken out of the map before the handler runs, because the handler may add or cancel
        // calls and so invalidate the iterator.
        InvokeEntry e = std::move(it->second);
        double due = it->first;
        impl_->invokes.erase(it);
        Behaviour* b = e.target.get();
        if (!b || b->gameObject().destroyRequested()) continue;
        // Requeued before the call, so the handler can cancel its own repetition, and from the old
        // due time, so the rhythm does not drift. Due at 1.0 with a repeat of 0.1, it runs three
        // times in a frame that reaches 1.25: for 1.0, 1.1 and 1.2.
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

// The order matters: due delayed destroys, queued components, queued objects, orphaned calls, and
// then scene loads, which so start after this frame's destroys.
void Engine::ProcessEndOfFrame() {
    // Delayed destroys that are due.
    auto& dd = impl_->delayedDestroys;
    for (size_t i = 0; i < dd.size();) {
        if (dd[i].due <= time_ + 1e-9) {
            if (GameObject* o = dd[i].obj.get()) Destroy(o);
            if (Component* c = dd[i].comp.get()) Destroy(c);
            // The last entry fills the gap, so `i` stays put to check the entry that moved in.
            dd[i] = dd.back();
            dd.pop_back();
        } else {
            ++i;
        }
    }
    while (!impl_->destroyComponents.empty()) {
        // The queue is moved aside because OnDestroy may queue more components; the outer loop
        // handles those in this same frame.
        auto list = std::move(impl_->destroyComponents);
        impl_->destroyComponents.clear();
        for (auto& r : list) {
            Component* c = r.get();
            // Erasing a component below destroys it, so a second entry for the same one resolves
            // to null.
            if (!c) continue;
            GameObject& g = c->gameObject();
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                StopRoutines(*b);
                CancelInvoke(*b, nullptr);
                OnBehaviourDisabled(*b);
                // A behaviour that was never awoken gets no OnDestroy.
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
                // Progress rests at 0.9 until allowSceneActivation lets a later frame build the
                // scene.
                op->progress = 0.9f;
            }
        } else if (op->allowSceneActivation) {
            std::string err;
            SceneInfo info = impl_->asyncScene;
            Json doc = std::move(impl_->asyncDoc);
            // Released before activation, so an operation begun meanwhile is not cleared
            // afterwards. The local `op` keeps this one alive for its result.
            impl_->asyncOp.reset();
            if (!ActivateLoadedScene(info, doc, err)) op->error = err;
            op->progress = 1;
            op->isDone = true;
        }
    }

    if (impl_->loadPending) {
        // Flag and scene are taken before loading, so a load requested by the new scene's own code
        // stays pending for the next frame.
        impl_->loadPending = false;
        std::string err;
        const SceneInfo info = impl_->pendingScene;
        LoadSceneEntryNow(info, err);
    }
}

} // namespace ic
