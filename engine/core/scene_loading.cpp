/*
 * Reads the list of known scenes, resolves a name, path or index to a SceneInfo, and replaces the
 * running scene. LoadScene and LoadSceneAsync store a request in impl_, while LoadSceneNow,
 * LoadSceneEntryNow and LoadSceneFromText do the work before they return. Those three meet in
 * ActivateLoadedScene, which unloads the old scene, builds the new objects and wakes them. A load
 * that fails to find, read, parse or build its scene reports through the error string and leaves
 * no scene active.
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
// Scenes

// One scene entry of the build settings: a path, or {"name", "path"}.
static bool ReadSceneEntry(const Json& s, const std::string& where, SceneInfo& info, std::string& error) {
    // A plain string gives just the path; the object form may also carry a name. On failure the
    // error starts with the caller's position text, such as "scenes[2]".
    if (s.is_string()) {
        info.path = s.get<std::string>();
    } else if (s.is_object() && s.contains("path") && s["path"].is_string()) {
        for (auto& [k, v] : s.items())
            if (k != "name" && k != "path" && k != "comment") {
                error = where + ": unknown key '" + k + "' (name, path)";
                return false;
            }
        info.path = s["path"].get<std::string>();
        if (s.contains("name")) {
            if (!s["name"].is_string() || s["name"].get<std::string>().empty()) {
                error = where + ": \"name\" must be a text";
                return false;
            }
            info.name = s["name"].get<std::string>();
        }
    } else {
        error = where + ": expected a path or {\"name\", \"path\"}";
        return false;
    }
    // Without a given name the file name serves, minus folder and extension: "scenes/menu.json"
    // becomes "menu".
    if (info.name.empty()) info.name = std::filesystem::path(info.path).stem().string();
    if (!Assets::Exists(info.path)) {
        error = where + ": missing scene file '" + info.path + "'";
        return false;
    }
    return true;
}

// Parses into local lists and assigns the members at the very end, so any error returns false with
// the previous scene lists untouched.
bool Engine::LoadBuildSettings(const std::string& rel, std::string& error) {
    Json doc;
    if (!Assets::ReadJson(rel, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = rel + ": expected {\"scenes\": [...]}";
        return false;
    }
    for (auto& [k, v] : doc.items())
        if (k != "scenes" && k != "named" && k != "generated" && k != "comment") {
            error = rel + ": unknown key '" + k + "' (scenes, named)";
            return false;
        }
    std::vector<SceneInfo> list;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        SceneInfo info;
        // The build index is the entry's position in the array, which lets LoadScene(int) use it
        // directly as a subscript; reordering the file changes the indices.
        info.buildIndex = int(i);
        if (!ReadSceneEntry(doc["scenes"][i], rel + ": scenes[" + std::to_string(i) + "]", info, error)) return false;
        list.push_back(info);
    }
    // Scenes loaded by name only: no build index; one file may serve several names.
    std::vector<SceneInfo> named;
    if (doc.contains("named")) {
        if (!doc["named"].is_array()) {
            error = rel + ": \"named\" must be an array of {\"name\", \"path\"}";
            return false;
        }
        for (size_t i = 0; i < doc["named"].size(); ++i) {
            const Json& s = doc["named"][i];
            const std::string where = rel + ": named[" + std::to_string(i) + "]";
            if (!s.is_object() || !s.contains("name")) {
                error = where + ": expected {\"name\", \"path\"}";
                return false;
            }
            SceneInfo info;
            if (!ReadSceneEntry(s, where, info, error)) return false;
            // A name must be unique across both lists, because SceneFor searches the build list
            // first and would never reach a named entry with the same name.
            for (auto* l : {&list, &named})
                for (auto& other : *l)
                    if (other.name == info.name) {
                        error = where + ": the name '" + info.name + "' is given twice";
                        return false;
                    }
            named.push_back(info);
        }
    }
    buildScenes_ = std::move(list);
    namedScenes_ = std::move(named);
    return true;
}

// Search order is build list, then named scenes, then a file known to Assets. The first match is
// copied to out; when nothing matches, out is left alone.
static bool SceneFor(const Engine& e, const std::vector<SceneInfo>& list, const std::string& key, SceneInfo& out) {
    for (auto& s : list)
        if (s.name == key || s.path == key) {
            out = s;
            return true;
        }
    // Scenes loaded by name: a name, or the file they share (which loads under its first name).
    for (bool byName : {true, false})
        for (auto& s : e.namedScenes())
            if (byName ? s.name == key : s.path == key) {
                out = s;
                return true;
            }
    // Scenes outside the build list can still be loaded by name or path.
    std::string path = key;
    // A key without a slash is taken as a bare scene name: "menu" becomes "scenes/menu.json". A
    // key with a slash is used as the path unchanged.
    if (path.find('/') == std::string::npos) path = "scenes/" + key + ".json";
    if (Assets::Exists(path)) {
        out.name = std::filesystem::path(path).stem().string();
        out.path = path;
        // -1 marks a scene that has no place in the build list.
        out.buildIndex = -1;
        return true;
    }
    return false;
}

// Records the request without touching the current scene, which is still loaded when this returns.
// There is one pending slot, so a later call replaces an earlier request. An unknown name leaves
// the slot as it was.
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

// The caller gets an operation object in both cases, never null. For an unknown scene it is
// already done and carries the error, so callers must check error as well as isDone.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    SceneInfo info;
    if (!SceneFor(*this, buildScenes_, name, info)) {
        op->error = "no scene named '" + name + "'";
        op->isDone = true;
        Log::Error("LoadSceneAsync: " + op->error);
        return op;
    }
    // The operation is shared between the engine and the caller; stage 0 restarts the load
    // sequence for this scene.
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
    // Passes the path on, which SceneFor finds again in the build list.
    return LoadSceneAsync(buildScenes_[size_t(index)].path);
}

// Tears down in a fixed order: subsystems are told while the objects still exist, queued work is
// dropped, objects are destroyed, and routine frames are freed last.
void Engine::UnloadScene() {
    for (auto& s : subsystems_) s->SceneUnloading();
    impl_->pendingStarts.clear();
    impl_->invokes.clear();
    impl_->delayedDestroys.clear();
    // Every routine ends with the scene: taken out of the list first, so that no destroyed
    // behaviour scans it, and freed after the objects.
    std::vector<RoutineEntry> routines = std::move(impl_->routines);
    impl_->routines.clear();
    // Marked dead before any object goes, since the entries outlive the behaviours that own them.
    for (auto& r : routines) r.dead = true;
    while (!roots_.empty()) DestroyNow(roots_.back());
    // Cleared a second time so that nothing queued while the objects were being destroyed carries
    // over into the next scene.
    impl_->invokes.clear();
    impl_->invokesToPurge = false;
    // Covers both the routines taken out above and those added to the engine's list during
    // destruction. A running routine is skipped because destroying a coroutine that is not
    // suspended is undefined behaviour; this matters when a routine itself causes the unload.
    for (auto* list : {&routines, &impl_->routines})
        for (auto& r : *list)
            if (r.handle && !r.running) r.handle.destroy();
    impl_->routines.clear();
    for (auto& p : impl_->pass) p.clear();
    for (auto& h : impl_->holes) h = 0;
    impl_->owned.clear();
    active_ = {};
}

// Loads at once instead of queuing. An unknown key also unloads the current scene, so a false
// return means that nothing is active.
bool Engine::LoadSceneNow(const std::string& key, std::string& error) {
    SceneInfo info;
    if (!SceneFor(*this, buildScenes_, key, info)) {
        // A plain file path outside scenes/ (tests, --scene FILE).
        std::error_code ec;
        // The overload with an error code returns false on a file system error instead of
        // throwing.
        if (std::filesystem::is_regular_file(key, ec)) {
            info.path = key;
            info.name = std::filesystem::path(key).stem().string();
        } else {
            error = "no scene named '" + key + "'";
            Log::Error("scene load failed: " + error);
            UnloadScene();
            // Set after UnloadScene, as in the other failure paths, so the unload cannot affect
            // the stored message.
            lastLoadError_ = error;
            return false;
        }
    }
    return LoadSceneEntryNow(info, error);
}

bool Engine::LoadSceneEntryNow(const SceneInfo& info, std::string& error) {
    std::string text;
    bool ok = false;
    // A file found directly on disk takes precedence; otherwise the path is read through Assets.
    if (std::filesystem::is_regular_file(info.path)) {
        std::ifstream in(info.path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        // An empty file that opened properly counts as read and goes on to the parser, while one
        // that could not be opened fails here.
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
    // The given name also stands in for the path, so it appears as the source in parse and build
    // errors.
    info.name = sceneName;
    info.path = sceneName;
    return ActivateLoadedScene(info, doc, error);
}

// The object list of a scene document; throws LoadError when the document is not a scene.
const Json& SceneObjectList(const Json& doc, const std::string& path) {
    // Unknown keys are rejected rather than ignored, so a misspelt key stops the load with a
    // message. The returned reference points into doc, which must outlive it.
    if (!doc.is_object()) throw LoadError(path + ": expected a scene object {\"objects\": [...]}");
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "name" && k != "comment" && k != "generated")
            throw LoadError(path + ": unknown scene key '" + k + "'");
    if (doc.contains("generated") && !doc["generated"].is_string())
        throw LoadError(path + ": \"generated\" must be a text (the tool that writes this file)");
    if (!doc.contains("objects") || !doc["objects"].is_array()) throw LoadError(path + ": expected \"objects\": [...]");
    return doc["objects"];
}

bool Engine::ActivateLoadedScene(const SceneInfo& info, const Json& doc, std::string& error) {
    // The old scene goes before the new one is built, so a build error leaves the engine with no
    // objects rather than the previous scene.
    UnloadScene();
    BuildResult built;
    try {
        built = BuildObjects(SceneObjectList(doc, info.path), info.path, nullptr);
    } catch (const std::exception& e) {
        error = e.what();
        Log::Error("scene load failed: " + error);
        lastLoadError_ = error;
        return false;
    }
    lastLoadError_.clear();
    active_ = info;
    for (GameObject* r : built.roots) AdoptObject(r, nullptr);
    // A separate pass after all roots are adopted: the active state is settled throughout the
    // scene before the first object wakes.
    for (GameObject* r : built.roots) r->UpdateActiveInHierarchyNoWake(true);
    // Wake in scene order (parents before children), template contents included.
    std::vector<Ref<GameObject>> order;
    for (GameObject* o : allObjects()) order.emplace_back(o);
    // Walks a prepared list of Refs instead of the live objects, because waking one object may
    // create or destroy others. A Ref that gives null is skipped.
    for (auto& r : order)
        if (GameObject* o = r.get()) WakeObject(*o);
    // Comes after waking, so subsystems see the scene with its objects already awake.
    for (auto& s : subsystems_) s->SceneLoaded();
    return true;
}

} // namespace ic
