/*
 * Tests controller loading and then playback, first with inline JSON and later with the sample
 * controllers from the assets directory. The parser gets clips through a ClipResolver callback, so
 * a test decides where they come from: a resolver that always fails, clips supplied under made-up
 * names, or files on disk. The sample tests also step an AnimatorInstance at 60 updates per second
 * and check states, events and root motion. They pin state, parameter and event names, so renaming
 * one of those in an asset fails here.
 */
#include "engine/animation/controller.h"

#include "anim_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

namespace ic {
namespace {

TEST(AnimatorControllerLoad, BadControllersNameTheFileAndPlace) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Each text breaks one rule, and the second string is the JSON path the message must contain.
    // The rules include: a transition needs a condition or an exit time, and its target must
    // exist; Equals is refused on a float; Greater needs a threshold; a 1D blend tree needs a
    // float parameter; state names are unique within a layer.
    const std::vector<Case> cases = {
        {R"({"layers": []})", "layers"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "hasExitTime": true}]}]}]})", "layers[0].states[0].transitions[0].to"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})", "layers[0].states[0].transitions[0]"},
        {R"({"parameters": [{"name": "p", "type": "float"}], "layers": [{"states": [{"name": "A", "transitions": [
            {"to": "A", "conditions": [{"parameter": "p", "mode": "Equals", "threshold": 1}]}]}]}]})", "conditions[0].mode"},
        {R"({"parameters": [{"name": "p", "type": "bool"}], "layers": [{"states": [{"name": "A", "transitions": [
            {"to": "A", "conditions": [{"parameter": "q", "mode": "If"}]}]}]}]})", "conditions[0].parameter"},
        {R"({"parameters": [{"name": "p", "type": "int"}], "layers": [{"states": [{"name": "A", "transitions": [
            {"to": "A", "conditions": [{"parameter": "p", "mode": "Greater"}]}]}]}]})", "conditions[0]"},
        {R"({"parameters": [{"name": "p", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})", "parameters[0].type"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "animation/missing.clip.json"}]}]})", "layers[0].states[0].clip"},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"length": -1}}]}]})", "layers[0].states[0].clip"},
        {R"({"parameters": [{"name": "i", "type": "int"}], "layers": [{"states": [{"name": "A", "blendTree":
            {"type": "1D", "parameter": "i", "children": [{"threshold": 0, "clip": {"length": 1}}]}}]}]})", "blendTree.parameter"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "layers[0].states[1]"},
        {R"({"layers": [{"defaultState": "Z", "states": [{"name": "A"}]}]})", "layers[0].defaultState"},
    };
    // Fails for every path, which the missing-clip case relies on. Clips written inline as objects
    // have no path to look up.
    ClipResolver none = [](const std::string&, std::string& e) -> std::shared_ptr<const AnimationClip> {
        e = "not found";
        return nullptr;
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left from an earlier one cannot satisfy the checks.
        std::string err;
        EXPECT_FALSE(ParseControllerText(c.text, "assets/animation/bad.controller.json", none, err)) << c.text;
        EXPECT_NE(err.find("assets/animation/bad.controller.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.where), std::string::npos) << err;
    }
}

TEST(AnimatorControllerLoad, SharesClipsAndCollectsBones) {
    auto ctrl = test::Controller(R"({"layers": [{"states": [{"name": "A", "clip": "@a"}, {"name": "B", "clip": "@a"},
        {"name": "C", "clip": "@b"}]}]})",
                                 {{"@a", test::SlideClip(1, true, 1, "Hips")}, {"@b", test::SlideClip(1, true, 1, "Hips/Torso")}});
    ASSERT_TRUE(ctrl);
    // Three states name two distinct clips, so A and B must share one entry instead of loading
    // "@a" twice.
    EXPECT_EQ(ctrl->clips.size(), 2u);
    EXPECT_EQ(ctrl->bones, (std::vector<std::string>{"Hips", "Hips/Torso"}));
}

TEST(AnimatorControllerLoad, FindsTheEventOfAStatesClip) {
    const std::string done = R"(, "events": [{"time": 1, "function": "Done"}])";
    auto ctrl = test::Controller(R"({"layers": [
        {"states": [{"name": "Plays", "clip": "@done"}, {"name": "Silent", "clip": "@plain"}, {"name": "Empty"}]},
        {"name": "Upper", "states": [{"name": "Silent", "clip": "@done"}, {"name": "Only", "clip": "@done"}]}]})",
                                 {{"@done", test::SlideClip(1, false, 1, "Hips", done)}, {"@plain", test::SlideClip(1, false)}});
    ASSERT_TRUE(ctrl);
    using L = AnimatorController::EventLookup;
    // Silent exists in both layers, and only the one in Upper has the event; the expected NoEvent
    // means the first layer holding the name decides. Only shows that the search does go on to
    // later layers when the name is not found. Empty has no clip at all, yet counts as a known
    // state without the event, not as a missing state.
    const std::tuple<const char*, const char*, L> cases[] = {
        {"Plays", "Done", L::Found},     {"Plays", "Other", L::NoEvent}, {"Silent", "Done", L::NoEvent},
        {"Empty", "Done", L::NoEvent},   {"Only", "Done", L::Found},     {"Missing", "Done", L::NoState}};
    for (const auto& [state, function, expected] : cases)
        EXPECT_EQ(ctrl->FindStateEvent(state, function), expected) << state << " / " << function;
}

} // namespace
} // namespace ic

namespace ic {
namespace {

// The environment variable wins whenever it is set, even to an empty string; otherwise the path is
// built from the source directory macro, which must be a string literal for the concatenation to
// compile.
std::string AssetsDir() {
    const char* env = std::getenv("IC_ASSETS_DIR");
    return env ? env : IC_SOURCE_DIR "/assets";
}

// Loads a controller by its path relative to the assets directory. A file that cannot be opened
// leaves the text empty, so the failure surfaces through the parser. EXPECT_TRUE does not stop the
// test and the result may be null, so callers that use the pointer assert it first.
std::shared_ptr<AnimatorController> LoadSample(const std::string& rel) {
    const std::string root = AssetsDir() + "/";
    // Clip paths inside a controller are relative to the assets root, not to the controller's own
    // folder. The lambda holds root by reference, so it is valid only during this call.
    ClipResolver files = [&](const std::string& path, std::string& e) -> std::shared_ptr<const AnimationClip> {
        return LoadClipFile(root + path, e);
    };
    std::ifstream in(root + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    auto c = ParseControllerText(ss.str(), rel, files, err);
    EXPECT_TRUE(c) << err;
    return c;
}

TEST(SampleControllers, RobotControllerHoldsTheNamesTheRobotCodeUses) {
    auto c = LoadSample("animation/robot.controller.json");
    ASSERT_TRUE(c);
    const std::vector<std::pair<const char*, ParameterType>> params = {
        {"Forward", ParameterType::Float}, {"Turn", ParameterType::Float}, {"Jump", ParameterType::Float},
        {"JumpLeg", ParameterType::Float}, {"Crouch", ParameterType::Bool}, {"OnGround", ParameterType::Bool},
        {"Attack", ParameterType::Int}, {"die", ParameterType::Trigger}, {"Catch", ParameterType::Trigger}};
    for (const auto& [name, type] : params) {
        const int p = c->FindParameter(name);
        // Must be an assert: a missing parameter gives a negative index, which the size_t cast
        // below would turn into a huge one.
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(c->parameters[size_t(p)].type, type) << name;
    }
    for (const char* s : {"Grounded", "Melee 1", "Melee 2", "Melee 3", "Hammer Throw", "Hammer Throw 0", "Hammer Throw 1"})
        EXPECT_GE(c->FindState(0, s), 0) << s;
    // "hit" is played on whichever layer holds it.
    AnimatorInstance a(c);
    EXPECT_TRUE(a.Play("hit", -1, 0));

    // Walking forward moves the robot forward by root motion.
    AnimatorOutput out;
    a.SetFloat("Forward", 0.5f);
    float z = 0;
    // The comma keeps both expressions in the loop body. Root motion is reported per update, so it
    // has to be summed; 60 steps make one second, which puts the walk at about 1.6 units per
    // second for Forward = 0.5.
    for (int i = 0; i < 60; ++i) a.Update(1.0f / 60, out), z += out.rootMotion.position.z;
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Grounded"));
    EXPECT_NEAR(z, 1.6f, 0.05f);
    // Attack 6 reaches the throw, whose time passes 0.67.
    a.SetInteger("Attack", 6);
    // 50 steps are about 0.83 s, which has to cover both reaching the throw and playing it beyond
    // 0.67 of its length.
    for (int i = 0; i < 50; ++i) a.Update(1.0f / 60, out);
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Hammer Throw"));
    EXPECT_GT(a.GetCurrentStateInfo(0).normalizedTime, 0.67f);
}

TEST(SampleControllers, TransformationModelEndsEachClipWithItsFinalEvent) {
    auto c = LoadSample("animation/transformation.controller.json");
    ASSERT_TRUE(c);
    // One start lies inside the clip and the other before it, so the final event is checked both
    // after a skipped beginning and after a wait.
    for (auto [state, start, last] : {std::tuple{"IntoBike", 0.3f, "biketransformation"},
                                      std::tuple{"IntoRobot", -0.3f, "RobotTransforfation"}}) {
        AnimatorInstance a(c);
        AnimatorOutput out;
        ASSERT_TRUE(a.Play(state, -1, start));
        std::vector<std::string> fired;
        // Six seconds of updates, so that the final event is reached and any repeat or later event
        // would be recorded too.
        for (int i = 0; i < 60 * 6; ++i) {
            a.Update(1.0f / 60, out);
            // The output lists the events of the latest update, so they are gathered after every
            // step.
            for (const auto& e : out.events) fired.push_back(e.event->function);
        }
        ASSERT_FALSE(fired.empty()) << state;
        EXPECT_EQ(fired.back(), last);
        EXPECT_EQ(std::count(fired.begin(), fired.end(), std::string(last)), 1);
    }
}

// Loading a controller also resolves its clips from disk, so a missing or malformed clip file
// fails here as well.
TEST(SampleControllers, EveryControllerLoads) {
    for (const char* f : {"animation/enemy.controller.json", "animation/enemy_patrol.controller.json",
                          "animation/plane.controller.json", "animation/cannon.controller.json"})
        EXPECT_TRUE(LoadSample(f)) << f;
    auto enemy = LoadSample("animation/enemy.controller.json");
    ASSERT_TRUE(enemy);
    EXPECT_GE(enemy->FindState(0, "Walk"), 0);
    // Checks only that the names exist; unlike the robot test, it does not look at the parameter
    // types.
    for (const char* p : {"isIdle", "isWalking", "isAttacking", "isDie"}) EXPECT_GE(enemy->FindParameter(p), 0) << p;
}

} // namespace
} // namespace ic
