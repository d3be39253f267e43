/*
 * Adapts the game's parsers to one function signature and lists them in a table by name. A caller
 * finds an entry through FindLoader or walks Loaders, then calls its load with the raw bytes; a
 * false result comes with whatever text the parser left in the error string. Scene, Template and
 * Script work on one shared engine built at first use, while the other adapters do without it. The
 * fixed paths passed along, such as scenes/fuzz.json, are labels for the input, whose content
 * comes from the bytes alone.
 */
#include "tests/fuzz/loaders.h"

#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/core/input_script.h"
#include "engine/core/log.h"
#include "engine/core/spinner.h"
#include "engine/input/input.h"
#include "engine/input/input_config.h"
#include "engine/input/input_subsystem.h"
#include "engine/navigation/navigation_subsystem.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs_codec.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/sky.h"
#include "engine/ui/ui_subsystem.h"
#include "game/register.h"
#include "packages/push/messaging.h"

#include <memory>

namespace ic::fuzz {
namespace {

// One engine with every component type of the game, made on first use. Scenes and
// templates are built and thrown away without starting anything.
Engine& SharedEngine() {
    // The initialiser runs once, on the first call, so the types are registered a single time
    // however many inputs follow. The engine is never deleted and stays valid until the process
    // ends.
    static Engine* engine = [] {
        Log::SetStderrLevel(LogLevel(int(LogLevel::Error) + 1)); // quiet: errors are the expected outcome
        auto* e = new Engine();
        Spinner::Register();
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterNavigationTypes();
        RegisterAudioTypes();
        RegisterRenderTypes();
        RegisterRenderAssetLoaders();
        ui::RegisterUITypes();
        RegisterGameTypes();
        // Static because the script actions are registered with it on an engine that outlives this
        // lambda.
        static Input input;
        InputSubsystem::RegisterScriptActions(*e, input);
        return e;
    }();
    return *engine;
}

// Copies the bytes into an owned string for parsers that are given one; a view need not end in a
// null character.
std::string Text(std::string_view b) { return std::string(b); }

// Differs from Template in the path and in the flag, which is false for a scene and true for a
// template.
bool Scene(std::string_view b, std::string& e) { return SharedEngine().ValidateText(Text(b), "scenes/fuzz.json", false, e); }
bool Template(std::string_view b, std::string& e) {
    return SharedEngine().ValidateText(Text(b), "templates/fuzz.json", true, e);
}
bool Model(std::string_view b, std::string& e) {
    MeshData m;
    return ParseMeshJson(Text(b), "models/fuzz.json", m, e);
}
bool MaterialFile(std::string_view b, std::string& e) {
    Material m;
    return ParseMaterialText(Text(b), "materials/fuzz.json", m, e);
}
// The resolver refuses every clip path with a message, so the result depends on the controller
// text alone and not on clip files on disk. Success is a non-null controller, which is dropped on
// return.
bool Controller(std::string_view b, std::string& e) {
    ClipResolver clips = [](const std::string& path, std::string& err) -> std::shared_ptr<const AnimationClip> {
        err = "no clip '" + path + "' here";
        return nullptr;
    };
    return ParseControllerText(Text(b), "animation/fuzz.controller.json", clips, e) != nullptr;
}
bool Clip(std::string_view b, std::string& e) { return ParseClipText(Text(b), "animation/fuzz.json", e) != nullptr; }
bool Sky(std::string_view b, std::string& e) { return SkyPresets::LoadJson(Text(b), "sky/fuzz.json", e); }
bool Bindings(std::string_view b, std::string& e) {
    InputConfig c;
    return ParseInputConfig(b, "input.json", c, e);
}
// Parsing and applying are both exercised, and a failure in either refuses the input with its
// message in e. Half of INT64_MAX lies beyond any realistic frame number yet leaves room for
// additions before overflow.
bool Script(std::string_view b, std::string& e) {
    Engine& engine = SharedEngine();
    InputScript script;
    if (!script.Parse(Text(b), "script.json", engine, e)) return false;
    // Every event is due at once; the scene is empty, so calls find nothing.
    return script.ApplyDue(engine, INT64_MAX / 2, 1e12, e);
}
// Bytes that don't decode are an ordinary refusal. Once they do decode, a failed round trip is a
// bug in the codec and not in the input, so it traps instead of returning false.
bool PrefsStore(std::string_view b, std::string& e) {
    PrefsEntries entries;
    if (!DecodePrefs(b, entries, e)) return false;
    // What decodes encodes again and decodes to the same entries.
    std::string again, twice;
    // Compares the two encodings, again and twice, and not the input, which may spell the same
    // entries differently. The || chain runs left to right, so each step only uses what the
    // previous one produced, and twice is compared only after all three calls succeed.
    PrefsEntries back;
    if (!EncodePrefs(entries, again, e) || !DecodePrefs(again, back, e) || !EncodePrefs(back, twice, e) ||
        twice != again)
        __builtin_trap();
    return true;
}
bool Push(std::string_view b, std::string& e) {
    push::Message m;
    return push::Messaging::Parse(Text(b), m, e);
}
// Passes pointer and length straight through without a copy, so the decoder has to stay within
// b.size().
bool ImageFile(std::string_view b, std::string& e) {
    Image img;
    return DecodeImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), "fuzz.png", img, e);
}
bool Sound(std::string_view b, std::string& e) {
    WavData w;
    return ParseWav(reinterpret_cast<const uint8_t*>(b.data()), b.size(), w, e);
}

} // namespace

// Columns are name, seed folder, seed suffix and function. The list is built once and never
// modified, so the pointers FindLoader hands out stay valid.
const std::vector<Loader>& Loaders() {
    static const std::vector<Loader> list = {
        {"scene", "scenes", ".json", Scene},
        {"template", "templates", ".json", Template},
        {"model", "models", ".json", Model},
        {"material", "materials", ".json", MaterialFile},
        {"controller", "animation", ".controller.json", Controller},
        {"clip", "animation", ".clip.json", Clip},
        {"sky", "sky", ".json", Sky},
        {"bindings", "", "input.json", Bindings},
        {"script", "", "", Script},
        {"prefs", "", "", PrefsStore},
        {"push", "", "", Push},
        {"image", "consent", "", ImageFile},
        {"sound", "sounds", ".wav", Sound},
    };
    return list;
}

// Compares the text of the names, not pointers, and matches exactly. An unknown name gives null,
// which callers must check before using load.
const Loader* FindLoader(std::string_view name) {
    for (auto& l : Loaders())
        if (name == l.name) return &l;
    return nullptr;
}

} // namespace ic::fuzz
