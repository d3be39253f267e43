/*
 * Engine time is advanced by hand through Tick, and the tests count what has run by then: fixed
 * steps, delayed calls, coroutines and delayed destruction. Setting timeScale separates game time
 * from real time, since at scale 0 the frames go on while game time halts. Several tests stop just
 * short of a due time, check that nothing has happened, and then tick past it. The last ones check
 * that pending work ends with its object or its scene.
 */
#include "test_behaviours.h"

#include <gtest/gtest.h>

namespace ic::test {
namespace {

using Strings = std::vector<std::string>;

class Scheduler : public ::testing::Test, public EngineFixture {
  protected:
    Counter* MakeCounter() {
        GameObject* g = engine->CreateObject("C");
        return g->AddComponent<Counter>();
    }
};

TEST_F(Scheduler, FixedStepsFollowGameTime) {
    // The expected steps are frames * frameTime * scale / 0.02. For example, 50 frames of 0.02 s
    // at scale 0.2 make 0.2 s of game time, so 10 steps, and 60 frames of 1/60 s make 1 s, so 50.
    // The comparison is exact, so rounding in the summed frame times must not lose or add a step.
    struct Case {
        float frameTime, scale;
        int frames, steps;
    };
    // Fixed step 0.02 s of game time.
    const Case cases[] = {
        {1.0f / 60, 1.0f, 60, 50}, {0.02f, 1.0f, 10, 10}, {0.05f, 1.0f, 10, 25},
        {1.0f / 60, 0.0f, 60, 0},  {0.02f, 0.2f, 50, 10}, {1.0f / 30, 0.5f, 30, 25},
    };
    for (auto& c : cases) {
        // A fresh engine per case starts the step count and the leftover time at zero.
        engine = std::make_unique<Engine>();
        ASSERT_TRUE(Load(R"({"objects": []})"));
        engine->timeScale = c.scale;
        for (int i = 0; i < c.frames; ++i) engine->Tick(c.frameTime);
        EXPECT_EQ(engine->fixedStepCount(), c.steps) << "dt " << c.frameTime << " scale " << c.scale;
    }
}

TEST_F(Scheduler, OneFrameIsCappedAtTheMaximumFrameTime) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    engine->Tick(5.0f);
    // This is the first frame, so the total game time equals the capped length of that single
    // frame.
    EXPECT_NEAR(engine->time(), engine->maximumDeltaTime(), 1e-6);
    EXPECT_LE(engine->fixedStepCount(), 17);
}

TEST_F(Scheduler, DelayedCallsRunInGameTimeAndHaltAtScaleZero) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    Counter* c = MakeCounter();
    c->Invoke("Tick", 1.0f);
    EXPECT_TRUE(c->IsInvoking("Tick"));
    engine->timeScale = 0;
    // Twelve seconds of real time pass, but no game time, so a call due after one second must not
    // run.
    for (int i = 0; i < 120; ++i) engine->Tick(0.1f);
    EXPECT_EQ(c->calls, 0);
    engine->timeScale = 0.2f;
    for (int i = 0; i < 49; ++i) engine->Tick(0.1f); // 0.98 s of game time
    EXPECT_EQ(c->calls, 0);
    // The first of these ticks brings game time to about 1.00 s, where rounding could fall either
    // way. The second, at 1.02 s, is clearly past the due time.
    engine->Tick(0.1f);
    engine->Tick(0.1f);
    EXPECT_EQ(c->calls, 1);
    EXPECT_FALSE(c->IsInvoking("Tick"));
}

TEST_F(Scheduler, CancelAndRepeat) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    Counter* c = MakeCounter();
    c->Invoke("Tick", 0.5f);
    c->Invoke("Add", 0.5f);
    c->CancelInvoke("Tick");
    c->InvokeRepeating("Tick", 0.1f, 0.25f);
    for (int i = 0; i < 10; ++i) engine->Tick(0.1f); // t = 1.0: repeats at 0.1, .35, .6, .85
    // Four calls come from the repeats and one from "Add" at 0.5 s. The first "Tick" would have
    // made it six, so cancelling by name removed that call and left "Add" waiting.
    EXPECT_EQ(c->calls, 4 + 1);
    c->CancelInvoke();
    EXPECT_FALSE(c->IsInvoking());
    c->Invoke("NoSuchHandler", 0.1f); // logged, nothing scheduled
    EXPECT_FALSE(c->IsInvoking());
}

// Each entry in steps is written right after a wait ends, so the list shows how far the routine
// has come and which kind of wait it is in.
struct RoutineUser : Behaviour {
    std::vector<std::string> steps;
    Routine Run() {
        steps.push_back("begin");
        co_await WaitForSeconds{0.5f};
        steps.push_back("game");
        co_await WaitForSecondsRealtime{0.5f};
        steps.push_back("real");
        co_await NextFixedStep{};
        steps.push_back("fixed");
        co_await NextFrame{};
        steps.push_back("frame");
    }
};

TEST_F(Scheduler, RoutinesWaitForGameTimeRealTimeFramesAndSteps) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    auto* u = engine->CreateObject("U")->AddComponent<RoutineUser>();
    u->StartCoroutine(u->Run());
    EXPECT_EQ(u->steps, (Strings{"begin"})); // runs at once up to its first wait
    engine->timeScale = 0;
    // Two seconds of real time pass, four times the routine's first wait, which counts game time
    // only.
    for (int i = 0; i < 20; ++i) engine->Tick(0.1f);
    EXPECT_EQ(u->steps.size(), 1u); // game seconds halted
    engine->timeScale = 1;
    // Five frames of 0.1 s at scale 1 make up the 0.5 s of game time the first wait needs.
    for (int i = 0; i < 5; ++i) engine->Tick(0.1f);
    EXPECT_EQ(u->steps.back(), "game");
    engine->timeScale = 0; // real-time waits go on at scale 0
    for (int i = 0; i < 5; ++i) engine->Tick(0.1f);
    EXPECT_EQ(u->steps.back(), "real");
    engine->Tick(0.1f);
    EXPECT_EQ(u->steps.back(), "real"); // no fixed step at scale 0
    engine->timeScale = 1;
    engine->Tick(0.02f); // the fixed step resumes it, and the same frame's routine pass after Update
    EXPECT_EQ(u->steps, (Strings{"begin", "game", "real", "fixed", "frame"}));
    EXPECT_EQ(engine->activeRoutines(), 0u);
}

TEST_F(Scheduler, PendingWorkEndsWithItsObjectAndItsScene) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    auto* u = engine->CreateObject("U")->AddComponent<RoutineUser>();
    u->StartCoroutine(u->Run());
    Counter* c = MakeCounter();
    c->Invoke("Tick", 0.1f);
    engine->Destroy(&u->gameObject());
    engine->Tick(0.01f);
    EXPECT_EQ(engine->activeRoutines(), 0u);
    // The Counter belongs to another object and its call is due at 0.1 s, after only 0.01 s has
    // passed, so it must survive the destruction of "U".
    EXPECT_EQ(engine->pendingInvokes(), 1u);

    auto* u2 = engine->CreateObject("U2")->AddComponent<RoutineUser>();
    u2->StartCoroutine(u2->Run());
    ASSERT_TRUE(Load(R"({"objects": []})")); // a new scene discards everything pending
    EXPECT_EQ(engine->activeRoutines(), 0u);
    EXPECT_EQ(engine->pendingInvokes(), 0u);
    // These two seconds run past the 0.5 s wait of u2's routine, so one left behind by the scene
    // change would be resumed here without its object.
    for (int i = 0; i < 20; ++i) engine->Tick(0.1f);
}

TEST_F(Scheduler, DeactivatingAnObjectStopsItsRoutines) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    auto* u = engine->CreateObject("U")->AddComponent<RoutineUser>();
    u->StartCoroutine(u->Run());
    u->gameObject().SetActive(false);
    // Switching the object on again does not take the routine up where it stopped; it would have
    // to be started anew.
    u->gameObject().SetActive(true);
    for (int i = 0; i < 20; ++i) engine->Tick(0.1f);
    EXPECT_EQ(u->steps, (Strings{"begin"}));
}

TEST_F(Scheduler, DelayedDestroyFollowsGameTime) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "X"}]})"));
    Ref<GameObject> x(engine->Find("X"));
    engine->Destroy(x.get(), 1.0f);
    for (int i = 0; i < 9; ++i) engine->Tick(0.1f);
    // After nine frames game time is about 0.9 s, so the object must still exist. Two more ticks
    // go clearly past 1.0 s, whichever way the sum is rounded.
    EXPECT_TRUE(x);
    engine->Tick(0.1f);
    engine->Tick(0.1f);
    EXPECT_FALSE(x);
}

} // namespace
} // namespace ic::test
