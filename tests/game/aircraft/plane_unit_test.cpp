// The fighter plane's flight step in-process, driven by the named inputs it
// reads: rest, throttle up to top speed and back to the flying minimum, the
// weapons-bay presses, the landing-gear pushes, the yaw bumpers, a collision at
// speed, and the 1/60 s stepping at other frame rates and a time scale of 0.
#include "engine/animation/animation_subsystem.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input_subsystem.h"
#include "engine/physics/physics.h"
#include "game/aircraft/vedova_plane_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game {
void RegisterAircraftTypes();
}

namespace {

using namespace ic;

// The plane as the free-flight scene has it, without meshes; `extra` adds objects.
std::string PlaneScene(const std::string& extra = "") {
    return R"json({"objects": [
      {"name": "VEDOVA PLANE", "position": [203, 55, 180], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false, "constraints": 126}},
        {"type": "BoxCollider", "fields": {"size": [12, 1.3, 1.5]}},
        {"type": "AudioSource"},
        {"type": "VEDOVA_PLANE_SCRIPT"}],
       "children": [{"name": "Model", "rotation": [0, -90, 0],
         "components": [{"type": "Animator", "fields": {"controller": "animation/plane.controller.json"}}],
         "children": [
           {"name": "VEDOVA CANNON ANIMATED", "components": [
             {"type": "Animator", "fields": {"controller": "animation/cannon.controller.json"}}]},
           {"name": "VEDOVA CANNON ANIMATED (1)", "components": [
             {"type": "Animator", "fields": {"controller": "animation/cannon.controller.json"}}]}]}]},
      {"name": "vedova plane main camera parent object"})json" +
           extra + "]}";
}

class PlaneUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        Log::ClearLines();
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        RegisterAnimationTypes();
        RegisterPhysicsTypes();
        RegisterAudioTypes();
        game::RegisterAircraftTypes();
        engine_ = std::make_unique<Engine>();
        auto* input = engine_->AddSubsystem(std::make_unique<InputSubsystem>(*engine_));
        std::string error;
        ASSERT_TRUE(input->Init(InputSystemDesc{.gamepads = false}, error)) << error;
        engine_->AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
        engine_->AddSubsystem(std::make_unique<AnimationSubsystem>());
    }
    void TearDown() override {
        Input::Get().ClearInjected();
        engine_.reset();
    }
    void Load(const std::string& extra = "") {
        std::string error;
        ASSERT_TRUE(engine_->LoadSceneFromText(PlaneScene(extra), "Test", error)) << error;
        Tick(1);
    }
    void Tick(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) engine_->Tick(dt);
    }
    // Holds or releases a named button for the frames that follow.
    static void Button(const char* name, bool down) { Input::Get().InjectButton(name, down); }
    static void Axis(const char* name, float v) { Input::Get().InjectAxis(name, v); }

    game::VEDOVA_PLANE_SCRIPT* Plane() const { return engine_->FindObjectOfType<game::VEDOVA_PLANE_SCRIPT>(); }
    Transform& PlaneTransform() const { return Plane()->transform(); }
    // A state field of the plane, as the scene dump shows it.
    float Field(const char* name) const {
        const TypeInfo* t = Registry::Get().Find("VEDOVA_PLANE_SCRIPT");
        const Json j = WriteFields(t->fields, Plane(), WriteContext{});
        return j.at(name).is_boolean() ? float(j.at(name).get<bool>()) : j.at(name).get<float>();
    }
    Animator* PlaneAnim() const { return engine_->Find("VEDOVA PLANE/Model")->GetComponent<Animator>(); }
    bool CannonDeployed(const char* name) const {
        return engine_->Find(name)->GetComponent<Animator>()->GetBool("VEDOVA CANNON BOOL");
    }

    std::unique_ptr<Engine> engine_;
};

TEST_F(PlaneUnit, WithNoInputAPlaneAtRestStaysAtRest) {
    Load();
    Tick(120);
    EXPECT_EQ(Plane()->forwardSpeed(), 0.0f);
    EXPECT_FALSE(Plane()->flying());
    const Vec3 p = PlaneTransform().position();
    EXPECT_NEAR(p.x, 203, 1e-4);
    EXPECT_NEAR(p.y, 55, 1e-4);
    EXPECT_NEAR(p.z, 180, 1e-4);
    const Vec3 e = PlaneTransform().eulerAngles();
    EXPECT_NEAR(e.x + e.y + e.z, 0, 1e-4);
    auto* audio = Plane()->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(audio->pitch(), 2.0f);
    EXPECT_FLOAT_EQ(audio->volume(), 0.2f);
    EXPECT_FALSE(PlaneAnim()->GetBool("VEDOVA PLANE IF FLYING FAST"));
    // The pivot sits on the plane.
    EXPECT_NEAR(engine_->Find("vedova plane main camera parent object")->transform().position().x, 203, 1e-4);
}

TEST_F(PlaneUnit, ThrottleUpReachesTopSpeedAndStaysThereThenCoastsDownToTheFlyingMinimum) {
    Load();
    Button("xbox y button", true);
    std::vector<float> speeds;
    bool exhaustSeenOff = false, exhaustSeenOn = false;
    for (int i = 0; i < 600; ++i) {
        Tick();
        speeds.push_back(Plane()->forwardSpeed());
        const bool exhaust = PlaneAnim()->GetBool("VEDOVA PLANE EXAUST BOOL");
        if (Field("exaustfloat") < 1.25f) exhaustSeenOff |= !exhaust;
        if (Field("exaustfloat") > 1.35f) exhaustSeenOn |= exhaust;
        if (Field("exaustfloat") > 1.35f) { EXPECT_TRUE(exhaust) << i; }
    }
    EXPECT_TRUE(exhaustSeenOff);
    EXPECT_TRUE(exhaustSeenOn);
    // Accelerating ever harder: each step faster than the last, until the limit.
    for (size_t i = 1; i < speeds.size(); ++i) ASSERT_LE(speeds[i], speeds[i - 1]) << i;
    EXPECT_TRUE(Plane()->flying());
    EXPECT_FLOAT_EQ(Plane()->forwardSpeed(), -0.5f);
    EXPECT_FLOAT_EQ(speeds[400], -0.5f);
    EXPECT_GE(Field("plane_enginesound_pitch"), 2.1f);
    EXPECT_TRUE(PlaneAnim()->GetBool("VEDOVA PLANE IF FLYING FAST"));
    EXPECT_TRUE(Field("is_accelerating"));

    Button("xbox y button", false);
    Tick();
    EXPECT_NEAR(Plane()->forwardSpeed(), -0.4999f, 1e-6);
    EXPECT_EQ(Field("forward_constant"), 0.0f);
    Tick(99);
    EXPECT_NEAR(Plane()->forwardSpeed(), -0.49f, 1e-4); // 0.0001 per step
    Tick(4500);
    // Never slower than -0.08 once flying: the limit holds it there and the
    // coasting step after the limit lifts it by 0.0001, taken back next step.
    EXPECT_NEAR(Plane()->forwardSpeed(), -0.0799f, 1e-6);
    EXPECT_TRUE(Plane()->flying());
    EXPECT_LE(Field("plane_enginesound_pitch"), 1.5f);
    EXPECT_FALSE(PlaneAnim()->GetBool("VEDOVA PLANE IF FLYING FAST"));
}

TEST_F(PlaneUnit, ThrottleDownInFlightStopsAtTheFlyingMinimum) {
    Load();
    Button("xbox y button", true);
    Tick(300);
    Button("xbox y button", false);
    Button("xbox a button", true);
    Tick(1200); // the throttle-up build-up is worked off first
    EXPECT_FLOAT_EQ(Plane()->forwardSpeed(), -0.08f);
    EXPECT_TRUE(Plane()->flying());
    EXPECT_FALSE(Field("is_accelerating"));
}

TEST_F(PlaneUnit, FlyingFastFollowsTheStallSpeedEveryTwentiethOfASecond) {
    Load();
    Button("xbox y button", true);
    int lagged = 0;
    for (int i = 0; i < 400; ++i) {
        Tick();
        const bool fast = PlaneAnim()->GetBool("VEDOVA PLANE IF FLYING FAST");
        // Sent when the counter was just cleared, from the speed before that step's limits.
        if (Field("gyrotiming") == 0 && Plane()->forwardSpeed() > -0.14f) { EXPECT_FALSE(fast) << i; }
        if (Field("gyrotiming") == 0 && Plane()->forwardSpeed() < -0.16f) { EXPECT_TRUE(fast) << i; }
        if (Field("gyrotiming") != 0 && fast != (Plane()->forwardSpeed() <= -0.15f)) ++lagged;
    }
    EXPECT_GT(lagged, 0); // between updates the parameter keeps its last value
}

TEST_F(PlaneUnit, WeaponsBayPresses) {
    // Frames held (+n) and released (-n) after start; the bay and both cannons move together.
    struct Case {
        const char* name;
        std::vector<int> pattern;
        int current;
        bool open;
    };
    const Case cases[] = {
        {"one press opens at once", {+1}, 1, true},
        {"a held press opens once", {+30}, 1, true},
        {"a short double tap stays open inside the hold-off", {+2, -2, +2}, 0, true},
        {"a second press held past the hold-off closes", {+2, -2, +8}, 0, false},
        {"a short second press after the hold-off closes", {+2, -10, +1}, 0, false},
        {"three presses open again", {+2, -10, +2, -10, +2}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        for (int n : c.pattern) {
            Button("xbox x button", n > 0);
            Tick(std::abs(n));
        }
        Button("xbox x button", false);
        Tick(20);
        EXPECT_EQ(Field("xbutton_current"), c.current);
        EXPECT_EQ(PlaneAnim()->GetBool("VEDOVA PLANE WEAPONS DOOR BOOL"), c.open);
        EXPECT_EQ(CannonDeployed("VEDOVA CANNON ANIMATED"), c.open);
        EXPECT_EQ(CannonDeployed("VEDOVA CANNON ANIMATED (1)"), c.open);
    }
}

TEST_F(PlaneUnit, LandingGearTogglesOncePerFullPushAfterTheCounterRunsOut) {
    // Frames at -1 (+n), at 0 (-n), at -0.5 (0 means a partial push of n frames: {0, n}).
    struct Case {
        const char* name;
        std::vector<int> pattern;
        bool wheels; // the parameter: true is down
        int select;
    };
    const Case cases[] = {
        {"nothing pushed", {}, true, 0},
        {"a push raises the gear", {+1}, false, 1},
        {"held down it toggles once", {+200}, false, 1},
        {"a second push inside the counter does nothing", {+2, -5, +2}, false, 1},
        {"a second push after the counter lowers it", {+2, -60, +2}, true, 0},
        {"held past the counter it still needs a release", {+120, -1, +2}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        for (int n : c.pattern) {
            Axis("Dpad down button", n > 0 ? -1.0f : 0.0f);
            Tick(std::abs(n));
        }
        Axis("Dpad down button", 0);
        Tick(2);
        EXPECT_EQ(PlaneAnim()->GetBool("VEDOVA PLANE WHEELS BOOL"), c.wheels);
        EXPECT_EQ(Field("dpad_down_select"), c.select);
        EXPECT_EQ(Plane()->gearDown(), c.select == 0);
    }
    // A partial push never toggles.
    Load();
    Axis("Dpad down button", -0.5f);
    Tick(10);
    EXPECT_EQ(Field("dpad_down_select"), 0);
}

TEST_F(PlaneUnit, BumpersYawAndRightWinsWhenBothAreHeld) {
    struct Case {
        bool left, right;
        float yaw;
    };
    const Case cases[] = {{false, false, 0}, {true, false, -0.2f}, {false, true, 0.2f}, {true, true, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.right));
        Load();
        Button("xbox left bumper", c.left);
        Button("xbox right bumper", c.right);
        Tick(3);
        EXPECT_FLOAT_EQ(Field("yaw_speed"), c.yaw);
        EXPECT_EQ(PlaneAnim()->GetBool("VEDOVA PLANE YAW LEFT BOOL"), c.left);
        EXPECT_EQ(PlaneAnim()->GetBool("VEDOVA PLANE YAW RIGHT BOOL"), c.right);
        Button("xbox left bumper", false);
        Button("xbox right bumper", false);
        Tick(1);
    }
}

TEST_F(PlaneUnit, RollAndPitchTurnAboutTheNoseAndTheWingAxis) {
    Load();
    Axis("Horizontal", 1);
    Tick(10); // the first step only reads the stick: nine turns of 2 degrees follow
    Axis("Horizontal", 0);
    Tick(1); // and one more at the rate read in the step before
    EXPECT_NEAR(Field("roll_speed"), 0, 1e-6);
    const Vec3 nose = PlaneTransform().TransformDirection(Vec3(-1, 0, 0));
    EXPECT_NEAR(nose.x, -1, 1e-4); // rolling leaves the nose where it was
    EXPECT_NEAR(std::acos(std::clamp(PlaneTransform().up().y, -1.0f, 1.0f)) * 57.29578f, 20, 0.05);
}

TEST_F(PlaneUnit, ACollisionAtSpeedPutsThePlaneBackAtRestAndAHeldThrottleGoesOn) {
    // A wall across the flight path, 60 m ahead.
    Load(R"(, {"name": "Wall", "position": [140, 55, 180], "components": [
              {"type": "BoxCollider", "fields": {"size": [4, 40, 40]}}]})");
    Button("xbox y button", true);
    Axis("Horizontal", 0.3f);
    int resetAt = -1;
    for (int i = 0; i < 600 && resetAt < 0; ++i) {
        Tick();
        if (Plane()->resetCount() > 0) resetAt = i;
    }
    ASSERT_GE(resetAt, 0) << "the plane never reached the wall";
    // The contact came in the frame's physics step; that frame's flight step
    // then flew one step from rest at the start point, with the throttle's
    // build-up kept in forward_constant.
    const float constant = Field("forward_constant");
    EXPECT_LT(constant, -0.01f);
    EXPECT_FALSE(Plane()->flying());
    EXPECT_LT(Plane()->forwardSpeed(), 0.0f);
    EXPECT_GT(Plane()->forwardSpeed(), -0.01f);
    const Vec3 p = PlaneTransform().position();
    EXPECT_NEAR(p.x, 203, 0.01);
    EXPECT_NEAR(p.y, 55, 0.01);
    EXPECT_NEAR(p.z, 180, 0.01);
    EXPECT_GT(PlaneTransform().up().y, 0.999f); // one step of roll at most
    Tick();
    EXPECT_LT(Plane()->forwardSpeed(), -0.004f); // and on it goes
    bool logged = false;
    for (auto& l : Log::Lines()) logged |= l.find("plane reset to the start point after hitting Wall") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(PlaneUnit, FlightStepsFollowGameTimeNotFrames) {
    // The same two seconds of throttle at 60, 30 and 144 frames per second end
    // at the same place; a time scale of 0 stops the plane.
    struct Case {
        float dt;
        int frames;
    };
    std::vector<float> ends;
    for (Case c : {Case{1.0f / 60, 120}, Case{1.0f / 30, 60}, Case{1.0f / 120, 240}}) {
        Load();
        Button("xbox y button", true);
        Tick(c.frames, c.dt);
        Button("xbox y button", false);
        ends.push_back(PlaneTransform().position().x);
    }
    EXPECT_LT(ends[0], 200);
    EXPECT_FLOAT_EQ(ends[1], ends[0]);
    EXPECT_NEAR(ends[2], ends[0], 0.05); // a tick may fall on either side of the last frame

    Load();
    Button("xbox y button", true);
    Tick(60);
    engine_->timeScale = 0;
    const float x = PlaneTransform().position().x;
    const float speed = Plane()->forwardSpeed();
    Tick(60);
    EXPECT_EQ(PlaneTransform().position().x, x);
    EXPECT_EQ(Plane()->forwardSpeed(), speed);
    engine_->timeScale = 1;
}

} // namespace
