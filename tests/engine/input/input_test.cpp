/*
 * Feeds an Input object injected calls and hand-made SDL events, then checks the touches, keys,
 * buttons and axes it reports frame by frame. Input queues what it receives, so the tests follow a
 * fixed order: inject, call Frame(), then read. Frame() ends one frame and begins the next, and
 * beginning a frame is what applies the queued events. Fixture tests share a loaded configuration,
 * which ties named buttons and axes to keys, mouse and gamepad, so changing those bindings can
 * break assertions here. The InputBuiltins tests make their own Input to control whether and how a
 * configuration is loaded.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace ic {
namespace {

// One step at 60 frames per second. Tests of gliding axes pass their own step instead, because
// their expected values depend on the elapsed time.
constexpr float kDt = 1.0f / 60.0f;

// IC_ASSETS_DIR wins when it is set. The fallback joins IC_SOURCE_DIR to "/assets" at compile
// time, so that macro has to expand to a string literal.
std::string ShippedConfig() {
    const char* dir = std::getenv("IC_ASSETS_DIR");
    return std::string(dir ? dir : IC_SOURCE_DIR "/assets") + "/input.json";
}

// gtest builds a new fixture for each test, so held keys, live touches and axis scales never leak
// from one test into another.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pixel values expected for SDL fingers are worked out from this size: a normalised x
        // of 0.25 becomes 0.25 * 800 = 200.
        input.SetScreenSize(800, 600);
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so a missing or broken
        // configuration shows up as this one error and not as many wrong button readings.
        ASSERT_TRUE(input.LoadConfig(ShippedConfig(), &error)) << error;
        // Off by default here so that pointer tests do not add to touchCount(). Tests about the
        // mouse acting as a touch turn it on themselves.
        input.SetMouseAsTouch(false);
    }
    // Ends the current frame and starts the next one.
    void Frame(float dt = kDt) {
        // SetUp begins no frame, so the first Frame() in a test usually ends one that was never
        // begun; Input has to accept that.
        input.EndFrame();
        input.BeginFrame(dt);
    }
    // Hands the event straight to Input, past SDL's own queue, so no window or device is needed.
    void Sdl(const SDL_Event& e) { input.HandleSdlEvent(e); }

    // The default pad id 7 is shared with PadAxis and with the removal event in the stick test. No
    // device-added event is ever sent, so Input has to accept a pad it first hears of through its
    // buttons or axes.
    SDL_Event PadButton(int button, bool down, int pad = 7) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = Uint8(button);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    // The value is narrowed to Sint16, so keep it within -32768 to 32767.
    SDL_Event PadAxis(int axis, int value, int pad = 7) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = Uint8(axis);
        e.caxis.value = Sint16(value);
        return e;
    }
    // nx and ny are SDL's normalised coordinates, from 0 to 1 with y growing downwards. Input
    // reports pixels with y growing upwards.
    SDL_Event Finger(Uint32 type, SDL_FingerID finger, float nx, float ny) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        return e;
    }

    Input input;
};

// ---------------------------------------------------------------------------
// Touches

TEST_F(InputTest, TouchRunsThroughBeganMovedStationaryEnded) {
    // Injected touches keep the caller's finger id and pixel position as given, unlike SDL
    // fingers, which are renumbered and flipped.
    input.InjectTouch(3, TouchPhase::Began, 100, 200);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 3);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(100, 200));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

    input.InjectTouch(3, TouchPhase::Moved, 110, 190);
    input.InjectTouch(3, TouchPhase::Moved, 130, 160); // moves within a frame add up
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(130, 160));
    // Measured from the position reported last frame, (100, 200), and not from the intermediate
    // move: 130 - 100 = 30 and 160 - 200 = -40.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(30, -40));

    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

    input.InjectTouch(3, TouchPhase::Ended, 130, 160);
    Frame();
    // An ended touch stays in the list for one frame so that callers can see its last phase; the
    // next Frame() drops it.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);

    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, CanceledTouchIsReportedOnceThenGone) {
    input.InjectTouch(0, TouchPhase::Began, 10, 10);
    input.InjectTouch(1, TouchPhase::Began, 50, 50);
    Frame();
    input.InjectTouch(0, TouchPhase::Canceled, 12, 10);
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    // The index is not the finger id: once finger 0 is gone, finger 1 moves down to index 0.
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
}

// A touch shows one phase per frame, so a Began holds back what follows it. The Moved gets no
// frame of its own but is folded into the Ended, whose delta is (15 - 10, 25 - 20) = (5, 5).
TEST_F(InputTest, TapWithinOneFrameStillShowsEachPhase) {
    input.InjectTouch(0, TouchPhase::Began, 10, 20);
    input.InjectTouch(0, TouchPhase::Moved, 15, 25);
    input.InjectTouch(0, TouchPhase::Ended, 15, 25);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 20)) << "the landing point comes first";
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(5, 5));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

// A Moved or Ended for a finger with no live touch is dropped; it must not create one.
TEST_F(InputTest, PhasesWithoutBeganAreIgnored) {
    input.InjectTouch(4, TouchPhase::Moved, 1, 1);
    input.InjectTouch(5, TouchPhase::Ended, 1, 1);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

// SDL finger ids can be any number, so they are mapped to small ones in landing order: 9001
// becomes 0 and 42 becomes 1.
TEST_F(InputTest, SdlFingersGetSmallIdsAndBottomLeftPixels) {
    Sdl(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
    Sdl(Finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(200, 450)); // y flipped: 600 * (1 - 0.25)
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).position, Vec2(400, 0));

    Sdl(Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f));
    Frame();
    // The first Frame() reports the lifted finger as Ended and this one removes it, so id 0 is
    // free when finger 7 lands.
    Frame();
    Sdl(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    Sdl(Finger(SDL_FINGERMOTION, 42, 0.6f, 1.0f));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    // The list keeps landing order and does not sort by id: finger 42 with id 1 is now the older
    // touch and comes first.
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // (0.6 - 0.5) * 800 = 80, compared as floats because 0.6 has no exact binary form.
    EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 80);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0) << "the lowest free id is reused";
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
}

// No finger-up event is sent here, so the cancel has to come from the focus change itself. The
// touch is still listed for a frame, so callers can react to it.
TEST_F(InputTest, FocusLossCancelsTouches) {
    input.InjectTouch(0, TouchPhase::Began, 10, 10);
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Sdl(e);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, MouseActsAsOneTouchWhenEnabled) {
    input.SetMouseAsTouch(true);
    input.InjectPointer(100, 100, 0, true);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(100, 100));
    // Without the button arguments the pointer just moves and the button stays held, so the touch
    // goes on.
    input.InjectPointer(120, 90);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(20, -10));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectPointer(120, 90, 0, false);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);

    input.SetMouseAsTouch(false);
    // The earlier press was released above, so this is a new press; with the setting off it
    // reaches the mouse button but makes no touch.
    input.InjectPointer(100, 100, 0, true);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.GetMouseButton(0));
}

// SDL can also send mouse events for a finger, marked with SDL_TOUCH_MOUSEID. Counting those while
// the mouse acts as a touch would report one finger twice.
TEST_F(InputTest, MouseEventsMadeFromFingersDoNotMakeASecondTouch) {
    input.SetMouseAsTouch(true);
    Sdl(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Sdl(e);
    Frame();
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_TRUE(input.GetMouseButton(0)) << "the pointer still follows the finger";
}

// ---------------------------------------------------------------------------
// Keys, buttons and the frame boundary

TEST_F(InputTest, WentDownAndWentUpLastExactlyOneFrame) {
    // Opens a frame explicitly, so the key arrives in the middle of it and the next check can show
    // that the running frame's state does not change.
    input.BeginFrame(kDt);
    input.InjectKey("space", true);
    EXPECT_FALSE(input.GetKey("space")) << "events wait for the next frame";
    Frame();
    EXPECT_TRUE(input.GetKeyDown("space"));
    EXPECT_TRUE(input.GetKey("space"));
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    Frame();
    EXPECT_FALSE(input.GetKeyDown("space"));
    EXPECT_TRUE(input.GetKey("space"));
    EXPECT_FALSE(input.GetButtonDown("Jump"));
    EXPECT_TRUE(input.GetButton("Jump"));
    input.InjectKey("space", false);
    Frame();
    EXPECT_TRUE(input.GetKeyUp("space"));
    EXPECT_TRUE(input.GetButtonUp("Jump"));
    EXPECT_FALSE(input.GetKey("space"));
    Frame();
    EXPECT_FALSE(input.GetKeyUp("space"));
    EXPECT_FALSE(input.GetButtonUp("Jump"));
}

// Press, release and press again are spread over three frames: down, up, down. Keeping just the
// final state would hide the release and merge two presses into one.
TEST_F(InputTest, PressAndReleaseInOneFrameIsHeldForAFrame) {
    input.InjectKey("c", true);
    input.InjectKey("c", false);
    input.InjectKey("c", true);
    Frame();
    EXPECT_TRUE(input.GetKeyDown("c"));
    EXPECT_TRUE(input.GetButton("Crouch"));
    Frame();
    EXPECT_TRUE(input.GetKeyUp("c"));
    EXPECT_FALSE(input.GetButton("Crouch"));
    Frame();
    EXPECT_TRUE(input.GetKeyDown("c")) << "the second press is not lost";
}

TEST_F(InputTest, SdlKeyEventsByScancodeIgnoringRepeats) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    Sdl(e);
    Frame();
    EXPECT_TRUE(input.GetKeyDown("left shift"));
    EXPECT_TRUE(input.GetButtonDown("Sprint"));
    // The repeat flag marks the system's auto-repeat of a held key. It must not count as a new
    // press, though the key still reads as held.
    e.key.repeat = 1;
    Sdl(e);
    Frame();
    EXPECT_FALSE(input.GetKeyDown("left shift"));
    // Key names are matched without regard to case.
    EXPECT_TRUE(input.GetKey("Left Shift"));
}

// An unknown name reads as released or zero. InjectKey alone reports it, by returning false.
TEST_F(InputTest, UnknownNamesReadAsNothing) {
    EXPECT_FALSE(input.InjectKey("foo", true));
    Frame();
    EXPECT_FALSE(input.GetKey("foo"));
    EXPECT_FALSE(input.GetButton("No Such Button"));
    EXPECT_EQ(input.GetAxis("No Such Axis"), 0.0f);
}

TEST_F(InputTest, InjectedButtonsAndAxesHoldUntilChanged) {
    input.InjectButton("Fire1", true);
    input.InjectAxis("Horizontal", -0.5f);
    input.InjectButton("Scripted", true);
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    EXPECT_TRUE(input.GetButtonDown("Scripted"));
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.5f);
    // Three frames with no new injection: the held values stay, while the went-down flag is long
    // over.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(input.GetButton("Fire1"));
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.5f);
    input.InjectAxis("Horizontal", 0);
    input.InjectButton("Scripted", false);
    Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(input.GetButtonUp("Scripted"));
}

// The scale multiplies the source value: 0.25 * -2 = -0.5 for "Mouse Y" and 1 * 0.5 = 0.5 for
// "Look".
TEST_F(InputTest, AnAxisScaleTurnsEverySourceOfThatAxis) {
    // Look sensitivity and inverted look: configured and script-only axes alike, the others untouched.
    input.SetAxisScale("Mouse Y", -2);
    input.SetAxisScale("Look", 0.5f);
    input.InjectAxis("Mouse Y", 0.25f);
    input.InjectAxis("Look", 1);
    input.InjectAxis("Horizontal", 1);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), -0.5f);
    EXPECT_FLOAT_EQ(input.GetAxis("Look"), 0.5f);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    input.SetAxisScale("Mouse Y", 1);
    EXPECT_FLOAT_EQ(input.AxisScale("Mouse Y"), 1.0f);
    // There is no Frame() since the scale changed, so a new scale applies at once to the 0.25
    // still held.
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), 0.25f);
}

TEST_F(InputTest, MouseButtonsFeedNamedButtons) {
    input.InjectPointer(10, 10, 1, true);
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_TRUE(input.GetButtonDown("Fire2"));
    EXPECT_FALSE(input.GetButton("Fire1"));
}

TEST_F(InputTest, ALeftPressThatAControlClaimsLeavesTheNamedButtonsUpUntilItIsLetGo) {
    int asked = 0;
    // The callback is asked where a left press landed, and returning true keeps that press from
    // the named buttons. The returned id is what RemoveMousePressClaim needs.
    const int claim = input.AddMousePressClaim([&](Vec2 p) {
        ++asked;
        return p.x < 100; // a button on the left of the screen
    });
    auto press = [&](float x, bool down) {
        input.InjectPointer(x, 10, 0, down);
        Frame();
    };
    press(50, true);
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_TRUE(input.mousePressClaimed());
    EXPECT_FALSE(input.GetButton("Fire1")) << "the click on the button fired";
    input.InjectPointer(300, 10); // dragged off the button: the press is still the button's
    Frame();
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_EQ(asked, 1) << "asked once per press";
    // The button has to come up before the next press; otherwise there is no new press to ask the
    // claim about.
    press(300, false);
    press(300, true);
    EXPECT_TRUE(input.GetButtonDown("Fire1")) << "a press beside the button fires";
    EXPECT_EQ(asked, 2);
    press(300, false);
    // The callback captures the local counter by reference while input, a fixture member, outlives
    // this test body, so the claim must not stay registered and be called later.
    input.RemoveMousePressClaim(claim);
    press(50, true);
    EXPECT_TRUE(input.GetButtonDown("Fire1")) << "the claim is gone";
    EXPECT_EQ(asked, 2);
}

// Mouse-as-touch is off here, so the result rests on the SDL_TOUCH_MOUSEID mark alone: the raw
// mouse button follows the finger, but "Fire1" does not.
TEST_F(InputTest, ALeftButtonMadeFromAFingerPressesNoNamedButton) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Sdl(e);
    Frame();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetButton("Fire1")) << "a finger fired as if it were the mouse";
}

// ---------------------------------------------------------------------------
// Axes

TEST_F(InputTest, DpadAxisReadsExactlyMinusOneZeroOrOne) {
    Frame();
    EXPECT_EQ(input.GetAxis("Dpad down button"), 0.0f);
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    Frame();
    EXPECT_EQ(input.GetAxis("Dpad down button"), -1.0f);
    EXPECT_EQ(input.GetAxisRaw("Dpad down button"), -1.0f);
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    Frame();
    EXPECT_EQ(input.GetAxis("Dpad down button"), 0.0f);
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
    Frame();
    EXPECT_EQ(input.GetAxis("Dpad down button"), 1.0f);
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false));
    input.InjectKey("g", true); // the keyboard alternative gives the same exact value
    Frame();
    EXPECT_EQ(input.GetAxis("Dpad down button"), -1.0f);
}

// One pad button can feed several named buttons: three presses here account for five that read as
// held.
TEST_F(InputTest, PlaneButtonsFromTheGamepad) {
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true));
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_Y, true));
    Sdl(PadButton(SDL_CONTROLLER_BUTTON_X, true));
    Frame();
    EXPECT_TRUE(input.GetButton("xbox left bumper"));
    EXPECT_FALSE(input.GetButton("xbox right bumper"));
    EXPECT_TRUE(input.GetButton("xbox y button"));
    EXPECT_TRUE(input.GetButtonDown("xbox x button"));
    EXPECT_TRUE(input.GetButtonDown("hit1"));
    EXPECT_TRUE(input.GetButton("Sprint"));
}

// Of a full range of 32767, 10000 is about 0.31 and stays up, while 30000 is about 0.92 and counts
// as pressed.
TEST_F(InputTest, TriggersActAsButtonsPastHalfWay) {
    Sdl(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10000));
    Frame();
    EXPECT_FALSE(input.GetButton("Fire1"));
    Sdl(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
}

TEST_F(InputTest, SticksHaveDeadZoneAndUpIsPositive) {
    // The negative end reaches one step further than the positive one, yet full deflection must
    // still read as 1.
    Sdl(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)); // SDL: up is negative
    Sdl(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000));   // inside the dead zone
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    Sdl(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal right stick"), 1.0f);
    // The right stick also drives "Mouse X", where full deflection gives 1.5, so this axis is not
    // limited to 1.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.5f);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the instance id here, so it has to match the pad id used by the
    // events above.
    removed.cdevice.which = 7;
    Sdl(removed);
    Frame();
    // The stick was never centred, so the zero comes from the removal; otherwise a pulled-out pad
    // would leave the axis stuck at 1.
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(input.gamepadCount(), 0);
}

TEST_F(InputTest, KeyAxesGlideWithSensitivityAndGravityButRawDoesNot) {
    input.InjectKey("d", true);
    Frame(0.1f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f); // sensitivity 3 per second
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    Frame(0.5f);
    // 0.3 + 3 * 0.5 would be 1.8; the glide stops exactly at the target of 1.
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
    input.InjectKey("d", false);
    Frame(0.1f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.7f, 1e-5f); // gravity 3 per second
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    input.InjectKey("left", true); // snap: reversing starts from 0
    Frame(0.1f);
    // Snap drops the remaining 0.7 to 0 before gliding, giving -3 * 0.1 = -0.3. Without it the
    // value would be 0.7 - 0.3 = 0.4.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.3f, 1e-5f);
}

TEST_F(InputTest, MouseAxesFromMotionAndWheel) {
    input.SetScreenSize(1600, 1200, 800, 600); // high-DPI: two pixels per unit
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 100;
    m.motion.xrel = 10;
    m.motion.yrel = 5; // SDL: down is positive
    Sdl(m);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 1;
    w.wheel.y = 1;
    Sdl(w);
    Frame();
    // 10 units are 20 pixels, and at 0.1 per pixel that gives 2.0. Vertically 5 units are 10
    // pixels, flipped to -1.0.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.1f);
    // Window units become pixels before y is flipped: x = 100 * 2 and y = 1200 - 100 * 2.
    EXPECT_EQ(input.MousePosition(), Vec2(200, 1000));
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f) << "motion lasts one frame";
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST(InputBuiltins, MouseAxesExistWithoutConfiguration) {
    Input input;
    EXPECT_TRUE(input.HasAxis("Mouse X"));
    EXPECT_TRUE(input.HasAxis("Mouse Y"));
    EXPECT_TRUE(input.HasAxis("Mouse ScrollWheel"));
    // Gives the pointer a known starting point and a full frame to settle, so the next move is
    // measured from it: (30 - 10) * 0.1 = 2.0 and (0 - 10) * 0.1 = -1.0.
    input.InjectPointer(10, 10);
    input.BeginFrame(kDt);
    input.EndFrame();
    input.InjectPointer(30, 0);
    input.BeginFrame(kDt);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.0f);
}

// A failed load must leave the old bindings whole, so a bad path given at run time does not take
// the controls away.
TEST(InputBuiltins, FailedLoadKeepsThePreviousConfiguration) {
    Input input;
    ASSERT_TRUE(input.LoadConfig(ShippedConfig()));
    std::string error;
    EXPECT_FALSE(input.LoadConfig("/nonexistent.json", &error));
    EXPECT_TRUE(input.HasButton("Jump"));
}

} // namespace
} // namespace ic
