/*
 * JSON scenes are loaded against a directory of fixture files, and the tests look either at the
 * objects that result or at the error text of a refused load. The first half covers reading: each
 * kind of field, then broken input, template cycles and nesting depth, where a refusal must leave
 * the engine without objects. The second half covers what templates and copies do with references,
 * and when a requested scene change takes effect. Template paths are resolved below the asset
 * root, so the root has to be set before a Load that uses them.
 */
#include "test_behaviours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ic::test {
namespace {

class SceneLoad : public ::testing::Test, public EngineFixture {
  protected:
    // The template paths used below, such as templates/turret.json, are found relative to this
    // root. Setting it for each test also undoes the change made by the depth test.
    void SetUp() override { Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/tests/engine/core/fixtures"); }
};

TEST_F(SceneLoad, ReadsEveryFieldKind) {
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Hub", "layer": "Ignore Raycast", "tag": "Base", "position": [1, 2, 3],
       "components": [{"type": "Everything", "fields": {
          "i": 5, "f": 1.5, "b": true, "s": "hello", "v": [1, 2, 3], "c": "#ff000080", "q": [0, 90, 0],
          "r": [1, 2, 3, 4], "mask": ["Default", 4], "mood": "Angry", "obj": "Hub/Arm", "tr": "#arm",
          "counter": "Hub/Arm", "list": ["Hub", null, "Hub/Arm"],
          "stages": [{"steps": [{"count": 2, "text": "kill", "target": "Hub/Arm"}]}, {"steps": []}],
          "prefab": "templates/turret.json"}}],
       "children": [{"name": "Arm", "id": "arm", "components": [{"type": "Counter"}]}]}
    ]})")) << error;
    GameObject* hub = engine->Find("Hub");
    ASSERT_NE(hub, nullptr);
    // The scene gives the layer by name, and "Ignore Raycast" is layer 2.
    EXPECT_EQ(hub->layer, 2);
    auto* e = hub->GetComponent<Everything>();
    GameObject* arm = engine->Find("Hub/Arm");
    EXPECT_EQ(e->i, 5);
    EXPECT_TRUE(e->b);
    EXPECT_EQ(e->s, "hello");
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, so 128/255.
    EXPECT_NEAR(e->c.a, 128.0f / 255, 1e-6);
    // The three numbers of "q" are Euler angles in degrees; a yaw of 90 turns forward into +X.
    EXPECT_NEAR((e->q * axis::kForward).x, 1, 1e-5);
    // "Default" sets bit 0 and the number 4 sets bit 4, which gives binary 10001.
    EXPECT_EQ(e->mask.bits, 0b10001u);
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->obj.get(), arm);
    // "#arm" finds the object by its id, while "Hub/Arm" goes by path. The type of the field then
    // decides what is stored: the object, its transform, or its Counter as in the next check.
    EXPECT_EQ(e->tr.get(), &arm->transform());
    EXPECT_EQ(e->counter.get(), arm->GetComponent<Counter>());
    ASSERT_EQ(e->list.size(), 3u);
    // A null in a list is kept as an empty reference, so later entries keep their index and the
    // size stays 3.
    EXPECT_FALSE(e->list[1]);
    EXPECT_EQ(e->stages[0].steps[0].target.get(), arm);
    EXPECT_EQ(e->stages[0].steps[0].count, 2);
    EXPECT_EQ(e->prefab.path, "templates/turret.json");
}

TEST_F(SceneLoad, BrokenFilesAreRefusedWithFileObjectAndField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The out-of-range numbers are picked to look valid after a careless conversion or to overflow
    // one type only. 4294967305 is 2^32 + 9 and would wrap to layer 9; 1e39 fits a double but not
    // a float; 1e400 fits neither. In the duplicate key case, column 28 is the opening quote of
    // the second "name".
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "object 'A': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Idle", "fields": {"valu": 1}}]}]})",
         "object 'A': field 'valu': unknown field of Idle"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Idle", "fields": {"value": "3"}}]}]})",
         "object 'A': field 'value': expected an integer"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Everything", "fields": {"obj": "A/C"}}]}]}]})",
         "object 'A/B': field 'obj': dangling reference 'A/C'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"counter": "A"}}]}]})",
         "object 'A': field 'counter': 'A' is not a Counter"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"stages": [{"steps": [{"count": 1, "tgt": null}]}]}}]}]})",
         "object 'A': field 'stages[0].steps[0].tgt': unknown field of Step"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"mood": "Sad"}}]}]})",
         "'Sad' is not one of enum Mood"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"prefab": "templates/none.json"}}]}]})",
         "object 'A': field 'prefab': missing template 'templates/none.json'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"prefab": "../secret.json"}}]}]})",
         "invalid template path"},
        {R"({"objects": [{"name": "A", "colour": 3}]})", "object 'A': unknown object key 'colour'"},
        {R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", "object 'A': field 'layer': unknown layer \"Nowhere\""},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "field 'position': expected vec3"},
        {R"({"objects": [{"name": "A"}], "extra": 1})", "unknown scene key 'extra'"},
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})", "object 'B': duplicate id 'x'"},
        {R"({"objects": [{"name": "A",)", "not valid JSON"},
        // Out of range and repeated values are refused, never wrapped, cut or picked.
        {R"({"objects": [{"name": "A", "layer": 4294967305}]})", "object 'A': field 'layer': integer 4294967305 is outside 0..31"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"i": 1e300}}]}]})",
         "object 'A': field 'i': integer 1e+300 is outside -2147483648..2147483647"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"i": 3000000000}}]}]})",
         "object 'A': field 'i': integer 3000000000 is outside"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"f": 1e39}}]}]})",
         "object 'A': field 'f': number 1e+39 is outside the range of a float"},
        {R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})", "object 'A': field 'position': number -1e+39"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"mask": [40]}}]}]})",
         "object 'A': field 'mask[0]': integer 40 is outside 0..31"},
        {R"({"objects": [{"name": "A", "name": "B"}]})", "line 1, column 28: duplicate key \"name\""},
        {R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "number 1e400 is beyond the range of a double"},
        {R"({"objects": [{"name": "A", "children": [7]}]})", "expected an object description, got 7"},
    };
    for (auto& c : cases) {
        EXPECT_FALSE(Load(c.text)) << c.text;
        // The expected text may stand anywhere in the message, since many cases leave out the part
        // before it. The next check pins down how the message starts.
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.rfind("test", 0), 0u) << error; // starts with the file name
        // A refusal is all or nothing: in the duplicate id case object A is valid by itself, yet
        // it must not stay behind.
        EXPECT_TRUE(engine->roots().empty());
        EXPECT_TRUE(Journal().empty()); // nothing of a broken scene is started
    }
}

TEST_F(SceneLoad, TemplateCyclesAreNamedInTheGameAndInTheValidator) {
    EXPECT_FALSE(Load(R"({"objects": [{"name": "X", "template": "templates/cycle_a.json"}]})"));
    // The chain is spelled out from the first template entered to the one that closes the loop, so
    // the same name stands at both ends.
    EXPECT_NE(error.find("template cycle: templates/cycle_a.json \u2192 templates/cycle_b.json \u2192 templates/cycle_a.json"),
              std::string::npos)
        << error;
    EXPECT_TRUE(engine->roots().empty());
    // Instantiate has no error text to hand back, so the refusal shows as a null result.
    EXPECT_EQ(engine->Instantiate(TemplateRef("templates/cycle_self.json")), nullptr);

    std::string err;
    EXPECT_FALSE(engine->ValidateFile("templates/cycle_self.json", true, err));
    EXPECT_NE(err.find("template cycle: templates/cycle_self.json \u2192 templates/cycle_self.json"), std::string::npos)
        << err;
    EXPECT_FALSE(engine->ValidateFile("templates/cycle_b.json", true, err));
    // The chain starts with the file being checked: the same loop that began with cycle_a above is
    // reported here from cycle_b.
    EXPECT_NE(err.find("template cycle: templates/cycle_b.json \u2192 templates/cycle_a.json \u2192 templates/cycle_b.json"),
              std::string::npos)
        << err;
    // A template without a cycle must pass the same check, otherwise a validator that refuses
    // everything would satisfy the lines above.
    EXPECT_TRUE(engine->ValidateFile("templates/turret.json", true, err)) << err;
}

TEST_F(SceneLoad, ObjectsNestAtMost256LevelsAndMessagesStayShort) {
    // Wraps the leaf in the given number of objects, each the only child of the one before. With
    // two levels and "{}" the result is Level, Level and the empty object, three objects deep.
    auto chain = [](int levels, const std::string& leaf) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += R"({"name": "Level", "children": [)";
        s += leaf;
        for (int i = 0; i < levels; ++i) s += "]}";
        return s;
    };
    ASSERT_TRUE(Load(R"({"objects": [)" + chain(250, "{}") + "]}")) << error;
    // 250 wrapping levels and the leaf make 251 objects, which stays inside the limit of 256.
    EXPECT_EQ(engine->allObjects().size(), 251u);

    // Deeper through a template placed at the bottom of a deep tree.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ic_scene_depth";
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates/deep.json") << chain(200, "{}");
    // The root has to move to the temporary directory, or the template written above would not be
    // found.
    Assets::SetRoot(dir.string());
    // Neither part is too deep alone: the scene has 100 levels above the template, and the
    // template has 200 and its leaf. Together they reach 301, so the depth must be carried on into
    // the template instead of starting again at zero.
    EXPECT_FALSE(Load(R"({"objects": [)" + chain(100, R"({"template": "templates/deep.json"})") + "]}"));
    EXPECT_NE(error.find("objects nested deeper than 256 levels"), std::string::npos) << error.substr(0, 300);
    // A full path of 256 objects named "Level" would take 256 * 5 letters and 255 slashes, 1535
    // characters, so staying under 600 means the path is shortened.
    EXPECT_LT(error.size(), 600u) << error;
    EXPECT_TRUE(engine->roots().empty());
    std::filesystem::remove_all(dir);
}

TEST_F(SceneLoad, TemplatesCopyDeeplyAndPointIntoTheCopy) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Placed", "template": "templates/turret.json", "position": [5, 0, 0],
         "overrides": [{"path": "", "type": "Everything", "fields": {"i": 9}}]}
    ]})")) << error;
    GameObject* placed = engine->Find("Placed");
    ASSERT_NE(placed, nullptr);
    // The scene gives no tag here, so "Enemy" comes from the template.
    EXPECT_EQ(placed->tag, "Enemy");
    // An empty override path means the root of the placed template. The 9 replaces the template's
    // own value, 7, which the plain instances below still have.
    EXPECT_EQ(placed->GetComponent<Everything>()->i, 9);
    // The template's reference to its barrel must lead to the barrel of this copy.
    EXPECT_EQ(placed->GetComponent<Everything>()->obj.get(), engine->Find("Placed/Barrel"));

    TemplateRef t("templates/turret.json");
    GameObject* a = engine->Instantiate(t, {1, 0, 0}, Quat(1, 0, 0, 0));
    GameObject* b = engine->Instantiate(t, {2, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    auto* ea = a->GetComponent<Everything>();
    auto* eb = b->GetComponent<Everything>();
    EXPECT_EQ(ea->i, 7);
    // The child is reached through the transform and not by name, because a and b come from the
    // same template and a look-up by name could find the wrong one.
    EXPECT_EQ(ea->obj.get(), &a->transform().GetChild(0)->gameObject());
    EXPECT_EQ(eb->counter.get(), b->transform().GetChild(0)->gameObject().GetComponent<Counter>());
    // Had the two copies shared one target, a change through one turret would show up in the
    // other.
    EXPECT_NE(ea->counter.get(), eb->counter.get());

    // Copying a live object: inside references follow the copy, outside ones stay.
    GameObject* outside = engine->CreateObject("Outside");
    // This target lies outside a, unlike the barrel that obj refers to, so the copy made below has
    // one reference of each kind.
    ea->tr = Ref<Transform>(&outside->transform());
    ea->s = "changed";
    GameObject* c = engine->Instantiate(*a, {3, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_NE(c, nullptr);
    auto* ec = c->GetComponent<Everything>();
    // The copy is taken from the live object with its present values, not from the template again.
    EXPECT_EQ(ec->s, "changed");
    EXPECT_EQ(ec->obj.get(), &c->transform().GetChild(0)->gameObject());
    EXPECT_EQ(ec->tr.get(), &outside->transform());
    EXPECT_NEAR(c->transform().position().x, 3, 1e-6);
}

TEST_F(SceneLoad, ScenesLoadAtTheEndOfTheFrameByNameAndIndex) {
    Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/tests/engine/core/fixtures");
    std::string err;
    ASSERT_TRUE(engine->LoadBuildSettings("build.json", err)) << err;
    ASSERT_TRUE(engine->LoadSceneNow("First", err)) << err;
    EXPECT_EQ(engine->activeScene().buildIndex, 0);
    Counter* c = engine->Find("Thing")->GetComponent<Counter>();
    // The call is due after 0.5 s but the scene changes within the next 0.1 s, so it is still
    // waiting at the switch and must be dropped with the old scene.
    c->Invoke("Tick", 0.5f);
    // The index is the scene's place in the build settings: First is 0, so 1 is Second.
    EXPECT_TRUE(engine->LoadScene(1));
    EXPECT_EQ(engine->activeScene().name, "First"); // not yet
    engine->Tick(0.1f);
    EXPECT_EQ(engine->activeScene().name, "Second");
    EXPECT_EQ(engine->pendingInvokes(), 0u);
    // An unknown name is refused at the call itself, without waiting for the end of the frame.
    EXPECT_FALSE(engine->LoadScene("Missing"));

    auto op = engine->LoadSceneAsync("First");
    EXPECT_FALSE(op->isDone);
    // While activation is held back, progress stops at 0.9 and the old scene stays active, however
    // many frames pass.
    op->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) engine->Tick(0.1f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(engine->activeScene().name, "Second");
    op->allowSceneActivation = true;
    // One Tick after the release is enough to activate the scene and mark the operation as done.
    engine->Tick(0.1f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine->activeScene().name, "First");
}

} // namespace
} // namespace ic::test
