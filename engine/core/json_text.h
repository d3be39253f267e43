// Strict JSON text reading for every loader of the engine.
//
//   Json doc;
//   std::string error;
//   if (!ParseJsonText(text, "scenes/Level.json", doc, error)) Log::Error(error);
//
// Beyond the syntax, the text is refused when it nests deeper than kMaxJsonDepth
// arrays and objects, holds a number beyond the range of a double (1e400), or
// gives the same key twice in one object. Every refusal is one message
// "<file>: line L, column C: <problem>"; no exception leaves this function.
//
// Header-only so that libraries which do not link ic_core (animation, packages)
// can use it too.
#pragma once

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ic {

// Deeper than any real file: the engine's object trees stop well before this.
inline constexpr int kMaxJsonDepth = 512;

namespace json_text_detail {

struct Position {
    size_t line = 1, column = 1;
};

inline Position PositionOf(std::string_view text, size_t offset) {
    Position p;
    if (offset > text.size()) offset = text.size();
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

inline std::string Place(std::string_view text, size_t offset) {
    Position p = PositionOf(text, offset);
    return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
}

// A text shortened for a message.
inline std::string Cut(std::string_view s, size_t max = 60) {
    if (s.size() <= max) return std::string(s);
    return std::string(s.substr(0, max)) + "...";
}

// Drops the library's "[json.exception.parse_error.101] " prefix.
inline std::string LibraryMessage(const std::exception& e) {
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
    return what;
}

// One pass over the text before the library parses it: nesting depth, numbers
// beyond double range, duplicate keys. Syntax errors are left to the library.
inline bool Scan(std::string_view text, std::string& problem, size_t& where) {
    struct Frame {
        bool object;
        bool expectKey;
        std::unordered_set<std::string_view> keys;
    };
    std::vector<Frame> stack;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char ch = text[i];
        if (ch == '{' || ch == '[') {
            if (int(stack.size()) >= kMaxJsonDepth) {
                problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
                where = i;
                return false;
            }
            stack.push_back(Frame{ch == '{', ch == '{', {}});
            ++i;
        } else if (ch == '}' || ch == ']') {
            if (!stack.empty()) stack.pop_back();
            ++i;
        } else if (ch == ',') {
            if (!stack.empty() && stack.back().object) stack.back().expectKey = true;
            ++i;
        } else if (ch == '"') {
            size_t start = i++;
            while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            if (i >= n) return true; // unterminated: the library says where
            ++i;
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                stack.back().expectKey = false;
                std::string_view key = text.substr(start + 1, i - start - 2);
                if (!stack.back().keys.insert(key).second) {
                    problem = "duplicate key \"" + Cut(key) + "\"";
                    where = start;
                    return false;
                }
            }
        } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
            size_t start = i;
            while (i < n && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                             text[i] == '+' || text[i] == '.' || text[i] == 'e' || text[i] == 'E'))
                ++i;
            std::string number(text.substr(start, i - start));
            errno = 0;
            double v = std::strtod(number.c_str(), nullptr);
            if (errno == ERANGE && std::isinf(v)) {
                problem = "number " + Cut(number, 40) + " is beyond the range of a double";
                where = start;
                return false;
            }
        } else {
            ++i;
        }
    }
    return true;
}

} // namespace json_text_detail

inline bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out,
                          std::string& error) {
    using namespace json_text_detail;
    std::string problem;
    size_t where = 0;
    if (!Scan(text, problem, where)) {
        error = file + ": " + Place(text, where) + ": " + problem;
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        error = file + ": " + Place(text, at) + ": not valid JSON: " + LibraryMessage(e);
        return false;
    } catch (const std::exception& e) {
        error = file + ": not valid JSON: " + LibraryMessage(e);
        return false;
    }
    return true;
}

// A value shortened for messages: at most `max` characters of its JSON text.
inline std::string JsonExcerpt(const nlohmann::json& j, size_t max = 60) {
    if (j.is_array() && j.size() > max) return "[... " + std::to_string(j.size()) + " entries]";
    if (j.is_object() && j.size() > max) return "{... " + std::to_string(j.size()) + " keys}";
    try {
        return json_text_detail::Cut(j.dump(), max);
    } catch (const std::exception&) {
        return "(a value that cannot be shown)";
    }
}

// The message of an exception of the JSON layer, without the library's prefix.
inline std::string JsonErrorText(const std::exception& e) { return json_text_detail::LibraryMessage(e); }

// A JSON number that fits a float: 1e39 would turn into infinity.
inline bool IsFloatNumber(const nlohmann::json& j) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
}

} // namespace ic
