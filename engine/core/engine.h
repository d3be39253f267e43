// The engine: owns the scene's objects, the frame loop, time, the scheduler,
// scene loading and the subsystems (physics, animation, render, audio, input,
// UI, preferences) that plug into the frame. One Engine exists at a time;
// the free functions below (Find, Instantiate, Destroy, Time, SceneManager...)
// act on it.
#pragma once

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/scheduler.h"

#include <functional>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

namespace ic {

// A subsystem plugs into the frame; every hook is optional. Hooks are called in
// the order the subsystems were added. See object.h for the whole frame order.
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual const char* name() const = 0;
    // Before pending Starts and fixed steps (input polling, UI input routing).
    virtual void BeginFrame() {}
    // One physics step of `dt` game seconds, after every FixedUpdate.
    virtual void FixedStep(float dt) {}
    // After Update, delayed calls and routines; before LateUpdate (animation).
    virtual void Frame() {}
    // After LateUpdate (audio listener sync, camera-dependent work).
    virtual void AfterLateUpdate() {}
    // Rendering; then the GUI pass runs between BeginGUI and EndGUI.
    virtual void Render() {}
    virtual void BeginGUI() {}
    virtual void EndGUI() {}
    // Very end of the frame, after destroyed objects are freed and a scene load (prefs flush).
    virtual void EndFrame() {}
    // Scene changes: before the old scene's objects are destroyed, after the new
    // scene's objects were created and woken.
    virtual void SceneUnloading() {}
    virtual void SceneLoaded() {}
    // Quit: after OnApplicationQuit of the behaviours.
    virtual void Shutdown() {}
    // Adds this subsystem's sections to the headless dump.
    virtual void Dump(Json& out) {}
};

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    std::string path; // file relative to assets/
};

struct EngineConfig {
    float fixedDeltaTime = 0.02f; // seconds of game time per physics step
    float maximumDeltaTime = 1.0f / 3.0f; // cap on one frame's time (seconds)
    int maxFixedStepsPerFrame = 16;
};

// Progress of an asynchronous scene load.
struct AsyncOperation {
    float progress = 0;   // 0..1; stops at 0.9 while activation is held back
    bool isDone = false;
    bool allowSceneActivation = true;
    std::string error;    // set when the load failed
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    static Engine& Get();          // the current engine (aborts when none)
    static Engine* TryGet();

    // --- subsystems
    template <class S> S* AddSubsystem(std::unique_ptr<S> s) {
        S* raw = s.get();
        subsystems_.push_back(std::move(s));
        return raw;
    }
    template <class S> S* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto p = dynamic_cast<S*>(s.get())) return p;
        return nullptr;
    }

    // --- frame loop
    // Runs one frame of `realDeltaSeconds` of real time.
    void Tick(float realDeltaSeconds);
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit();
    // Calls OnApplicationQuit and the subsystems' Shutdown (once).
    void Shutdown();

    // --- time
    float timeScale = 1.0f;
    float deltaTime() const;      // game seconds of this frame (fixed step inside FixedUpdate)
    float unscaledDeltaTime() const { return unscaledDt_; }
    double time() const { return inFixed_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    double realtimeSinceStartup() const { return unscaledTime_; }
    float fixedDeltaTime() const { return config_.fixedDeltaTime; }
    void setFixedDeltaTime(float s);
    float maximumDeltaTime() const { return config_.maximumDeltaTime; }
    int64_t frameCount() const { return frameCount_; }
    int64_t fixedStepCount() const { return fixedSteps_; }
    bool inFixedStep() const { return inFixed_; }

    // --- objects
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Builds objects from a template file, placed at a pose; its internal
    // references point into the copy. nullptr (logged) on failure.
    GameObject* Instantiate(const TemplateRef& tmpl, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
    // Deep copy of a live object and its children; references inside the copied
    // tree are remapped into the copy, references outside stay as they are.
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // Destroys at the end of the frame (or after `delay` game seconds).
    void Destroy(GameObject* obj, float delay = 0);
    void Destroy(Component* c, float delay = 0);
    void DestroyImmediate(GameObject* obj);
    // Top-level objects of the active scene, in order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Every object, depth first in scene order.
    std::vector<GameObject*> allObjects() const;
    // Visits the objects depth first in scene order without copying the list;
    // `visit(GameObject&)` returns true to stop. Inactive subtrees are skipped
    // unless `includeInactive`. Returns whether a visit stopped the walk.
    template <class F> bool VisitObjects(F&& visit, bool includeInactive = true) const {
        for (GameObject* r : roots_)
            if (VisitTree(*r, visit, includeInactive)) return true;
        return false;
    }

    // --- lookup
    GameObject* Find(std::string_view nameOrPath) const; // active objects only
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // --- scenes
    // Scene list from the build-settings file (assets/build.json by default): "scenes" in
    // build-index order, and "named", scenes loaded by name only (no build index), each a
    // name and a file; several names may share one file.
    bool LoadBuildSettings(const std::string& relPath, std::string& error);
    const std::vector<SceneInfo>& buildScenes() const { return buildScenes_; }
    const std::vector<SceneInfo>& namedScenes() const { return namedScenes_; }
    // Requests a load at the end of this frame. False (logged) when unknown.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads a scene file now (tests, the runner's first scene). On error the
    // message is in `error`, nothing of the new scene is started, and the old
    // scene stays unloaded.
    bool LoadSceneNow(const std::string& nameOrPath, std::string& error);
    // Loads a scene from JSON text (tests).
    bool LoadSceneFromText(const std::string& text, const std::string& sceneName, std::string& error);
    const SceneInfo& activeScene() const { return active_; }
    // The error of the last scene load that failed (empty after a good load).
    const std::string& lastLoadError() const { return lastLoadError_; }
    // Builds a scene or template file without starting anything, then throws
    // the objects away. False with the first error (file, object path, field).
    bool ValidateFile(const std::string& relPath, bool isTemplate, std::string& error);
    // The same over the text of such a file; `name` stands for the file in messages.
    bool ValidateText(const std::string& text, const std::string& name, bool isTemplate, std::string& error);

    // --- scheduler
    void InvokeLater(Behaviour& b, const std::string& handler, float seconds, float repeat = -1);
    void CancelInvoke(const Behaviour& b, const std::string* handler);
    bool IsInvoking(const Behaviour& b, const std::string* handler) const;
    size_t pendingInvokes() const;
    uint64_t StartRoutine(Behaviour& b, Routine r);
    void StopRoutine(uint64_t id);
    void StopRoutines(const Behaviour& b);
    size_t activeRoutines() const;

    // --- headless automation
    using ScriptAction = std::function<bool(const Json& value, std::string& error)>;
    // Input-script actions ("key_down", "touch", "click", ...); core has "call".
    void RegisterScriptAction(const std::string& name, ScriptAction action);
    const ScriptAction* FindScriptAction(const std::string& name) const;
    // Game code registers static state for the dump ("GlobalScripts").
    void RegisterStatic(const std::string& name, std::function<Json()> dump);
    Json BuildDump() const;

    // --- building objects from scene and template files (object_builder.cpp)
    // Reads a scene/template description into new objects (not yet woken).
    // Returns the created roots; throws LoadError.
    struct BuildResult {
        std::vector<GameObject*> roots;
        std::vector<GameObject*> all;
    };
    BuildResult BuildObjects(const Json& objects, const std::string& file,
                             const std::unordered_map<uint64_t, Object*>* remap);

    // Builds a template's objects (not adopted). nullptr, logged, on failure.
    GameObject* BuildTemplateRoot(const Template& tmpl, const std::unordered_map<uint64_t, Object*>* remap);
    // Adopts freshly built objects under `parent` and wakes them in order.
    void AdoptBuilt(GameObject* root, Transform* parent, bool poseIsWorld = false);

    struct Impl;

  private:
    // --- internals: the objects (object.cpp) reach these through friendship
    friend class Behaviour;
    friend class Transform;
    void OnBehaviourEnabled(Behaviour& b);
    void OnBehaviourDisabled(Behaviour& b);
    void AdoptObject(GameObject* obj, Transform* parent); // takes ownership
    // Tag lists (object.cpp): adopted objects are filed under their tag until freed.
    friend class ObjectTag;
    friend class GameObject;
    static void FileTag(const Engine* lists, GameObject& o);
    static void UnfileTag(GameObject& o);
    const std::vector<GameObject*>* TagList(std::string_view tag) const;
    void WakeObject(GameObject& obj);                      // Awake/OnEnable after creation
    void OnObjectActivated(GameObject& obj);
    void OnObjectDeactivated(GameObject& obj);
    void OnParentChanged(GameObject& obj, Transform* oldParent);

    template <class F> static bool VisitTree(GameObject& o, F& visit, bool includeInactive) {
        if (!includeInactive && !o.activeInHierarchy()) return false;
        if (visit(o)) return true;
        for (Transform* c : o.transform().children())
            if (VisitTree(c->gameObject(), visit, includeInactive)) return true;
        return false;
    }
    void RunPendingStarts();
    void RunPass(int pass);
    void ProcessEndOfFrame();
    void UnloadScene();
    void DestroyNow(GameObject* obj);
    void PurgeDeadInvokes(); // drops delayed calls whose behaviour is gone
    bool ActivateLoadedScene(const SceneInfo& info, const Json& doc, std::string& error);
    // Loads the scene an entry names, under that entry's name (several names may share a file).
    bool LoadSceneEntryNow(const SceneInfo& info, std::string& error);

    EngineConfig config_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<GameObject*> roots_;
    std::vector<SceneInfo> buildScenes_;
    std::vector<SceneInfo> namedScenes_;
    SceneInfo active_;
    std::string lastLoadError_;
    std::unique_ptr<Impl> impl_;
    float unscaledDt_ = 0, dt_ = 0;
    double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, accumulator_ = 0;
    int64_t frameCount_ = 0, fixedSteps_ = 0;
    bool inFixed_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

// ---------------------------------------------------------------------------
// Free functions on the current engine, for behaviours.

inline GameObject* Find(std::string_view name) { return Engine::Get().Find(name); }
inline GameObject* FindWithTag(std::string_view tag) { return Engine::Get().FindWithTag(tag); }
inline std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    return Engine::Get().FindGameObjectsWithTag(tag);
}
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectsOfType<T>(includeInactive);
}
inline GameObject* Instantiate(const TemplateRef& t, Vec3 p, Quat r, Transform* parent = nullptr) {
    return Engine::Get().Instantiate(t, p, r, parent);
}
inline GameObject* Instantiate(const GameObject& o, Vec3 p, Quat r, Transform* parent = nullptr) {
    return Engine::Get().Instantiate(o, p, r, parent);
}
inline void Destroy(GameObject* o, float delay = 0) { Engine::Get().Destroy(o, delay); }
inline void Destroy(Component* c, float delay = 0) { Engine::Get().Destroy(c, delay); }

namespace Time {
inline float deltaTime() { return Engine::Get().deltaTime(); }
inline float unscaledDeltaTime() { return Engine::Get().unscaledDeltaTime(); }
inline float fixedDeltaTime() { return Engine::Get().fixedDeltaTime(); }
inline double time() { return Engine::Get().time(); }
inline double unscaledTime() { return Engine::Get().unscaledTime(); }
inline double realtimeSinceStartup() { return Engine::Get().realtimeSinceStartup(); }
inline float timeScale() { return Engine::Get().timeScale; }
void setTimeScale(float s); // negative values are clamped to 0
inline int64_t frameCount() { return Engine::Get().frameCount(); }
} // namespace Time

namespace SceneManager {
inline bool LoadScene(const std::string& name) { return Engine::Get().LoadScene(name); }
inline bool LoadScene(int index) { return Engine::Get().LoadScene(index); }
inline std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
    return Engine::Get().LoadSceneAsync(name);
}
inline std::shared_ptr<AsyncOperation> LoadSceneAsync(int index) { return Engine::Get().LoadSceneAsync(index); }
inline const SceneInfo& GetActiveScene() { return Engine::Get().activeScene(); }
inline int sceneCountInBuildSettings() { return int(Engine::Get().buildScenes().size()); }
} // namespace SceneManager

namespace Application {
inline void Quit() { Engine::Get().RequestQuit(); }
} // namespace Application

// The one table of layer names (32 layers), assets/layers.json: {"0": "Default", "8": "Player", ...}.
// Scenes, layer masks and the physics settings name layers through it. It is read at
// start-up and again when the assets folder changes. Without the file the built-in names
// are used (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"), and the
// log says so; a broken file is refused with its name and the place, and the built-in
// names stand in.
namespace Layers {
// Reads the table again; false with the message (file and place) when the file is broken.
bool Load(std::string& error);
int NameToLayer(std::string_view name); // -1 when unknown
std::string LayerToName(int layer);
void SetName(int layer, const std::string& name);
constexpr int kIgnoreRaycast = 2;
} // namespace Layers

// ---------------------------------------------------------------------------

template <class T> T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    VisitObjects(
        [&](GameObject& o) {
            for (auto& c : o.components())
                if ((found = dynamic_cast<T*>(c.get()))) return true;
            return false;
        },
        includeInactive);
    return found;
}

template <class T> std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    VisitObjects(
        [&](GameObject& o) {
            for (auto& c : o.components())
                if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
            return false;
        },
        includeInactive);
    return out;
}

} // namespace ic
