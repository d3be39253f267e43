/*
 * Turns JSON descriptions into trees of GameObjects, for scenes, templates, file checks and copies
 * of live objects. ObjectBuilder::Build creates an object, links it into the tree and descends
 * into its children; references stay in the ReadContext as fixups until the whole tree stands, and
 * ResolveFixups then points them at their targets. A build that throws is freed through the roots
 * gathered in BuildScope, so the caller gets a complete tree or none. A finished tree is still
 * outside the scene: AdoptBuilt joins it, sets the active flags and wakes its objects.
 * Thread-local state carries nesting depth, open template files and the last template error across
 * templates placed inside templates.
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

// Index in the high 32 bits, generation in the low ones: index 3, generation 2 gives
// 0x0000000300000002. Two ids share a key only when both parts match, so a reused index with a new
// generation is a different key.
uint64_t IdKey(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }

// Reads the "@index:gen" form, so "@12:3" gives index 12 and generation 3; the shortest complete
// text, "@1:2", has four characters. On false, out is left untouched and ResolveFixups treats the
// text as a path or "#id" instead.
bool ParseIdRef(const std::string& s, ObjectId& out) {
    if (s.size() < 4 || s[0] != '@') return false;
    size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    unsigned long idx = std::strtoul(s.c_str() + 1, &end, 10);
    // The number must end exactly at the colon, and the second one at the end of the text, so
    // "@1x:2" and "@1:2x" are both refused.
    if (end != s.c_str() + colon) return false;
    unsigned long gen = std::strtoul(s.c_str() + colon + 1, &end, 10);
    if (*end) return false;
    out = {uint32_t(idx), uint32_t(gen)};
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Building objects from descriptions

namespace {

// What references in one document can see: the objects that declared an "id", and the roots in
// file order. A placed template is built through its own BuildList call and so has its own scope;
// the same id may appear in it and in the document that places it.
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

// Keeps a template path on the chain for as long as it is being built. The destructor also runs
// when the build throws; a path left behind would make the next use of that template look like a
// cycle. A copy would pop the chain twice, hence the deleted copy operations.
struct TemplateChainEntry {
    explicit TemplateChainEntry(const std::string& path) { t_templateChain.push_back(path); }
    ~TemplateChainEntry() { t_templateChain.pop_back(); }
    TemplateChainEntry(const TemplateChainEntry&) = delete;
    TemplateChainEntry& operator=(const TemplateChainEntry&) = delete;
};

// Empty when path is not being built at present. With the chain a, b, c and the path b, the search
// stops at b and the text lists b, c and b again, leaving out a, which is not part of the loop.
std::string TemplateCycle(const std::string& path) {
    auto it = std::find(t_templateChain.begin(), t_templateChain.end(), path);
    if (it == t_templateChain.end()) return {};
    std::string s = "template cycle: ";
    for (; it != t_templateChain.end(); ++it) s += *it + " \u2192 ";
    return s + path;
}

// Any other key fails the build, so a misspelt key is reported rather than ignored. "comment" is
// accepted but not read. "generated" is left out on purpose of this set because Build allows it
// only on the root of a template document.
const std::unordered_set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position",
                                                     "rotation", "scale", "components", "children",
                                                     "template", "overrides", "comment"};

// Sets the field path around the read so that an error raised inside can name the field, and
// clears it so that later errors do not.
int ReadLayer(const Json& j, ReadContext& ctx) {
    ctx.fieldPath = {"layer"};
    const int l = detail::ReadLayer(j, ctx);
    ctx.fieldPath.clear();
    return l;
}

// Finds "#id" among the declared ids, and anything else as a path that starts with a root's name.
// "Player/Arm/Hand" looks for a root called Player and then for "Arm/Hand" below it. When roots
// share a name, one without the rest of the path is passed over and the next is tried. Returns
// nullptr for an empty or unmatched reference.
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

// Builds the objects of one document. It only borrows the engine, context, scope and result list,
// which must outlive it. As a friend of the object classes it writes their private fields
// directly, so no activation or enable callbacks run while the tree is incomplete.
struct ObjectBuilder {
    Engine& engine;
    ReadContext& ctx;
    BuildScope& scope;
    // Filled in creation order, parents before children. For a placed template only its root is
    // added here; the objects inside it went into the result of the template's own build.
    std::vector<GameObject*>& all;
    // The root description of a template document, which may say which tool wrote it.
    const Json* generatedRoot = nullptr;

    static void FreeUnadopted(std::vector<GameObject*>& roots);

    // Applies only the keys that are present. On the root of a placed template, the absent ones
    // therefore keep the values the template gave them.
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
            // A single number scales all three axes alike: 2 becomes (2, 2, 2).
            if (j["scale"].is_number()) v = Vec3(detail::ReadFloat(j["scale"], ctx));
            else FieldCodec<Vec3>::read(v, j["scale"], ctx);
            t.localScale_ = v;
        }
        ctx.fieldPath.clear();
        // The local values above were written past the setters, so the transform must be marked
        // here or its cached world matrix could stay out of date.
        t.MarkDirty();
    }

    // Adds the listed components in order. There is no test for a type that is already present, so
    // two entries of one type give two components; "Transform" is the exception and edits the one
    // the object has.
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
            // The create function is demanded of "Transform" too, although it is not called for it
            // below.
            if (!info || !info->create) ctx.Fail("unknown component type '" + type + "'");
            Component* c;
            if (type == "Transform") {
                c = &obj->transform();
            } else {
                auto comp = info->create();
                c = comp.get();
                // Owner and type must be set before OnAttach, since gameObject() dereferences the
                // owner. The component is in the list by then as well, and its fields are read
                // only afterwards, as OnAttach promises.
                comp->owner_ = obj;
                comp->type_ = info;
                obj->components_.push_back(std::move(comp));
                c->OnAttach();
            }
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean()) ctx.Fail(type + ": \"enabled\" must be true or false");
                if (auto b = dynamic_cast<Behaviour*>(c)) {
                    // Written directly instead of through setEnabled, because OnEnable and
                    // OnDisable must not run on an object that has not joined the scene.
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

    // The path of `t` below `root` ("" for the root itself).
    static std::string PathBelow(const GameObject* root, const Transform* t) {
        // Walks upwards and puts each name in front: for Hand under Arm the text grows from "Hand"
        // to "Arm/Hand". If t is not below root, the walk ends at the topmost transform.
        std::string p;
        for (; t && &t->gameObject() != root; t = t->parent()) p = p.empty() ? t->gameObject().name : t->gameObject().name + "/" + p;
        return p;
    }

    // One edit of a placed template (or of the object's own subtree) at `path`: the fields of
    // a component the object there has ("type", "fields"), its name and switch, and
    // components and children added to it. Entries apply in order, so a renamed object is
    // found by its new name in the entries after.
    void ApplyOverride(GameObject* root, const Json& o, const std::string& at, const std::string& tmpl) {
        // The parameter at is the label used in errors, such as "overrides[2]"; tmpl is empty when
        // the entry edits an object that was not made from a template.
        static const std::unordered_set<std::string> kKeys = {"path", "type", "fields", "name", "active",
                                                              "components", "children", "comment"};
        if (!o.is_object()) ctx.Fail(at + ": expected {\"path\", ...}, got " + JsonExcerpt(o));
        for (auto& [k, v] : o.items())
            if (!kKeys.count(k))
                ctx.Fail(at + ": unknown key '" + k + "' (path, type and fields, name, active, components, children)");
        // The two tests differ exactly when one key is there without the other.
        if (o.contains("type") != o.contains("fields")) ctx.Fail(at + ": \"type\" and \"fields\" go together");
        if (!o.contains("type") && !o.contains("name") && !o.contains("active") && !o.contains("components") &&
            !o.contains("children"))
            ctx.Fail(at + ": nothing to change (type and fields, name, active, components or children)");
        std::string p;
        if (o.contains("path")) {
            if (!o["path"].is_string()) ctx.Fail(at + ": \"path\" must be a text");
            p = o["path"].get<std::string>();
        }
        Transform* t = p.empty() ? &root->transform() : root->transform().Find(p);
        if (!t) {
            // Name what is there, so a misspelt or renamed step is easy to find.
            std::string_view rest = p;
            Transform* last = &root->transform();
            // Follows the path one step at a time to the last object that exists. For
            // "Arm/Hnd/Tip" with Arm present, last becomes Arm and rest stays "Hnd/Tip", so the
            // message says that 'Hnd' is not a child of 'Arm' and lists the children Arm does
            // have.
            while (!rest.empty()) {
                std::string_view step = rest.substr(0, rest.find('/'));
                Transform* next = last->Find(step);
                if (!next) break;
                last = next;
                rest = step.size() == rest.size() ? std::string_view() : rest.substr(step.size() + 1);
            }
            std::string inside = tmpl.empty() ? "under '" + ctx.objectPath + "'" : "in template '" + tmpl + "'";
            std::string known;
            for (Transform* c : last->children()) known += (known.empty() ? "" : ", ") + c->gameObject().name;
            const std::string lastPath = PathBelow(root, last);
            ctx.Fail(at + ": no object '" + p + "' " + inside + " ('" + std::string(rest.substr(0, rest.find('/'))) +
                     "' is not a child of " + (lastPath.empty() ? std::string("the root") : "'" + lastPath + "'") +
                     (known.empty() ? std::string(", which has none") : ", which has " + known) + ")");
        }
        GameObject& target = t->gameObject();
        if (o.contains("name")) {
            if (!o["name"].is_string() || o["name"].get<std::string>().empty()) ctx.Fail(at + ": \"name\" must be a text");
            target.name = o["name"].get<std::string>();
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) ctx.Fail(at + ": \"active\" must be true or false");
            target.activeSelf_ = o["active"].get<bool>();
        }
        // Errors below name the object the entry edits.
        const std::string prevPath = ctx.objectPath;
        // Taken after the rename above, so errors from here on use the object's new name.
        const std::string below = PathBelow(root, t);
        if (!below.empty()) ctx.objectPath += "/" + below;
        // Components are added before "type" is looked up, so one entry can add a component and
        // set its fields through "type" and "fields".
        if (o.contains("components")) AddComponents(&target, o["components"]);
        if (o.contains("type")) {
            if (!o["type"].is_string()) ctx.Fail(at + ": \"type\" must be a component type name");
            std::string type = o["type"].get<std::string>();
            Component* c = target.GetComponent(type);
            if (!c) ctx.Fail(at + ": no " + type + " on '" + (below.empty() ? target.name : below) + "'");
            ReadFields(c->type()->fields, c, o["fields"], ctx, type);
            ctx.fieldPath.clear();
        }
        if (o.contains("children")) {
            if (!o["children"].is_array()) ctx.Fail(at + ": \"children\" must be an array");
            // These children belong to the document being built, not to the template: their ids
            // and references use this builder's scope.
            for (auto& cj : o["children"]) Build(cj, &target);
        }
        ctx.objectPath = prevPath;
    }

    // Builds one description and its subtree. The order matters: the object is created or taken
    // from its template, linked, given its own keys and components, then edited by overrides, and
    // only then gets its children. Wrong input throws; the partly built tree is left for the
    // caller to free.
    GameObject* Build(const Json& j, GameObject* parent) {
        // Counts levels for the whole thread and steps back even on a throw. A template placed by
        // a description at level 10 has its own root at level 11, so nesting through templates
        // adds to the same limit. Level 256 still builds; level 257 fails.
        struct Depth {
            Depth() { ++t_buildDepth; }
            ~Depth() { --t_buildDepth; }
        } depth;
        if (t_buildDepth > kMaxObjectDepth)
            ctx.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (!j.is_object()) ctx.Fail("expected an object description, got " + JsonExcerpt(j));
        std::string prevPath = ctx.objectPath;
        // A name that is not a text only gets a placeholder in the error path here; ApplyCommon
        // refuses it below.
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "GameObject";
        ctx.objectPath = prevPath.empty() ? name : prevPath + "/" + name;
        // The template root is recognised by its address, which works because BuildList passes
        // pointers into the document. A copy of the description would lose the right to carry
        // "generated".
        for (auto& [k, v] : j.items())
            if (!kObjectKeys.count(k) && !(k == "generated" && &j == generatedRoot))
                ctx.Fail("unknown object key '" + k + "'");
        if (&j == generatedRoot && j.contains("generated") && !j["generated"].is_string())
            ctx.Fail("\"generated\" must be a text (the tool that writes this file)");

        GameObject* obj = nullptr;
        if (j.contains("template")) {
            if (!j["template"].is_string()) ctx.Fail("\"template\" must be a path");
            std::string path = j["template"].get<std::string>();
            // Checked before loading, so the error names the place in this document where the loop
            // closes. BuildTemplateRoot repeats the check for callers that do not come through
            // here.
            if (std::string cycle = TemplateCycle(path); !cycle.empty()) ctx.Fail(cycle);
            auto tmpl = std::static_pointer_cast<Template>(Assets::Load(typeid(Template), path));
            if (!tmpl) ctx.Fail("cannot load template '" + path + "'");
            // Cleared first so that the text read after a failure comes from this build and not
            // from an earlier one.
            t_templateError.clear();
            // References inside the template are resolved within this call, so renaming its
            // objects in "overrides" afterwards cannot break them. A failure comes back as nullptr
            // with its reason in t_templateError, which is passed on in this document's own error.
            obj = engine.BuildTemplateRoot(*tmpl, nullptr);
            if (!obj)
                ctx.Fail("template '" + path + "' failed to build" +
                         (t_templateError.empty() ? std::string(" (see the log)") : ": " + t_templateError));
        } else {
            obj = new GameObject(name);
        }
        // Link into the tree under construction (no engine callbacks yet).
        if (parent) {
            // Both directions of the link are set by hand. It happens before any key is applied,
            // so that if a later step throws, the object can be reached from scope.roots and is
            // freed with the tree.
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
        // Runs after this object's components exist, so it can edit them, and before "children" is
        // read, so the paths cannot reach objects listed there.
        if (j.contains("overrides")) {
            const Json& ov = j["overrides"];
            if (!ov.is_array()) ctx.Fail("\"overrides\" must be an array");
            const std::string tmpl = j.contains("template") ? j["template"].get<std::string>() : std::string();
            for (size_t i = 0; i < ov.size(); ++i) ApplyOverride(obj, ov[i], "overrides[" + std::to_string(i) + "]", tmpl);
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) ctx.Fail("\"children\" must be an array");
            for (auto& cj : j["children"]) Build(cj, obj);
        }
        // Restored by plain assignment and not by a destructor: after a throw the path still names
        // the object being read, and BuildList asks ctx.where() for it once the stack has unwound.
        ctx.objectPath = prevPath;
        return obj;
    }
};

// Runs after all objects of the document exist, so a reference may point to one described later.
// For a copy, remap leads from original ids to the new objects: a reference to something inside
// the copied tree moves to its counterpart, while one to something outside misses the map and
// keeps pointing at the live original target.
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
        // Unlike an id whose object is gone, a path or "#id" that finds nothing is an error in the
        // document and stops the build.
        if (!target) throw LoadError(f.where + ": dangling reference '" + f.ref + "'");
        // A false from assign means the target is of the wrong type. The message drops the first
        // four characters of expected, which must therefore be at least that long.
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
    // The list has parents before children, so walking it backwards deletes children first. By the
    // time a parent is deleted its child pointers are dangling, so the list is emptied before its
    // destructor runs.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->transform().children_.clear();
        delete *it;
    }
    roots.clear();
}

// Builds the object descriptions `items` (no copies of the documents are made).
// A template document has one item, its root, which may carry a "generated" key.
static Engine::BuildResult BuildList(Engine& engine, const std::vector<const Json*>& items, const std::string& file,
                                     const std::unordered_map<uint64_t, Object*>* remap, bool loadAssets = false,
                                     bool templateDoc = false) {
    // Fresh for each document: a template built in the middle of another leaves the outer
    // document's error path and pending fixups alone.
    ReadContext ctx;
    ctx.file = file;
    ctx.loadAssets = loadAssets;
    BuildScope scope;
    scope.file = file;
    Engine::BuildResult result;
    ObjectBuilder b{engine, ctx, scope, result.all};
    if (templateDoc && items.size() == 1) b.generatedRoot = items[0];
    // The inner try turns other standard exceptions into a LoadError that names the place; the
    // outer one frees the tree whatever was thrown. Resolving is inside too, so a dangling
    // reference also leaves no objects behind.
    try {
        try {
            for (const Json* j : items) b.Build(*j, nullptr);
            ResolveFixups(ctx, scope, remap);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& e) {
            // A value of the wrong kind that the JSON layer refused, at the place being read.
            throw LoadError(ctx.where() + ": " + JsonErrorText(e));
        }
    } catch (...) {
        ObjectBuilder::FreeUnadopted(scope.roots);
        throw;
    }
    // The objects now belong to the caller, which must adopt them, link them into a tree being
    // built, or pass them to FreeUnadopted.
    result.roots = scope.roots;
    return result;
}

Engine::BuildResult Engine::BuildObjects(const Json& objects, const std::string& file,
                                         const std::unordered_map<uint64_t, Object*>* remap) {
    if (!objects.is_array()) throw LoadError(file + ": expected an array of objects");
    std::vector<const Json*> items;
    items.reserve(objects.size());
    // The builder works on these pointers, so the array must stay unchanged until the build
    // returns.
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
    // Without "objects" the document is itself the root description; if it is not a JSON object,
    // Build refuses it.
    return doc;
}

// Reports a LoadError by logging it and returning nullptr instead of throwing, and leaves the text
// in t_templateError for a document that places this template. The returned tree has not joined
// the scene.
GameObject* Engine::BuildTemplateRoot(const Template& tmpl, const std::unordered_map<uint64_t, Object*>* remap) {
    try {
        // Must come before the entry below: once the path is on the chain, the check would find
        // the template itself and report a cycle each time.
        if (std::string cycle = TemplateCycle(tmpl.path); !cycle.empty()) throw LoadError(tmpl.path + ": " + cycle);
        TemplateChainEntry entry(tmpl.path);
        BuildResult r = BuildList(*this, {&TemplateRootOf(tmpl.root, tmpl.path)}, tmpl.path, remap, false, true);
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

// The first problem the registered set-up checks find among built objects, naming file and object.
static std::string CheckBuilt(const std::vector<GameObject*>& all, const std::string& file) {
    for (const GameObject* go : all)
        for (const auto& c : go->components())
            if (c->type() && c->type()->check)
                if (std::string problem = c->type()->check(*c); !problem.empty())
                    return file + ": object '" + go->transform().path() + "': " + c->type()->name + ": " + problem;
    return {};
}

// Checks a document by really building it, with asset loading switched on, then running the
// registered checks and freeing the result. Nothing is adopted, so no Awake or OnEnable runs. When
// it returns false, error holds the reason.
bool Engine::ValidateText(const std::string& text, const std::string& rel, bool isTemplate, std::string& error) {
    Json doc;
    if (!ParseJsonText(text, rel, doc, error)) return false;
    try {
        BuildResult r;
        if (isTemplate) {
            // This path does not go through BuildTemplateRoot, so the file is put on the chain
            // here; a template that places itself is then caught at the first placement.
            TemplateChainEntry entry(rel);
            r = BuildList(*this, {&TemplateRootOf(doc, rel)}, rel, nullptr, true, true);
        } else {
            std::vector<const Json*> items;
            for (const Json& j : SceneObjectList(doc, rel)) items.push_back(&j);
            r = BuildList(*this, items, rel, nullptr, true);
        }
        const std::string problem = CheckBuilt(r.all, rel);
        // The checks need the live objects, so they come first; the problem is an own string and
        // outlives them.
        ObjectBuilder::FreeUnadopted(r.roots);
        if (!problem.empty()) {
            error = problem;
            return false;
        }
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

// A failed build has already been logged and gives nullptr, with nothing added to the scene.
GameObject* Engine::Instantiate(const TemplateRef& tmpl, Transform* parent) {
    GameObject* root = BuildFromTemplate(*this, tmpl);
    if (root) AdoptBuilt(root, parent);
    return root;
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, Vec3 p, Quat r, Transform* parent) {
    GameObject* root = BuildFromTemplate(*this, tmpl);
    if (!root) return nullptr;
    // While the root has no parent, its local values are its world pose, so the wanted world pose
    // can be stored here and AdoptBuilt picks it up. The scale stays as the template set it.
    root->transform().localPos_ = p;
    root->transform().localRot_ = r;
    root->transform().MarkDirty();
    AdoptBuilt(root, parent, true);
    return root;
}

// Joins a finished tree to the scene and wakes it. Adoption and the active flags are completed for
// the whole tree before the first hook runs, so Awake meets a consistent hierarchy.
void Engine::AdoptBuilt(GameObject* root, Transform* parent, bool poseIsWorld) {
    Vec3 wp = root->transform().localPos_;
    Quat wr = root->transform().localRot_;
    AdoptObject(root, parent);
    // Parenting would make the stored values relative to the parent. With an unrotated, unscaled
    // parent at (10, 0, 0), a wanted world position of (12, 0, 0) ends as the local position (2,
    // 0, 0).
    if (parent && poseIsWorld) root->transform().SetPositionAndRotation(wp, wr);
    // A root without a parent counts as having an active one, so its own switch decides.
    root->UpdateActiveInHierarchyNoWake(!parent || parent->gameObject().activeInHierarchy());
    // The order is fixed before anything wakes, because hooks may add or move children while the
    // loop below runs.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        auto& ch = o->transform().children();
        // Pushed in reverse so that the first child is popped first: parents come before children
        // and siblings keep their order, as the hook order demands.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    // Waking runs behaviour code, which may end the life of the root; the handle is tested before
    // each object and the rest is skipped once it reads as missing.
    Ref<GameObject> self(root);
    for (GameObject* o : order) {
        if (!self) break;
        WakeObject(*o);
    }
}

// Writes a live object and its subtree in the form Build reads, with references as ids. The order
// of components and children must be kept, because MapCopy pairs original and copy by position.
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
        // The pose is written above, and the copy's object has its own Transform.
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

// Walks both trees in step and records which new object or component stands for each original id;
// both kinds are needed because a reference may point to either. Components that DescribeForCopy
// could not write are skipped: with A, B, C where B has no create function, the copy holds A, C,
// and C at i = 2 pairs with k = 1.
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
    // Passes the world pose, so the copy stands where the original does, whatever parent it is
    // given.
    return Instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

// Copies by describing the original and building that description. The map has to be made between
// Build and ResolveFixups, when the new objects exist but their references are still open;
// BuildList resolves straight after building and leaves no such point.
GameObject* Engine::Instantiate(const GameObject& original, Vec3 p, Quat r, Transform* parent) {
    Json desc = DescribeForCopy(original);
    // Build without references first to learn the copy's ids, then resolve with the map.
    ReadContext ctx;
    ctx.file = "copy of '" + original.name + "'";
    ctx.checkAssets = false;
    ctx.checkHints = false; // a copy carries the original's values, runtime state included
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
    // Replaces the root's described pose, whose rotation went through Euler angles, with the exact
    // values asked for. They are world values, which AdoptBuilt restores after parenting.
    root->transform().localPos_ = p;
    root->transform().localRot_ = r;
    root->transform().MarkDirty();
    AdoptBuilt(root, parent, true);
    return root;
}

} // namespace ic
