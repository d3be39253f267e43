// The mobile first-person controls on a small scene: a body with the
// first-person controller, gun handler and a rifle, the two touch zones, the
// zoom slider, the bullet readout and the no-bullets notice; driven through the
// engine's input as a player's fingers, keys and buttons would.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_subsystem.h"
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "engine/ui/ui.h"
#include "game/input/fps_input_controller_mobile.h"
#include "packages/joystick/virtual_input.h"
#include "game/register.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using game::FPSInputControllerMobile;
using ic::Input;
using ic::TouchPhase;

// Matches the canvas's referenceResolution and the AreaTouch values in the scene: a 300 by 300
// BottomRight zone with no offset starts at 1280 - 300 = 980 and 720 - 300 = 420. Changing the
// size moves the zones away from the points the tests touch.
constexpr int kW = 1280, kH = 720;

// Shoot zone: GUI x 980..1280, y 420..720 (bottom right). Zoom zone: GUI x 1080..1280, y 0..200 (top right).
const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [50, 1, 50], "components": [{"type": "BoxCollider"}]},
  {"name": "Body", "tag": "Player", "position": [0, 1.1, 0], "components": [
    {"type": "CharacterController", "fields": {"center": [0, 0, 0], "height": 1.8, "radius": 0.4}},
    {"type": "CharacterMotor"},
    {"type": "FirstPersonController", "fields": {"view": "Body/View"}},
    {"type": "GunHandler", "fields": {"currentGun": "Body/View/Rifle"}},
    {"type": "FPSInputControllerMobile", "fields": {
      "touchShoot": {"Position": "BottomRight", "ButtonArea": [0, 0, 300, 300], "AreaTouch": [980, 420, 300, 300]},
      "touchZoom": {"Position": "TopRight", "ButtonArea": [0, 0, 200, 200], "AreaTouch": [1080, 0, 200, 200]},
      "slider": "Canvas/Zoom", "bulletButton": "Controls", "NoBullet": "Canvas/NoBullet",
      "showBullet": "Canvas/Bullets"}}],
   "children": [{"name": "View", "position": [0, 0.7, 0], "components": [{"type": "Camera"}], "children": [
     {"name": "Rifle", "position": [0.3, -0.2, 0.6], "components": [
       {"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/bullet.json", "fireInterval": 0.1,
                                             "ammo": 200, "ammoMax": 200}},
       {"type": "Gun", "fields": {"launcher": "Body/View/Rifle", "camera": "Body/View",
                                  "zoomFieldOfViews": [50, 45, 40, 35, 30, 25, 20, 15, 10, 5]}}]}]}]},
  {"name": "Controls", "components": [
    {"type": "TouchButton", "enabled": false, "fields": {"buttonName": "Fire1", "area": [0.45, 0, 0.1, 0.1]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
    {"name": "Zoom", "components": [{"type": "UIRect"}, {"type": "Slider", "fields": {
      "minValue": -1, "maxValue": 9, "value": 0,
      "onValueChanged": [{"target": "Body", "component": "FPSInputControllerMobile", "handler": "changeZoom"}]}}]},
    {"name": "Bullets", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "?"}}]},
    {"name": "NoBullet", "active": false, "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "NO BULLETS"}}]}]}
]})";

// Each test gets its own engine and scene, but Input::Get() and the static bulletCount outlive
// both, so SetUp and TearDown put them back. Tests inject input first and then tick, because the
// controls read it during a frame.
class FpsInput : public ::testing::Test {
  protected:
    // The order matters: types are registered before the scene text names them, and the screen
    // size is set before loading because the zones are placed from it.
    void SetUp() override {
        ic::Log::SetStderrLevel(ic::LogLevel::Error);
        ic::Log::ClearLines();
        ic::Assets::SetRoot(IC_SOURCE_DIR "/assets");
        engine_ = std::make_unique<ic::Engine>();
        ic::RegisterPhysicsTypes();
        ic::RegisterRenderTypes();
        ic::ui::RegisterUITypes();
        game::RegisterGameTypes();
        engine_->AddSubsystem(std::make_unique<ic::PhysicsSubsystem>(ic::PhysicsSettings()));
        auto* input = engine_->AddSubsystem(std::make_unique<ic::InputSubsystem>(*engine_));
        std::string error;
        ASSERT_TRUE(input->Init(ic::InputSystemDesc{.gamepads = false}, error)) << error;
        in().SetMouseAsTouch(false);
        in().SetScreenSize(kW, kH);
        engine_->AddSubsystem(std::make_unique<ic::ui::UISubsystem>(*engine_));
        FPSInputControllerMobile::bulletCount = 0;
        ASSERT_TRUE(engine_->LoadSceneFromText(kScene, "Test", error)) << error;
        // Lets the scene's components start before a test looks at them; the first test counts on
        // the zoom slider being hidden by now.
        Tick(2);
        ctl_ = engine_->FindObjectOfType<FPSInputControllerMobile>();
        gun_ = engine_->FindObjectOfType<fps::Gun>();
        ASSERT_TRUE(ctl_ && gun_);
    }
    // Injected input is dropped and ticked through while the engine still exists, so no held
    // finger, button or axis reaches the next test.
    void TearDown() override {
        in().ClearInjected();
        Tick(2);
        engine_.reset();
        FPSInputControllerMobile::bulletCount = 0;
    }
    static Input& in() { return Input::Get(); }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Tick(1.0f / 60);
    }
    // Adding half a frame rounds to the nearest whole frame, so a product just under a whole
    // number loses none: 1.9 s gives 114 frames and 0.2 s gives 12.
    void Run(float seconds) { Tick(int(seconds * 60 + 0.5f)); }
    // Takes GUI points with y down and flips them for the input, whose y goes up: GUI y 600 is
    // injected as 720 - 600 = 120.
    static void At(int finger, TouchPhase phase, float guiX, float guiY) {
        in().InjectTouch(finger, phase, guiX, float(kH) - guiY);
    }
    // Holds the button for one frame and returns with the release injected but not yet ticked, so
    // the checks that follow see the state right after the press. Tests pressing the same button
    // twice tick in between, so the release is taken in first.
    void Press(const std::string& button) {
        in().InjectButton(button, true);
        Tick();
        in().InjectButton(button, false);
    }
    // Finds inactive objects too, which the checks on the hidden notice need. An unknown path
    // gives null, and callers use the result unchecked, so a path must match kScene exactly.
    ic::GameObject* Obj(const std::string& path) {
        for (ic::GameObject* o : engine_->allObjects())
            if (o->transform().path() == path) return o;
        return nullptr;
    }
    bool Shown(const std::string& path) { return Obj(path)->activeSelf(); }
    static int LogCount(const std::string& line) {
        int n = 0;
        for (auto& l : ic::Log::Lines()) n += l.find(line) != std::string::npos;
        return n;
    }

    std::unique_ptr<ic::Engine> engine_;
    // Both point into the loaded scene, which the engine owns, so they are good only until
    // TearDown resets it.
    FPSInputControllerMobile* ctl_ = nullptr;
    fps::Gun* gun_ = nullptr;
};

TEST_F(FpsInput, Fire1WithNoRoundsShowsTheNoticeForTwoSecondsAndFiresNothing) {
    EXPECT_EQ(ctl_->showBullet->text, "0");
    EXPECT_FALSE(Shown("Canvas/Zoom")); // hidden at start-up
    Press("Fire1");
    EXPECT_EQ(LogCount("Dont shoot "), 1);
    EXPECT_EQ(gun_->shotCount(), 0);
    EXPECT_TRUE(Shown("Canvas/NoBullet"));
    EXPECT_FALSE(Shown("Canvas/Bullets"));
    // The two runs bracket the two seconds: 114 frames after the press the notice is still up, and
    // 12 more bring it to 2.1 s, when it must be gone.
    Run(1.9f);
    EXPECT_TRUE(Shown("Canvas/NoBullet"));
    Run(0.2f);
    EXPECT_FALSE(Shown("Canvas/NoBullet"));
    EXPECT_FALSE(Shown("Canvas/Bullets")); // stays hidden until the scene reloads
    EXPECT_EQ(FPSInputControllerMobile::bulletCount, 0);
}

TEST_F(FpsInput, Fire1WithRoundsShootsAndTheReadoutFollows) {
    FPSInputControllerMobile::bulletCount = 3;
    Press("Fire1");
    EXPECT_EQ(gun_->shotCount(), 1);
    EXPECT_EQ(FPSInputControllerMobile::bulletCount, 2);
    EXPECT_EQ(ctl_->showBullet->text, "2");
    // A semi-automatic gun's shot spends none of the shared rounds.
    gun_->semiAutomatic = true;
    // Outlasts the rifle's 0.1 s fire interval, which would otherwise hold back the second shot,
    // and lets the release of Fire1 through.
    Run(0.2f);
    Press("Fire1");
    EXPECT_EQ(gun_->shotCount(), 2);
    EXPECT_EQ(FPSInputControllerMobile::bulletCount, 2);
}

TEST_F(FpsInput, ARestingFingerInTheShootZoneFiresPastZeroAndASlidingOneDoesNot) {
    FPSInputControllerMobile::bulletCount = 1;
    const std::string readout = ctl_->showBullet->text;
    At(0, TouchPhase::Began, 1100, 600);
    Run(0.5f); // landing, then resting: one shot per 0.1 s fire interval
    const int shots = gun_->shotCount();
    // Half a second at one shot per 0.1 s makes about five shots; asking for four leaves room for
    // the interval falling between frames. Five shots would take the count from 1 to -4.
    EXPECT_GE(shots, 4);
    EXPECT_EQ(FPSInputControllerMobile::bulletCount, 1 - shots); // below zero, unchecked
    EXPECT_EQ(ctl_->showBullet->text, readout); // the zone does not refresh the readout
    // Sliding inside the zone: Moved every frame, no press.
    for (int i = 0; i < 30; ++i) {
        // Goes from x 1000 to 1116, inside the zone's 980 to 1280 throughout, so it is the Moved
        // phase and not the place that stops the firing.
        At(0, TouchPhase::Moved, 1000 + float(i) * 4, 600);
        Tick();
    }
    EXPECT_EQ(gun_->shotCount(), shots);
}

TEST_F(FpsInput, LiftingAFingerInTheZoomZoneTogglesAndOutsideDoesNothing) {
    struct Case {
        float liftX, liftY;
        bool toggles;
    } cases[] = {{1180, 100, true}, {1180, 300, false}, {600, 100, false}};
    // The cases share one scene: the first lift leaves the zoom on, so the other two show that
    // lifting outside does not switch it off either. Every finger lands inside; only the place of
    // the lift differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.liftX << ", " << c.liftY);
        const bool before = ctl_->zoom;
        At(0, TouchPhase::Began, 1180, 100);
        Tick();
        At(0, TouchPhase::Moved, c.liftX, c.liftY);
        Tick();
        At(0, TouchPhase::Ended, c.liftX, c.liftY);
        Tick();
        EXPECT_EQ(ctl_->zoom, c.toggles ? !before : before);
        EXPECT_EQ(gun_->zoomed, ctl_->zoom);
        EXPECT_EQ(Shown("Canvas/Zoom"), ctl_->zoom);
        Tick(2);
    }
}

TEST_F(FpsInput, Fire2TogglesTheZoomAtOnceAndTheSliderFollowsNextFrame) {
    const float normal = engine_->FindObjectOfType<ic::Camera>()->fieldOfView;
    Press("Fire2");
    EXPECT_TRUE(ctl_->zoom);
    EXPECT_TRUE(gun_->zoomed);
    // The first entry of the gun's zoomFieldOfViews, for zoom level 0.
    EXPECT_FLOAT_EQ(engine_->FindObjectOfType<ic::Camera>()->fieldOfView, 50);
    EXPECT_FALSE(Shown("Canvas/Zoom"));
    Tick();
    EXPECT_TRUE(Shown("Canvas/Zoom"));
    Press("Fire2");
    EXPECT_FALSE(ctl_->zoom);
    EXPECT_FLOAT_EQ(engine_->FindObjectOfType<ic::Camera>()->fieldOfView, normal);
    Tick();
    EXPECT_FALSE(Shown("Canvas/Zoom"));
}

TEST_F(FpsInput, TheSliderStepsTheZoomByWholeValues) {
    auto* slider = Obj("Canvas/Zoom")->GetComponent<ic::ui::Slider>();
    gun_->zoomLevel = 5;
    struct Case {
        float value;
        int level, lastvalue;
    } cases[] = {{3.7f, 8, 3}, {1.2f, 6, 1}, {-0.5f, 5, 0}, {0.9f, 5, 0}};
    for (const Case& c : cases) {
        // Calls changeZoom through onValueChanged at once, without a tick. The level moves by the
        // change in the whole part: 3.7 gives 5 + 3 = 8, then 1.2 gives 8 - 2 = 6. The fraction is
        // cut toward zero, so -0.5 counts as 0 and not -1, and 0.9 after it changes nothing.
        slider->setValue(c.value);
        EXPECT_EQ(gun_->zoomLevel, c.level) << c.value;
        EXPECT_EQ(ctl_->lastvalue, c.lastvalue) << c.value;
    }
}

TEST_F(FpsInput, OnlyThePlatformJumpButtonJumps) {
    auto* motor = engine_->FindObjectOfType<fps::FirstPersonController>();
    // Rounds are at hand, so the zone and Fire1 really fire here rather than run into the empty
    // count.
    FPSInputControllerMobile::bulletCount = 5;
    At(0, TouchPhase::Began, 1100, 600); // shoot zone
    Tick();
    Press("Fire1");
    Press("Fire2");
    EXPECT_FALSE(motor->jumpInput());
    in().InjectButton("Jump", true);
    Tick();
    EXPECT_TRUE(motor->jumpInput());
    Tick(5);
    EXPECT_TRUE(motor->jumpInput()); // while held
    // The body is placed at 1.1 and, being 1.8 high over ground whose top is at 0, rests near 0.9,
    // so only a jump takes it past 1.15.
    EXPECT_GT(Obj("Body")->transform().position().y, 1.15f); // it left the ground
    in().InjectButton("Jump", false);
    Tick();
    EXPECT_FALSE(motor->jumpInput());
}

TEST_F(FpsInput, TheLookTurnsTheBodyAndPitchesTheViewAndTheMoveFollowsTheHeading) {
    ic::Transform& body = Obj("Body")->transform();
    in().InjectAxis("Mouse X", 1); // look units this frame: lookSensitivity (2) degrees each
    in().InjectAxis("Mouse Y", 1);
    Tick();
    in().InjectAxis("Mouse X", 0);
    in().InjectAxis("Mouse Y", 0);
    Tick();
    EXPECT_NEAR(body.eulerAngles().y, 2, 1e-3);
    // Euler angles wrap, so 2 degrees up reads as 360 - 2 = 358 here, while pitch() keeps the sign
    // and gives -2.
    EXPECT_NEAR(Obj("Body/View")->transform().localEulerAngles().x, 358, 1e-3); // looking up 2 degrees
    EXPECT_NEAR(engine_->FindObjectOfType<fps::FirstPersonController>()->pitch(), -2, 1e-3);
    // Turned to face +X, "forward" walks along +X.
    body.setEulerAngles(ic::Vec3{0, 90, 0});
    const ic::Vec3 from = body.position();
    in().InjectAxis("Vertical", 1);
    Run(0.5f);
    in().InjectAxis("Vertical", 0);
    Tick();
    const ic::Vec3 moved = body.position() - from;
    // The full distance would be 2.5 m; the lower bound leaves some slack.
    EXPECT_GT(moved.x, 2.0f); // 5 m/s for half a second
    EXPECT_NEAR(moved.z, 0, 0.05f);
}

TEST_F(FpsInput, ActiveButtonSwitchesTheOnScreenFireButtonOn) {
    auto* button = Obj("Controls")->GetComponent<joystick::TouchButton>();
    EXPECT_FALSE(button->enabled());
    // Calls the handler by name, the way the slider's event in the scene names changeZoom. It
    // takes effect without a tick.
    ic::CallHandler(*ctl_, "ActiveButton");
    EXPECT_TRUE(button->enabled());
}

} // namespace
