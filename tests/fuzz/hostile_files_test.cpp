// Hostile and broken files through every loader: each is refused with a message naming
// the place, nothing crashes, hangs or loads garbage. Also replays every input that once
// crashed a loader (tests/fuzz/regressions/<loader>/).
#include "tests/fuzz/loaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ic::fuzz {
namespace {

namespace fs = std::filesystem;

// Each name must match an entry in the Loaders() table, because the first test looks it up there
// and stops at a name it can't find. The table's prefs, image and sound entries are not in this
// list, so the shared JSON texts never reach them.
const char* const kJsonLoaders[] = {"scene", "template", "model",    "material", "controller",
                                    "clip",  "sky",      "bindings", "script",   "push"};

// Builds depth copies of open, then inner, then depth copies of close: Nested(3, "[", "]", "1")
// gives [[[1]]]. One repetition may open more than one level, as {"children": [ opens an object
// and an array.
std::string Nested(size_t depth, const std::string& open, const std::string& close, const std::string& inner) {
    std::string s;
    // This is the exact final length, so the loops with 100000 repetitions append without
    // reallocating.
    s.reserve(depth * (open.size() + close.size()) + inner.size());
    for (size_t i = 0; i < depth; ++i) s += open;
    s += inner;
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

// Runs the full cross product of loaders and texts, so all the JSON loaders have to agree on
// number range, duplicate keys and nesting depth, whatever keys their own format expects.
TEST(HostileFiles, EveryJsonLoaderRefusesTheSameHostileTextsWithTheirPlace) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Columns count from 1 and point at the offending token: in the first text {"objects": and a
    // space fill columns 1 to 12, so the number starts at 13. Both numbers are valid JSON syntax
    // but too large for a double, which ends near 1.8e308.
    const Case cases[] = {
        {R"({"objects": 1e400})", "line 1, column 13: number 1e400 is beyond the range of a double"},
        {"{\n  \"a\": [1, -2e999]\n}", "line 2, column 12: number -2e999 is beyond the range of a double"},
        {R"({"events": [], "events": []})", "line 1, column 16: duplicate key \"events\""},
        {Nested(100000, "[", "]", ""), "nested deeper than 512 levels"},
        {"{\"click\": " + Nested(100000, "[", "]", "1") + "}", "nested deeper than 512 levels"},
        {Nested(100000, "{\"children\": [", "]}", "{}"), "nested deeper than 512 levels"},
        {R"({"a": [1, 2)", "not valid JSON"},
    };
    for (const char* name : kJsonLoaders) {
        const Loader* loader = FindLoader(name);
        ASSERT_NE(loader, nullptr) << name;
        for (auto& c : cases) {
            // A fresh string for each case keeps a message left by an earlier refusal from
            // satisfying the check below.
            std::string error;
            // Only the first 40 characters go into the failure text, since the nested cases run to
            // 200000 characters and more.
            EXPECT_FALSE(loader->load(c.text, error)) << name << ": " << c.text.substr(0, 40);
            // A push message's log line says only that it is not valid JSON.
            const std::string expected = std::string(name) == "push" ? "not valid JSON" : c.message;
            EXPECT_NE(error.find(expected), std::string::npos) << name << ": got " << error;
            // Bounds the message, so a loader can't pass by echoing a huge input back in its
            // error.
            EXPECT_LT(error.size(), 400u) << name << ": " << error.substr(0, 400);
        }
    }
}

// These texts are well-formed JSON with a wrong type or an out-of-range value, so the refusal has
// to come from the code reading the field. Each case therefore names a single loader and the part
// of the message that identifies the object, field or file.
TEST(HostileFiles, WrongKindsOfValuesAreRefusedByTheLoaderThatReadsThem) {
    struct Case {
        const char* loader;
        const char* text;
        const char* message;
    };
    // The numbers are picked to slip through a careless narrowing. 4294967305 is 2^32 + 9, which
    // would wrap to layer 9 in 32 bits and look valid; 1e39 fits a double but exceeds the largest
    // float, about 3.4e38.
    const Case cases[] = {
        {"script", R"({"events": [{"frame": 1, "call": {"object": 5, "handler": "Go"}}]})",
         "events[0] (call): \"call\": \"object\" must be a text, got 5"},
        {"script", R"({"events": [{"frame": 1, "call": {"component": 7, "handler": "Go"}}]})",
         "events[0] (call): \"call\": \"component\" must be a text, got 7"},
        {"script", R"({"events": [{"frame": 1, "call": {"handler": "Go", "arg": 1e300}}]})",
         "events[0] (call)"},
        {"scene", R"({"objects": [{"name": "A", "layer": 4294967305}]})",
         "object 'A': field 'layer': integer 4294967305 is outside 0..31"},
        {"scene", R"({"objects": [{"name": "A", "overrides": [{"path": 3, "type": "X", "fields": {}}]}]})",
         "scenes/fuzz.json: object 'A'"},
        {"scene", R"({"objects": [{"name": "A", "scale": 1e39}]})", "object 'A': field 'scale': number 1e+39"},
        {"template", R"({"name": "T", "components": [{"type": "Rigidbody", "fields": {"mass": 1e39}}]})",
         "object 'T': field 'mass': number 1e+39 is outside the range of a float"},
        {"model", R"({"positions": [[0, 0, 0]], "indices": ["a"]})", "models/fuzz.json"},
        {"material", R"({"shader": 5})", "materials/fuzz.json"},
        {"material", R"({"glossiness": 1e39})", "glossiness"},
        {"material", R"({"color": [1e39, 0, 0]})", "materials/fuzz.json"},
        {"model", R"({"positions": [1e39, 0, 0], "indices": [0, 0, 0]})", "not finite"},
        {"bindings", R"({"axes": [{"name": 5}]})", "input.json"},
        {"clip", R"({"length": "long"})", "animation/fuzz.json"},
        {"controller", R"({"layers": 3})", "animation/fuzz.controller.json"},
        {"sky", R"({"Day": {"top": "blue"}})", "sky/fuzz.json"},
        {"push", R"({"data": {"a": 1}})", "data \"a\" must be a text"},
    };
    for (auto& c : cases) {
        std::string error;
        const Loader* loader = FindLoader(c.loader);
        ASSERT_NE(loader, nullptr) << c.loader;
        bool ok = loader->load(c.text, error);
        if (std::string(c.loader) == "sky" && ok) continue; // a bad preset is skipped with a warning
        EXPECT_FALSE(ok) << c.loader << ": " << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.loader << ": got " << error;
    }
}

// Passing means that load returns at all and, if it refuses, gives a reason. Accepting the input
// also passes, so a regression file need not be invalid.
TEST(HostileFiles, InputsThatOnceCrashedALoaderAreRefusedCleanly) {
    const fs::path root = fs::path(IC_SOURCE_DIR) / "tests/fuzz/regressions";
    size_t replayed = 0;
    for (auto& l : Loaders()) {
        // With an error code the iterator doesn't throw when a loader has no regressions folder;
        // it equals the end iterator and the loop body is skipped.
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(root / l.name, ec)) {
            if (!entry.is_regular_file()) continue;
            // Binary mode keeps the bytes exactly as stored, without newline translation, which
            // matters for the image and sound inputs.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            std::string error;
            bool ok = l.load(ss.str(), error);
            EXPECT_TRUE(ok || !error.empty()) << entry.path() << ": refused without a message";
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
}

} // namespace
} // namespace ic::fuzz
