// The layer table of assets/layers.json: scenes and layer masks name layers through it,
// a broken file is refused with its name, and without the file the built-in names stand.
#include "test_behaviours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ic::test {
namespace {

namespace fs = std::filesystem;

// The fixture points the asset root at a directory of its own, so a test decides through Write
// what layers.json holds, and a test that never calls Write runs without the file.
class LayerTable : public ::testing::Test, public EngineFixture {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory.
        // Tests of one process share the name, which works because TearDown removes the directory
        // each time.
        dir_ = fs::temp_directory_path() / ("ic_layers_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Assets::SetRoot(dir_.string());
    }
    void TearDown() override {
        // The layer table is reached through static calls and outlives the fixture. Reloading it
        // from the source tree's assets keeps the names of one test from leaking into the next.
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        std::string error;
        Layers::Load(error);
        fs::remove_all(dir_);
    }
    void Write(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // following Layers::Load reads it.
        std::ofstream(dir_ / "layers.json", std::ios::trunc) << text;
    }
    fs::path dir_;
};

TEST_F(LayerTable, ScenesAndMasksNameLayersAndAnUnknownNameIsAnError) {
    // The "comment" key is no layer number, yet the file must load. The name list expected in the
    // first error case below holds only the four layers.
    Write(R"({"comment": "test layers", "0": "Default", "2": "Ignore Raycast", "8": "Player", "9": "Ground"})");
    std::string error;
    ASSERT_TRUE(Layers::Load(error)) << error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Floor", "layer": "Ground"}, {"name": "Hero", "layer": 8},
        {"name": "Probe", "components": [{"type": "Everything", "fields": {"mask": ["Ground", "Player", 0]}}]}]})"))
        << this->error;
    EXPECT_EQ(engine->Find("Floor")->layer, 9);
    EXPECT_EQ(engine->Find("Hero")->layer, 8);
    // Names and plain numbers mix in one mask: Ground gives bit 9, Player bit 8 and the number 0
    // bit 0, so 512 + 256 + 1 = 769.
    EXPECT_EQ(engine->Find("Probe")->GetComponent<Everything>()->mask.bits, (1u << 9) | (1u << 8) | 1u);
    EXPECT_EQ(Layers::LayerToName(9), "Ground");
    EXPECT_EQ(Layers::NameToLayer("Water"), -1); // the file is the whole table

    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "layer": "Grund"}]}]})",
         "test: object 'A/B': field 'layer': unknown layer \"Grund\" (layers.json names \"Default\", \"Ignore Raycast\", "
         "\"Player\", \"Ground\")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"mask": ["Ground", "Sky"]}}]}]})",
         "test: object 'A': field 'mask[1]': unknown layer \"Sky\""},
        {R"({"objects": [{"name": "A", "layer": 32}]})", "test: object 'A': field 'layer': integer 32 is outside 0..31"},
        {R"({"objects": [{"name": "A", "layer": true}]})", "test: object 'A': field 'layer': expected a layer number or name"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Load(c.text)) << c.text;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The cases may therefore give just the beginning of a message, as the one for "Sky"
        // does.
        EXPECT_EQ(this->error.rfind(c.message, 0), 0u) << "got: " << this->error;
    }
}

TEST_F(LayerTable, ABrokenFileIsRefusedWithItsNameAndTheBuiltInNamesStand) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"8": "Player",)", "layers.json: line 1"},
        {R"(["Player"])", "layers.json: expected an object of layer numbers to names"},
        {R"({"40": "Far"})", "layers.json: layer \"40\": layer numbers run from 0 to 31"},
        {R"({"-1": "Under"})", "layers.json: layer \"-1\": layer numbers run from 0 to 31"},
        {R"({"08": "Padded"})", "layers.json: layer \"08\": layer numbers run from 0 to 31"},
        {R"({"8": 3})", "layers.json: layer \"8\": expected a layer name, got 3"},
        {R"({"8": ""})", "layers.json: layer \"8\": expected a layer name"},
        {R"({"8": "12"})", "layers.json: layer \"8\": a layer name cannot be a number"},
        {R"({"8": "Player", "9": "Player"})", "layers.json: layer \"9\": \"Player\" already names layer 8"},
        {R"({"8": "A", "8": "B"})", "layers.json: line 1, column "},
    };
    for (const auto& c : cases) {
        Write(c.text);
        std::string error;
        EXPECT_FALSE(Layers::Load(error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
        // These two names tell the built-in table from a half-read one. In the case with "Player"
        // on both 8 and 9, entry 8 is fine by itself, yet "Player" must still be unknown after the
        // refusal.
        EXPECT_EQ(Layers::NameToLayer("UI"), 5);
        EXPECT_EQ(Layers::NameToLayer("Player"), -1);
    }
}

TEST_F(LayerTable, WithoutTheFileTheBuiltInNamesAreUsedAndTheLogSaysSo) {
    // Lines logged by earlier tests could satisfy the search below, so the log is emptied first.
    Log::ClearLines();
    std::string error;
    // An absent file counts as success, unlike a broken one, and leaves the error out of play;
    // only the log tells the two successes apart.
    EXPECT_TRUE(Layers::Load(error)) << error;
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), Layers::kIgnoreRaycast);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
    bool logged = false;
    for (const std::string& line : Log::Lines()) logged = logged || line.find("layers.json not found") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(LayerTable, TheShippedTableNamesTheGameLayers) {
    // This replaces the temporary root from SetUp, so the table under test is the one in the
    // source tree. A renamed or renumbered layer there has to be changed in this list too.
    Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
    std::string error;
    ASSERT_TRUE(Layers::Load(error)) << error;
    const std::pair<const char*, int> layers[] = {{"Default", 0}, {"Ignore Raycast", Layers::kIgnoreRaycast},
                                                  {"UI", 5},      {"Player", 8},
                                                  {"Ground", 9},  {"SlowMotion", 10},
                                                  {"Enemy", 11}};
    for (const auto& [name, layer] : layers) EXPECT_EQ(Layers::NameToLayer(name), layer) << name;
}

} // namespace
} // namespace ic::test
