// The component registry: every component type registers its type name, its
// scene-editable fields and its public handlers once. The scene loader, the
// dump, button bindings, delayed calls and named messages all go through it.
//
//   Registry::Get().Component<Door>("Door")
//       .Field("speed", &Door::speed)          // JSON key = field name
//       .Field("target", &Door::target)        // Ref<Transform>, assets, arrays...
//       .Handler("Open", &Door::Open)          // void Open()
//       .Handler("SetSpeed", &Door::SetSpeed); // one int/float/bool/string/object argument
//
//   Registry::Get().Record<Objective>("Objective").Field("count", &Objective::count);
//   Registry::Get().Enum<Mode>("Mode", {{"Walk", Mode::Walk}, {"Run", Mode::Run}});
//
// A field may carry a hint, checked once when a scene or template file is read
// (copies made at run time are not checked again):
//
//       .Field("speed", &NavMeshAgent::speed, AtLeast(0).Unit("m/s"))  // a range
//       .Field("volume", &AudioSource::volume, InRange(0, 1))
//       .Field("mass", &Rigidbody::mass, Above(0).Unit("kg"))           // strictly above
//       .Field("gear", &Bike::gear, OneOf({"Low", "High"}))             // int 0, 1 by name
//       .Field("fading", &Fader::fading, StateOnly())                   // runtime state
//
// A range applies to every number of the value (each component of a vector, each
// element of an array). Names on an int field read those names as 0, 1, ...; on a
// text field they are the only texts allowed. A state-only field is written to the
// dump and copied with its object, and a file that sets it is refused.
//
// Field types: int, float, bool, std::string, Vec2/3/4, Color, Quat (written as
// Euler degrees), Rect, LayerMask, registered enums, Ref<GameObject>,
// Ref<Transform>, Ref<AnyComponent>, AssetRef<T>, std::vector of any of these,
// and registered records (plain structs with their own fields).
//
// JSON forms: Vec3 [x, y, z]; Color [r, g, b, a] (a optional) or "#rrggbb[aa]";
// Quat [pitch, yaw, roll] in degrees; Rect [x, y, w, h]; LayerMask an integer
// bit set or a list of layer names/numbers (names from assets/layers.json); enums their name (or number);
// references null, an object path from the scene root ("Robot/Hammer") or
// "#id" (an object's "id" key); assets a path relative to assets/.
#pragma once

#include "engine/core/object.h"

#include "engine/core/json_text.h"
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ic {

using Json = nlohmann::json;

// A load error; `what()` is the full message naming file, object path and field.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Values passed to handlers (button bindings, messages, delayed calls, scripts)

struct Value {
    std::variant<std::monostate, int, float, bool, std::string, ObjectId> v;
    Value() = default;
    Value(int i) : v(i) {}
    Value(float f) : v(f) {}
    Value(double d) : v(float(d)) {}
    Value(bool b) : v(b) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const Object* o) : v(o ? o->id() : ObjectId{}) {}
    bool empty() const { return v.index() == 0; }
    std::string describe() const;
};

enum class ArgKind { None, Int, Float, Bool, String, Object };

// ---------------------------------------------------------------------------
// Asset references

// Per asset type: the kind name shown in messages and how to load it.
// Subsystems specialise AssetTraits for their asset types:
//   template <> struct AssetTraits<AudioClip> { static constexpr const char* kind = "audio clip"; };
template <class T> struct AssetTraits;

namespace Assets {
// Root of the packaged, read-only data folder (assets/).
const std::string& Root();
void SetRoot(const std::string& root);
// Full path of an asset path relative to the root. Paths with ".." or absolute
// paths are refused (empty result).
std::string Resolve(const std::string& relPath);
bool Exists(const std::string& relPath);
// Reads a whole asset file; false with a message in `error` when it cannot.
bool ReadText(const std::string& relPath, std::string& out, std::string& error);
// Reads and parses a JSON asset; the error names the file and what is wrong.
bool ReadJson(const std::string& relPath, Json& out, std::string& error);

using Loader = std::function<std::shared_ptr<void>(const std::string& relPath, std::string& error)>;
void RegisterLoader(std::type_index type, Loader loader);
// Loads (once, then cached) an asset of a registered type. nullptr and a log line on failure
// (and the message in `error` when given).
std::shared_ptr<void> Load(std::type_index type, const std::string& relPath, std::string* error = nullptr);
bool HasLoader(std::type_index type);
void ClearCache();
} // namespace Assets

template <class T> struct AssetRef {
    std::string path; // relative to assets/; empty = none
    AssetRef() = default;
    AssetRef(std::string p) : path(std::move(p)) {}
    // The loaded asset or nullptr (missing path or failed load, logged).
    std::shared_ptr<T> get() const {
        if (path.empty()) return nullptr;
        if (!cache_) cache_ = std::static_pointer_cast<T>(Assets::Load(typeid(T), path));
        return cache_;
    }
    T* operator->() const { return get().get(); }
    explicit operator bool() const { return !path.empty(); }
    bool operator==(const AssetRef& o) const { return path == o.path; }

  private:
    mutable std::shared_ptr<T> cache_;
};

// A template (prefab) file under assets/templates/, parsed once.
struct Template {
    std::string path;
    Json root; // the root object description
};
template <> struct AssetTraits<Template> {
    static constexpr const char* kind = "template";
};
using TemplateRef = AssetRef<Template>;

// ---------------------------------------------------------------------------
// Reading and writing fields

class ReadContext {
  public:
    std::string file;       // file being read, for messages
    std::string objectPath; // object being read
    std::vector<std::string> fieldPath;

    [[noreturn]] void Fail(const std::string& what) const;
    std::string where() const; // "file: object 'A/B': field 'x[2].y'"

    // Reference fixups are resolved after the whole file is read. `assign`
    // gets the target (a GameObject or a Component) and returns false when the
    // target has the wrong type.
    struct Fixup {
        std::string ref;
        std::string where;
        std::function<bool(Object*)> assign;
        std::string expected;
    };
    std::vector<Fixup> fixups;
    bool checkAssets = true;
    // Checks field hints (ranges, names, state-only fields): on for files, off for copies.
    bool checkHints = true;
    // Also loads every asset named through its loader, as the game will (the validator).
    bool loadAssets = false;
};

// How references are written: as scene paths (files and dumps) or as live ids
// (copying objects, where ids are remapped into the copy).
enum class WriteMode { Paths, Ids };
struct WriteContext {
    WriteMode mode = WriteMode::Paths;
};

// How a field is used: tuning set in scene files, or runtime state shown in the dump only.
enum class FieldUsage { Scene, State };

// What a field's values may be (see the top of this file).
struct FieldHint {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;      // values must be above `min`, not equal to it
    std::vector<std::string> names; // an int field's names for 0, 1, ...; a text field's allowed texts
    std::string unit;               // shown in messages ("m/s")
    FieldUsage usage = FieldUsage::Scene;

    FieldHint& Unit(std::string u) {
        unit = std::move(u);
        return *this;
    }
    bool HasRange() const { return min > -std::numeric_limits<double>::infinity() || max < std::numeric_limits<double>::infinity(); }
    // "at least 0 m/s", "0 to 1", "above 0 kg"; empty without a range.
    std::string DescribeRange() const;
};
inline FieldHint InRange(double lo, double hi) {
    FieldHint h;
    h.min = lo;
    h.max = hi;
    return h;
}
inline FieldHint AtLeast(double lo) {
    FieldHint h;
    h.min = lo;
    return h;
}
inline FieldHint AtMost(double hi) {
    FieldHint h;
    h.max = hi;
    return h;
}
inline FieldHint Above(double lo) {
    FieldHint h;
    h.min = lo;
    h.minExclusive = true;
    return h;
}
inline FieldHint OneOf(std::vector<std::string> names) {
    FieldHint h;
    h.names = std::move(names);
    return h;
}
inline FieldHint StateOnly() {
    FieldHint h;
    h.usage = FieldUsage::State;
    return h;
}

struct FieldInfo {
    std::string name;
    FieldHint hint;
    std::string kind; // "int", "float", "vec3", "ref GameObject", "array of ...", "record Objective"
    std::function<void(void* obj, const Json& j, ReadContext& ctx)> read;
    std::function<Json(const void* obj, const WriteContext& ctx)> write;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

struct HandlerInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Converts the value to the parameter type; returns false (and calls nothing)
    // when it cannot.
    std::function<bool(Component*, const Value&)> call;
};

// Which per-frame hooks a behaviour type overrides.
enum HookBits : uint32_t {
    kHookUpdate = 1,
    kHookFixedUpdate = 2,
    kHookLateUpdate = 4,
    kHookGUI = 8,
    kHookAnimatorMove = 16,
    kHookCollision = 32, // any of OnCollisionEnter/Stay/Exit
    kHookTrigger = 64,   // any of OnTriggerEnter/Stay/Exit
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, HandlerInfo> handlers;
    uint32_t hooks = 0;
    bool isBehaviour = false;
    // What --validate asks of every built component of this type: a problem
    // text, empty when the component is set up right.
    std::function<std::string(const Component&)> check;

    const FieldInfo* FindField(std::string_view n) const;
    const HandlerInfo* FindHandler(const std::string& n) const;
};

// ---------------------------------------------------------------------------
// Codecs: how a C++ field type is read from and written to JSON.

template <class T, class Enable = void> struct FieldCodec; // see registry_inl.h

class Registry;

template <class T> class TypeBuilder {
  public:
    TypeBuilder(TypeInfo& info) : info_(info) {}
    template <class M, class C> TypeBuilder& Field(const char* name, M C::*member, FieldHint hint = {});
    template <class V, class C>
    TypeBuilder& Property(const char* name, V (C::*getter)() const, void (C::*setter)(V), FieldHint hint = {});
    template <class C, class R> TypeBuilder& Handler(const char* name, R (C::*fn)());
    template <class C, class R, class A> TypeBuilder& Handler(const char* name, R (C::*fn)(A));
    // A set-up check that --validate runs on every built component of this type.
    TypeBuilder& Check(std::function<std::string(const T&)> fn) {
        info_.check = [fn = std::move(fn)](const ::ic::Component& c) { return fn(static_cast<const T&>(c)); };
        return *this;
    }

  private:
    TypeInfo& info_;
};

template <class T> class RecordBuilder {
  public:
    RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class M, class C> RecordBuilder& Field(const char* name, M C::*member, FieldHint hint = {});

  private:
    RecordInfo& info_;
};

class Registry {
  public:
    static Registry& Get();

    template <class T> TypeBuilder<T> Component(const std::string& name);
    template <class T> RecordBuilder<T> Record(const std::string& name);
    template <class E> void Enum(const std::string& name, std::vector<std::pair<std::string, E>> values);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const RecordInfo* FindRecord(std::type_index type) const;
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int>> values;
    };
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<const TypeInfo*> types() const;

    // Registers a type under an explicit TypeInfo (used by the builders).
    TypeInfo& AddType(const std::string& name, std::type_index type);

  private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

// Field helpers over a TypeInfo.
void ReadFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, ReadContext& ctx,
                const std::string& ownerName);
Json WriteFields(const std::vector<FieldInfo>& fields, const void* obj, const WriteContext& ctx);

// Calls a registered handler by name on one component. False when the type has
// no such handler or the argument does not fit (logged).
bool CallHandler(Component& c, const std::string& handler, const Value& arg = {});

} // namespace ic

#include "engine/core/registry_inl.h"
