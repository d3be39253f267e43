// Internals of the engine shared by its source files (engine.cpp, engine_scheduler.cpp,
// scene_loading.cpp, object_builder.cpp, scene_dump.cpp); not for use outside engine/core.
#pragma once

#include "engine/core/engine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ic {

inline constexpr int kPassUpdate = 0, kPassFixed = 1, kPassLate = 2, kPassGUI = 3;
inline constexpr uint32_t kPassHook[4] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookGUI};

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

// The object list of a scene document; throws LoadError when the document is not a scene.
const Json& SceneObjectList(const Json& doc, const std::string& path);

// The input script's "call" action (script_call.cpp): false with `err` when the
// call names no behaviour, no handler or a bad argument.
bool RunScriptCall(Engine& e, const Json& v, std::string& err);

} // namespace ic
