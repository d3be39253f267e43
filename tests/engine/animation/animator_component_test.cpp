// Animator and Animation on scene objects, stepped by the animation subsystem.
#include "engine/animation/animation_subsystem.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ic {
namespace {

// The scene creates the behaviours, so a test cannot hand them a place to write; they share this
// list instead. It lives as long as the process, and SetUp() empties it for the next test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Receives animation events and root motion.
class Walker : public Behaviour {
  public:
    bool takeRootMotion = true;
    Vec3 moved{0};
    // Calls of OnAnimatorMove(), to compare with the number of frames run.
    int moves = 0;
    void Footstep(int foot) { Journal().push_back("Footstep " + std::to_string(foot)); }
    void Halfway(std::string what) { Journal().push_back("Halfway " + what); }
    void Done() {
        Journal().push_back("Done");
        // What the transformation model does on its final event: switch off and hide.
        if (auto* a = GetComponent<Animator>()) a->setEnabled(false);
        gameObject().SetActive(false);
    }
    // Adds up the per-frame movement and leaves the transform alone, so a test can check both the
    // sum and that the Animator did not move the object itself.
    void OnAnimatorMove() override {
        ++moves;
        moved += GetComponent<Animator>()->deltaPosition();
    }
};

// Receives the final event but has no OnAnimatorMove(), so root motion stays with the Animator. It
// also leaves the object active, unlike Walker.
class EventsOnly : public Behaviour {
  public:
    void Done() { Journal().push_back("Done"); }
};

// Writes state changes to the journal in the order they arrive. It is registered by name for
// controllers to use; no test creates one directly.
class StateProbe : public StateMachineBehaviour {
  public:
    void OnStateEnter(Animator& a, const AnimatorStateInfo& s, int layer) override {
        Journal().push_back("enter " + std::string(s.name) + " on " + a.gameObject().name + " layer " + std::to_string(layer));
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { Journal().push_back("exit " + std::string(s.name)); }
    int updates = 0;
};

class AnimatorScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // The registry outlives a single test, so the initialiser of this static registers the
        // types once, at the first SetUp().
        static bool registered = [] {
            RegisterAnimationTypes();
            Registry::Get()
                .Component<Walker>("Walker")
                .Field("takeRootMotion", &Walker::takeRootMotion)
                .Handler("Footstep", &Walker::Footstep)
                .Handler("Halfway", &Walker::Halfway)
                .Handler("Done", &Walker::Done);
            Registry::Get().Component<EventsOnly>("EventsOnly").Handler("Done", &EventsOnly::Done);
            RegisterStateBehaviour<StateProbe>("StateProbe");
            return true;
        }();
        (void)registered;
        Log::SetStderrLevel(LogLevel::Error);
        Log::ClearLines();
        Journal().clear();
        oldRoot_ = Assets::Root();
        Assets::SetRoot(IC_SOURCE_DIR "/tests/engine/animation/fixtures");
        // Assets are named by paths relative to the root, so entries cached under the previous
        // root must not answer for the fixtures. TearDown() clears the cache again for the same
        // reason.
        Assets::ClearCache();
        engine = std::make_unique<Engine>();
        engine->AddSubsystem(std::make_unique<AnimationSubsystem>());
    }
    void TearDown() override {
        // The engine goes first, so no scene object outlives the asset root and cache it was
        // loaded with.
        engine.reset();
        Assets::SetRoot(oldRoot_);
        Assets::ClearCache();
    }
    // Takes one or more component objects as comma-separated JSON and puts them on Robot. Robot is
    // turned 90 degrees so that its forward is world +X, and Arm starts at y 9 with a 30 degree
    // turn, values that tell an untouched channel from an animated one.
    GameObject* Load(const std::string& components) {
        const std::string text = R"({"objects": [{"name": "Robot", "rotation": [0, 90, 0], "components": [)" + components +
                                 R"(], "children": [{"name": "Body", "children": [{"name": "Arm", "position": [0, 9, 0], "rotation": [0, 30, 0]}]}]}]})";
        std::string err;
        EXPECT_TRUE(engine->LoadSceneFromText(text, "test", err)) << err;
        return engine->Find("Robot");
    }
    // At the default step, 50 frames make one second.
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine->Tick(dt);
    }
    // Matches part of a line, while Count() below needs the whole journal entry to be equal.
    bool Logged(const std::string& part) const {
        const auto& lines = Log::Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    int Count(const std::string& s) const { return int(std::count(Journal().begin(), Journal().end(), s)); }
    std::unique_ptr<Engine> engine;
    std::string oldRoot_;
};

const char* kWalker = R"({"type": "Animator", "fields": {"controller": "animation/walker.controller.json"}})";

TEST_F(AnimatorScene, StepsPoseEventsStateBehavioursAndRootMotionEachFrame) {
    GameObject* robot = Load(std::string(kWalker) + R"(, {"type": "Walker"})");
    ASSERT_NE(robot, nullptr);
    Frames(25); // 0.5 s: the arm is at the top of its swing
    Transform* arm = robot->transform().Find("Body/Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_NEAR(arm->localPosition().x, 1.0f, 1e-3);
    EXPECT_NEAR(QuatToEuler(arm->localRotation()).y, 30.0f, 1e-3); // an unkeyed channel keeps the model's value
    Frames(75); // two seconds in all
    // Walk lasts one second a pass, so two seconds fire its footstep twice, while the state is
    // entered once: looping is not a new entry.
    EXPECT_EQ(Count("Footstep 7"), 2);
    EXPECT_EQ(Count("enter Walk on Robot layer 0"), 1);

    auto* walker = robot->GetComponent<Walker>();
    // One call per frame, 25 + 75.
    EXPECT_EQ(walker->moves, 100);
    // Two metres per pass along the robot's forward, which faces world +X.
    EXPECT_NEAR(walker->moved.x, 4.0f, 1e-3);
    EXPECT_NEAR(walker->moved.z, 0.0f, 1e-3);
    // A behaviour that takes root motion keeps the Animator from moving the transform.
    EXPECT_NEAR(robot->transform().position().x, 0.0f, 1e-5);

    robot->GetComponent<Animator>()->SetTrigger("stop");
    // Gives the transition time to finish, so that Walk has been left and Stand is the current
    // state.
    Frames(2);
    EXPECT_EQ(Count("exit Walk"), 1);
    EXPECT_TRUE(robot->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
    // The model has the arm at y 9, so 5 shows that the animation now drives it.
    EXPECT_NEAR(arm->localPosition().y, 5.0f, 1e-5);
}

// EventsOnly does not take the movement, so the Animator applies it: 50 frames are one pass, 2 m
// along world +X.
TEST_F(AnimatorScene, ApplyRootMotionMovesTheTransformWhenNoBehaviourTakesIt) {
    GameObject* robot = Load(R"({"type": "Animator", "fields": {"controller": "animation/walker.controller.json",
                                "applyRootMotion": true}}, {"type": "EventsOnly"})");
    Frames(50);
    EXPECT_NEAR(robot->transform().position().x, 2.0f, 1e-3);
    // Off: the transform stays where it is.
    robot->GetComponent<Animator>()->applyRootMotion = false;
    Frames(50);
    EXPECT_NEAR(robot->transform().position().x, 2.0f, 1e-3);
}

TEST_F(AnimatorScene, TimeScaleZeroAndDisabledAnimatorsHold) {
    GameObject* robot = Load(kWalker);
    auto* anim = robot->GetComponent<Animator>();
    Frames(10);
    const float t = anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
    engine->timeScale = 0;
    Frames(10);
    // Compared exactly, because a held animator must add nothing at all to its time.
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    engine->timeScale = 1;
    anim->setEnabled(false);
    Frames(10);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    anim->setEnabled(true);
    anim->speed = 2;
    Frames(10);
    // Ten frames are 0.2 s; at speed 2 that is 0.4 s, or 0.4 of the one-second clip.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, t + 0.4f, 1e-4);
}

TEST_F(AnimatorScene, NegativeStartPlaysThroughToTheFinalEventWhichMaySwitchTheModelOff) {
    GameObject* robot = Load(std::string(kWalker) + R"(, {"type": "Walker"})");
    auto* anim = robot->GetComponent<Animator>();
    // Lets Walk be entered first, so clearing the journal drops that entry and what follows comes
    // from Play() alone.
    Frames(1);
    Journal().clear();
    // Layer -1 searches the layers for the state, and the negative start is a wait before the clip
    // begins.
    anim->Play("Fold", -1, -0.3f);
    Frames(10); // 0.2 s: still waiting before the clip's start
    EXPECT_EQ(Journal(), std::vector<std::string>{"exit Walk"});
    // Runs far past the clip's end. Done switches the Animator off from inside its own event, and
    // the journal must still hold each event once.
    Frames(100);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"exit Walk", "Halfway fold", "Done"}));
    EXPECT_FALSE(anim->enabled());
    EXPECT_FALSE(robot->activeSelf());
    // The final pose stays on the bones after the Animator is off.
    EXPECT_NEAR(robot->transform().Find("Body/Arm")->localPosition().z, 3.0f, 1e-4);
}

TEST_F(AnimatorScene, BadControllersAndNamesAreLoggedNotFatal) {
    GameObject* robot = Load(R"({"type": "Animator", "fields": {"controller": "animation/broken.controller.json"}})");
    ASSERT_NE(robot, nullptr);
    auto* anim = robot->GetComponent<Animator>();
    Frames(3);
    // The scene itself still loads; the component just stays without a controller, and the calls
    // below must cope with that.
    EXPECT_FALSE(anim->hasController());
    EXPECT_TRUE(Logged("broken.controller.json")) << "the load error names the file";
    EXPECT_TRUE(Logged("layers[0].states[0].transitions[0].to"));
    anim->SetFloat("Forward", 1); // no controller: nothing happens
    EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).IsName("A"));

    // Assigning a good controller to the live component revives it at once, before another frame
    // runs.
    anim->controller = AssetRef<AnimatorController>("animation/walker.controller.json");
    EXPECT_TRUE(anim->hasController());
    anim->SetFloat("Speed", 1);
    anim->SetFloat("Speed", 2);
    anim->Play("Missing");
    Frames(2); // Footstep has no receiver on this object
    // Carries Walk on to its Footstep event, which is what produces the missing receiver message.
    Frames(20);
    EXPECT_TRUE(Logged("no float parameter 'Speed'"));
    EXPECT_TRUE(Logged("no state 'Missing'"));
    EXPECT_TRUE(Logged("animation event 'Footstep' of clip 'Walk' has no receiver"));
    const auto lines = Log::Lines();
    // Speed was set twice but is reported once, so a script that sets a wrong name each frame does
    // not flood the log.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("'Speed'") != std::string::npos; }), 1);
}

TEST_F(AnimatorScene, DumpListsEachAnimatorsStates) {
    Load(kWalker);
    Frames(5);
    Json dump;
    engine->GetSubsystem<AnimationSubsystem>()->Dump(dump);
    ASSERT_EQ(dump["animation"].size(), 1u);
    EXPECT_EQ(dump["animation"][0]["path"], "Robot");
    EXPECT_EQ(dump["animation"][0]["layers"][0]["state"], "Walk");
}

TEST_F(AnimatorScene, LegacyClipPlayerPlaysClipsByName) {
    GameObject* robot = Load(R"({"type": "Animation", "fields": {"clip": "animation/wave.clip.json",
                                 "clips": ["animation/spin.clip.json"]}}, {"type": "EventsOnly"})");
    auto* player = robot->GetComponent<Animation>();
    ASSERT_NE(player, nullptr);
    // One from `clip` and one from `clips`.
    EXPECT_EQ(player->GetClipCount(), 2);
    EXPECT_TRUE(player->IsPlaying("wave")); // plays automatically
    Frames(13); // a quarter pass: 45 degrees
    Transform* arm = robot->transform().Find("Body/Arm");
    // 13 frames are 0.26 s, slightly past the quarter: 0.26 of 180 degrees is 46.8.
    EXPECT_NEAR(QuatToEuler(arm->localRotation()).y, 46.8f, 0.5f);

    EXPECT_TRUE(player->Play("spin")); // named after its file
    EXPECT_FALSE(player->IsPlaying("wave"));
    // 60 frames are 1.2 s, which at half speed is 0.6 s of clip time, enough for the clip to reach
    // its end and fire Done.
    player->SetSpeed("spin", 0.5f);
    Frames(60);
    EXPECT_FALSE(player->IsPlaying("spin")); // a one-shot clip ends by itself
    EXPECT_EQ(Count("Done"), 1);
    // A finished clip leaves its last pose in place.
    EXPECT_NEAR(robot->transform().Find("Body")->localPosition().y, 2.0f, 1e-4);
    EXPECT_FALSE(player->Play("nothing"));
    EXPECT_TRUE(Logged("no clip named 'nothing'"));
}

} // namespace
} // namespace ic
