// Template parts of registry.h: field codecs and the builders.
#pragma once

#include <cmath>
#include <sstream>

namespace ic {

namespace detail {
// Records and enums cross into these plain functions as a type_index plus a void pointer or an
// int, so they need no template code per type. The type_index has to name the real type of the
// object behind the pointer, because nothing else carries that information.
std::string KindOfRecord(std::type_index t);
void ReadRecord(std::type_index t, void* obj, const Json& j, ReadContext& ctx);
Json WriteRecord(std::type_index t, const void* obj, const WriteContext& ctx);
bool ReadEnum(std::type_index t, const Json& j, int& out, ReadContext& ctx);
Json WriteEnum(std::type_index t, int v);
std::string KindOfEnum(std::type_index t);
void AddRefFixup(ReadContext& ctx, const Json& j, std::string expected, std::function<bool(Object*)> assign);
Json WriteRef(ObjectId id, const WriteContext& ctx);
void CheckAsset(const std::string& path, const char* kind, ReadContext& ctx);
void LoadAsset(std::type_index type, const std::string& path, const char* kind, ReadContext& ctx);
// The result is a Vec4 whatever n is. Callers that ask for two or three numbers use just the
// leading components, as the Vec2, Vec3 and Quat codecs do.
Vec4 ReadFloats(const Json& j, size_t n, ReadContext& ctx, const char* kind);
LayerMask ReadLayerMask(const Json& j, ReadContext& ctx);
// A layer number (0..31) or a name of the layer table; fails naming the known names.
int ReadLayer(const Json& j, ReadContext& ctx);
Color ReadColor(const Json& j, ReadContext& ctx);
std::string TypeNameOf(std::type_index t);
// A whole number within [lo, hi] (integers, or numbers without a fraction); fails naming the range.
long long ReadWhole(const Json& j, ReadContext& ctx, long long lo, long long hi);
// A finite number within float range.
float ReadFloat(const Json& j, ReadContext& ctx);
// Fails naming the field when `v` is outside the hint's range.
void CheckNumber(double v, const FieldHint& hint, ReadContext& ctx);
// Fails when the text is not one of the hint's names.
void CheckName(const std::string& v, const FieldHint& hint, ReadContext& ctx);
// The index of a name of an int field's hint; fails naming the allowed names.
int IndexOfName(const Json& j, const FieldHint& hint, ReadContext& ctx);
// Refuses a state-only field set in a file, and a hint that cannot apply to the field's type.
void CheckHintKind(const FieldInfo& f, bool numeric, bool text);
} // namespace detail

template <> struct FieldCodec<int> {
    static std::string kind() { return "int"; }
    static void read(int& v, const Json& j, ReadContext& ctx) {
        // The bounds are those of a 32-bit int, so the narrowing from long long cannot change the
        // value.
        v = int(detail::ReadWhole(j, ctx, INT32_MIN, INT32_MAX));
    }
    static Json write(const int& v, const WriteContext&) { return v; }
};
template <> struct FieldCodec<float> {
    static std::string kind() { return "float"; }
    static void read(float& v, const Json& j, ReadContext& ctx) {
        v = detail::ReadFloat(j, ctx);
    }
    // JSON has no notation for NaN or infinity, so such a value is written as null.
    static Json write(const float& v, const WriteContext&) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};
template <> struct FieldCodec<bool> {
    static std::string kind() { return "bool"; }
    static void read(bool& v, const Json& j, ReadContext& ctx) {
        // Fail does not return, so the line after it runs for a real JSON boolean alone; 0, 1 and
        // "true" are refused.
        if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonExcerpt(j));
        v = j.get<bool>();
    }
    static Json write(const bool& v, const WriteContext&) { return v; }
};
template <> struct FieldCodec<std::string> {
    static std::string kind() { return "text"; }
    static void read(std::string& v, const Json& j, ReadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a text, got " + JsonExcerpt(j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, const WriteContext&) { return v; }
};
template <> struct FieldCodec<Vec2> {
    static std::string kind() { return "vec2"; }
    static void read(Vec2& v, const Json& j, ReadContext& ctx) {
        Vec4 f = detail::ReadFloats(j, 2, ctx, "vec2");
        v = {f.x, f.y};
    }
    static Json write(const Vec2& v, const WriteContext&) { return Json::array({v.x, v.y}); }
};
template <> struct FieldCodec<Vec3> {
    static std::string kind() { return "vec3"; }
    static void read(Vec3& v, const Json& j, ReadContext& ctx) {
        Vec4 f = detail::ReadFloats(j, 3, ctx, "vec3");
        v = {f.x, f.y, f.z};
    }
    static Json write(const Vec3& v, const WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct FieldCodec<Vec4> {
    static std::string kind() { return "vec4"; }
    static void read(Vec4& v, const Json& j, ReadContext& ctx) { v = detail::ReadFloats(j, 4, ctx, "vec4"); }
    static Json write(const Vec4& v, const WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <> struct FieldCodec<Quat> {
    static std::string kind() { return "rotation"; }
    static void read(Quat& v, const Json& j, ReadContext& ctx) {
        Vec4 f = detail::ReadFloats(j, 3, ctx, "rotation (Euler degrees)");
        v = EulerToQuat({f.x, f.y, f.z});
    }
    // The angles are worked out from the quaternion, not remembered from the file. Several angle
    // triples describe one rotation, so a written value can differ from the one that was read and
    // still mean the same rotation.
    static Json write(const Quat& v, const WriteContext&) {
        Vec3 e = QuatToEuler(v);
        return Json::array({e.x, e.y, e.z});
    }
};
template <> struct FieldCodec<Color> {
    static std::string kind() { return "color"; }
    static void read(Color& v, const Json& j, ReadContext& ctx) { v = detail::ReadColor(j, ctx); }
    // Writes four numbers in every case, so a color given as "#rrggbb" or without alpha comes back
    // as a list with its alpha filled in.
    static Json write(const Color& v, const WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <> struct FieldCodec<Rect> {
    static std::string kind() { return "rect"; }
    static void read(Rect& v, const Json& j, ReadContext& ctx) {
        Vec4 f = detail::ReadFloats(j, 4, ctx, "rect [x, y, width, height]");
        v = {f.x, f.y, f.z, f.w};
    }
    static Json write(const Rect& v, const WriteContext&) { return Json::array({v.x, v.y, v.width, v.height}); }
};
template <> struct FieldCodec<LayerMask> {
    static std::string kind() { return "layer mask"; }
    static void read(LayerMask& v, const Json& j, ReadContext& ctx) { v = detail::ReadLayerMask(j, ctx); }
    // Writes the integer bit set even when the mask was read from a list of layer names.
    static Json write(const LayerMask& v, const WriteContext&) { return v.bits; }
};

// Enum values travel as int, here and in Registry::Enum, so an enumerator has to fit into an int.
// The typeid of T is the key that ties the codec to the registered names.
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string kind() { return detail::KindOfEnum(typeid(T)); }
    static void read(T& v, const Json& j, ReadContext& ctx) {
        int i = 0;
        detail::ReadEnum(typeid(T), j, i, ctx);
        v = static_cast<T>(i);
    }
    static Json write(const T& v, const WriteContext&) { return detail::WriteEnum(typeid(T), int(v)); }
};

template <class T> struct FieldCodec<Ref<T>, void> {
    static std::string kind() {
        if constexpr (std::is_same_v<T, GameObject>) return "ref GameObject";
        else return "ref " + detail::TypeNameOf(typeid(T));
    }
    // Reading a reference only queues work: the target object may not exist yet. The fixup keeps
    // the address of v, so v must stay alive and must not move until the fixups have run. The
    // reference is reset first, which leaves it empty for null and for as long as the fixup is
    // pending.
    static void read(Ref<T>& v, const Json& j, ReadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        Ref<T>* target = &v;
        detail::AddRefFixup(ctx, j, kind(), [target](Object* o) {
            if constexpr (std::is_same_v<T, GameObject>) {
                // A Ref<GameObject> also accepts a component and then points to the game object
                // that owns it.
                if (auto g = dynamic_cast<GameObject*>(o)) { *target = Ref<T>(g); return true; }
                if (auto c = dynamic_cast<Component*>(o)) { *target = Ref<T>(&c->gameObject()); return true; }
                return false;
            } else {
                // Tries the target itself first, then falls back to its game object and looks
                // there for a T. A path that leads to the object "Robot/Hammer" can thus fill a
                // Ref<Transform> with that object's Transform, and a component of another type
                // leads to its sibling of type T. The result is false when no T is found.
                if (auto c = dynamic_cast<T*>(o)) { *target = Ref<T>(c); return true; }
                GameObject* g = dynamic_cast<GameObject*>(o);
                if (!g) if (auto c2 = dynamic_cast<Component*>(o)) g = &c2->gameObject();
                if (!g) return false;
                T* p = g->template GetComponent<T>();
                if (!p) return false;
                *target = Ref<T>(p);
                return true;
            }
        });
    }
    static Json write(const Ref<T>& v, const WriteContext& ctx) { return detail::WriteRef(v.id(), ctx); }
};

template <class T> struct FieldCodec<AssetRef<T>, void> {
    static std::string kind() { return std::string("asset ") + AssetTraits<T>::kind; }
    static void read(AssetRef<T>& v, const Json& j, ReadContext& ctx) {
        // Null and an empty text both give a reference without an asset. Assigning a new AssetRef,
        // not just its path, also drops the asset cached for the earlier path.
        if (j.is_null()) { v = AssetRef<T>(); return; }
        if (!j.is_string()) ctx.Fail("expected an asset path, got " + JsonExcerpt(j));
        v = AssetRef<T>(j.get<std::string>());
        if (!v.path.empty()) detail::CheckAsset(v.path, AssetTraits<T>::kind, ctx);
        // Loads during reading only when the context asks for it. Otherwise the asset is loaded by
        // the first AssetRef::get().
        if (!v.path.empty() && ctx.loadAssets) detail::LoadAsset(typeid(T), v.path, AssetTraits<T>::kind, ctx);
    }
    static Json write(const AssetRef<T>& v, const WriteContext&) { return v.path.empty() ? Json(nullptr) : Json(v.path); }
};

template <class T> struct FieldCodec<std::vector<T>, void> {
    static std::string kind() { return "array of " + FieldCodec<T>::kind(); }
    static void read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array, got " + JsonExcerpt(j));
        // Clearing before the resize makes the elements start from their default value, so nothing
        // of the earlier contents stays behind in them.
        v.clear();
        v.resize(j.size()); // sized once: reference fixups keep element addresses
        for (size_t i = 0; i < j.size(); ++i) {
            // The index is part of the field path while its element is read, so a message from
            // deep inside can say 'x[2].y'. Each push needs its pop, or later messages would name
            // the wrong place.
            ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
            FieldCodec<T>::read(v[i], j[i], ctx);
            ctx.fieldPath.pop_back();
        }
    }
    static Json write(const std::vector<T>& v, const WriteContext& ctx) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::write(e, ctx));
        return a;
    }
};
// std::vector<bool> has no element references; store bools as a vector<char>-like copy.
template <> struct FieldCodec<std::vector<bool>> {
    static std::string kind() { return "array of bool"; }
    static void read(std::vector<bool>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array, got " + JsonExcerpt(j));
        v.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
            // An element of std::vector<bool> is a proxy and cannot bind to the bool& that
            // FieldCodec<bool>::read takes, so the type check is repeated here. The index goes
            // into the message text instead of the field path.
            if (!j[i].is_boolean()) ctx.Fail("expected true or false at [" + std::to_string(i) + "]");
            v[i] = j[i].get<bool>();
        }
    }
    static Json write(const std::vector<bool>& v, const WriteContext&) {
        Json a = Json::array();
        for (bool b : v) a.push_back(b);
        return a;
    }
};

// Keeps these class templates out of the record codec below. Without an entry, Ref<T> would match
// both its own partial specialisation and the record one, and the compiler could not choose. A new
// codec for a class template needs an entry here too; full specialisations such as Vec3 or
// std::string do not, as they win outright.
template <class T> struct HasOwnCodec : std::false_type {};
template <class T> struct HasOwnCodec<Ref<T>> : std::true_type {};
template <class T> struct HasOwnCodec<AssetRef<T>> : std::true_type {};
template <class T> struct HasOwnCodec<std::vector<T>> : std::true_type {};

// Anything else of class type is a registered record.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && !HasOwnCodec<T>::value>> {
    static std::string kind() { return detail::KindOfRecord(typeid(T)); }
    static void read(T& v, const Json& j, ReadContext& ctx) { detail::ReadRecord(typeid(T), &v, j, ctx); }
    static Json write(const T& v, const WriteContext& ctx) { return detail::WriteRecord(typeid(T), &v, ctx); }
};

namespace detail {
template <class M> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// Whether a range can apply to every number of an M (numbers, vectors, arrays of them).
template <class M> constexpr bool HasNumbers() {
    // bool has to be ruled out first because is_arithmetic counts it as a number. A vector is
    // judged by its elements: std::vector<Vec3> has numbers, std::vector<bool> has none, and
    // neither do Color, Quat and Rect.
    if constexpr (std::is_same_v<M, bool> || std::is_enum_v<M>) return false;
    else if constexpr (std::is_arithmetic_v<M>) return true;
    else if constexpr (std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> || std::is_same_v<M, Vec4>) return true;
    else if constexpr (IsVector<M>::value) return HasNumbers<typename M::value_type>();
    else return false;
}
template <class M> constexpr bool IsText() {
    if constexpr (std::is_same_v<M, std::string>) return true;
    else if constexpr (IsVector<M>::value) return IsText<typename M::value_type>();
    else return false;
}

// Checks a value just read against the field's hint.
template <class M> void CheckHinted(const M& v, const FieldHint& h, ReadContext& ctx) {
    // Types that fit no branch, such as references, enums and records, pass through unchecked.
    // Numbers are compared even when the hint has no range, which is harmless as its limits are
    // then infinite.
    if constexpr (std::is_same_v<M, std::string>) {
        if (!h.names.empty()) CheckName(v, h, ctx);
    } else if constexpr (HasNumbers<M>() && !IsVector<M>::value) {
        if constexpr (std::is_arithmetic_v<M>) CheckNumber(double(v), h, ctx);
        else
            for (int i = 0; i < M::length(); ++i) CheckNumber(double(v[i]), h, ctx);
    } else if constexpr (IsVector<M>::value && (HasNumbers<M>() || IsText<M>())) {
        // Goes down one level per call, so a std::vector<Vec3> ends in one check per component,
        // and the field path names the element at fault.
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
            CheckHinted(static_cast<const typename M::value_type&>(v[i]), h, ctx);
            ctx.fieldPath.pop_back();
        }
    }
}

// Reads an M, taking an int field's names when its hint has them.
template <class M> void ReadHinted(M& v, const Json& j, const FieldHint& h, ReadContext& ctx) {
    // Names are accepted even when checkHints is off, since they are a way to write the value and
    // not just a check. With OneOf({"Low", "High"}) the text "High" gives 1 and returns at once,
    // without a range check. A plain number takes the normal path below.
    if constexpr (std::is_same_v<M, int>) {
        if (!h.names.empty() && j.is_string()) {
            v = IndexOfName(j, h, ctx);
            return;
        }
    }
    FieldCodec<M>::read(v, j, ctx);
    // The value is already stored in v when it is checked, so a failed check does not restore the
    // old one.
    if (ctx.checkHints) CheckHinted(v, h, ctx);
}

// Reduces the field type to two answers: can a range apply, and can names apply. An int counts for
// both because names can stand for its values; an array of int counts for a range alone.
template <class M> void CheckHintFits(const FieldInfo& f) {
    CheckHintKind(f, HasNumbers<M>(), IsText<M>() || std::is_same_v<M, int>);
}
} // namespace detail

// Builds the type-erased description of one data member, for components and records alike. M is
// the member's type and C the class that declares it, which may be a base of Owner. The codec is
// picked here at compile time, so a field type without a codec fails to build where it is
// registered.
template <class Owner, class M, class C> FieldInfo MakeField(const char* name, M C::*member, FieldHint hint) {
    static_assert(std::is_base_of_v<C, Owner>, "the field must belong to the type or a base");
    FieldInfo f;
    f.name = name;
    // The kind text is fixed at registration. For records, enums and references it comes from a
    // lookup by type at that moment.
    f.kind = FieldCodec<M>::kind();
    // Names without an explicit range imply one, so that plain numbers are held to the same
    // choices: two names give 0 to 1, and the number 2 is refused. A range set by the caller is
    // kept.
    if constexpr (std::is_same_v<M, int>)
        if (!hint.names.empty() && !hint.HasRange()) hint.max = double(hint.names.size() - 1), hint.min = 0;
    // This copy must come before the reader below takes the hint by move. The reader then has a
    // hint of its own, so changing FieldInfo::hint later does not alter what is checked.
    f.hint = hint;
    detail::CheckHintFits<M>(f);
    f.read = [member, hint = std::move(hint)](void* obj, const Json& j, ReadContext& ctx) {
        // A cast from void* cannot adjust an address, so obj has to be the address of the Owner.
        // The following cast from Owner to C is the one that applies a base class offset.
        Owner* o = static_cast<Owner*>(obj);
        detail::ReadHinted(static_cast<C*>(o)->*member, j, hint, ctx);
    };
    f.write = [member](const void* obj, const WriteContext& ctx) {
        const Owner* o = static_cast<const Owner*>(obj);
        return FieldCodec<M>::write(static_cast<const C*>(o)->*member, ctx);
    };
    return f;
}

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(const char* name, M C::*member, FieldHint hint) {
    // Passes T as the owner even when the member belongs to a base, because obj will be cast back
    // to T. Fields keep the order in which they were registered.
    info_.fields.push_back(MakeField<T>(name, member, std::move(hint)));
    return *this;
}

// Like Field, but for a value reached through a getter and a setter, which must use the same type
// V. The value is held as D, which is V without reference and const, so a pair using const
// std::string& works as well.
template <class T>
template <class V, class C>
TypeBuilder<T>& TypeBuilder<T>::Property(const char* name, V (C::*getter)() const, void (C::*setter)(V),
                                         FieldHint hint) {
    using D = std::decay_t<V>;
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<D>::kind();
    if constexpr (std::is_same_v<D, int>)
        if (!hint.names.empty() && !hint.HasRange()) hint.max = double(hint.names.size() - 1), hint.min = 0;
    f.hint = hint;
    detail::CheckHintFits<D>(f);
    f.read = [setter, hint = std::move(hint)](void* obj, const Json& j, ReadContext& ctx) {
        // Reads into a temporary that starts from the default value, not from the getter. The
        // setter runs after the checks, so a refused value does not reach the component.
        D tmp{};
        detail::ReadHinted(tmp, j, hint, ctx);
        (static_cast<C*>(static_cast<T*>(obj))->*setter)(tmp);
    };
    f.write = [getter](const void* obj, const WriteContext& ctx) {
        D tmp = (static_cast<const C*>(static_cast<const T*>(obj))->*getter)();
        return FieldCodec<D>::write(tmp, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

namespace detail {
// Has no general definition on purpose of the lookup in Handler: a parameter type not listed here,
// such as double, stops the build there. Pointers are handled separately and need no entry.
template <class A> struct ArgOf;
template <> struct ArgOf<int> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgOf<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgOf<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <> struct ArgOf<std::string> { static constexpr ArgKind kind = ArgKind::String; };

bool ConvertArg(const Value& v, int& out);
bool ConvertArg(const Value& v, float& out);
bool ConvertArg(const Value& v, bool& out);
bool ConvertArg(const Value& v, std::string& out);
Object* ValueObject(const Value& v); // nullptr when not an object
} // namespace detail

// The passed value is ignored and the method's return value is dropped. The component must really
// be a T, as the downcast is not checked at run time.
template <class T>
template <class C, class R>
TypeBuilder<T>& TypeBuilder<T>::Handler(const char* name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    HandlerInfo h;
    h.name = name;
    h.arg = ArgKind::None;
    h.call = [fn](Component* c, const Value&) {
        (static_cast<C*>(static_cast<T*>(c))->*fn)();
        return true;
    };
    // Handlers are keyed by name alone, so registering a name again replaces the earlier handler.
    // Two overloads of a method therefore need two names.
    info_.handlers[name] = std::move(h);
    return *this;
}

// The parameter type decides the conversion: pointers go through an object lookup, other types
// through ConvertArg. Reference and const are stripped first, so a const std::string& parameter is
// converted as std::string.
template <class T>
template <class C, class R, class A>
TypeBuilder<T>& TypeBuilder<T>::Handler(const char* name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    HandlerInfo h;
    h.name = name;
    if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        h.arg = ArgKind::Object;
        h.call = [fn](Component* c, const Value& v) {
            Object* o = detail::ValueObject(v);
            P* p = nullptr;
            // Without an object the method is still called, with nullptr, so a handler that takes
            // a pointer has to cope with null.
            if (o) {
                // When the object is not a P itself, a component stands in for its game object,
                // and a game object for its component of type P. Unlike a Ref field, a component
                // of another type is not used to find a sibling; the call is refused instead.
                p = dynamic_cast<P*>(o);
                if (!p) {
                    if constexpr (std::is_same_v<P, GameObject>) {
                        if (auto comp = dynamic_cast<Component*>(o)) p = &comp->gameObject();
                    } else if constexpr (std::is_base_of_v<Component, P>) {
                        if (auto g = dynamic_cast<GameObject*>(o)) p = g->template GetComponent<P>();
                    }
                }
                if (!p) return false;
            }
            (static_cast<C*>(static_cast<T*>(c))->*fn)(p);
            return true;
        };
    } else {
        h.arg = detail::ArgOf<D>::kind;
        h.call = [fn](Component* c, const Value& v) {
            D a{};
            // A value that does not convert ends here, before the method runs.
            if (!detail::ConvertArg(v, a)) return false;
            (static_cast<C*>(static_cast<T*>(c))->*fn)(a);
            return true;
        };
    }
    info_.handlers[name] = std::move(h);
    return *this;
}

template <class T>
template <class M, class C>
RecordBuilder<T>& RecordBuilder<T>::Field(const char* name, M C::*member, FieldHint hint) {
    info_.fields.push_back(MakeField<T>(name, member, std::move(hint)));
    return *this;
}

// The type of &T::fn names the class that declares fn. If nothing between T and Behaviour
// overrides it, that class is Behaviour and the types are equal; an override in T or in a base in
// between makes them differ. The method must be accessible here and not overloaded, or the
// expression does not compile.
#define IC_OVERRIDES(T, fn) (!std::is_same_v<decltype(&T::fn), void (::ic::Behaviour::*)()>)
#define IC_OVERRIDES_ARG(T, fn, A) (!std::is_same_v<decltype(&T::fn), void (::ic::Behaviour::*)(A)>)

template <class T> TypeBuilder<T> Registry::Component(const std::string& name) {
    // Inside Registry the plain name Component means this member template, hence the full
    // ::ic::Component.
    static_assert(std::is_base_of_v<::ic::Component, T>, "components derive from ic::Component");
    TypeInfo& info = AddType(name, typeid(T));
    // A type that cannot be default constructed or is abstract can still be registered, but gets
    // no factory here. Calling an empty std::function throws, so test create before using it.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<::ic::Component>(new T()); };
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        info.isBehaviour = true;
        // Collects one bit per overridden hook: a type with Update and OnGUI gets 1 | 8 = 9.
        uint32_t h = 0;
        if (IC_OVERRIDES(T, Update)) h |= kHookUpdate;
        if (IC_OVERRIDES(T, FixedUpdate)) h |= kHookFixedUpdate;
        if (IC_OVERRIDES(T, LateUpdate)) h |= kHookLateUpdate;
        if (IC_OVERRIDES(T, OnGUI)) h |= kHookGUI;
        if (IC_OVERRIDES(T, OnAnimatorMove)) h |= kHookAnimatorMove;
        // One bit covers the three collision methods, so it does not tell which of them is
        // overridden. The trigger bit below works the same way.
        if (IC_OVERRIDES_ARG(T, OnCollisionEnter, const Collision&) || IC_OVERRIDES_ARG(T, OnCollisionStay, const Collision&) ||
            IC_OVERRIDES_ARG(T, OnCollisionExit, const Collision&))
            h |= kHookCollision;
        if (IC_OVERRIDES_ARG(T, OnTriggerEnter, Collider&) || IC_OVERRIDES_ARG(T, OnTriggerStay, Collider&) ||
            IC_OVERRIDES_ARG(T, OnTriggerExit, Collider&))
            h |= kHookTrigger;
        info.hooks = h;
    }
    // The builder keeps a reference to the TypeInfo. The registry holds each one through a
    // unique_ptr, so adding more types does not move it.
    return TypeBuilder<T>(info);
}

template <class T> RecordBuilder<T> Registry::Record(const std::string& name) {
    // Registering a record again reuses its RecordInfo, so pointers to it stay valid, and clears
    // the fields so that they are not listed twice. Pointers to single fields do not survive that.
    auto& slot = records_[typeid(T)];
    if (!slot) slot = std::make_unique<RecordInfo>();
    slot->name = name;
    slot->fields.clear();
    return RecordBuilder<T>(*slot);
}

// Keeps the pairs in the given order, with the values as int. Registering the same enum again
// replaces its whole table.
template <class E> void Registry::Enum(const std::string& name, std::vector<std::pair<std::string, E>> values) {
    EnumInfo info;
    info.name = name;
    for (auto& [n, v] : values) info.values.emplace_back(n, int(v));
    enums_[typeid(E)] = std::move(info);
}

// Value's constructors decide which arguments are possible. A text literal becomes a string, a
// double is narrowed to float, and an object pointer is stored as its id. A long or unsigned
// argument fits several constructors equally well and does not compile, so cast it to int first.
template <class A> void GameObject::SendMessage(const std::string& handler, const A& arg) const {
    SendMessageValue(*this, handler, Value(arg), false);
}
template <class A> void GameObject::BroadcastMessage(const std::string& handler, const A& arg) const {
    SendMessageValue(*this, handler, Value(arg), true);
}

} // namespace ic
