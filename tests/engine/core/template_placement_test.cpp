// Placing a template: the placement's overrides edit the copy at a path (fields of its
// components, its name and switch) and add components and children there; the files the
// generators write say which tool wrote them; build settings name scenes by name only.
#include "test_behaviours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ic::test {
namespace {

namespace fs = std::filesystem;

// Google Test builds a new fixture object for each test, and the EngineFixture base makes the
// engine in its constructor. So each test starts with its own engine and a cleared journal before
// SetUp runs.
class TemplatePlacement : public ::testing::Test, public EngineFixture {
  protected:
    // The asset root is shared by the whole process and NamedScenes moves it, so it is set again
    // for each test. Paths such as templates/rig.json are found below it.
    void SetUp() override { Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/tests/engine/core/fixtures"); }
};

// Entries are applied in order, and each path is looked up in the copy as the earlier entries left
// it. Entry 0 renames Body to Hero, so entries 1 and 2 must say Hero. The references in entry 0
// already use the new name and even point at Gun, which the same entry adds, so they can only be
// resolved once those objects exist.
TEST_F(TemplatePlacement, OverridesAddComponentsAndChildrenAtAPath) {
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Hud", "children": [{"name": "Fill"}]},
      {"name": "Player", "template": "templates/rig.json", "overrides": [
        {"path": "Body", "name": "Hero",
         "components": [{"type": "Everything", "fields": {"obj": "Hud/Fill", "tr": "Player/Hero/Gun", "i": 3}},
                        {"type": "Idle", "enabled": false}],
         "children": [{"name": "Gun", "components": [{"type": "Everything", "fields": {"obj": "Player/Hero/Arm"}}]}]},
        {"path": "Hero/Bar", "active": false},
        {"path": "Hero", "type": "Everything", "fields": {"s": "set after the rename"}},
        {"path": "Camera", "children": [{"name": "Lens", "template": "templates/turret.json"}]}
      ]}
    ]})")) << error;
    GameObject* hero = engine->Find("Player/Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(engine->Find("Player/Body"), nullptr);
    // The template's own component first, the added ones after it, in order.
    ASSERT_EQ(hero->components().size(), 4u); // Transform, Counter, Everything, Idle
    EXPECT_NE(hero->GetComponent<Counter>(), nullptr);
    auto* added = hero->GetComponent<Everything>();
    ASSERT_NE(added, nullptr);
    // The 3 comes from the fields given with the added component. The text comes from entry 2,
    // which finds that component by its type, so a later entry can edit what an earlier one added.
    EXPECT_EQ(added->i, 3);
    EXPECT_EQ(added->s, "set after the rename");
    EXPECT_FALSE(hero->GetComponent<Idle>()->enabled());
    // Added references resolve in the scene: outside the placement and into it by scene path.
    EXPECT_EQ(added->obj.get(), engine->Find("Hud/Fill"));
    // The field is a Ref<Transform> while the scene text names an object; the reference binds to
    // that object's transform.
    EXPECT_EQ(added->tr.get(), &engine->Find("Player/Hero/Gun")->transform());
    EXPECT_EQ(engine->Find("Player/Hero/Gun")->GetComponent<Everything>()->obj.get(), engine->Find("Player/Hero/Arm"));
    // The template's own references still point into the copy, renamed or not.
    auto* own = engine->Find("Player")->GetComponent<Everything>();
    // The target is looked up by its new path, so this fails if the rename left the reference
    // empty or bound to another object.
    EXPECT_EQ(own->obj.get(), engine->Find("Player/Hero/Arm"));
    EXPECT_EQ(own->counter.get(), hero->GetComponent<Counter>());
    // Children come after the template's own; a switched-off one is inactive.
    ASSERT_EQ(hero->transform().childCount(), 3u);
    // Arm and Bar from the template hold indices 0 and 1, so the added Gun is at index 2.
    EXPECT_EQ(hero->transform().GetChild(2)->gameObject().name, "Gun");
    // A missing Bar becomes a null pointer here and stops the test at the assertion below.
    GameObject* bar = hero->transform().Find("Bar") ? &hero->transform().Find("Bar")->gameObject() : nullptr;
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->activeSelf());
    // The override gives Lens only a name and a template, so the tag has to come from turret.json.
    EXPECT_EQ(engine->Find("Player/Camera/Lens")->tag, "Enemy"); // a template placed inside the placement
}

// One engine serves all rows, and each row must make the whole load fail, so anything a refused
// load left behind would show up in the checks.
TEST_F(TemplatePlacement, BadOverridesAreRefusedNamingTheFileTheObjectAndTheEntry) {
    struct Case {
        const char* overrides;
        // Only a part of the expected error, so a row can leave out the file name or the object.
        const char* message;
    };
    // Faults in an entry itself are reported by its zero-based index, as in overrides[0]. Faults
    // inside added components or children name the object by its scene path, such as
    // Player/Body/Gun. In the row with two entries the first renames Body to Hero, so the second
    // no longer finds Body and the error says overrides[1].
    const Case cases[] = {
        {R"([{"path": "Body/Leg", "children": []}])",
         "object 'Player': overrides[0]: no object 'Body/Leg' in template 'templates/rig.json' ('Leg' is not a child "
         "of 'Body', which has Arm, Bar)"},
        {R"([{"path": "Head", "type": "Counter", "fields": {}}])",
         "overrides[0]: no object 'Head' in template 'templates/rig.json' ('Head' is not a child of the root, which "
         "has Body, Camera)"},
        {R"([{"path": "Body", "name": "Hero"}, {"path": "Body", "active": false}])", "overrides[1]: no object 'Body'"},
        {R"([{"path": "Body", "type": "Idle", "fields": {"value": 1}}])", "overrides[0]: no Idle on 'Body'"},
        {R"([{"path": "Body", "type": "Counter"}])", "overrides[0]: \"type\" and \"fields\" go together"},
        {R"([{"path": "Body"}])", "overrides[0]: nothing to change"},
        {R"([{"path": "Body", "colour": 1}])", "overrides[0]: unknown key 'colour'"},
        {R"([{"path": 3, "active": false}])", "overrides[0]: \"path\" must be a text"},
        {R"([{"path": "Body", "active": 1}])", "overrides[0]: \"active\" must be true or false"},
        {R"([{"path": "Body", "name": ""}])", "overrides[0]: \"name\" must be a text"},
        {R"([{"path": "Body", "components": [{"type": "Nope"}]}])", "object 'Player/Body': unknown component type 'Nope'"},
        {R"([{"path": "Body/Arm", "components": [{"type": "Idle", "fields": {"valu": 1}}]}])",
         "object 'Player/Body/Arm': field 'valu': unknown field of Idle"},
        {R"([{"path": "Body", "children": [{"name": "Gun", "components": [{"type": "Everything", "fields": {"obj": "Player/Body/Nothing"}}]}]}])",
         "object 'Player/Body/Gun': field 'obj': dangling reference 'Player/Body/Nothing'"},
        {R"([{"path": "Body", "children": {"name": "Gun"}}])", "overrides[0]: \"children\" must be an array"},
        {R"([7])", "overrides[0]: expected {\"path\", ...}, got 7"},
    };
    for (auto& c : cases) {
        const std::string scene = std::string(R"({"objects": [{"name": "Player", "template": "templates/rig.json", "overrides": )") +
                                  c.overrides + "}]}";
        EXPECT_FALSE(Load(scene)) << c.overrides;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        // With position 0, rfind can match only at the start, so the message must begin with
        // "test", the file name that Load passes.
        EXPECT_EQ(error.rfind("test", 0), 0u) << error;
        // A refused scene must leave no half-built objects, and no Recorder hook may have run.
        EXPECT_TRUE(engine->roots().empty());
        EXPECT_TRUE(Journal().empty());
    }
    // On an object of the scene's own the message says where it looked.
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "children": [{"name": "B"}], "overrides": [{"path": "C", "active": false}]}]})"));
    EXPECT_NE(error.find("overrides[0]: no object 'C' under 'A'"), std::string::npos) << error;
}

TEST_F(TemplatePlacement, GeneratedFilesNameTheirToolInTheFirstKey) {
    // A template root and a scene may say which tool wrote them; anywhere else the key is unknown.
    ASSERT_TRUE(Load(R"({"generated": "tools/x.py: edit the tool, not this file", "objects": [
        {"name": "Player", "template": "templates/rig.json"}]})")) << error;
    std::string err;
    EXPECT_TRUE(engine->ValidateFile("templates/rig.json", true, err)) << err;
    // The key is known at this level but its value is checked too, so a number is refused.
    EXPECT_FALSE(Load(R"({"generated": 1, "objects": []})"));
    EXPECT_NE(error.find("\"generated\" must be a text"), std::string::npos) << error;
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "generated": "tools/x.py"}]})"));
    EXPECT_NE(error.find("object 'A': unknown object key 'generated'"), std::string::npos) << error;
}

// Works in a small asset folder of its own. Play.json holds Arena and Menu.json holds Title, so
// finding Arena shows which file was loaded.
class NamedScenes : public ::testing::Test, public EngineFixture {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        root_ = fs::temp_directory_path() / ("ic_named_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "scenes");
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before anything reads it.
        std::ofstream(root_ / "scenes/Play.json") << R"({"objects": [{"name": "Arena"}]})";
        std::ofstream(root_ / "scenes/Menu.json") << R"({"objects": [{"name": "Title"}]})";
        Assets::SetRoot(root_.string());
    }
    void TearDown() override { fs::remove_all(root_); }
    // Replaces build.json with the text, then loads it by its path below the asset root set in
    // SetUp. The loader's message ends up in err.
    bool Settings(const std::string& text, std::string& err) {
        std::ofstream(root_ / "build.json") << text;
        return engine->LoadBuildSettings("build.json", err);
    }
    fs::path root_;
};

// Menu is the only entry under "scenes" and so has build index 0. Play and Play_B share a file
// listed only under "named", and both report -1.
TEST_F(NamedScenes, OneFileServesSeveralNamesWithNoBuildIndex) {
    std::string err;
    ASSERT_TRUE(Settings(R"({"generated": "tools/x.py", "scenes": ["scenes/Menu.json"], "named": [
        {"name": "Play", "path": "scenes/Play.json"}, {"name": "Play_B", "path": "scenes/Play.json"}]})", err)) << err;
    for (const char* name : {"Play_B", "Play"}) {
        ASSERT_TRUE(engine->LoadSceneNow(name, err)) << err;
        EXPECT_EQ(engine->activeScene().name, name);
        EXPECT_EQ(engine->activeScene().buildIndex, -1);
        EXPECT_EQ(engine->activeScene().path, "scenes/Play.json");
        EXPECT_NE(engine->Find("Arena"), nullptr);
    }
    // A load requested during play keeps the name it was asked for.
    ASSERT_TRUE(engine->LoadScene("Play_B"));
    // Play is still active from the last round of the loop, so seeing Play_B after this tick shows
    // that the request was carried out.
    engine->Tick(0.1f);
    EXPECT_EQ(engine->activeScene().name, "Play_B");
    // The shared file's path loads under its first name; build indices are unchanged.
    ASSERT_TRUE(engine->LoadSceneNow("scenes/Play.json", err)) << err;
    // Both names belong to this path, and Play is listed first.
    EXPECT_EQ(engine->activeScene().name, "Play");
    ASSERT_EQ(engine->buildScenes().size(), 1u);
    ASSERT_TRUE(engine->LoadSceneNow("Menu", err)) << err;
    EXPECT_EQ(engine->activeScene().buildIndex, 0);

    struct Case {
        const char* text;
        const char* message;
    };
    // In the second row the clash is with scenes/Menu.json, whose scene is named after its file.
    const Case cases[] = {
        {R"({"scenes": [], "named": [{"name": "Play", "path": "scenes/Gone.json"}]})",
         "build.json: named[0]: missing scene file 'scenes/Gone.json'"},
        {R"({"scenes": ["scenes/Menu.json"], "named": [{"name": "Menu", "path": "scenes/Play.json"}]})",
         "build.json: named[0]: the name 'Menu' is given twice"},
        {R"({"scenes": [], "named": [{"path": "scenes/Play.json"}]})", "build.json: named[0]: expected {\"name\", \"path\"}"},
        {R"({"scenes": [], "named": {"name": "Play"}})", "build.json: \"named\" must be an array"},
        {R"({"scenes": [], "named": [{"name": "P", "path": "scenes/Play.json", "index": 3}]})",
         "build.json: named[0]: unknown key 'index'"},
        {R"({"scenes": [], "extra": 1})", "build.json: unknown key 'extra'"},
    };
    // Each row overwrites build.json on disk, so the last check cannot pass by reading the good
    // file again; the names must still be held by the engine.
    for (auto& c : cases) {
        EXPECT_FALSE(Settings(c.text, err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
    // A refused file leaves the settings that were loaded before.
    EXPECT_TRUE(engine->LoadScene("Play_B"));
}

} // namespace
} // namespace ic::test
