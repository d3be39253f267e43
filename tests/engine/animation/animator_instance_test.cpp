/*
 * Steps an AnimatorInstance without a scene or engine and checks transitions, parameters, events,
 * root motion, blending and layers. Controllers come from JSON text through Controller(), with
 * clips looked up by "@name" in a table the test supplies. A test sets parameters or calls Play(),
 * advances time with Update() or Step(), then reads states from the instance and poses, events,
 * movement and callbacks from `out`. `out` describes the latest Update(), so whatever must add up
 * over time is gathered after each call. Where a clip lasts 1 s, seconds and normalised time are
 * the same number.
 */
#include "engine/animation/animator_instance.h"

#include "anim_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ic {
namespace {

using test::Controller;
using test::Step;
using test::SlideClip;

// The current state of a layer. During a blend this is still the state being left; the new one
// takes its place when the blend ends.
std::string Name(const AnimatorInstance& a, int layer = 0) {
    return std::string(a.GetCurrentStateInfo(layer).name);
}

// Two states A -> B with one condition; every condition kind on its parameter type.
TEST(AnimatorTransitions, EachConditionKindFiresOnlyWhenItHolds) {
    // One condition with two setters: the first puts the parameter where the condition fails, the
    // second where it holds.
    struct Case {
        const char* type;
        const char* mode;
        const char* threshold; // JSON or ""
        std::function<void(AnimatorInstance&)> holdsNot;
        std::function<void(AnimatorInstance&)> holds;
    };
    // The failing values sit on the edge where there is one: Greater 0.5 must not fire at 0.5 but
    // must at 0.51, so the comparisons are strict.
    const std::vector<Case> cases = {
        {"float", "Greater", "0.5", [](auto& a) { a.SetFloat("p", 0.5f); }, [](auto& a) { a.SetFloat("p", 0.51f); }},
        {"float", "Less", "0.5", [](auto& a) { a.SetFloat("p", 0.5f); }, [](auto& a) { a.SetFloat("p", 0.49f); }},
        {"int", "Greater", "2", [](auto& a) { a.SetInteger("p", 2); }, [](auto& a) { a.SetInteger("p", 3); }},
        {"int", "Less", "2", [](auto& a) { a.SetInteger("p", 2); }, [](auto& a) { a.SetInteger("p", 1); }},
        {"int", "Equals", "6", [](auto& a) { a.SetInteger("p", 5); }, [](auto& a) { a.SetInteger("p", 6); }},
        {"int", "NotEqual", "0", [](auto& a) { a.SetInteger("p", 0); }, [](auto& a) { a.SetInteger("p", -1); }},
        {"bool", "If", "", [](auto& a) { a.SetBool("p", false); }, [](auto& a) { a.SetBool("p", true); }},
        {"bool", "IfNot", "", [](auto& a) { a.SetBool("p", true); }, [](auto& a) { a.SetBool("p", false); }},
        {"trigger", "If", "", [](auto& a) { a.ResetTrigger("p"); }, [](auto& a) { a.SetTrigger("p"); }},
        {"trigger", "Trigger", "", [](auto& a) { a.ResetTrigger("p"); }, [](auto& a) { a.SetTrigger("p"); }},
    };
    for (const auto& c : cases) {
        // Names the failing pair in the test output, since the cases share the same checks.
        SCOPED_TRACE(std::string(c.type) + " " + c.mode);
        // Modes that compare with nothing have an empty threshold here, and the key is then left
        // out of the JSON.
        const std::string cond = std::string(R"({"parameter": "p", "mode": ")") + c.mode + "\"" +
                                 (*c.threshold ? std::string(", \"threshold\": ") + c.threshold : "") + "}";
        // The bool starts true so that IfNot has something to wait for.
        auto ctrl = Controller(std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type + "\"" +
                               (std::string(c.type) == "bool" ? ", \"default\": true" : "") + R"(}],
            "layers": [{"states": [
              {"name": "A", "transitions": [{"to": "B", "conditions": [)" + cond + R"(]}]},
              {"name": "B"}]}]})");
        ASSERT_TRUE(ctrl);
        AnimatorInstance a(ctrl);
        AnimatorOutput out;
        c.holdsNot(a);
        // Thirty steps, so a condition that is wrongly true has ample chance to fire.
        Step(a, out, 0.5);
        EXPECT_EQ(Name(a), "A");
        c.holds(a);
        // A single step is enough: without a duration the transition starts and completes in the
        // same Update().
        a.Update(0.01f, out);
        EXPECT_EQ(Name(a), "B");
    }
}

// Both directions wait for the same trigger, so a trigger that survived its first use would send
// the state back to A.
TEST(AnimatorTransitions, TriggerIsConsumedByTheTransitionThatUsesIt) {
    auto ctrl = Controller(R"({"parameters": [{"name": "hit", "type": "trigger"}],
        "layers": [{"states": [
          {"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "hit", "mode": "If"}]}]},
          {"name": "B", "transitions": [{"to": "A", "conditions": [{"parameter": "hit", "mode": "If"}]}]}]}]})");
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    a.SetTrigger("hit");
    // GetBool() also reads a trigger, which shows whether it is still waiting to be used.
    EXPECT_TRUE(a.GetBool("hit"));
    Step(a, out, 0.5);
    EXPECT_EQ(Name(a), "B"); // not back to A: the trigger was used once
    EXPECT_FALSE(a.GetBool("hit"));
}

TEST(AnimatorTransitions, ExitTimeFiresAtThatPointOfThePass) {
    auto ctrl = Controller(R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"states": [
          {"name": "A", "clip": "@a", "transitions": [{"to": "B", "hasExitTime": true, "exitTime": 0.75}]},
          {"name": "B", "clip": "@a", "transitions": [
             {"to": "C", "hasExitTime": true, "exitTime": 0.5, "conditions": [{"parameter": "go", "mode": "If"}]}]},
          {"name": "C"}]}]})",
                           {{"@a", SlideClip(1, true)}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    // At 0.7 of the pass the exit time of 0.75 is still ahead.
    Step(a, out, 0.7, 0.01f);
    EXPECT_EQ(Name(a), "A");
    // The total of 0.8 s passes 0.75, so B starts about 0.05 s before this step ends. The times
    // given for B below follow from that.
    Step(a, out, 0.1, 0.01f);
    EXPECT_EQ(Name(a), "B");
    // Conditions are checked when the exit time passes: true only after the
    // first crossing, so B waits for its next loop.
    Step(a, out, 0.6, 0.01f); // B at about 0.65: its first crossing of 0.5 is past
    a.SetBool("go", true);
    Step(a, out, 0.8, 0.01f); // about 1.45: the next crossing at 1.5 is still ahead
    EXPECT_EQ(Name(a), "B");
    // B reaches about 1.65 and passes 1.5 with `go` true, so the transition is taken.
    Step(a, out, 0.2, 0.01f);
    EXPECT_EQ(Name(a), "C");
}

// On a looping clip an exit time below 1 is a point to cross again in each pass. A one-shot clip
// has no next pass, so an exit time of 1 must stay met once the end is behind.
TEST(AnimatorTransitions, ExitTimeOfOneOrMoreWaitsForTheEndOfAOneShotClip) {
    auto ctrl = Controller(R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"states": [
          {"name": "Throw", "clip": "@once", "transitions": [
             {"to": "Idle", "hasExitTime": true, "exitTime": 1, "conditions": [{"parameter": "go", "mode": "If"}]}]},
          {"name": "Idle"}]}]})",
                           {{"@once", SlideClip(0.5, false)}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    // 0.6 s of a 0.5 s clip is a normalised time of about 1.2.
    Step(a, out, 0.6, 0.01f);
    EXPECT_GT(a.GetCurrentStateInfo(0).normalizedTime, 1.0f); // time runs on past the end
    a.SetBool("go", true); // later than the end: still taken
    a.Update(0.01f, out);
    EXPECT_EQ(Name(a), "Idle");
}

TEST(AnimatorTransitions, AnyStateTransitionsReachEveryStateButNotItselfUnlessAllowed) {
    auto ctrl = Controller(R"({"parameters": [{"name": "die", "type": "trigger"}, {"name": "down", "type": "bool"}],
        "layers": [{"defaultState": "Idle", "states": [
          {"name": "Idle", "transitions": [{"to": "Run", "hasExitTime": true, "exitTime": 0.5}]},
          {"name": "Run"}, {"name": "Die"}, {"name": "Down"}],
          "anyStateTransitions": [
            {"to": "Die", "conditions": [{"parameter": "die", "mode": "If"}]},
            {"to": "Down", "conditions": [{"parameter": "down", "mode": "If"}]}]}]})");
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    // Idle has no clip, yet its time still advances, so its exit time of 0.5 is reached.
    Step(a, out, 1.0);
    EXPECT_EQ(Name(a), "Run");
    a.SetTrigger("die");
    a.Update(0.01f, out);
    // Run has no transition of its own, so the list shared by the states must have led here.
    EXPECT_EQ(Name(a), "Die");
    // The bool stays true, but Down does not restart itself every step.
    a.SetBool("down", true);
    a.Update(0.01f, out);
    EXPECT_EQ(Name(a), "Down");
    Step(a, out, 0.5);
    EXPECT_EQ(Name(a), "Down");
    // Half a second in Down brings it close to 0.5. A state that restarted itself each step would
    // stay near 0.
    EXPECT_GT(a.GetCurrentStateInfo(0).normalizedTime, 0.4f);
}

// The clips hold the arm still at x 0 and x 2, so x shows the blend directly: a weight of 0.5 for
// B gives 1.
TEST(AnimatorTransitions, BlendDurationMixesBothStatesThenSettles) {
    auto ctrl = Controller(R"({"parameters": [{"name": "go", "type": "trigger"}],
        "layers": [{"states": [
          {"name": "A", "clip": "@zero", "transitions": [{"to": "B", "duration": 0.2, "conditions": [{"parameter": "go", "mode": "If"}]}]},
          {"name": "B", "clip": "@one"}]}]})",
                           {{"@zero", R"({"length": 1, "loop": true, "bones": {"Arm": {"position": [[0, 0, 0, 0]]}}})"},
                            {"@one", R"({"length": 1, "loop": true, "bones": {"Arm": {"position": [[0, 2, 0, 0]]}}})"}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    a.Update(0.01f, out);
    a.SetTrigger("go");
    // This step starts the blend but does not advance it, which is why the next 0.1 s of the 0.2 s
    // duration lands exactly halfway.
    a.Update(0.01f, out); // transition starts
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetNextStateInfo(0).IsName("B"));
    a.Update(0.1f, out);
    EXPECT_NEAR(out.pose[0].position.x, 1.0f, 1e-4); // halfway
    // Even halfway through, A is reported as current and B as next.
    EXPECT_EQ(Name(a), "A");
    // Completes the 0.2 s: B becomes current and its pose is no longer mixed with A's.
    a.Update(0.1f, out);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_EQ(Name(a), "B");
    EXPECT_NEAR(out.pose[0].position.x, 2.0f, 1e-4);
}

// The damped SetFloat() moves the value part of the way to the target per call, so it has to be
// called each step, as a game does each frame.
TEST(AnimatorParameters, DampedFloatApproachesTargetSmoothly) {
    auto ctrl = Controller(R"({"parameters": [{"name": "Forward", "type": "float"}], "layers": [{"states": [{"name": "A"}]}]})");
    AnimatorInstance a(ctrl);
    const float dt = 0.02f;
    a.SetFloat("Forward", 1.0f, 0.1f, dt);
    const float first = a.GetFloat("Forward");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f); // not a jump
    float prev = first;
    // With the call above this makes 50 calls of 0.02 s, one second in all.
    for (int i = 0; i < 49; ++i) {
        a.SetFloat("Forward", 1.0f, 0.1f, dt);
        EXPECT_GE(a.GetFloat("Forward"), prev); // no overshoot on the way
        prev = a.GetFloat("Forward");
    }
    EXPECT_NEAR(a.GetFloat("Forward"), 1.0f, 0.01f); // within 1 s (ten damping times)
    // A zero step changes nothing; a zero damping time sets at once.
    a.SetFloat("Forward", -1.0f, 0.1f, 0.0f);
    // Still near 1 although the target is now -1: with no time passed, the value must not move.
    EXPECT_NEAR(a.GetFloat("Forward"), 1.0f, 0.01f);
    a.SetFloat("Forward", -1.0f, 0.0f, dt);
    EXPECT_EQ(a.GetFloat("Forward"), -1.0f);
}

// The setters return false for an unknown name or a parameter of another type, and the stored
// value stays as it was.
TEST(AnimatorParameters, WrongNamesAndTypesChangeNothing) {
    auto ctrl = Controller(R"({"parameters": [{"name": "Attack", "type": "int", "default": 3}, {"name": "Crouch", "type": "bool"}],
        "layers": [{"states": [{"name": "A"}]}]})");
    AnimatorInstance a(ctrl);
    EXPECT_FALSE(a.SetFloat("Attack", 1.0f));
    EXPECT_FALSE(a.SetInteger("Missing", 1));
    EXPECT_FALSE(a.SetTrigger("Crouch"));
    EXPECT_EQ(a.GetInteger("Attack"), 3);
    // Reading an int as a float gives 0, not the converted 3.
    EXPECT_EQ(a.GetFloat("Attack"), 0.0f);
    EXPECT_FALSE(a.GetBool("Crouch"));
}

// Two layers to play on. Layer 0 loops Idle on Body. Layer 1 starts in Empty and holds IntoRobot,
// a 2 s one-shot clip that slides Arm from 0 to 4 and has events at its start, at 0.8 s and
// exactly at its end.
class AnimatorPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ctrl = Controller(R"({"layers": [
            {"name": "Base", "states": [{"name": "Idle", "clip": "@loop"}]},
            {"name": "Model", "states": [{"name": "Empty"}, {"name": "IntoRobot", "clip": "@transform"}]}]})",
                          {{"@loop", SlideClip(1, true, 1, "Body")},
                           {"@transform", SlideClip(2, false, 4, "Arm",
                                                    R"(, "events": [{"time": 0, "function": "OnAnimeRobo"},
                                                         {"time": 0.8, "function": "OffAnimeRobo"},
                                                         {"time": 2, "function": "RobotTransforfation"}])")}});
        ASSERT_TRUE(ctrl);
        a = std::make_unique<AnimatorInstance>(ctrl);
        // At full weight the upper layer's pose arrives undiluted, so the tests can compare Arm
        // with the clip's own values.
        a->SetLayerWeight(1, 1);
    }
    int Count(const std::vector<std::string>& v, const char* f) { return int(std::count(v.begin(), v.end(), f)); }
    std::shared_ptr<AnimatorController> ctrl;
    std::unique_ptr<AnimatorInstance> a;
    // Kept for the whole test, since both Update() and Step() refill it.
    AnimatorOutput out;
};

// Layer 0 does not have IntoRobot, so the search goes on to layer 1 and leaves Idle running below.
TEST_F(AnimatorPlay, LayerMinusOneFindsTheFirstLayerThatHoldsTheState) {
    EXPECT_TRUE(a->Play("IntoRobot", -1, 0.3f));
    EXPECT_TRUE(a->GetCurrentStateInfo(1).IsName("IntoRobot"));
    // Play() sets the time at once; no Update() is needed before it can be read.
    EXPECT_NEAR(a->GetCurrentStateInfo(1).normalizedTime, 0.3f, 1e-6);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
    // An unknown state is reported through the return value, as is a known one asked for on the
    // wrong layer.
    EXPECT_FALSE(a->Play("Nowhere", -1, 0));
    EXPECT_FALSE(a->Play("IntoRobot", 0, 0)); // not on that layer
}

TEST_F(AnimatorPlay, LaterStartSkipsEarlierEventsButPlaysToTheFinalOne) {
    a->Play("IntoRobot", -1, 0.3f); // 0.6 s into a 2 s clip
    // A zero step evaluates the pose without moving time: 0.6 s into 2 s is 0.3 of the way to 4,
    // or 1.2.
    a->Update(0.0f, out);
    EXPECT_NEAR(out.pose[size_t(ctrl->FindBone("Arm"))].position.x, 1.2f, 1e-4);
    // Runs from 0.6 s to 2.6 s, past the event at 0.8 s and the one at the end. The event at 0
    // lies before the start and must not be made up for.
    const auto fired = Step(*a, out, 2.0);
    EXPECT_EQ(Count(fired, "OnAnimeRobo"), 0);
    EXPECT_EQ(Count(fired, "OffAnimeRobo"), 1);
    EXPECT_EQ(Count(fired, "RobotTransforfation"), 1);
    // The time runs on past the end of a one-shot clip, but its final event must not fire again.
    EXPECT_EQ(Step(*a, out, 1.0).size(), 0u); // held at the end, nothing more
}

// The start is a fraction of the clip: -0.3 of 2 s is a wait of 0.6 s. The clip then starts from
// its very beginning, so the event at time 0 fires as well.
TEST_F(AnimatorPlay, NegativeStartWaitsOnTheFirstPoseThenPlaysEverything) {
    a->Play("IntoRobot", -1, -0.3f); // waits 0.6 s
    // Leaves 0.1 s of the wait, so there is no event yet and the arm is held at its first key.
    std::vector<std::string> fired = Step(*a, out, 0.5);
    EXPECT_TRUE(fired.empty());
    EXPECT_LT(a->GetCurrentStateInfo(1).normalizedTime, 0.0f);
    EXPECT_EQ(out.pose[size_t(ctrl->FindBone("Arm"))].position.x, 0.0f);
    // 2.7 s in all, less the wait of 0.6 s, puts the clip at 2.1 s, just past its end.
    const auto rest = Step(*a, out, 2.2);
    // Joined into one list, so that the comparison checks the order as well as the count.
    fired.insert(fired.end(), rest.begin(), rest.end());
    EXPECT_EQ(fired, (std::vector<std::string>{"OnAnimeRobo", "OffAnimeRobo", "RobotTransforfation"}));
    EXPECT_NEAR(out.pose[size_t(ctrl->FindBone("Arm"))].position.x, 4.0f, 1e-4);
}

// Events have to be found by the stretch of time a step covers, because a step rarely ends exactly
// on one.
TEST(AnimatorEvents, LoopingStateFiresEachEventOncePerLoop) {
    auto ctrl = Controller(R"({"layers": [{"states": [{"name": "Walk", "clip": "@walk", "speed": 2}]}]})",
                           {{"@walk", SlideClip(1, true, 1, "Leg",
                                                R"(, "events": [{"time": 0.25, "function": "FootL"}, {"time": 0.75, "function": "FootR", "int": 2}])")}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    // Speed 2: three seconds are six loops, at an uneven step.
    const auto fired = Step(a, out, 3.0, 1.0f / 70);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "FootL"), 6);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "FootR"), 6);
    EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 6.0f, 1e-3);
}

// The root track moves 1.6 along z in a pass. Forward at 1 selects the walk alone, so 2.5 passes
// must add up to 4.
TEST(AnimatorRootMotion, StepsAddUpToTheClipsRootDistance) {
    auto ctrl = Controller(R"({"parameters": [{"name": "Forward", "type": "float"}],
        "layers": [{"states": [{"name": "Grounded", "blendTree": {"type": "1D", "parameter": "Forward", "children": [
            {"threshold": 0, "clip": "@idle"}, {"threshold": 1, "clip": "@walk"}]}}]}]})",
                           {{"@idle", R"({"length": 1, "loop": true, "bones": {"Hips": {"position": [[0, 0, 1, 0]]}}})"},
                            {"@walk", R"({"length": 1, "loop": true, "bones": {"Hips": {"position": [[0, 0, 1, 0]]}},
                                        "root": {"position": [[0, 0, 0, 0], [1, 0, 0, 1.6]], "rotation": [[0, 0, 0, 0], [1, 0, 0, 0]]}})"}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    a.SetFloat("Forward", 1);
    // A character facing +X in the world: root motion is in its own space.
    Vec3 pos(0);
    // Turns the character's own z into world x, which is why x carries the distance below and z
    // stays 0.
    const Quat facing = AngleAxis(90, axis::kUp);
    Quat rot = facing;
    for (int i = 0; i < 150; ++i) { // 2.5 loops
        a.Update(1.0f / 60, out);
        // The movement of a step is relative to the facing before that step, so it is rotated and
        // added first and the turn is applied after.
        pos += rot * out.rootMotion.position;
        rot = rot * out.rootMotion.rotation;
    }
    EXPECT_NEAR(pos.x, 4.0f, 1e-3);
    EXPECT_NEAR(pos.z, 0.0f, 1e-3);
    // Half walking: half the distance per pass.
    a.SetFloat("Forward", 0.5f);
    // Sums the local z directly, with no world rotation, as only the length matters from here on.
    float z = 0;
    // The comma keeps both parts in the loop body, so the movement is read after each step. Half
    // of 1.6 is 0.8; the idle clip has no root track and adds nothing.
    for (int i = 0; i < 60; ++i) a.Update(1.0f / 60, out), z += out.rootMotion.position.z;
    EXPECT_NEAR(z, 0.8f, 1e-3);
    // Playback speed scales the movement per step, not the distance per pass.
    a.speed = 2;
    z = 0;
    // 30 steps are half a second, which at speed 2 is again one full pass and the same 0.8.
    for (int i = 0; i < 30; ++i) a.Update(1.0f / 60, out), z += out.rootMotion.position.z;
    EXPECT_NEAR(z, 0.8f, 1e-3);
}

// Five clips hold Hips still at points ten times their place in the blend space, so the pose reads
// back as the weighted mean of the clips.
TEST(AnimatorBlendTrees, WeightsFollowTheParameters) {
    const std::string pos = R"({"length": 1, "loop": true, "bones": {"Hips": {"position": [[0, X, Y, 0]]}}})";
    // Fills the two capital letters of the template with numbers. They occur nowhere else in the
    // text, so the first match is the placeholder.
    auto clip = [&](int x, int y) {
        std::string s = pos;
        s.replace(s.find('X'), 1, std::to_string(x));
        s.replace(s.find('Y'), 1, std::to_string(y));
        return s;
    };
    auto ctrl = Controller(R"({"parameters": [{"name": "Turn", "type": "float"}, {"name": "Forward", "type": "float"}],
        "layers": [{"states": [{"name": "Locomotion", "blendTree": {"type": "2D", "parameterX": "Turn", "parameterY": "Forward",
          "children": [{"position": [0, 0], "clip": "@idle"}, {"position": [0, 1], "clip": "@fwd"},
                       {"position": [-1, 0], "clip": "@left"}, {"position": [1, 0], "clip": "@right"},
                       {"position": [0, -1], "clip": "@back"}]}}]}]})",
                           {{"@idle", clip(0, 0)}, {"@fwd", clip(0, 10)}, {"@left", clip(-10, 0)},
                            {"@right", clip(10, 0)}, {"@back", clip(0, -10)}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    struct Case {
        float turn, forward;
        Vec2 expect;
    };
    // The cases cover the centre, points on a clip, points halfway between two clips and one
    // outside. Forward 0.5 mixes idle and fwd equally to give 5; Forward 3 lies beyond fwd and
    // must stay at 10, not run on to 30.
    for (const Case& c : {Case{0, 0, {0, 0}}, Case{0, 1, {0, 10}}, Case{1, 0, {10, 0}}, Case{0, 0.5f, {0, 5}},
                          Case{-0.5f, 0, {-5, 0}}, Case{0, 3, {0, 10}}}) {
        // The instance is reused, so both parameters are set for each case and nothing carries
        // over from the one before.
        a.SetFloat("Turn", c.turn);
        a.SetFloat("Forward", c.forward);
        a.Update(0.01f, out);
        EXPECT_NEAR(out.pose[0].position.x, c.expect.x, 1e-3) << c.turn << "," << c.forward;
        EXPECT_NEAR(out.pose[0].position.y, c.expect.y, 1e-3) << c.turn << "," << c.forward;
    }
}

// The state's own speed and its parameter multiply. The second half checks the order in which
// entering, updating and leaving are reported.
TEST(AnimatorStates, SpeedParameterScalesPlaybackAndCallbacksRunInOrder) {
    auto ctrl = Controller(R"({"parameters": [{"name": "Speed", "type": "float", "default": 0.5}, {"name": "go", "type": "trigger"}],
        "layers": [{"states": [
          {"name": "Walk", "clip": "@c", "speedParameter": "Speed", "speed": 2, "behaviours": ["Patrol"],
           "transitions": [{"to": "Idle", "duration": 0.1, "conditions": [{"parameter": "go", "mode": "If"}]}]},
          {"name": "Idle", "clip": "@c"}]}]})",
                           {{"@c", SlideClip(2, true)}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    // One second at a combined speed of 1 is half of the 2 s clip.
    Step(a, out, 1.0, 0.01f);
    EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-3); // 2 * 0.5 = real time
    // The controller keeps behaviours as plain names; Patrol needs no registered type here.
    EXPECT_EQ(ctrl->layers[0].states[0].behaviours, std::vector<std::string>{"Patrol"});

    std::vector<std::string> log;
    // Has to run after each Update(), as the list in `out` belongs to that step. It is first used
    // after Walk has begun, so no entry for Walk appears in the first list.
    auto record = [&] {
        for (const auto& cb : out.callbacks) {
            const char* k = cb.kind == StateCallback::Kind::Enter ? "enter " : cb.kind == StateCallback::Kind::Exit ? "exit " : "update ";
            log.push_back(k + std::string(cb.info.name));
        }
    };
    a.SetTrigger("go");
    // Step one gives enter Idle and an update of both states, step two both updates again, and
    // step three completes the 0.1 s with exit Walk and an update of Idle alone.
    for (int i = 0; i < 3; ++i) a.Update(0.05f, out), record();
    // The blend starts in the first step and lasts two more.
    EXPECT_EQ(log, (std::vector<std::string>{"enter Idle", "update Walk", "update Idle", "update Walk", "update Idle",
                                             "exit Walk", "update Idle"}));
    log.clear();
    a.Play("Walk", 0, 0);
    // Play() switches without a blend. The next Update() reports it, with the exit of the old
    // state ahead of the entry of the new one.
    a.Update(0.01f, out), record();
    EXPECT_EQ(log, (std::vector<std::string>{"exit Idle", "enter Walk", "update Walk"}));
}

// The base layer puts the three bones at x 1 and the upper layer at x 3. At weight 0.5 a bone
// inside the mask ends at 2, and one outside stays at 1.
TEST(AnimatorLayers, UpperLayerOverridesMaskedBonesByItsWeight) {
    auto ctrl = Controller(R"({"layers": [
        {"name": "Base", "states": [{"name": "Run", "clip": "@base"}]},
        {"name": "Upper", "weight": 0.5, "mask": ["Hips/Torso"], "states": [{"name": "Swing", "clip": "@upper"}]}]})",
                           {{"@base", R"({"loop": true, "length": 1, "bones": {"Hips": {"position": [[0, 1, 0, 0]]},
                                        "Hips/Torso": {"position": [[0, 1, 0, 0]]}, "Hips/Torso/Arm": {"position": [[0, 1, 0, 0]]}}})"},
                            {"@upper", R"({"loop": true, "length": 1, "bones": {"Hips": {"position": [[0, 3, 0, 0]]},
                                         "Hips/Torso": {"position": [[0, 3, 0, 0]]}, "Hips/Torso/Arm": {"position": [[0, 3, 0, 0]]}}})"}});
    AnimatorInstance a(ctrl);
    AnimatorOutput out;
    a.Update(0.01f, out);
    EXPECT_NEAR(out.pose[size_t(ctrl->FindBone("Hips"))].position.x, 1.0f, 1e-5); // outside the mask
    EXPECT_NEAR(out.pose[size_t(ctrl->FindBone("Hips/Torso"))].position.x, 2.0f, 1e-5);
    // The mask names Torso alone; bones below a masked one are covered too.
    EXPECT_NEAR(out.pose[size_t(ctrl->FindBone("Hips/Torso/Arm"))].position.x, 2.0f, 1e-5);
    // At weight 0 the upper layer still plays but must leave no trace in the pose.
    a.SetLayerWeight(1, 0);
    a.Update(0.01f, out);
    EXPECT_NEAR(out.pose[size_t(ctrl->FindBone("Hips/Torso"))].position.x, 1.0f, 1e-5);
}

// A drives Arm and B drives Leg. After the switch to B nothing drives Arm, so it has to go back to
// the rest pose and not keep what A last wrote.
TEST(AnimatorStates, BonesNoClipDrivesKeepTheRestPose) {
    auto ctrl = Controller(R"({"parameters": [{"name": "go", "type": "trigger"}], "layers": [{"states": [
        {"name": "A", "clip": "@a", "transitions": [{"to": "B", "conditions": [{"parameter": "go", "mode": "If"}]}]},
        {"name": "B", "clip": "@b"}]}]})",
                           {{"@a", SlideClip(1, true, 1, "Arm")}, {"@b", SlideClip(1, true, 1, "Leg")}});
    AnimatorInstance a(ctrl);
    // One entry per bone of the controller, Arm and Leg. FindBone() gives the index, so the test
    // does not depend on their order.
    std::vector<BonePose> rest(2);
    rest[size_t(ctrl->FindBone("Arm"))].position = {7, 7, 7};
    a.SetRestPose(rest);
    AnimatorOutput out;
    a.SetTrigger("go");
    // The trigger is already set, so this single step moves to B at once. With no duration there
    // is no blend, and the rest position can be compared exactly.
    a.Update(0.5f, out);
    EXPECT_EQ(out.pose[size_t(ctrl->FindBone("Arm"))].position, Vec3(7, 7, 7));
}

} // namespace
} // namespace ic
