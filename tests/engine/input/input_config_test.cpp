/*
 * Feeds the configuration reader broken, missing and good input and checks what it returns and how
 * it words its errors. ParseInputConfig works on text and LoadInputConfig on a file; both return
 * false on failure and fill an error string that names the file. The table of broken texts runs
 * through one test body, which also checks that the caller's configuration is left unchanged. The
 * other tests cover several errors at once, key names in both directions, and the names the
 * shipped file must define.
 */
#include "engine/input/input_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ic {
namespace {

struct BadConfig {
    const char* text;
    const char* message; // expected somewhere in the error text
};

class InputConfigErrors : public ::testing::TestWithParam<BadConfig> {};

TEST_P(InputConfigErrors, NamesFileAndPath) {
    InputConfig config;
    // One marked axis is put in first, so a parser that cleared or partly filled the output before
    // failing would be noticed.
    config.axes.emplace_back();
    config.axes[0].name = "Kept";
    std::string error;
    EXPECT_FALSE(ParseInputConfig(GetParam().text, "assets/input.json", config, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    ASSERT_EQ(config.axes.size(), 1u) << "a failed parse must leave the output alone";
    EXPECT_EQ(config.axes[0].name, "Kept");
}

// Paths in the messages count from zero, so the fourth axis is axes[3] and the 7 in [0, 7] is
// mouse[1]. The misspelt keys "postive" and "mouseAsTuch" are the inputs under test and must stay
// misspelt. In the last row the stray closing brace is the 11th character, hence column 11.
INSTANTIATE_TEST_SUITE_P(
    Table, InputConfigErrors,
    ::testing::Values(
        BadConfig{R"({"axes": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D", "positive": "foo"}]})",
                  "assets/input.json: axes[3].positive: unknown key name 'foo'"},
        BadConfig{R"({"axes": [{"name": "A", "negative": ["a", "left", "nokey"]}]})",
                  "assets/input.json: axes[0].negative[2]: unknown key name 'nokey'"},
        BadConfig{R"({"buttons": [{"name": "Jump", "gamepad": "z"}]})",
                  "assets/input.json: buttons[0].gamepad: unknown gamepad button name 'z'"},
        BadConfig{R"({"buttons": [{"name": "Fire", "mouse": [0, 7]}]})",
                  "assets/input.json: buttons[0].mouse[1]: mouse button 7 out of range 0..4"},
        BadConfig{R"({"axes": [{"name": "A", "gamepad": "leftz"}]})",
                  "assets/input.json: axes[0].gamepad: unknown gamepad axis name 'leftz'"},
        BadConfig{R"({"axes": [{"name": "A", "deadZone": 1.5}]})", "assets/input.json: axes[0].deadZone: value 1.5"},
        BadConfig{R"({"axes": [{"name": "A", "gravity": "fast"}]})",
                  "assets/input.json: axes[0].gravity: expected a number"},
        BadConfig{R"({"axes": [{"name": "A", "snap": 1}]})", "assets/input.json: axes[0].snap: expected true or false"},
        BadConfig{R"({"axes": [{"name": "A", "mouse": "z"}]})", "assets/input.json: axes[0].mouse: expected \"x\""},
        BadConfig{R"({"axes": [{"name": "A", "postive": "d"}]})", "assets/input.json: axes[0].postive: unknown field"},
        BadConfig{R"({"axes": [{"positive": "d"}]})", "assets/input.json: axes[0]: missing \"name\""},
        BadConfig{R"({"buttons": [{"name": "Jump"}, {"name": "Jump"}]})",
                  "assets/input.json: buttons[1].name: duplicate name 'Jump'"},
        BadConfig{R"({"axes": {"name": "A"}})", "assets/input.json: axes: expected a list"},
        BadConfig{R"({"axes": [3]})", "assets/input.json: axes[0]: expected an object"},
        BadConfig{R"({"mouseAsTuch": true})", "assets/input.json: mouseAsTuch: unknown field"},
        BadConfig{R"([1, 2])", "assets/input.json: expected an object at the top level"},
        BadConfig{R"({"axes": [})", "assets/input.json: line 1, column 11: not valid JSON"}));

// One axis has two faults. Both must be reported, separated by a line break and each starting with
// the file name, so the parser may not stop at the first.
TEST(InputConfig, ReportsEveryProblemOnItsOwnLine) {
    InputConfig config;
    std::string error;
    EXPECT_FALSE(ParseInputConfig(R"({"axes": [{"name": "A", "positive": "foo", "gamepad": "bar"}]})", "f.json",
                                  config, error));
    EXPECT_NE(error.find("f.json: axes[0].positive: unknown key name 'foo'"), std::string::npos) << error;
    EXPECT_NE(error.find("f.json: axes[0].gamepad: unknown gamepad axis name 'bar'"), std::string::npos) << error;
    EXPECT_NE(error.find('\n'), std::string::npos) << error;
}

TEST(InputConfig, MissingFileIsNamed) {
    InputConfig config;
    std::string error;
    // The last argument is the name to show in place of the path that was opened, and the exact
    // comparison below makes sure the real path does not appear.
    EXPECT_FALSE(LoadInputConfig("/nonexistent/input.json", config, error, "assets/input.json"));
    EXPECT_EQ(error, "assets/input.json: cannot open the file");
}

// Lookup ignores case, and KeyName returns the lower-case form. The numbers are SDL scancodes,
// written out because this file includes no SDL header.
TEST(InputConfig, KeyNamesAreSdlScancodeNamesInLowerCase) {
    EXPECT_EQ(ScancodeFromName("w"), 26); // SDL_SCANCODE_W
    EXPECT_EQ(ScancodeFromName("space"), 44);
    EXPECT_EQ(ScancodeFromName("left shift"), 225);
    EXPECT_EQ(ScancodeFromName("Left Shift"), 225);
    EXPECT_EQ(ScancodeFromName("left alt"), 226);
    EXPECT_EQ(ScancodeFromName("escape"), 41);
    EXPECT_EQ(ScancodeFromName("f12"), 69);
    EXPECT_EQ(ScancodeFromName("1"), 30);
    // Unknown and empty names both give -1.
    EXPECT_EQ(ScancodeFromName("foo"), -1);
    EXPECT_EQ(ScancodeFromName(""), -1);
    EXPECT_EQ(KeyName(225), "left shift");
}

// The shipped configuration must load and define every name the game reads.
TEST(InputConfig, ShippedFileDefinesTheGamesNames) {
    // The environment variable replaces the asset folder of the source tree when it is set.
    const char* dir = std::getenv("IC_ASSETS_DIR");
    std::string path = std::string(dir ? dir : IC_SOURCE_DIR "/assets") + "/input.json";
    InputConfig config;
    std::string error;
    // With no configuration loaded every name below would be reported missing, so the test stops
    // here with the loader's own message.
    ASSERT_TRUE(LoadInputConfig(path, config, error)) << error;
    auto hasAxis = [&](const std::string& n) {
        for (auto& a : config.axes)
            if (a.name == n) return true;
        return false;
    };
    auto hasButton = [&](const std::string& n) {
        for (auto& b : config.buttons)
            if (b.name == n) return true;
        return false;
    };
    // The names must match exactly, including case and spaces. Further entries in the file do no
    // harm; a name the game starts to read belongs in one of these lists.
    for (const char* n : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
                          "Horizontal right stick", "Vertical right stick", "Dpad down button"})
        EXPECT_TRUE(hasAxis(n)) << n;
    for (const char* n : {"Jump", "Crouch", "Sprint", "Fire1", "Fire2", "hit1", "hit2", "hit3", "Submit", "Cancel",
                          "xbox left bumper", "xbox right bumper", "xbox y button", "xbox a button", "xbox x button"})
        EXPECT_TRUE(hasButton(n)) << n;
}

} // namespace
} // namespace ic
