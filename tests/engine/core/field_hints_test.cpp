// Field hints: ranges, names and state-only fields are checked once when a scene or
// template file is read, with the file, the object path and the field in the message;
// copies made at run time carry every value, runtime state included.
#include "test_behaviours.h"

#include <gtest/gtest.h>

namespace ic::test {
namespace {

// Used as the element of a list, to show that hints on a nested record are checked too.
struct Leg {
    float length = 1;
};

// Has one field for each kind of hint, with defaults that lie within them, so a scene needs to
// give just the fields that it tests. The limits are not enforced by the class itself; they come
// from the registration below.
class Tuned : public Behaviour {
  public:
    float speed = 3;            // m/s, at least 0
    float ratio = 0.5f;         // 0 to 1
    Vec3 size{1};               // above 0
    std::vector<float> weights; // each at least 0
    int gear = 0;               // "Low", "High"
    std::string style = "Flat"; // "Flat", "Ridged"
    Mood mood = Mood::Calm;
    std::vector<Leg> legs;
    bool fading = false;        // runtime state
    int frames = 0;             // runtime state
    void Update() override { ++frames; }
};

void RegisterTuned() {
    // SetUp calls this before each test, but the registry outlives them. The static initialiser
    // runs once per process, so the types are not registered twice.
    static bool done = [] {
        auto& r = Registry::Get();
        r.Record<Leg>("Leg").Field("length", &Leg::length, Above(0).Unit("m"));
        r.Component<Tuned>("Tuned")
            .Field("speed", &Tuned::speed, AtLeast(0).Unit("m/s"))
            .Field("ratio", &Tuned::ratio, InRange(0, 1))
            .Field("size", &Tuned::size, Above(0).Unit("m"))
            .Field("weights", &Tuned::weights, AtLeast(0))
            .Field("gear", &Tuned::gear, OneOf({"Low", "High"}))
            .Field("style", &Tuned::style, OneOf({"Flat", "Ridged"}))
            .Field("mood", &Tuned::mood)
            .Field("legs", &Tuned::legs)
            .Field("fading", &Tuned::fading, StateOnly())
            .Field("frames", &Tuned::frames, StateOnly());
        return true;
    }();
    (void)done;
}

// The engine, the error text and Load come from EngineFixture.
class FieldHints : public ::testing::Test, public EngineFixture {
  protected:
    void SetUp() override {
        RegisterTuned();
        // Template paths in the scenes, such as "templates/tuned.json", are resolved against this
        // root.
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/tests/engine/core/fixtures");
    }
    // A scene of one object "Rig" with a child "Body" carrying Tuned with these fields.
    static std::string Scene(const std::string& fields) {
        // `fields` is pasted in as it is and must be a whole JSON object with its braces. The
        // child makes the path in messages "Rig/Body", so a test can tell a full path from a bare
        // name.
        return R"({"objects": [{"name": "Rig", "children": [{"name": "Body", "components": [{"type": "Tuned", "fields": )" +
               fields + "}]}]}]}";
    }
};

TEST_F(FieldHints, ValuesWithinTheirHintsLoadAndNamesReadAsTheirIndex) {
    // Several values lie right on a bound: speed 0 and ratio 1 are accepted, so AtLeast and
    // InRange include their ends.
    ASSERT_TRUE(Load(Scene(R"({"speed": 0, "ratio": 1, "size": [0.5, 2, 3], "weights": [0, 4], "gear": "High",
                               "style": "Ridged", "mood": "Angry", "legs": [{"length": 0.25}]})")))
        << error;
    auto* t = engine->Find("Rig/Body")->GetComponent<Tuned>();
    EXPECT_EQ(t->speed, 0.0f);
    EXPECT_EQ(t->ratio, 1.0f);
    // "High" is the second name of the list, so the int field holds 1. `style` has named choices
    // as well but is a string and keeps the text.
    EXPECT_EQ(t->gear, 1);
    EXPECT_EQ(t->style, "Ridged");
    EXPECT_EQ(t->mood, Mood::Angry);
    ASSERT_TRUE(Load(Scene(R"({"gear": 0})"))) << error; // the number still works
}

TEST_F(FieldHints, BadFieldsAreRefusedWithFileObjectPathAndField) {
    struct Case {
        std::string fields;
        std::string message;
    };
    const std::string at = "test: object 'Rig/Body': field ";
    // Each row breaks one rule. Size 0 fails where speed 0 was fine, because Above leaves out its
    // bound. List positions count from 0, so the second weight is weights[1]. Gear has two names,
    // which makes 2 the first number out of range. The last row sets a valid speed first, and the
    // load is refused all the same.
    const Case cases[] = {
        {R"({"speed": -3})", at + "'speed': -3 is out of range (at least 0 m/s)"},
        {R"({"ratio": 1.5})", at + "'ratio': 1.5 is out of range (0 to 1)"},
        {R"({"size": [1, 0, 1]})", at + "'size': 0 is out of range (above 0 m)"},
        {R"({"weights": [1, -0.5]})", at + "'weights[1]': -0.5 is out of range (at least 0)"},
        {R"({"legs": [{"length": 1}, {"length": -2}]})", at + "'legs[1].length': -2 is out of range (above 0 m)"},
        {R"({"gear": "Fifth"})", at + "'gear': \"Fifth\" is not one of \"Low\", \"High\""},
        {R"({"gear": 2})", at + "'gear': 2 is out of range (0 to 1)"},
        {R"({"style": "Plaid"})", at + "'style': \"Plaid\" is not one of \"Flat\", \"Ridged\""},
        {R"({"mood": "Sad"})", at + "'mood': 'Sad' is not one of enum Mood (Calm, Angry)"},
        {R"({"fading": true})", at + "'fading': runtime state of Tuned (shown in the dump only), not to be set in a file"},
        {R"({"speed": 1, "frames": 7})", at + "'frames': runtime state of Tuned"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(Scene(c.fields))) << c.fields;
        // rfind at position 0 compares the start of the message, so a row may give just its
        // beginning, as the one for 'frames' does.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
        EXPECT_TRUE(engine->roots().empty()); // nothing of the scene starts
        // The validator gives the same message.
        std::string err;
        // The same text under another file name: the message must begin with the name passed in,
        // with object and field after it. The flag is false for a scene and true for a template.
        EXPECT_FALSE(engine->ValidateText(Scene(c.fields), "scenes/Hinted.json", false, err));
        EXPECT_EQ(err.rfind("scenes/Hinted.json: object 'Rig/Body': field ", 0), 0u) << err;
    }
}

TEST_F(FieldHints, TemplatesAndTheirPlacementsAreCheckedToo) {
    // A placement's override names the scene file and the path of the placed object.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Gun", "template": "templates/tuned.json",
                         "overrides": [{"path": "Body", "type": "Tuned", "fields": {"speed": 4}}]}]})"))
        << error;
    // The valid ratio beside it does not save the override; the one field that may not be set
    // refuses the load.
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Gun", "template": "templates/tuned.json",
                          "overrides": [{"path": "Body", "type": "Tuned", "fields": {"ratio": 0.5, "fading": true}}]}]})"));
    // The quote is left open on purpose, because the path may go on below the placed object.
    EXPECT_NE(error.find("object 'Gun"), std::string::npos) << error;
    EXPECT_NE(error.find("field 'fading': runtime state of Tuned"), std::string::npos) << error;
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Gun", "template": "templates/tuned.json",
                          "overrides": [{"path": "Body", "type": "Tuned", "fields": {"ratio": -1}}]}]})"));
    EXPECT_NE(error.find("field 'ratio': -1 is out of range (0 to 1)"), std::string::npos) << error;
    // A template that sets runtime state is refused by name when placed and when validated.
    std::string err;
    // Here the text is itself a template. Its root is the object at fault, so the path is a single
    // name without a slash.
    EXPECT_FALSE(engine->ValidateText(R"({"name": "Turret", "components": [{"type": "Tuned", "fields": {"speed": -1}}]})",
                                      "templates/bad.json", true, err));
    EXPECT_EQ(err.rfind("templates/bad.json: object 'Turret': field 'speed': -1 is out of range", 0), 0u) << err;
}

TEST_F(FieldHints, StateIsShownInTheDumpAndCopiedWithItsObject) {
    ASSERT_TRUE(Load(Scene(R"({"speed": 2})"))) << error;
    // Each tick runs Update once, so `frames` reaches 2. No file could have set that value, which
    // makes it a good witness for the copy below.
    engine->Tick(0.02f);
    engine->Tick(0.02f);
    GameObject* body = engine->Find("Rig/Body");
    auto* t = body->GetComponent<Tuned>();
    EXPECT_EQ(t->frames, 2);
    t->fading = true;
    const Json dump = engine->BuildDump();
    // The dump is searched as compact text, without a space after the colon. The scene has a
    // single Tuned, so a match can come from this object alone.
    EXPECT_NE(dump.dump().find("\"fading\":true"), std::string::npos);
    GameObject* copy = engine->Instantiate(*body);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetComponent<Tuned>()->fading);
    // No tick follows Instantiate, so the 2 was copied and not counted by the new object. The
    // check that keeps state fields out of files must therefore not apply to copies made at run
    // time.
    EXPECT_EQ(copy->GetComponent<Tuned>()->frames, 2);
}

// These are the texts that load errors put in brackets, so a change of wording here also changes
// the messages expected above. The unit comes last, after the bounds, and is left out when none is
// given.
TEST(FieldHintText, RangesReadAsTheyAreChecked) {
    EXPECT_EQ(AtLeast(0).Unit("m/s").DescribeRange(), "at least 0 m/s");
    EXPECT_EQ(InRange(0, 1).DescribeRange(), "0 to 1");
    EXPECT_EQ(Above(0).DescribeRange(), "above 0");
    EXPECT_EQ(AtMost(5).Unit("s").DescribeRange(), "at most 5 s");
    // A state field has no range, so there is nothing to describe.
    EXPECT_EQ(StateOnly().DescribeRange(), "");
}

} // namespace
} // namespace ic::test
