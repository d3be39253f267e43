/*
 * Holds the run-time descriptions of component types, records and enums, and uses them to move
 * values between JSON and C++ objects. ReadFields matches each JSON key to a field and calls its
 * reader, with the detail helpers checking and converting; a failed check goes through
 * ReadContext::Fail, which throws with the place of the error. WriteFields goes the other way.
 * References are only queued as fixups during a read. CallHandler runs a component's handler by
 * name, and the Assets part resolves paths under one root and caches what the loaders return.
 */
#include "engine/core/registry.h"
#include "engine/core/json_text.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

namespace ic {

// ---------------------------------------------------------------------------

Registry& Registry::Get() {
    // Made on first use and never deleted, so Get still works while other statics are being built
    // or destroyed. Transform is added through reg, because calling Get here would re-enter the
    // initialisation of r.
    static Registry* r = [] {
        auto* reg = new Registry();
        reg->Component<Transform>("Transform");
        return reg;
    }();
    return *r;
}

// Registering a name again reuses its TypeInfo, so pointers handed out earlier stay valid and see
// the new contents. The unique_ptr keeps the address fixed however the map grows.
TypeInfo& Registry::AddType(const std::string& name, std::type_index type) {
    auto it = byName_.find(name);
    if (it == byName_.end()) it = byName_.emplace(name, std::make_unique<TypeInfo>()).first;
    TypeInfo& info = *it->second;
    info.name = name;
    info.type = type;
    // The record starts empty again, so fields and handlers must be added after this call.
    info.fields.clear();
    info.handlers.clear();
    byType_[type] = &info;
    return info;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* Registry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}
const RecordInfo* Registry::FindRecord(std::type_index t) const {
    auto it = records_.find(t);
    return it == records_.end() ? nullptr : it->second.get();
}
const Registry::EnumInfo* Registry::FindEnum(std::type_index t) const {
    auto it = enums_.find(t);
    return it == enums_.end() ? nullptr : &it->second;
}
// The registry keeps ownership of the records; the caller gets plain pointers to them.
std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_) out.push_back(t.get());
    return out;
}

// The result points into the fields vector, so adding or clearing fields can leave it dangling.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const HandlerInfo* TypeInfo::FindHandler(const std::string& n) const {
    auto it = handlers.find(n);
    return it == handlers.end() ? nullptr : &it->second;
}

// object_inl.h declares this function itself, so its templates can look up a type without the
// registry's class definition.
const TypeInfo* FindTypeInfo(std::type_index type) { return Registry::Get().Find(type); }

// ---------------------------------------------------------------------------

std::string ReadContext::where() const {
    // An object path above 160 characters keeps its last 157, which with the three dots makes 160
    // again.
    std::string w = file.empty() ? std::string("<text>") : file;
    // Deep paths keep their last levels: messages stay short.
    if (objectPath.size() > 160) w += ": object '..." + objectPath.substr(objectPath.size() - 157) + "'";
    else if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!fieldPath.empty()) {
        std::string f;
        for (auto& p : fieldPath) {
            // Index parts join without a dot: "points", "[2]", "x" becomes "points[2].x".
            if (!f.empty() && p[0] != '[') f += '.';
            f += p;
        }
        w += ": field '" + json_text_detail::Cut(f, 160) + "'";
    }
    return w;
}

// Does not return. Readers below rely on this: several end in a call to Fail with no return after
// it, and code after a failed check assumes the check held.
void ReadContext::Fail(const std::string& what) const { throw LoadError(where() + ": " + what); }

// The loop follows the JSON keys, not the field list, so a field that the JSON leaves out keeps
// the value obj already had.
void ReadFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, ReadContext& ctx,
                const std::string& ownerName) {
    if (!j.is_object()) ctx.Fail("expected an object of fields for '" + ownerName + "', got " + JsonExcerpt(j));
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == key) {
                f = &fi;
                break;
            }
        // Pushed before the checks so that their messages name the offending key, even an unknown
        // one.
        ctx.fieldPath.push_back(key);
        if (!f) ctx.Fail("unknown field of " + ownerName);
        if (ctx.checkHints && f->hint.usage == FieldUsage::State)
            ctx.Fail("runtime state of " + ownerName + " (shown in the dump only), not to be set in a file");
        f->read(obj, value, ctx);
        // A throw skips this pop, but the message has copied the path by then.
        ctx.fieldPath.pop_back();
    }
}

// Writes State fields as well, which ReadFields refuses when checkHints is set, so a full dump is
// not always valid input.
Json WriteFields(const std::vector<FieldInfo>& fields, const void* obj, const WriteContext& ctx) {
    Json out = Json::object();
    for (auto& f : fields) out[f.name] = f.write(obj, ctx);
    return out;
}

// Seven significant digits hide the noise of a float widened to double: 0.1f prints as 0.1, not
// 0.1000000015.
static std::string Number(double v) {
    std::ostringstream ss;
    ss.precision(7);
    ss << v;
    return ss.str();
}

// An infinite bound counts as no bound. With an exclusive min of 0, a max of 10 and the unit "m"
// the text is "above 0 and at most 10 m"; with no bounds it is empty, and the unit is dropped too.
std::string FieldHint::DescribeRange() const {
    const bool lo = min > -std::numeric_limits<double>::infinity();
    const bool hi = max < std::numeric_limits<double>::infinity();
    std::string r;
    if (lo && hi) r = (minExclusive ? "above " + Number(min) + " and at most " : Number(min) + " to ") + Number(max);
    else if (lo) r = (minExclusive ? "above " : "at least ") + Number(min);
    else if (hi) r = "at most " + Number(max);
    else return {};
    return unit.empty() ? r : r + " " + unit;
}

namespace detail {

void CheckNumber(double v, const FieldHint& h, ReadContext& ctx) {
    // The comparisons are negated so that NaN, for which each of them is false, is refused.
    // Writing v < h.min instead would let it through.
    const bool low = h.minExclusive ? !(v > h.min) : !(v >= h.min);
    if (low || !(v <= h.max)) ctx.Fail(Number(v) + " is out of range (" + h.DescribeRange() + ")");
}

static std::string NameList(const FieldHint& h) {
    std::string names;
    for (auto& n : h.names) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    return names;
}

// The match is exact, including case. Returning means the name is valid; otherwise Fail throws
// with the full list.
void CheckName(const std::string& v, const FieldHint& h, ReadContext& ctx) {
    for (auto& n : h.names)
        if (n == v) return;
    ctx.Fail("\"" + json_text_detail::Cut(v, 80) + "\" is not one of " + NameList(h));
}

// The position in h.names is the resulting value: with names "low" and "high", "high" gives 1.
// Reordering the names therefore changes what a file means. j must already be known to be a
// string, as get_ref throws otherwise.
int IndexOfName(const Json& j, const FieldHint& h, ReadContext& ctx) {
    const std::string& v = j.get_ref<const std::string&>();
    for (size_t i = 0; i < h.names.size(); ++i)
        if (h.names[i] == v) return int(i);
    ctx.Fail("\"" + json_text_detail::Cut(v, 80) + "\" is not one of " + NameList(h));
}

// Only logs a hint that does not fit the field's kind; the field itself is left alone. A range on
// a text field raises no message when the field also has names.
void CheckHintKind(const FieldInfo& f, bool numeric, bool text) {
    if (f.hint.HasRange() && !numeric && !(text && !f.hint.names.empty()))
        Log::Error("field '" + f.name + "' (" + f.kind + "): a range applies to numbers only; it is not checked");
    if (!f.hint.names.empty() && !text)
        Log::Error("field '" + f.name + "' (" + f.kind + "): names apply to int and text fields only; they are not checked");
}

// Reads a whole number within lo..hi or fails. The unsigned branch compares with hi alone, so
// callers must pass lo of zero or less and hi of zero or more, as those in this file do.
long long ReadWhole(const Json& j, ReadContext& ctx, long long lo, long long hi) {
    auto range = [&] { return " is outside " + std::to_string(lo) + ".." + std::to_string(hi); };
    // Must come before the signed test: is_number_integer is also true for unsigned values, and
    // one above the int64 maximum would turn negative in get<int64_t>.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > uint64_t(hi)) ctx.Fail("integer " + std::to_string(u) + range());
        return (long long)u;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) ctx.Fail("integer " + std::to_string(v) + range());
        return v;
    }
    // A float without a fraction is accepted: 3.0 reads as 3, while 3.5 fails.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) != d) ctx.Fail("expected an integer, got " + JsonExcerpt(j));
        if (!(d >= double(lo) && d <= double(hi))) ctx.Fail("integer " + JsonExcerpt(j) + range());
        return (long long)d;
    }
    ctx.Fail("expected an integer, got " + JsonExcerpt(j));
}

float ReadFloat(const Json& j, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, got " + JsonExcerpt(j));
    double d = j.get<double>();
    // Tested as a double before narrowing: 1e39 is a finite double but lies beyond the largest
    // float, about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        ctx.Fail("number " + JsonExcerpt(j) + " is outside the range of a float");
    return float(d);
}

// Component types come first, then records. The last resort is the compiler's own type name, which
// differs between platforms and is fit for messages only.
std::string TypeNameOf(std::type_index t) {
    if (auto info = Registry::Get().Find(t)) return info->name;
    if (auto r = Registry::Get().FindRecord(t)) return r->name;
    return t.name();
}

std::string KindOfRecord(std::type_index t) {
    auto r = Registry::Get().FindRecord(t);
    return "record " + (r ? r->name : std::string(t.name()));
}

// Nested records share ctx, so the field path grows with the nesting and an error inside names the
// whole way down.
void ReadRecord(std::type_index t, void* obj, const Json& j, ReadContext& ctx) {
    auto r = Registry::Get().FindRecord(t);
    if (!r) ctx.Fail(std::string("internal: record type not registered: ") + t.name());
    ReadFields(r->fields, obj, j, ctx, r->name);
}

Json WriteRecord(std::type_index t, const void* obj, const WriteContext& ctx) {
    auto r = Registry::Get().FindRecord(t);
    // Writing an unregistered record gives JSON null, while reading one fails.
    if (!r) return nullptr;
    return WriteFields(r->fields, obj, ctx);
}

std::string KindOfEnum(std::type_index t) {
    auto e = Registry::Get().FindEnum(t);
    return "enum " + (e ? e->name : std::string("?"));
}

// Accepts a number or a name. The result is either true with out set, or a throw from Fail.
bool ReadEnum(std::type_index t, const Json& j, int& out, ReadContext& ctx) {
    auto e = Registry::Get().FindEnum(t);
    if (!e) ctx.Fail("internal: enum type not registered");
    if (j.is_number_integer()) {
        int v = int(ReadWhole(j, ctx, INT32_MIN, INT32_MAX));
        // A number must equal one of the declared values; being in int range is not enough.
        for (auto& [n, val] : e->values)
            if (val == v) {
                out = v;
                return true;
            }
        ctx.Fail("value " + std::to_string(v) + " is not one of enum " + e->name);
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (auto& [n, val] : e->values)
            if (n == s) {
                out = val;
                return true;
            }
        std::string names;
        for (auto& [n, val] : e->values) names += (names.empty() ? "" : ", ") + n;
        ctx.Fail("'" + s + "' is not one of enum " + e->name + " (" + names + ")");
    }
    ctx.Fail("expected an enum name, got " + JsonExcerpt(j));
}

// When several names share a value, the first in the list is written. A value with no name is
// written as a plain number, which ReadEnum will refuse.
Json WriteEnum(std::type_index t, int v) {
    if (auto e = Registry::Get().FindEnum(t))
        for (auto& [n, val] : e->values)
            if (val == v) return n;
    return v;
}

// Queues the reference instead of resolving it, since the target may not have been created yet. A
// JSON null is not a string and fails here, so callers have to deal with it first.
void AddRefFixup(ReadContext& ctx, const Json& j, std::string expected, std::function<bool(Object*)> assign) {
    if (!j.is_string()) ctx.Fail("expected a reference (object path, \"#id\" or null), got " + JsonExcerpt(j));
    // The location is stored as text now, because the paths in ctx will have moved on when the
    // fixup runs.
    ctx.fixups.push_back({j.get<std::string>(), ctx.where(), std::move(assign), std::move(expected)});
}

// An id that no longer resolves is written as null. In Ids mode index 12 with generation 3 gives
// "@12:3"; otherwise the object's path is written. A component yields the path of its owner, so
// the text does not tell which component was meant.
Json WriteRef(ObjectId id, const WriteContext& ctx) {
    Object* o = ObjectTable::Resolve(id);
    if (!o) return nullptr;
    if (ctx.mode == WriteMode::Ids) return "@" + std::to_string(id.index) + ":" + std::to_string(id.gen);
    if (auto g = dynamic_cast<GameObject*>(o)) return g->transform().path();
    if (auto c = dynamic_cast<Component*>(o)) return c->transform().path();
    return nullptr;
}

// Does nothing unless checkAssets is set. The path's form is tested before the file's existence so
// that the two mistakes get different messages.
void CheckAsset(const std::string& path, const char* kind, ReadContext& ctx) {
    if (!ctx.checkAssets) return;
    if (Assets::Resolve(path).empty()) ctx.Fail(std::string("invalid ") + kind + " path '" + path + "'");
    if (!Assets::Exists(path)) ctx.Fail(std::string("missing ") + kind + " '" + path + "'");
}

// A type without a loader is passed over silently. Otherwise the asset is loaded now, which turns
// a broken file into a load error with its field path and leaves a good one in the cache for later
// use.
void LoadAsset(std::type_index type, const std::string& path, const char* kind, ReadContext& ctx) {
    if (!Assets::HasLoader(type)) return;
    std::string err;
    if (!Assets::Load(type, path, &err)) ctx.Fail(std::string("cannot load ") + kind + " '" + path + "': " + err);
}

// The result is a Vec4, so n may be at most 4; components from n onwards stay 0.
Vec4 ReadFloats(const Json& j, size_t n, ReadContext& ctx, const char* kind) {
    if (!j.is_array() || j.size() != n) ctx.Fail(std::string("expected ") + kind + " as " + std::to_string(n) +
                                                 " numbers, got " + JsonExcerpt(j));
    Vec4 out(0);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) ctx.Fail(std::string("expected numbers in ") + kind + ", got " + JsonExcerpt(j));
        out[int(i)] = ReadFloat(j[i], ctx);
    }
    return out;
}

LayerMask ReadLayerMask(const Json& j, ReadContext& ctx) {
    LayerMask m;
    if (j.is_number_integer()) {
        m.bits = uint32_t(ReadWhole(j, ctx, INT32_MIN, UINT32_MAX)); // -1 is every layer
        return m;
    }
    if (!j.is_array()) ctx.Fail("expected a layer mask (bits or list of layers), got " + JsonExcerpt(j));
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
        // ReadLayer yields 0 to 31, which keeps the shift within 32 bits. The list [0, 3] adds the
        // bits 1 and 8.
        m.bits |= 1u << ReadLayer(j[i], ctx);
        ctx.fieldPath.pop_back();
    }
    return m;
}

int ReadLayer(const Json& j, ReadContext& ctx) {
    if (j.is_number()) return int(ReadWhole(j, ctx, 0, 31));
    if (!j.is_string()) ctx.Fail("expected a layer number or name, got " + JsonExcerpt(j));
    const std::string& name = j.get_ref<const std::string&>();
    // A negative result means the name is unknown; the code below then collects the names of the
    // 32 layers, skipping unnamed ones, for the message.
    const int layer = Layers::NameToLayer(name);
    if (layer >= 0) return layer;
    std::string known;
    for (int i = 0; i < 32; ++i)
        if (std::string n = Layers::LayerToName(i); !n.empty()) known += (known.empty() ? "\"" : ", \"") + n + "\"";
    ctx.Fail("unknown layer \"" + json_text_detail::Cut(name, 60) + "\" (layers.json names " + known + ")");
}

static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes hex text or an array of 3 or 4 numbers. "#ff8000" gives 1, 128/255 (about 0.502) and 0,
// and alpha keeps its preset 1. Array numbers are stored as they are, not scaled or clamped to
// 0..1.
Color ReadColor(const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each step uses the two digits at 1 + 2i and 2 + 2i: three steps for 7 characters,
            // four for 9.
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                int hi = Hex(s[1 + i * 2]), lo = Hex(s[2 + i * 2]);
                if (hi < 0 || lo < 0) ok = false;
                else c[i] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {c[0], c[1], c[2], c[3]};
        }
        ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + JsonExcerpt(j));
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected a colour [r, g, b, a], got " + JsonExcerpt(j));
    Color c;
    // Writing through &c.r relies on r, g, b and a being consecutive floats in Color. With three
    // numbers alpha keeps Color's default.
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.Fail("expected numbers in colour, got " + JsonExcerpt(j));
        (&c.r)[i] = ReadFloat(j[i], ctx);
    }
    return c;
}

// The ConvertArg overloads return whether v fits the target and leave out unchanged when it does
// not. An empty Value fits each of them as zero, false or empty text. In the returns, the comma
// operator assigns first and then yields true, so a stored 0 still counts as success.
bool ConvertArg(const Value& v, int& out) {
    if (auto p = std::get_if<int>(&v.v)) return out = *p, true;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto p = std::get_if<float>(&v.v)) return out = int(*p), true;
    if (auto p = std::get_if<bool>(&v.v)) return out = *p ? 1 : 0, true;
    if (v.empty()) return out = 0, true;
    return false;
}
// Takes an int but not a bool, unlike the int overload.
bool ConvertArg(const Value& v, float& out) {
    if (auto p = std::get_if<float>(&v.v)) return out = *p, true;
    if (auto p = std::get_if<int>(&v.v)) return out = float(*p), true;
    if (v.empty()) return out = 0, true;
    return false;
}
// A float is not accepted, so 0.5 never has to be judged true or false.
bool ConvertArg(const Value& v, bool& out) {
    if (auto p = std::get_if<bool>(&v.v)) return out = *p, true;
    if (auto p = std::get_if<int>(&v.v)) return out = *p != 0, true;
    if (v.empty()) return out = false, true;
    return false;
}
bool ConvertArg(const Value& v, std::string& out) {
    if (auto p = std::get_if<std::string>(&v.v)) return out = *p, true;
    if (v.empty()) return out.clear(), true;
    return false;
}
// Null stands both for a Value that holds no object id and for an id that does not resolve.
Object* ValueObject(const Value& v) {
    if (auto p = std::get_if<ObjectId>(&v.v)) return ObjectTable::Resolve(*p);
    return nullptr;
}

} // namespace detail

std::string Value::describe() const {
    // std::visit needs a call operator for every alternative of the variant, so a type added to
    // Value needs its overload here as well.
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(ObjectId id) const {
            Object* o = ObjectTable::Resolve(id);
            // dynamic_cast of a null pointer gives null, so an id that does not resolve falls
            // through both tests to "missing object".
            if (auto g = dynamic_cast<GameObject*>(o)) return "object '" + g->name + "'";
            if (auto c = dynamic_cast<Component*>(o)) return "component " + c->typeName() + " of '" + c->name() + "'";
            return "missing object";
        }
    };
    return std::visit(V{}, v);
}

// Reports failure by log and return value rather than by throwing. A component without type
// information is treated like one that lacks the handler.
bool CallHandler(Component& c, const std::string& handler, const Value& arg) {
    const TypeInfo* t = c.type();
    const HandlerInfo* h = t ? t->FindHandler(handler) : nullptr;
    if (!h) {
        Log::Error("no handler '" + handler + "' on " + c.typeName() + " of '" + c.name() + "'");
        return false;
    }
    // A false result from call is taken to mean that the argument did not fit.
    if (!h->call(&c, arg)) {
        Log::Error("handler " + c.typeName() + "." + handler + " cannot take " + arg.describe());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Assets

namespace Assets {
namespace {
// Shared by the Assets functions. The cache key pairs type and path, so one file loaded as two
// types makes two entries. The cached shared_ptr<void> carries no type, so the key's type is what
// tells a caller which cast is right.
struct State {
    std::string root;
    std::unordered_map<std::type_index, Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
};
// Built on first use, so loaders can be registered from static initialisers. The root comes from
// the environment variable, then the compiled-in default, then "assets"; an empty value counts as
// unset.
State& S() {
    static State s = [] {
        State st;
        if (const char* env = std::getenv("IC_ASSETS_DIR")) st.root = env;
#ifdef IC_DEFAULT_ASSETS_DIR
        if (st.root.empty()) st.root = IC_DEFAULT_ASSETS_DIR;
#endif
        if (st.root.empty()) st.root = "assets";
        // Templates are core assets.
        st.loaders[typeid(Template)] = [](const std::string& rel, std::string& err) -> std::shared_ptr<void> {
            auto t = std::make_shared<Template>();
            t->path = rel;
            // On failure ReadJson has filled err, and the null result tells Load to report it.
            if (!ReadJson(rel, t->root, err)) return nullptr;
            return t;
        };
        return st;
    }();
    return s;
}
} // namespace

const std::string& Root() { return S().root; }
void SetRoot(const std::string& root) {
    S().root = root;
    // The same relative path may name another file under the new root, so cached assets must go.
    // Those still held elsewhere live on through their shared_ptr.
    S().cache.clear();
}

// Returns the path below the root, or an empty string when rel is refused: empty, starting with a
// slash, containing a backslash, or having ".." as a part. Whole parts are compared, so "a..b"
// passes while "a/../b" does not. The file need not exist.
std::string Resolve(const std::string& rel) {
    if (rel.empty() || rel[0] == '/' || rel.find('\\') != std::string::npos) return {};
    std::filesystem::path p(rel);
    for (auto& part : p)
        if (part == "..") return {};
    return (std::filesystem::path(Root()) / p).string();
}

bool Exists(const std::string& rel) {
    std::string full = Resolve(rel);
    // The error_code overload makes a file system error count as false instead of throwing.
    std::error_code ec;
    return !full.empty() && std::filesystem::is_regular_file(full, ec);
}

bool ReadText(const std::string& rel, std::string& out, std::string& error) {
    std::string full = Resolve(rel);
    if (full.empty()) {
        error = "invalid asset path '" + rel + "'";
        return false;
    }
    // Binary mode keeps the bytes as they are, with no line ending conversion.
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        error = "cannot open asset '" + rel + "' (" + full + ")";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool ReadJson(const std::string& rel, Json& out, std::string& error) {
    std::string text;
    if (!ReadText(rel, text, error)) return false;
    return ParseJsonText(text, rel, out, error);
}

// Replaces an earlier loader of the same type, but assets already cached from it stay until the
// cache is cleared.
void RegisterLoader(std::type_index type, Loader loader) { S().loaders[type] = std::move(loader); }

bool HasLoader(std::type_index type) { return S().loaders.count(type) > 0; }

// Returns the cached asset or runs the type's loader. Null means failure, with the reason logged
// and also stored in *error when error is given; on success *error is not touched.
std::shared_ptr<void> Load(std::type_index type, const std::string& rel, std::string* error) {
    State& s = S();
    auto key = std::make_pair(type, rel);
    // A hit is returned before the loader is looked up, so changes to the file on disk are not
    // seen.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto lit = s.loaders.find(type);
    if (lit == s.loaders.end()) {
        Log::Error("no loader for the asset type of '" + rel + "'");
        if (error) *error = "no loader for the asset type of '" + rel + "'";
        return nullptr;
    }
    std::string err;
    std::shared_ptr<void> asset;
    try {
        asset = lit->second(rel, err);
    } catch (const std::exception& e) {
        // A loader that let an exception of the JSON layer (or any other) through.
        asset = nullptr;
        err = rel + ": " + JsonErrorText(e);
    }
    // Failures are not cached: each later Load of the path runs the loader and logs again. A
    // loader that gives no reason gets a general message.
    if (!asset) {
        if (err.empty()) err = "cannot load asset '" + rel + "'";
        Log::Error(err);
        if (error) *error = err;
        return nullptr;
    }
    s.cache[key] = asset;
    return asset;
}

// Drops only the cache's own references. A later Load builds a new object, distinct from any copy
// still in use.
void ClearCache() { S().cache.clear(); }
} // namespace Assets

} // namespace ic
