#include "engine/animation/controller.h"

#include "anim_test_util.h"

#include <gtest/gtest.h>

namespace ic {
namespace {

TEST(AnimatorControllerLoad, BadControllersNameTheFileAndPlace) {
    struct Case {
        const char* text;
        const char* where;
    };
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
    ClipResolver none = [](const std::string&, std::string& e) -> std::shared_ptr<const AnimationClip> {
        e = "not found";
        return nullptr;
    };
    for (const auto& c : cases) {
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
    EXPECT_EQ(ctrl->clips.size(), 2u);
    EXPECT_EQ(ctrl->bones, (std::vector<std::string>{"Hips", "Hips/Torso"}));
}

} // namespace
} // namespace ic
