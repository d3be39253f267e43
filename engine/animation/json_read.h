// Small helpers for reading animation asset JSON with the place of every error.
// Internal to engine/animation.
#pragma once

#include "engine/core/json_text.h"
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ic::anim_json {

using Json = nlohmann::json;

// Thrown while parsing; `what()` is "<place>: <problem>", caught by the loaders
// and turned into "<file>: <place>: <problem>".
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Never returns, so callers can use it as a guard and carry on as if the value were good. An empty
// place reads as "top level".
[[noreturn]] inline void Fail(const std::string& where, const std::string& what) {
    throw ParseError((where.empty() ? std::string("top level") : where) + ": " + what);
}

// Builds the dotted place used in messages; at the top level there is no leading dot. With Index,
// "layers" and 0 give "layers[0]", and joining "name" gives "layers[0].name".
inline std::string Join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}
inline std::string Index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// Hands back the same reference, so the check can be wrapped around an expression.
inline const Json& RequireObject(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected an object");
    return j;
}
inline const Json& RequireArray(const Json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "expected an array");
    return j;
}

inline float ReadFloat(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) Fail(where, "expected a finite number");
    return float(v);
}
// A number written as 1.0 is refused, since JSON stores it as floating point. The value is read as
// 64 bits first, so 3000000000 is reported as out of range instead of being cut down to an int.
inline int ReadInt(const Json& j, const std::string& where) {
    if (!j.is_number_integer()) Fail(where, "expected an integer");
    const auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) Fail(where, "integer out of range");
    return int(v);
}
inline bool ReadBool(const Json& j, const std::string& where) {
    if (!j.is_boolean()) Fail(where, "expected true or false");
    return j.get<bool>();
}
inline std::string ReadString(const Json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a string");
    return j.get<std::string>();
}

// Optional members with defaults.
inline float OptFloat(const Json& o, const char* key, float def, const std::string& where) {
    // Only an absent key gives the default; a key that is present with null or a wrong type still
    // fails in the reader. On a value that is not an object, find returns end() and the default
    // hides the mistake, so check with RequireObject first. The other Opt readers behave alike.
    auto it = o.find(key);
    return it == o.end() ? def : ReadFloat(*it, Join(where, key));
}
inline int OptInt(const Json& o, const char* key, int def, const std::string& where) {
    auto it = o.find(key);
    return it == o.end() ? def : ReadInt(*it, Join(where, key));
}
inline bool OptBool(const Json& o, const char* key, bool def, const std::string& where) {
    auto it = o.find(key);
    return it == o.end() ? def : ReadBool(*it, Join(where, key));
}
inline std::string OptString(const Json& o, const char* key, const std::string& def, const std::string& where) {
    auto it = o.find(key);
    return it == o.end() ? def : ReadString(*it, Join(where, key));
}
// A missing key is reported at the enclosing object, a wrong type at the key itself. An empty
// string is accepted.
inline std::string RequireString(const Json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) Fail(where, std::string("missing \"") + key + "\"");
    return ReadString(*it, Join(where, key));
}

} // namespace ic::anim_json

namespace ic::anim_json {

// Parses JSON text; on failure sets `error` to "<file>: not valid JSON (...)".
inline bool ParseText(const std::string& text, const std::string& file, Json& out, std::string& error) {
    return ParseJsonText(text, file, out, error);
}

} // namespace ic::anim_json
