// In-process tables: the strike values the hit buttons write, presses in
// frames without a physics step, the on-screen controls against the platform's
// bindings, the orbit camera's angle clamp and the weapon cycle.
#include "engine/animation/animation_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input_subsystem.h"
#include "game/player/camera_controll.h"
#include "game/player/melee_weapon_handler.h"
#include "game/player/weaponswitch.h"
#include "packages/joystick/virtual_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace game {
void RegisterPlayerTypes();
}

namespace {

using namespace ic;

// Records what the virtual input answers during each frame's Update.
struct VirtualProbe : Behaviour {
    float horizontal = 0;
    bool jumpDown = false, jumpHeld = false;
    int jumpDowns = 0;
    void Update() override {
        horizontal = joystick::VirtualInput::GetAxis("Horizontal");
        jumpDown = joystick::VirtualInput::GetButtonDown("Jump");
        jumpHeld = joystick::VirtualInput::GetButton("Jump");
        jumpDowns += jumpDown;
    }
};

class PlayerUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        RegisterAnimationTypes();
        game::RegisterPlayerTypes();
        Registry::Get().Component<VirtualProbe>("VirtualProbe");
        engine_ = std::make_unique<Engine>();
        auto* input = engine_->AddSubsystem(std::make_unique<InputSubsystem>(*engine_));
        std::string error;
        ASSERT_TRUE(input->Init(InputSystemDesc{.gamepads = false}, error)) << error;
        Input::Get().SetMouseAsTouch(false);
        engine_->AddSubsystem(std::make_unique<AnimationSubsystem>());
    }
    void TearDown() override {
        Input::Get().ClearInjected();
        Tick(2);
        engine_.reset();
    }
    void Load(const std::string& objects) {
        std::string error;
        ASSERT_TRUE(engine_->LoadSceneFromText("{\"objects\": [" + objects + "]}", "Test", error)) << error;
    }
    void Tick(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) engine_->Tick(dt);
    }
    std::unique_ptr<Engine> engine_;
};

std::string Striker(int totalHitType, const std::string& hitStates = "[]") {
    return R"({"name": "Robot", "components": [
        {"type": "Animator", "fields": {"controller": "animation/robot.controller.json"}},
        {"type": "MeleeWeaponHandler", "fields": {"TotalHitType": )" +
           std::to_string(totalHitType) + R"(, "HitStateNames": )" + hitStates + "}}]}";
}

TEST_F(PlayerUnit, HitButtonsWriteTheirAttackValuesAndTheValueClearsAfterAFifthOfASecond) {
    struct Case {
        const char* name;
        int totalHitType;
        std::vector<std::string> buttons; // pressed in the same frame
        std::set<int> values;             // every value seen over the presses
        std::string hitStates = "[]";
    };
    const Case cases[] = {
        {"hit2 draws 1..3", 3, {"hit2"}, {1, 2, 3}},
        {"hit1 is TotalHitType + 1", 3, {"hit1"}, {4}},
        {"hit3 throws", 3, {"hit3"}, {6}},
        {"hit2 wins over hit1", 3, {"hit1", "hit2"}, {1, 2, 3}},
        {"hit1 wins over hit3", 3, {"hit3", "hit1"}, {4}},
        {"no random hits", 0, {"hit2"}, {1}},
        {"negative count", -2, {"hit2"}, {1}},
        {"blocked in a listed state", 3, {"hit1"}, {0}, R"(["Grounded", "Melee 1"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::Seed(11);
        Load(Striker(c.totalHitType, c.hitStates));
        Tick(3);
        auto* anim = engine_->FindObjectOfType<Animator>();
        ASSERT_NE(anim, nullptr);
        std::set<int> seen;
        for (int press = 0; press < 24; ++press) {
            anim->Play("Grounded", 0, 0);
            for (auto& b : c.buttons) Input::Get().InjectButton(b, true);
            Tick(2);
            seen.insert(anim->GetInteger("Attack"));
            for (auto& b : c.buttons) Input::Get().InjectButton(b, false);
            Tick(15); // 0.25 s
            EXPECT_EQ(anim->GetInteger("Attack"), 0);
        }
        EXPECT_EQ(seen, c.values);
    }
}

TEST_F(PlayerUnit, AStrikePressInAFrameWithoutAPhysicsStepIsKeptForTheNextStep) {
    Load(Striker(3));
    Tick(3, 1.0f / 120);
    auto* anim = engine_->FindObjectOfType<Animator>();
    // At 120 frames per second every other frame has no physics step; press
    // for exactly one frame, in each phase.
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase);
        Tick(phase + 1, 1.0f / 120);
        Input::Get().InjectButton("hit1", true);
        Tick(1, 1.0f / 120);
        Input::Get().InjectButton("hit1", false);
        Tick(3, 1.0f / 120);
        EXPECT_EQ(anim->GetInteger("Attack"), 4);
        Tick(40, 1.0f / 120);
        EXPECT_EQ(anim->GetInteger("Attack"), 0);
    }
}

TEST_F(PlayerUnit, OnScreenControlsWinWhileTouchedAndThePlatformBindingsAnswerOtherwise) {
    // Screen 1280 x 720: stick in the lower-left 40 % x 65 %, full deflection at
    // 0.12 of the height (86.4 px); the "Jump" button lower right.
    Load(R"({"name": "Controls", "components": [
              {"type": "Joystick", "fields": {"area": [0, 0, 0.4, 0.65], "radius": 0.12}},
              {"type": "TouchButton", "fields": {"buttonName": "Jump", "area": [0.8, 0, 0.2, 0.3]}},
              {"type": "VirtualProbe"}]})");
    auto* probe = engine_->FindObjectOfType<VirtualProbe>();
    Input& in = Input::Get();
    in.InjectAxis("Horizontal", -1); // a key held on the platform side
    Tick(2);
    EXPECT_FLOAT_EQ(probe->horizontal, -1);

    in.InjectTouch(0, TouchPhase::Began, 200, 200);
    Tick();
    in.InjectTouch(0, TouchPhase::Moved, 200 + 43.2f, 200);
    Tick();
    EXPECT_NEAR(probe->horizontal, 0.5f, 1e-3f);
    in.InjectTouch(0, TouchPhase::Moved, 200 + 400, 200); // past the rim: clamped
    Tick();
    EXPECT_NEAR(probe->horizontal, 1.0f, 1e-3f);
    in.InjectTouch(0, TouchPhase::Ended, 600, 200);
    Tick(2);
    EXPECT_FLOAT_EQ(probe->horizontal, -1);

    // A finger on the button: down in one frame, held while it stays.
    in.InjectTouch(1, TouchPhase::Began, 1150, 100);
    Tick();
    EXPECT_TRUE(probe->jumpDown);
    EXPECT_TRUE(probe->jumpHeld);
    in.InjectTouch(1, TouchPhase::Stationary, 1150, 100);
    Tick();
    EXPECT_FALSE(probe->jumpDown);
    EXPECT_TRUE(probe->jumpHeld);
    in.InjectTouch(1, TouchPhase::Ended, 1150, 100);
    Tick(2);
    EXPECT_FALSE(probe->jumpHeld);
    // A finger that lands elsewhere and slides onto the button is not a press.
    in.InjectTouch(2, TouchPhase::Began, 700, 600);
    Tick();
    in.InjectTouch(2, TouchPhase::Moved, 1150, 100);
    Tick();
    EXPECT_FALSE(probe->jumpHeld);
    in.InjectTouch(2, TouchPhase::Ended, 1150, 100);
    Tick(2);
    // The keyboard binding of the same name still works.
    in.InjectKey("space", true);
    Tick();
    EXPECT_TRUE(probe->jumpDown);
    in.InjectKey("space", false);
    Tick(2);
    EXPECT_EQ(probe->jumpDowns, 2);
}

TEST(CameraControllClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {350, 20, 80, 80},    // a camera pitched 10 degrees up reads 350
        {10, 20, 80, 20},     {45, 20, 80, 45},      {-370, -90, 90, -10},
        {370, -90, 90, 10},   {-800, -1000, 1000, -440}, {800, -1000, 1000, 440},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::CameraControll::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
}

// A shake moves the camera within its amplitude, dies out within 1/decay
// seconds to exactly no offset, and a pile of hits does not exceed full strength.
TEST(CameraShake, StaysWithinItsAmplitudeAndDecaysToNothing) {
    game::CameraShake shake;
    EXPECT_EQ(shake.Step(0.016f), ic::Vec3(0.0f)); // nothing added: still
    for (int i = 0; i < 5; ++i) shake.Add(0.5f);
    EXPECT_FLOAT_EQ(shake.strength(), 1.0f);
    float largest = 0;
    float last = shake.strength();
    const int frames = int(std::ceil(1.0f / shake.decay / 0.016f)) + 1;
    for (int i = 0; i < frames; ++i) {
        const ic::Vec3 o = shake.Step(0.016f);
        EXPECT_LE(glm::length(o), shake.amplitude * 1.0001f) << i;
        EXPECT_EQ(o.z, 0) << i;
        EXPECT_LT(shake.strength(), last + 1e-6f) << i; // never grows by itself
        last = shake.strength();
        largest = std::max(largest, glm::length(o));
    }
    EXPECT_GT(largest, shake.amplitude * 0.2f); // it did shake
    EXPECT_EQ(shake.strength(), 0);
    EXPECT_EQ(shake.Step(0.016f), ic::Vec3(0.0f));
    shake.Add(-1);
    shake.Add(std::nanf(""));
    EXPECT_EQ(shake.strength(), 0);
}

TEST_F(PlayerUnit, WeaponCycleShowsExactlyOneOfTheFirstSix) {
    std::string objects = R"({"name": "Rack", "components": [{"type": "weaponswitch", "fields": {"weapons": [)";
    for (int i = 0; i < 7; ++i) objects += std::string(i ? ", " : "") + "\"Rack/W" + std::to_string(i) + "\"";
    objects += R"(]}}], "children": [)";
    for (int i = 0; i < 7; ++i)
        objects += std::string(i ? ", " : "") + R"({"name": "W)" + std::to_string(i) + R"(", "active": )" +
                   (i == 6 ? "true" : "false") + "}";
    objects += "]}";
    Load(objects);
    Tick();
    auto* sw = engine_->FindObjectOfType<game::weaponswitch>();
    auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < 7; ++i)
            if (sw->weapons[i]->activeSelf()) out.push_back(i);
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 6})) << "start-up shows weapon 0 and leaves the others";
    const int expected[] = {1, 2, 3, 4, 5, 0, 1, 2};
    for (int press : expected) {
        sw->weaponswitcher();
        EXPECT_EQ(shown(), (std::vector<int>{press, 6})) << "entry 6 takes no part";
    }
}

TEST_F(PlayerUnit, AWeaponCycleOfFewerThanSixGoesRoundTheEntriesItHas) {
    // The robot's rack: four weapons, cycled in step with its four launchers.
    Load(R"({"name": "Rack", "components": [{"type": "weaponswitch", "fields": {"weapons": ["Rack/A", "Rack/B", "Rack/C", "Rack/D"]}}],
             "children": [{"name": "A", "active": false}, {"name": "B"}, {"name": "C"}, {"name": "D"}]})");
    Tick();
    auto* sw = engine_->FindObjectOfType<game::weaponswitch>();
    const int expected[] = {1, 2, 3, 0, 1, 2, 3, 0, 1};
    for (int press : expected) {
        sw->weaponswitcher();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(sw->weapons[k]->activeSelf(), k == press) << press << " " << k;
    }
    // An empty list does nothing.
    sw->weapons.clear();
    sw->weaponswitcher();
    EXPECT_EQ(sw->i, 2);
}

} // namespace
