/*
 * Checks clips on their own, without a player: parsing, key sampling, time wrapping, event
 * dispatch and root motion, on small inline JSON texts. LocalTime, ForEachEvent and RootMotion
 * take running time, which may be negative while a start is waiting or run past the clip length.
 * The latter two work on a from/to interval, so a caller covers time with adjoining intervals, and
 * the tests compare many small steps with single large ones.
 */
#include "engine/animation/clip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ic {
namespace {

std::shared_ptr<AnimationClip> Clip(const std::string& text) {
    std::string err;
    auto c = ParseClipText(text, "test.clip.json", err);
    EXPECT_TRUE(c) << err;
    return c;
}

TEST(AnimationClip, SamplesChannelsBetweenKeys) {
    auto c = Clip(R"({"name": "Swing", "bones": {
        "Arm": {"position": [[0, 0, 0, 0], [1, 2, 4, 0]], "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]},
        "Arm/Hand": {"scale": [[0, 1, 1, 1], [0.5, 2, 2, 2]]}}})");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->length, 1.0f); // from the last key
    BonePose p;
    // A quarter of the way to the last key gives position (0.5, 1, 0) and a 22.5 degree turn.
    // Blending the two quaternions linearly and normalising would give about 21.6 degrees, outside
    // the tolerance.
    c->SampleTrack(0, 0.25f, p);
    EXPECT_NEAR(p.position.x, 0.5f, 1e-5);
    EXPECT_NEAR(p.position.y, 1.0f, 1e-5);
    EXPECT_NEAR(QuatToEuler(p.rotation).y, 22.5f, 0.2f);
    BonePose h;
    c->SampleTrack(1, 0.9f, h); // past the last key: held
    EXPECT_NEAR(h.scale.x, 2.0f, 1e-5);
    EXPECT_EQ(h.position, Vec3(0)); // unkeyed channels are left alone
}

TEST(AnimationClip, StepInterpolationHoldsKeys) {
    auto c = Clip(R"({"interpolation": "step", "bones": {"A": {"position": [[0, 0, 0, 0], [1, 1, 0, 0]]}}})");
    BonePose p;
    // Just short of the second key, where linear blending would already give 0.99.
    c->SampleTrack(0, 0.99f, p);
    EXPECT_EQ(p.position.x, 0.0f);
}

TEST(AnimationClip, LocalTimeWrapsLoopsAndClampsOthers) {
    auto loop = Clip(R"({"length": 2, "loop": true})");
    auto once = Clip(R"({"length": 2})");
    EXPECT_NEAR(loop->LocalTime(5.0), 1.0f, 1e-5);
    // Time before the start clamps to 0 even on a loop; wrapping would give 1.5.
    EXPECT_EQ(loop->LocalTime(-0.5), 0.0f);
    EXPECT_EQ(once->LocalTime(5.0), 2.0f);
    EXPECT_EQ(once->LocalTime(-1.0), 0.0f);
}

TEST(AnimationClip, BadFilesNameTheFileAndPlace) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Each text holds one mistake, paired with the place the message must mention: a repeated key
    // time, an unknown channel, a key with three numbers instead of four, an event beyond the
    // length, two arguments on one event, an event without a function, and so on.
    const std::vector<Case> cases = {
        {"{", "not valid JSON"},
        {R"({"bones": {"Arm": {"position": [[0, 0, 0, 0], [0, 1, 1, 1]]}}})", "bones.Arm.position[1]"},
        {R"({"bones": {"Arm": {"wiggle": []}}})", "bones.Arm.wiggle"},
        {R"({"bones": {"Arm": {"rotation": [[0, 1, 2]]}}})", "bones.Arm.rotation[0]"},
        {R"({"length": 1, "events": [{"time": 2, "function": "F"}]})", "events[0]"},
        {R"({"events": [{"time": 0, "function": "F", "int": 1, "string": "x"}]})", "events[0]"},
        {R"({"events": [{"time": 0}]})", "events[0]"},
        {R"({"interpolation": "cubic"})", "interpolation"},
        {R"([1, 2])", "top level"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(ParseClipText(c.text, "assets/animation/bad.clip.json", err)) << c.text;
        EXPECT_NE(err.find("assets/animation/bad.clip.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.where), std::string::npos) << err;
    }
    std::string err;
    EXPECT_FALSE(LoadClipFile("/nonexistent/x.clip.json", err));
    EXPECT_NE(err.find("/nonexistent/x.clip.json"), std::string::npos);
}

TEST(AnimationClip, EventsFireOncePerLoopAndOnlyFromTheClipStart) {
    auto c = Clip(R"({"length": 1, "loop": true, "events": [
        {"time": 0, "function": "Start"}, {"time": 0.5, "function": "Mid", "float": 2.5}]})");
    std::vector<std::string> fired;
    auto rec = [&](const AnimationEvent& e) { fired.push_back(e.function); };
    // Many small steps over three loops: each event exactly three times.
    double t = 0;
    // t + 0.01 and the following t += 0.01 give the same double, so neighbouring intervals share
    // their boundary exactly. An event on a boundary must therefore belong to just one of them, or
    // the count would be off.
    for (int i = 0; i < 300; ++i, t += 0.01) c->ForEachEvent(t, t + 0.01, rec);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "Start"), 3);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "Mid"), 3);
    // A waiting start (negative time) reaches the events of the first pass only once it passes them.
    fired.clear();
    c->ForEachEvent(-0.3, 0.4, rec);
    EXPECT_EQ(fired, std::vector<std::string>{"Start"});
    fired.clear();
    // The interval lies wholly before the start. If negative time wrapped, -0.5 would land on Mid.
    c->ForEachEvent(-0.9, -0.1, rec);
    EXPECT_TRUE(fired.empty());
    // One big step across several loops.
    fired.clear();
    // Starts just after Mid of the first pass, so the events met are at 1, 1.5, 2 and 2.5, in that
    // order.
    c->ForEachEvent(0.6, 2.6, rec);
    EXPECT_EQ(fired, (std::vector<std::string>{"Start", "Mid", "Start", "Mid"}));
    // The argument is a variant whose alternative follows the JSON key; std::get throws if "float"
    // was stored as another type.
    EXPECT_EQ(std::get<float>(c->events[1].arg), 2.5f);
}

TEST(AnimationClip, FinalEventOfAOneShotClipFiresOnce) {
    auto c = Clip(R"({"length": 2, "events": [{"time": 2, "function": "Done", "string": "bike"}]})");
    int count = 0;
    // The event sits exactly at the clip length, and the steps go on to twice that, so it must
    // neither be missed at the end nor fire again while time stays clamped there.
    for (double t = 0; t < 4; t += 0.1) c->ForEachEvent(t, t + 0.1, [&](const AnimationEvent&) { ++count; });
    EXPECT_EQ(count, 1);
}

TEST(AnimationClip, RootMotionFollowsLoopsAndTurns) {
    auto straight = Clip(R"({"length": 1, "loop": true, "root": {"position": [[0, 0, 0, 0], [1, 0, 0, 2]]}})");
    // 0.75 of a pass, one whole pass and another 0.75 make 2.5 passes of 2 units each.
    RootDelta d = straight->RootMotion(0.25, 2.75);
    EXPECT_NEAR(d.position.z, 5.0f, 1e-4);
    // The second before time 0 adds nothing; only the half pass after it moves the root.
    EXPECT_NEAR(straight->RootMotion(-1.0, 0.5).position.z, 1.0f, 1e-5);

    // Walking forward while turning 90 degrees per pass: four passes close a square-ish loop.
    auto turning = Clip(R"({"length": 1, "loop": true, "root": {
        "position": [[0, 0, 0, 0], [1, 0, 0, 1]], "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}})");
    RootDelta total;
    // Append must turn each step by the rotation gathered so far. The four passes then head along
    // different sides of a square and cancel out; adding the raw positions would not bring the
    // root back.
    for (int i = 0; i < 400; ++i) total.Append(turning->RootMotion(i * 0.01, (i + 1) * 0.01));
    EXPECT_NEAR(glm::length(total.position), 0.0f, 1e-3);
    // A full turn can come out as the negated identity quaternion, which is the same rotation, so
    // the check goes by angle rather than by components.
    EXPECT_NEAR(QuatAngle(total.rotation, Quat(1, 0, 0, 0)), 0.0f, 0.05f);
    RootDelta quarter = turning->RootMotion(0, 1);
    EXPECT_NEAR(QuatToEuler(quarter.rotation).y, 90.0f, 0.01f);

    auto once = Clip(R"({"length": 1, "root": {"position": [[0, 0, 0, 0], [1, 3, 0, 0]]}})");
    EXPECT_NEAR(once->RootMotion(0.5, 5).position.x, 1.5f, 1e-5); // stops at the end
}

} // namespace
} // namespace ic
