// Scenery behaviours in small scenes ticked at fixed frame times: rotation
// rates at several frame rates, the door cycle with every easing and under a
// time scale of 0, the tween's values, messages and list, particle-birth
// sounds, and emissive colours in the lighting.
#include "engine/audio/audio_server.h"
#include "engine/physics/physics.h"
#include "engine/render/global_illumination.h"
#include "engine/render/render_subsystem.h"
#include "game/scenery/doors.h"
#include "game/scenery/otween.h"
#include "game/scenery/rotators.h"
#include "game/scenery/scenery_effects.h"
#include "tests/game/game_fixture.h"

#include <cmath>
#include <regex>
#include <set>

namespace gametest {
namespace {

using game::EaseType;

// Records the messages a tween sends to its object.
class TweenProbe : public ic::Behaviour {
  public:
    // Every handler logs its name here, so the order of messages can be checked across types. Step
    // and StepText both log "Step" and differ in where the value goes: numbers into values, text
    // into texts. A vector tween therefore leaves values untouched, and texts can be indexed from
    // 0 for the first vector step.
    std::vector<std::string> messages;
    std::vector<float> values;
    std::vector<std::string> texts;
    void Began() { messages.push_back("Began"); }
    void Step(float v) {
        messages.push_back("Step");
        values.push_back(v);
    }
    void StepText(std::string v) {
        messages.push_back("Step");
        texts.push_back(v);
    }
    void Ended() { messages.push_back("Ended"); }
};

class SceneryFixture : public GameFixture {
  protected:
    // The base set-up runs first because engine_ is used right after it. Component types are
    // registered here, before a test loads a scene that names them. A tween addresses its messages
    // by handler name, so TweenProbe's methods must be registered under the same strings the tests
    // pass to ValueTo.
    void SetUp() override {
        GameFixture::SetUp();
        ic::RegisterPhysicsTypes();
        ic::RegisterRenderTypes();
        engine_->AddSubsystem(std::make_unique<ic::PhysicsSubsystem>());
        ic::Registry::Get()
            .Component<TweenProbe>("TweenProbe")
            .Handler("Began", &TweenProbe::Began)
            .Handler("Step", &TweenProbe::Step)
            .Handler("StepText", &TweenProbe::StepText)
            .Handler("Ended", &TweenProbe::Ended);
        ic::GlobalIllumination::Clear();
    }
    // Time scale and the emissive list are static state that outlives a single test. A test may
    // end while paused, as the door test with a time scale of 0 does, and without this reset the
    // next one would start with game time standing still.
    void TearDown() override {
        ic::Time::setTimeScale(1);
        ic::GlobalIllumination::Clear();
        GameFixture::TearDown();
    }
    ic::GameObject* Object(const std::string& path) { return engine_->Find(path); }
    // Takes the frame time explicitly, for checks that must hold at several frame rates. Tests
    // that count in sixtieths of a second use Tick or Run instead.
    void TickAt(float dt, int frames) {
        for (int i = 0; i < frames; ++i) engine_->Tick(dt);
    }
    // Ticks 1/60 s frames for `seconds` of real time.
    void Run(double seconds) { Tick(int(std::lround(seconds * 60))); }
};

// Degrees between two rotations.
float AngleBetween(ic::Quat a, ic::Quat b) {
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. The cap at 1 matters because rounding can push the dot of two equal rotations
    // slightly above 1, where acos returns NaN and the comparisons in the tests would fail.
    const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
    return glm::degrees(2 * std::acos(d));
}

TEST_F(SceneryFixture, RotatorsTurnPerSecondOfGameTimeAndTheFanPerFrameAtEveryFrameRate) {
    Load(R"({"objects": [
      {"name": "Planet", "components": [{"type": "planetrotate", "fields": {"speed": 30}}]},
      {"name": "Image", "components": [{"type": "imagerotate", "fields": {"speed": -40}}]},
      {"name": "Object", "components": [{"type": "ObjectRotaion"}]},
      {"name": "FanY", "components": [{"type": "FanRotate", "fields": {"speed": 3, "RotateAxis": "Y"}}]},
      {"name": "FanZ", "components": [{"type": "FanRotate", "fields": {"speed": 3, "RotateAxis": "Z"}}]},
      {"name": "FanX", "components": [{"type": "FanRotate", "fields": {"speed": 3, "RotateAxis": "X"}}]},
      {"name": "FanOther", "components": [{"type": "FanRotate", "fields": {"speed": 3}}]}
    ]})", 0);
    Find<game::FanRotate>(); // the fan whose axis is out of the enumeration turns about X
    for (auto* f : engine_->FindObjectsOfType<game::FanRotate>())
        if (f->gameObject().name == "FanOther") f->RotateAxis = static_cast<game::FanRotate::Axis>(7);

    struct Case {
        int fps;
        int frames;
    };
    const Case cases[] = {{30, 10}, {60, 20}, {144, 48}}; // a third of a second at each rate
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps");
        // Each case starts again from no rotation; otherwise the turn from the previous frame rate
        // would be added to this one.
        for (auto* o : engine_->allObjects()) o->transform().setLocalRotation(ic::Quat(1, 0, 0, 0));
        TickAt(1.0f / float(c.fps), c.frames);
        const float seconds = float(c.frames) / float(c.fps);
        auto rot = [&](const char* n) { return Object(n)->transform().localRotation(); };
        // Every case lasts a third of a second, so the game-time rotators must reach the same
        // angles each time: Planet 10 degrees, Image about -13.3, Object about 16.7. Object sets
        // no speed in the scene, so its 50 degrees per second is the component's default.
        EXPECT_LT(AngleBetween(rot("Planet"), ic::AngleAxis(30 * seconds, ic::axis::kUp)), 0.05f);
        EXPECT_LT(AngleBetween(rot("Image"), ic::AngleAxis(-40 * seconds, ic::axis::kForward)), 0.05f);
        EXPECT_LT(AngleBetween(rot("Object"), ic::AngleAxis(50 * seconds, ic::axis::kUp)), 0.05f);
        // The fans differ between the cases: 3 degrees a frame gives 30 degrees after 10 frames,
        // 60 after 20 and 144 after 48. A fan scaled by frame time would fail here.
        const float fan = 3.0f * float(c.frames); // per frame, whatever the frame time
        EXPECT_LT(AngleBetween(rot("FanY"), ic::AngleAxis(fan, ic::axis::kUp)), 0.05f);
        EXPECT_LT(AngleBetween(rot("FanZ"), ic::AngleAxis(fan, ic::axis::kForward)), 0.05f);
        EXPECT_LT(AngleBetween(rot("FanX"), ic::AngleAxis(fan, ic::axis::kRight)), 0.05f);
        EXPECT_LT(AngleBetween(rot("FanOther"), ic::AngleAxis(fan, ic::axis::kRight)), 0.05f);
    }

    // Paused: the game-time rotators stand, the fan turns on.
    for (auto* o : engine_->allObjects()) o->transform().setLocalRotation(ic::Quat(1, 0, 0, 0));
    // With no game time passing, Planet must stay at its start rotation, while ten frames still
    // add 10 * 3 = 30 degrees to the fan.
    ic::Time::setTimeScale(0);
    Tick(10);
    EXPECT_LT(AngleBetween(Object("Planet")->transform().localRotation(), ic::Quat(1, 0, 0, 0)), 1e-3f);
    EXPECT_LT(AngleBetween(Object("FanY")->transform().localRotation(), ic::AngleAxis(30, ic::axis::kUp)), 0.05f);
}

// Ease takes the type, start value, end value, elapsed time and duration. The expected numbers
// come from the closed formulas: CubicOut at a quarter is 1 - 0.75^3 = 0.578125, and BounceIn
// mirrors BounceOut, so its value at a quarter is 1 minus BounceOut at three quarters.
TEST(Easing, EndsAndShapesOfEveryEquation) {
    struct Case {
        EaseType type;
        float quarter, half; // values from 0 to 1 at fractions 0.25 and 0.5 (duration 2 s)
    };
    const Case cases[] = {
        {EaseType::Linear, 0.25f, 0.5f},
        {EaseType::CubicIn, 0.015625f, 0.125f},
        {EaseType::CubicOut, 0.578125f, 0.875f},
        {EaseType::BounceOut, 0.47265625f, 0.765625f},
        {EaseType::BounceIn, 1 - 0.97265625f, 1 - 0.765625f},
        // Amplitude 1, period 0.6 s, shift 0.15 s.
        {EaseType::ElasticIn, -std::pow(2.0f, -7.5f) * std::sin((-1.5f - 0.15f) * 6.2831853f / 0.6f),
         -std::pow(2.0f, -5.0f) * std::sin((-1.0f - 0.15f) * 6.2831853f / 0.6f)},
        {EaseType::ElasticOut, std::pow(2.0f, -2.5f) * std::sin((0.5f - 0.15f) * 6.2831853f / 0.6f) + 1,
         std::pow(2.0f, -5.0f) * std::sin((1.0f - 0.15f) * 6.2831853f / 0.6f) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The ends need to be exact, not just close. The bare elastic-in formula gives about
        // -0.0005 at time 0, which this comparison rejects, so the ends have to come out as the
        // given values themselves. A door would otherwise rest slightly off its position.
        EXPECT_FLOAT_EQ(game::easing::Ease(c.type, 0, 1, 0, 2), 0) << "starts at the start value";
        EXPECT_FLOAT_EQ(game::easing::Ease(c.type, 0, 1, 2, 2), 1) << "ends at the end value";
        EXPECT_NEAR(game::easing::Ease(c.type, 0, 1, 0.5f, 2), c.quarter, 1e-5f);
        EXPECT_NEAR(game::easing::Ease(c.type, 0, 1, 1, 2), c.half, 1e-5f);
        // From 3 to -1: the same shape scaled by the change.
        EXPECT_NEAR(game::easing::Ease(c.type, 3, -1, 1, 2), 3 - 4 * c.half, 1e-4f);
    }
}

// A door turned 90 degrees about Y: its local +X points along world -Z, so it
// opens 2 m towards +Z.
std::string DoorScene(const std::string& ease, float wait = 3) {
    // The volumes are 4 m deep, spanning z 8 to 12 and 28 to 32. The 1 m walker waits at z 20,
    // outside both, so no door moves until a test places it. It is kinematic and without gravity,
    // so it stays where it is put. The wait parameter applies to Door; Lift keeps a 1 s wait and a
    // 0.5 s slide.
    return R"({"objects": [
      {"name": "Door", "position": [5, 1, 0], "rotation": [0, 90, 0], "components": [
         {"type": "AudioSource", "fields": {"playOnAwake": false, "clip": "sounds/door.wav"}},
         {"type": "DoorHori", "fields": {"translateValue": 2, "easeTime": 1, "waitTime": )" +
           std::to_string(wait) + R"(, "ease": ")" + ease + R"("}},
         {"type": "BoxCollider"}]},
      {"name": "Lift", "position": [0, 0, 0], "components": [
         {"type": "DoorVert", "fields": {"translateValue": 1.5, "easeTime": 0.5, "waitTime": 1, "ease": ")" +
           ease + R"("}}]},
      {"name": "Volume", "position": [0, 0, 10], "components": [
         {"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}},
         {"type": "HoriDoorManager", "fields": {"door1": "Door"}}]},
      {"name": "LiftVolume", "position": [0, 0, 30], "components": [
         {"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}},
         {"type": "VertDoorManager", "fields": {"door1": "Lift"}}]},
      {"name": "Walker", "position": [0, 0, 20], "components": [
         {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
         {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}
    ]})";
}

TEST_F(SceneryFixture, DoorsOpenForWhatEntersTheirVolumeStayOpenTheirWaitAndCloseWithEveryEasing) {
    const std::pair<const char*, EaseType> eases[] = {
        {"Linear", EaseType::Linear},       {"CubicIn", EaseType::CubicIn},     {"CubicOut", EaseType::CubicOut},
        {"BounceIn", EaseType::BounceIn},   {"BounceOut", EaseType::BounceOut}, {"ElasticIn", EaseType::ElasticIn},
        {"ElasticOut", EaseType::ElasticOut}};
    for (auto& [name, type] : eases) {
        SCOPED_TRACE(name);
        // The scene is loaded anew for each easing, so the references to the doors below must be
        // fetched after this call and not kept from one round to the next.
        Load(DoorScene(name), 2);
        ic::Transform& door = Object("Door")->transform();
        ic::Transform& lift = Object("Lift")->transform();
        const ic::Vec3 closed{5, 1, 0};
        auto z = [&] { return door.localPosition().z; };
        // The walker (no tag, a plain collider) steps into the volume.
        Object("Walker")->transform().setPosition({0, 0, 10});
        Tick(2); // one physics step at least
        ASSERT_EQ(game::OTween::tweens().size(), 1u) << "one opening slide";
        // The start time is copied now because the tween leaves the list when its slide ends. The
        // walker may be noticed in either of the two frames, so the expected position is worked
        // out from this time and not from a frame count.
        const double opened = game::OTween::tweens()[0]->startTime();
        EXPECT_TRUE(Object("Door")->GetComponent<ic::AudioSource>()->isPlaying()) << "the door sounds";
        Tick(30);
        const float t = float(ic::Time::realtimeSinceStartup() - opened);
        // The slide runs from 0 to -2 along the door's own X, which points along world -Z, so the
        // sign flips on the way to world z. With Linear at t = 0.5 the eased offset is -1 and the
        // door stands at z = 1.
        EXPECT_NEAR(z(), -game::easing::Ease(type, 0, -2, t, 1), 1e-4f) << "half way at " << t;
        EXPECT_NEAR(door.localPosition().x, 5, 1e-4f);
        Tick(31);
        EXPECT_NEAR(z(), 2, 1e-4f) << "open: 2 m along its -X axis after 1 s";
        EXPECT_TRUE(game::OTween::tweens().empty());
        // The wait counts from the end of the opening slide. That end falls about 60 to 62 frames
        // after the walker moved, 63 frames have passed here, and 174 more stop a few frames short
        // of the 180-frame wait.
        Run(2.9);
        EXPECT_NEAR(z(), 2, 1e-4f) << "still open before its 3 s wait is over";
        // These 42 frames take the door past the end of its wait and a little over halfway into
        // the 1 s closing slide. The bounds are loose because every easing is at a different place
        // by then.
        Run(0.2 + 0.5);
        EXPECT_GT(z(), 0.01f) << "closing";
        EXPECT_LT(z(), 1.99f) << "closing";
        Run(0.6);
        EXPECT_NEAR(glm::length(door.localPosition() - closed), 0, 1e-4f) << "closed again";
        EXPECT_TRUE(game::OTween::tweens().empty());
        EXPECT_EQ(Object("Door")->GetComponent<game::OTween>(), nullptr) << "the tweens are gone";

        // The vertical door slides down its -Y axis and back.
        Object("Walker")->transform().setPosition({0, 0, 30});
        // The lift needs 0.5 s to open, so 0.6 s leaves a few spare frames for the physics step
        // that notices the walker. The next 1.6 s cover its 1 s wait and the 0.5 s slide back.
        Run(0.6);
        EXPECT_NEAR(lift.localPosition().y, -1.5f, 1e-4f);
        Run(1.6);
        EXPECT_NEAR(lift.localPosition().y, 0, 1e-4f);
    }
}

TEST_F(SceneryFixture, ATimeScaleOfZeroLetsASlideFinishButHoldsAnOpenDoorOpen) {
    Load(DoorScene("CubicOut"), 2);
    ic::Transform& door = Object("Door")->transform();
    auto* d = Find<game::DoorHori>();
    // Opening the door directly leaves the walker and the volume out of it, so the slide starts at
    // a known frame.
    d->OpenDoor();
    Tick(20);
    ic::Time::setTimeScale(0); // paused during the opening slide
    Tick(60);
    EXPECT_NEAR(door.localPosition().z, 2, 1e-4f) << "the slide runs on real time";
    // Ten seconds is well over the 3 s wait, so a wait measured in real time would have closed the
    // door by now.
    Run(10);
    EXPECT_NEAR(door.localPosition().z, 2, 1e-4f) << "the wait follows game time";
    ic::Time::setTimeScale(1);
    // The pause used up none of the wait: after 2.9 s of game time the door is still open, and the
    // 0.3 s that follow take it past 3 s and into the closing slide.
    Run(2.9);
    EXPECT_NEAR(door.localPosition().z, 2, 1e-4f);
    Run(0.3);
    ic::Time::setTimeScale(0); // paused during the closing slide
    Run(1.2);
    EXPECT_NEAR(door.localPosition().z, 0, 1e-4f) << "the closing slide finishes while paused";
}

TEST_F(SceneryFixture, AnEntryWhileTheDoorIsOpenSlidesItFromTheClosedPositionAndEachOpeningClosesOnce) {
    Load(DoorScene("Linear"), 2);
    ic::Transform& door = Object("Door")->transform();
    // Timeline in seconds from the first OpenDoor: the first slide ends at 1.0 and the second,
    // started at 1.5, ends at 2.5. Each then waits 3 s, so the closes run from 4.0 to 5.0 and from
    // 5.5 to 6.5. The checks fall at about 4.5 (first close halfway), 5.25 (shut), 5.85 (second
    // close under way) and 6.65 (shut for good).
    auto z = [&] { return door.localPosition().z; };
    auto* d = Find<game::DoorHori>();
    d->OpenDoor();
    Run(1.5);
    ASSERT_NEAR(z(), 2, 1e-4f);
    d->OpenDoor(); // again while open: starts over from the closed position
    Tick(6);
    // Six frames are 0.1 s of a linear 2 m slide, hence 0.2 m. Had the second opening gone on from
    // the open position, z would be near 2 or beyond.
    EXPECT_NEAR(z(), 0.2f, 0.02f);
    Run(1.0);
    EXPECT_NEAR(z(), 2, 1e-4f);
    Run(1.9); // the first opening's close, 3 s after it opened
    EXPECT_GT(z(), 0.1f);
    EXPECT_LT(z(), 1.9f);
    Run(0.75);
    EXPECT_NEAR(z(), 0, 1e-3f) << "closed by the first close";
    Run(0.6); // the second opening's own close slides again from where that opening ended
    EXPECT_GT(z(), 0.1f);
    EXPECT_LT(z(), 1.9f);
    Run(0.8);
    EXPECT_NEAR(z(), 0, 1e-3f);
    EXPECT_TRUE(game::OTween::tweens().empty());
}

TEST_F(SceneryFixture, TweenSendsStartStepsAndEndOnRealTimeAfterItsDelayInGameTime) {
    Load(R"({"objects": [{"name": "Target", "components": [{"type": "TweenProbe"}]}]})", 1);
    ic::GameObject* target = Object("Target");
    auto* probe = target->GetComponent<TweenProbe>();

    std::set<std::string> ids;
    // The form of a random (version 4) UUID: the third group starts with the version digit 4 and
    // the fourth with 8, 9, a or b, which carry the variant bits.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int i = 0; i < 50; ++i) {
        // The 100 s delay and the absence of ticks in this loop keep all 50 tweens pending, so
        // each can be looked up by its identifier and the list can be counted afterwards.
        const std::string id = game::OTween::ValueTo(target, EaseType::Linear, 0.0f, 1.0f, 1, 100, "", "", "");
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        EXPECT_EQ(game::OTween::Find(id)->id, id);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u) << "every tween has an identifier of its own";
    EXPECT_EQ(game::OTween::tweens().size(), 50u);
    for (auto* t : target->GetComponents<game::OTween>()) ic::Destroy(t);
    Tick(1);
    EXPECT_TRUE(game::OTween::tweens().empty()) << "a destroyed tween leaves the list";
    EXPECT_EQ(game::OTween::ValueTo(nullptr, EaseType::Linear, 0.0f, 1.0f, 1, 0, "Began", "Step", "Ended"), "");

    // Half a second of delay in game time: nothing while paused.
    game::OTween::ValueTo(target, EaseType::Linear, 10.0f, 20.0f, 1, 0.5f, "Began", "Step", "Ended");
    ic::Time::setTimeScale(0);
    Tick(60);
    EXPECT_TRUE(probe->messages.empty());
    ic::Time::setTimeScale(1);
    // Thirty frames are exactly the 0.5 s delay. Began goes out in the frame the delay runs out,
    // and the first Step does not come until the frame after, so the log holds a single entry.
    Tick(30);
    ASSERT_EQ(probe->messages, std::vector<std::string>{"Began"});
    ic::Time::setTimeScale(0); // the values run on real time
    Tick(30);
    // One step per frame, the first a frame after the start: 10 + 10/60 = 10.167. The thirtieth,
    // half a second into the 1 s run, carries 15.
    ASSERT_EQ(probe->values.size(), 30u);
    EXPECT_NEAR(probe->values[0], 10 + 10.0f / 60, 1e-3f);
    EXPECT_NEAR(probe->values.back(), 15, 1e-3f);
    Tick(31);
    EXPECT_FLOAT_EQ(probe->values.back(), 20) << "the last step carries the end value";
    EXPECT_EQ(probe->messages.back(), "Ended");
    EXPECT_EQ(std::count(probe->messages.begin(), probe->messages.end(), "Ended"), 1);
    const size_t sent = probe->messages.size();
    Tick(10);
    EXPECT_EQ(probe->messages.size(), sent) << "nothing after the end";
    EXPECT_EQ(target->GetComponent<game::OTween>(), nullptr);

    // Vectors go as their components; a message nobody receives is no error.
    ic::Time::setTimeScale(1);
    game::OTween::ValueTo(target, EaseType::Linear, ic::Vec3(0, 2, 4), ic::Vec3(2, 2, 0), 0.5f, 0, "Nobody",
                          "StepText", "NobodyEither");
    Tick(32);
    ASSERT_FALSE(probe->texts.empty());
    EXPECT_EQ(probe->texts.back(), "2,2,0");
    // The tween lasts 30 frames, so index 14 is the fifteenth step, at 0.25 s. Halfway from (0, 2,
    // 4) to (2, 2, 0) is (1, 2, 2).
    EXPECT_EQ(probe->texts[14], "1,2,2") << "half way";
    game::OTween::ValueTo(target, EaseType::Linear, ic::Vec2(1, 1), ic::Vec2(3, -1), 0.5f, 0, "", "StepText", "");
    Tick(32);
    EXPECT_EQ(probe->texts.back(), "3,-1");
    EXPECT_FALSE(LogHas("no handler"));
}

TEST_F(SceneryFixture, ParticleSoundPlaysOncePerFrameInWhichParticlesAreBornAndNeverOnAFallingCount) {
    Load(R"({"objects": [
      {"name": "Fire", "components": [
         {"type": "ParticleSystem", "fields": {"playOnAwake": false, "rateOverTime": 0, "startLifetime": 10}},
         {"type": "AudioSource", "fields": {"playOnAwake": false}},
         {"type": "ParticleSound", "fields": {"OnBirthSound": "sounds/whoosh.wav", "emitter": "Fire"}}]}
    ]})", 1);
    // The emitter has a rate of 0 and particles that live 10 s, so in this short test the count
    // changes just through Emit and Clear.
    auto* fire = Find<ic::ParticleSystem>();
    auto* source = Find<ic::AudioSource>();
    auto* sound = Find<game::ParticleSound>();
    ic::AudioServer& audio = ic::AudioServer::Get();
    Tick(2);
    EXPECT_FALSE(source->isPlaying()) << "nothing born, nothing heard";

    fire->Emit(10);
    Tick(1);
    EXPECT_EQ(sound->particleNum, 10);
    ASSERT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip().path, "sounds/whoosh.wav");
    // Moves the playback position on by hand. Without it the position would still be near 0, and a
    // restart could not be told from a sound that simply kept playing.
    audio.Update(0.1f);
    const float into = source->time();
    ASSERT_GT(into, 0.05f);

    fire->Emit(2); // 10 -> 12 in one frame: restarted once
    Tick(1);
    EXPECT_EQ(sound->particleNum, 12);
    // A position behind the earlier one shows that the sound started again from the beginning.
    EXPECT_LT(source->time(), into);
    audio.Update(0.1f);
    const float later = source->time();

    fire->Clear(); // a falling count plays nothing
    Tick(1);
    EXPECT_EQ(sound->particleNum, 0);
    // An unchanged position shows that the drop from 12 to 0 did not restart the sound.
    EXPECT_FLOAT_EQ(source->time(), later);
    Tick(3); // a steady count neither
    EXPECT_FLOAT_EQ(source->time(), later);
}

TEST_F(SceneryFixture, EmissiveColourDefaultsToWhiteAndShedsLightNearItsRenderer) {
    Load(R"({"objects": [
      {"name": "Sign", "position": [3, 4, 5], "scale": [2, 1, 0.2], "components": [
         {"type": "MeshRenderer", "fields": {"mesh": "Box"}}, {"type": "HDRColorChange"}]},
      {"name": "Neon", "position": [-10, 2, 0], "components": [
         {"type": "MeshRenderer", "fields": {"mesh": "Box"}},
         {"type": "HDRColorChange", "fields": {"colorStart": "#ff2080"}}]},
      {"name": "Bare", "components": [{"type": "HDRColorChange"}]}
    ]})", 1);
    auto* sign = Object("Sign")->GetComponent<ic::MeshRenderer>();
    ASSERT_TRUE(sign->drawMaterial());
    EXPECT_TRUE(sign->drawMaterial()->IsKeywordEnabled("_EMISSION"));
    const ic::Color white{1, 1, 1, 1};
    EXPECT_EQ(sign->drawMaterial()->GetColor("_EmissionColor"), white);
    EXPECT_EQ(sign->drawMaterial()->emission(), white);
    EXPECT_EQ(ic::GlobalIllumination::RendererEmissive(*sign), white);
    auto* neon = Object("Neon")->GetComponent<ic::MeshRenderer>();
    EXPECT_NEAR(neon->drawMaterial()->emission().g, 0x20 / 255.0f, 1e-3f);
    EXPECT_EQ(ic::GlobalIllumination::RegisteredCount(), 2u) << "an object without a renderer registers nothing";

    // The checks rely on the order of the list: the sign comes first and the neon second, as in
    // the scene text.
    auto lights = ic::GlobalIllumination::EmissiveLights();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_NEAR(glm::length(lights[0].position - ic::Vec3(3, 4, 5)), 0, 1e-4f);
    EXPECT_EQ(lights[0].color, white);
    EXPECT_NEAR(lights[0].range, ic::GlobalIllumination::kReachPastSize + 1, 1e-4f);
    EXPECT_NEAR(lights[1].color.r, 1, 1e-4f);

    // A hidden or destroyed renderer sheds nothing; a scene change forgets them all.
    Object("Neon")->SetActive(false);
    // Hiding the object counts at once, without a tick, and leaves the sign as the one light. The
    // destroyed sign is checked after a tick.
    EXPECT_EQ(ic::GlobalIllumination::EmissiveLights().size(), 1u);
    ic::Destroy(Object("Sign"));
    Tick(1);
    EXPECT_TRUE(ic::GlobalIllumination::EmissiveLights().empty());
}

TEST_F(SceneryFixture, EnvPlacesOneCopyOfItsTemplateAtItsWorldPose) {
    Load(R"({"objects": [
      {"name": "Roof", "position": [10, 20, 30], "rotation": [0, 90, 0], "children": [
         {"name": "Spot", "position": [1, 0, 0], "components": [
            {"type": "env", "fields": {"environment": "templates/scenery/roof_radar.json"}}]}]},
      {"name": "Empty", "components": [{"type": "env"}]}
    ]})", 2);
    std::vector<ic::GameObject*> copies;
    for (auto* r : engine_->roots())
        if (r->name == "RoofRadar") copies.push_back(r);
    // The copy is looked for among the scene's roots, so it must not hang under Spot. Empty names
    // no template and must add no copy.
    ASSERT_EQ(copies.size(), 1u);
    // Spot sits 1 m along the roof's local +X, which the 90 degree turn about Y points along world
    // -Z: (10, 20, 30) becomes (10, 20, 29). A copy placed at the local pose would land at (1, 0,
    // 0).
    EXPECT_NEAR(glm::length(copies[0]->transform().position() - ic::Vec3(10, 20, 29)), 0, 1e-4f);
    EXPECT_LT(AngleBetween(copies[0]->transform().rotation(), ic::AngleAxis(90, ic::axis::kUp)), 0.05f);
}

} // namespace
} // namespace gametest
