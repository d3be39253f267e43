// Small behaviours shared by the core tests.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <string>
#include <vector>

namespace ic::test {

// Every hook appends "<name>.<hook>" to one shared journal.
inline std::vector<std::string>& Journal() {
    // Created on the first call and kept until the program ends, so entries outlive the engine
    // that caused them and the next fixture has to clear them.
    static std::vector<std::string> j;
    return j;
}

// The label is a registered field, so a scene can give each recorder its own and a test can tell
// their entries apart in the shared journal.
class Recorder : public Behaviour {
  public:
    std::string label = "r";
    int updates = 0;
    void Awake() override { Journal().push_back(label + ".Awake"); }
    void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void Update() override {
        ++updates;
        Journal().push_back(label + ".Update");
    }
    void FixedUpdate() override { Journal().push_back(label + ".FixedUpdate"); }
    void LateUpdate() override { Journal().push_back(label + ".LateUpdate"); }
    void OnGUI() override { Journal().push_back(label + ".OnGUI"); }
    void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }
    void Ping() { Journal().push_back(label + ".Ping"); }
    // The argument goes into the entry: with the default label, Say("hi") records "r.Say:hi".
    void Say(std::string s) { Journal().push_back(label + ".Say:" + s); }
};

// No per-frame hooks at all.
class Idle : public Behaviour {
  public:
    int value = 0;
};

// Its two methods are registered as handlers, one without an argument and one with a float, and
// both raise calls.
class Counter : public Behaviour {
  public:
    int calls = 0;
    float lastArg = 0;
    void Tick() { ++calls; }
    // The arguments add up: after Add(2) and Add(3), lastArg is 5 and calls is 2.
    void Add(float v) {
        ++calls;
        lastArg += v;
    }
};

enum class Mood { Calm, Angry };

struct Step {
    int count = 0;
    std::string text;
    Ref<GameObject> target;
};

// Together with Step this gives Everything a list of records that hold lists of records, with an
// object reference at the innermost level.
struct Stage {
    std::vector<Step> steps;
};

// Has a field of each kind the tests set from scene text: plain values, an enum, references, lists
// and a template. Defaults such as i = 1 and s = "x" let a test tell an untouched field from one
// that was set.
class Everything : public Behaviour {
  public:
    int i = 1;
    float f = 2;
    bool b = false;
    std::string s = "x";
    Vec3 v{0};
    Color c;
    Quat q{1, 0, 0, 0};
    Rect r;
    LayerMask mask;
    Mood mood = Mood::Calm;
    Ref<GameObject> obj;
    Ref<Transform> tr;
    Ref<Counter> counter;
    std::vector<Ref<GameObject>> list;
    std::vector<Stage> stages;
    TemplateRef prefab;
};

// Each fixture calls this, but the registry is shared by the process, so the static initialiser
// runs the registration only once. The strings are the names that scene text uses under "type" and
// "fields"; a new member needs its own Field call to be known there.
inline void RegisterTestTypes() {
    static bool done = [] {
        auto& r = Registry::Get();
        r.Component<Recorder>("Recorder").Field("label", &Recorder::label).Handler("Ping", &Recorder::Ping)
            .Handler("Say", &Recorder::Say);
        r.Component<Idle>("Idle").Field("value", &Idle::value);
        r.Component<Counter>("Counter").Handler("Tick", &Counter::Tick).Handler("Add", &Counter::Add);
        r.Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
        r.Record<Step>("Step").Field("count", &Step::count).Field("text", &Step::text).Field("target", &Step::target);
        r.Record<Stage>("Stage").Field("steps", &Stage::steps);
        r.Component<Everything>("Everything")
            .Field("i", &Everything::i).Field("f", &Everything::f).Field("b", &Everything::b)
            .Field("s", &Everything::s).Field("v", &Everything::v).Field("c", &Everything::c)
            .Field("q", &Everything::q).Field("r", &Everything::r).Field("mask", &Everything::mask)
            .Field("mood", &Everything::mood).Field("obj", &Everything::obj).Field("tr", &Everything::tr)
            .Field("counter", &Everything::counter).Field("list", &Everything::list)
            .Field("stages", &Everything::stages).Field("prefab", &Everything::prefab);
        return true;
    }();
    (void)done;
}

// A fresh engine with the test types; the log stays quiet on stderr.
struct EngineFixture {
    // The types are registered before any scene can name them, and the journal is emptied because
    // it still holds the entries of the previous test.
    EngineFixture() {
        RegisterTestTypes();
        Log::SetStderrLevel(LogLevel::Error);
        Journal().clear();
        engine = std::make_unique<Engine>();
    }
    ~EngineFixture() { engine.reset(); }
    // Uses "test" as the file name, so that is what error messages start with. The error member is
    // replaced on each call, so an old message does not linger.
    bool Load(const std::string& text) {
        std::string err;
        bool ok = engine->LoadSceneFromText(text, "test", err);
        error = err;
        return ok;
    }
    std::unique_ptr<Engine> engine;
    std::string error;
};

} // namespace ic::test
