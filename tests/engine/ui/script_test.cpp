// The input-script action "click", through scenes loaded from JSON.
#include "ui_fixture.h"

#include "engine/core/input_script.h"

#include <algorithm>

namespace ic::test {
namespace {

// Feeds click events through the real script parser, so the tests cover the JSON form as well as
// the click itself.
class UiScriptTest : public UiTest {
  protected:
    // Runs a script of click events, all due on frame 1, then one frame.
    bool RunClicks(const std::vector<std::string>& targets, std::string& error) {
        Json events = Json::array();
        for (auto& t : targets) events.push_back({{"frame", 1}, {"click", t}});
        InputScript script;
        // A parse failure returns before anything is applied or ticked; its message reaches the
        // caller through the same error string as one from ApplyDue.
        if (!script.Parse(Json{{"events", events}}.dump(), "test.json", *engine, error)) return false;
        bool ok = script.ApplyDue(*engine, 1, 0.0, error);
        // Results are looked at only after this tick, which also runs when ApplyDue has failed.
        Frame();
        return ok;
    }
    // Compares whole lines, so a message with extra text before or after it does not match.
    bool Logged(const std::string& line) {
        const auto& lines = Log::Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// One button for each outcome. Cover shares Under's offset and comes later, so it lies on top.
// Away sits 2000 units right of the centre, at x = 2640 on a 1280 wide screen. Label has no Button
// at all.
constexpr const char* kScene = R"([
  {"name": "Robot", "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 0}}]},
  {"name": "Log", "components": [{"type": "CallLog"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Fast", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [-200, 0]}}, {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": "Robot", "component": "Spinner", "handler": "SetSpeed", "arg": 180}]}}]},
    {"name": "Hidden", "active": false, "components": [{"type": "UIRect"}, {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": "Log", "component": "CallLog", "handler": "Hit"}]}}]},
    {"name": "Locked", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [200, 0]}}, {"type": "Image"},
      {"type": "Button", "fields": {"interactable": false, "onClick": [{"target": "Log", "component": "CallLog", "handler": "Hit"}]}}]},
    {"name": "Under", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [0, 200]}}, {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": "Log", "component": "CallLog", "handler": "Hit"}]}}]},
    {"name": "Away", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [2000, 0]}}, {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": "Log", "component": "CallLog", "handler": "Hit"}]}}]},
    {"name": "Cover", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [300, 300]}}, {"type": "Image"}]},
    {"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "Spin"}}]}
  ]}])";

TEST_F(UiScriptTest, ClickRunsTheButtonsBindingByPathOrName) {
    Load(kScene);
    std::string err;
    ASSERT_TRUE(RunClicks({"Canvas/Fast"}, err)) << err;
    EXPECT_FLOAT_EQ(Comp<Spinner>("Robot").degreesPerSecond, 180);
    // Reset to 0, so that the second 180 can only come from the click by bare name.
    Comp<Spinner>("Robot").degreesPerSecond = 0;
    ASSERT_TRUE(RunClicks({"Fast"}, err)) << err;
    EXPECT_FLOAT_EQ(Comp<Spinner>("Robot").degreesPerSecond, 180);
}

// An ignored click is not an error: RunClicks still succeeds and the reason goes to the log. The
// lines give the full path even when the script used a bare name such as "Locked".
TEST_F(UiScriptTest, ClicksAPlayerCouldNotMakeAreIgnoredWithALogLine) {
    Load(kScene);
    // Lines logged earlier must not satisfy the checks below.
    Log::ClearLines();
    std::string err;
    ASSERT_TRUE(RunClicks({"Canvas/Hidden", "Locked", "Canvas/Under", "Away"}, err)) << err;
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Logged("click ignored: 'Canvas/Hidden' Button is hidden"));
    EXPECT_TRUE(Logged("click ignored: 'Canvas/Locked' Button is not interactable"));
    EXPECT_TRUE(Logged("click ignored: 'Canvas/Under' Button is covered by 'Canvas/Cover'"));
    EXPECT_TRUE(Logged("click ignored: 'Canvas/Away' Button is off screen"));

    // Once uncovered and shown, the same clicks go through.
    Obj("Canvas/Cover").SetActive(false);
    // Label lies over Hidden at the canvas centre, but text takes no presses by default, so the
    // click still gets through.
    Obj("Canvas/Hidden").SetActive(true);
    ASSERT_TRUE(RunClicks({"Canvas/Under", "Canvas/Hidden"}, err)) << err;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hit", "Hit"}));
}

// Unlike a click that is merely ignored, a target that cannot be clicked at all makes the script
// fail with a message naming it.
TEST_F(UiScriptTest, UnknownObjectsAndObjectsWithoutAButtonAreErrors) {
    Load(kScene);
    std::string err;
    EXPECT_FALSE(RunClicks({"Canvas/Nope"}, err));
    EXPECT_NE(err.find("no object 'Canvas/Nope'"), std::string::npos) << err;
    // Emptied so that the previous message cannot satisfy the next search.
    err.clear();
    EXPECT_FALSE(RunClicks({"Canvas/Label"}, err));
    EXPECT_NE(err.find("'Canvas/Label' has no Button or Toggle"), std::string::npos) << err;
    err.clear();
    InputScript script;
    // A number as the click target may be refused while parsing or while applying; the && accepts
    // either.
    EXPECT_FALSE(script.Parse(R"({"events": [{"frame": 1, "click": 3}]})", "bad.json", *engine, err) &&
                 script.ApplyDue(*engine, 1, 0.0, err));
}

// Runs the scene file from the assets folder instead of inline JSON, so renaming Cube or the
// button's path there breaks this test. The speed is read first and compared with its negative,
// which leaves the scene free to change the value.
TEST_F(UiScriptTest, SampleSceneButtonReversesTheSpinner) {
    std::string err;
    ASSERT_TRUE(engine->LoadSceneNow("scenes/UiSample.json", err)) << err;
    Frame();
    const float before = Comp<Spinner>("Cube").degreesPerSecond;
    ASSERT_TRUE(RunClicks({"Canvas/Panel/ReverseButton"}, err)) << err;
    EXPECT_FLOAT_EQ(Comp<Spinner>("Cube").degreesPerSecond, -before);
}

} // namespace
} // namespace ic::test
