// Touch zones on the engine's input: anchoring, the inside test, presses,
// releases, directions and drags, frame by frame as fingers land, move, rest
// and lift. Positions below are in touch pixels (origin bottom-left) unless
// named GUI.
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/input/touch_screen_val1.h"

#include <gtest/gtest.h>

namespace {

using game::TouchPosition;
using game::TouchScreenVal1;
using ic::Input;
using ic::TouchPhase;

constexpr int kW = 1280, kH = 720;

class TouchZone : public ::testing::Test {
  protected:
    void SetUp() override {
        ic::Log::SetStderrLevel(ic::LogLevel::Error);
        in().SetMouseAsTouch(false);
        in().SetScreenSize(kW, kH);
        Frame(); // a clean frame
    }
    void TearDown() override {
        in().ClearInjected();
        Frame();
        Frame();
    }
    static Input& in() { return Input::Get(); }
    // Ends the previous frame and opens the next one, with what was injected.
    static void Frame() {
        in().EndFrame();
        in().BeginFrame(1.0f / 60);
    }
    // A touch at a GUI point (origin top-left).
    static void At(int finger, TouchPhase phase, float guiX, float guiY) {
        in().InjectTouch(finger, phase, guiX, float(kH) - guiY);
    }
    // A zone covering GUI x 100..300, y 400..600.
    static TouchScreenVal1 Zone() { return TouchScreenVal1(ic::Rect{100, 400, 200, 200}, TouchPosition::TopLeft); }
};

TEST(TouchZoneAnchor, EveryPositionPlacesTheZoneFromItsOffset) {
    // An odd screen: the halves are the integers 540 and 360.
    Input::Get().SetScreenSize(1081, 721);
    const ic::Rect r{10, 20, 200, 100};
    struct Case {
        TouchPosition pos;
        float x, y;
    } cases[] = {
        {TouchPosition::Top, 10 + 540 - 100, 20},
        {TouchPosition::Middle, 10 + 540 - 100, 20 + 360 - 50},
        {TouchPosition::Bottom, 10 + 540 - 100, 721 - 100 + 20},
        {TouchPosition::TopLeft, 10, 20},
        {TouchPosition::TopRight, 1081 - 200 + 10, 20},
        {TouchPosition::MiddleLeft, 10, 20 + 360 - 50},
        {TouchPosition::MiddleRight, 1081 - 200 + 10, 20 + 360 - 50},
        {TouchPosition::BottomLeft, 10, 721 - 100 + 20},
        {TouchPosition::BottomRight, 1081 - 200 + 10, 721 - 100 + 20},
    };
    for (const Case& c : cases) {
        TouchScreenVal1 z(r, c.pos);
        SCOPED_TRACE(int(c.pos));
        EXPECT_FLOAT_EQ(z.AreaTouch.x, c.x);
        EXPECT_FLOAT_EQ(z.AreaTouch.y, c.y);
        EXPECT_FLOAT_EQ(z.AreaTouch.width, 200);
        EXPECT_FLOAT_EQ(z.AreaTouch.height, 100);
        EXPECT_FLOAT_EQ(z.buttonPositionInitial.x, c.x + 100);
        EXPECT_FLOAT_EQ(z.buttonPositionInitial.y, c.y + 50);
    }
    // The worked case: a Top zone 200 wide on a screen 1081 wide starts at 440.
    EXPECT_FLOAT_EQ(TouchScreenVal1(ic::Rect{0, 0, 200, 50}, TouchPosition::Top).AreaTouch.x, 440);
    // A negative offset moves a right or bottom zone inwards.
    TouchScreenVal1 in(ic::Rect{-30, -40, 200, 100}, TouchPosition::BottomRight);
    EXPECT_FLOAT_EQ(in.AreaTouch.x, 1081 - 200 - 30);
    EXPECT_FLOAT_EQ(in.AreaTouch.y, 721 - 100 - 40);

    // A value outside the nine keeps the stored rectangle; the knob rests at its centre.
    TouchScreenVal1 odd;
    odd.Position = static_cast<TouchPosition>(9);
    odd.AreaTouch = ic::Rect{5, 6, 40, 20};
    odd.ButtonArea = r;
    odd.Initial();
    EXPECT_FLOAT_EQ(odd.AreaTouch.x, 5);
    EXPECT_FLOAT_EQ(odd.AreaTouch.y, 6);
    EXPECT_FLOAT_EQ(odd.buttonPositionInitial.x, 25);
    EXPECT_FLOAT_EQ(odd.buttonPositionInitial.y, 16);
    Input::Get().SetScreenSize(kW, kH);
}

TEST_F(TouchZone, EveryEdgeIsInsideAndAPixelBeyondIsNot) {
    TouchScreenVal1 z = Zone();
    struct Case {
        float gx, gy;
        bool inside;
    } cases[] = {{100, 400, true},  {300, 400, true},  {100, 600, true},  {300, 600, true}, {200, 500, true},
                 {99, 500, false},  {301, 500, false}, {200, 399, false}, {200, 601, false}};
    for (const Case& c : cases)
        EXPECT_EQ(z.Inside(ic::Vec2{c.gx, float(kH) - c.gy}), c.inside) << c.gx << ", " << c.gy;
    // The press sees a finger landing on the corner.
    At(0, TouchPhase::Began, 300, 600);
    Frame();
    EXPECT_TRUE(z.OnTouchPress());
}

TEST_F(TouchZone, NoTouchesAnswerNothingAndLeaveThePressedFlag) {
    TouchScreenVal1 z = Zone();
    z.IsPressed = true;
    z.buttonPosition = {1, 1};
    EXPECT_FALSE(z.OnTouchPress());
    EXPECT_FALSE(z.OnTouchRelease());
    EXPECT_EQ(z.OnTouchDirection(false), ic::Vec2(0, 0));
    EXPECT_EQ(z.OnDragDirection(true), ic::Vec2(0, 0));
    EXPECT_EQ(z.buttonPosition, z.buttonPositionInitial);
    EXPECT_TRUE(z.IsPressed);
}

TEST_F(TouchZone, OnlyALandingOrRestingFingerInsidePresses) {
    struct Case {
        TouchPhase phase;
        float gx;
        bool pressed;
    } cases[] = {{TouchPhase::Began, 200, true},     {TouchPhase::Stationary, 200, true},
                 {TouchPhase::Moved, 200, false},    {TouchPhase::Ended, 200, false},
                 {TouchPhase::Canceled, 200, false}, {TouchPhase::Began, 600, false},
                 {TouchPhase::Stationary, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ic::TouchPhaseName(c.phase));
        in().ClearInjected();
        Frame();
        Frame();
        TouchScreenVal1 z = Zone();
        // The finger lands first (elsewhere unless it lands for the case), then takes the case's phase there.
        if (c.phase != TouchPhase::Began) {
            At(0, TouchPhase::Began, c.phase == TouchPhase::Moved ? 150 : c.gx, 500);
            Frame();
        }
        At(0, c.phase, c.gx, 500);
        Frame();
        ASSERT_EQ(in().touchCount(), 1);
        ASSERT_EQ(in().GetTouch(0).phase, c.phase);
        EXPECT_EQ(z.OnTouchPress(), c.pressed);
        EXPECT_EQ(z.IsPressed, c.pressed);
    }
}

TEST_F(TouchZone, APressWithASecondFingerMovingElsewhereTakesTheLaterFingersFlag) {
    TouchScreenVal1 z = Zone();
    At(0, TouchPhase::Began, 200, 500); // resting inside
    At(1, TouchPhase::Began, 800, 300); // moving elsewhere
    Frame();
    At(1, TouchPhase::Moved, 850, 300);
    Frame();
    ASSERT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);
    ASSERT_EQ(in().GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_TRUE(z.OnTouchPress());
    EXPECT_FALSE(z.IsPressed); // the moving finger comes later
}

TEST_F(TouchZone, AReleaseCountsOnlyInTheFrameTheFingerLiftsInside) {
    TouchScreenVal1 z = Zone();
    At(0, TouchPhase::Began, 200, 500);
    Frame();
    EXPECT_FALSE(z.OnTouchRelease());
    Frame();
    EXPECT_FALSE(z.OnTouchRelease());
    At(0, TouchPhase::Ended, 200, 500);
    Frame();
    EXPECT_TRUE(z.OnTouchRelease());
    EXPECT_TRUE(z.IsPressed);
    Frame();
    EXPECT_FALSE(z.OnTouchRelease());
    // Lifted outside: nothing.
    At(0, TouchPhase::Began, 200, 500);
    Frame();
    At(0, TouchPhase::Moved, 700, 500);
    Frame();
    At(0, TouchPhase::Ended, 700, 500);
    Frame();
    EXPECT_FALSE(z.OnTouchRelease());
}

TEST_F(TouchZone, DirectionIsTheUnitPushFromTheLandingPointYUp) {
    TouchScreenVal1 z = Zone();
    At(0, TouchPhase::Began, 100 + 20, 500);
    // Inside the zone: GUI (120, 500) to (150, 460).
    Frame();
    EXPECT_EQ(z.OnTouchDirection(false), ic::Vec2(0, 0)); // the landing frame
    EXPECT_EQ(z.buttonPosition, ic::Vec2(120, 500));
    EXPECT_TRUE(z.IsPressed);
    At(0, TouchPhase::Moved, 150, 460);
    Frame();
    ic::Vec2 d = z.OnTouchDirection(false);
    EXPECT_NEAR(d.x, 0.6f, 1e-5f);
    EXPECT_NEAR(d.y, 0.8f, 1e-5f); // right and up
    EXPECT_EQ(z.buttonPosition, ic::Vec2(150, 460));
    // Resting still, fixdrag off: the reference stays at the landing point.
    Frame();
    d = z.OnTouchDirection(false);
    EXPECT_NEAR(d.x, 0.6f, 1e-5f);
    EXPECT_NEAR(d.y, 0.8f, 1e-5f);
}

TEST_F(TouchZone, DragIsTheRawDeltaAndHalvesWithFixdragWhenTheFingerStops) {
    TouchScreenVal1 stick = Zone(), pad = Zone();
    At(0, TouchPhase::Began, 120, 500);
    Frame();
    EXPECT_EQ(stick.OnDragDirection(false), ic::Vec2(0, 0));
    EXPECT_EQ(pad.OnDragDirection(true), ic::Vec2(0, 0));
    At(0, TouchPhase::Moved, 150, 460);
    Frame();
    EXPECT_EQ(stick.OnDragDirection(false), ic::Vec2(30, -40)); // y down
    EXPECT_EQ(pad.OnDragDirection(true), ic::Vec2(30, -40));
    Frame(); // the finger rests
    EXPECT_EQ(stick.OnDragDirection(false), ic::Vec2(30, -40));
    EXPECT_EQ(pad.OnDragDirection(true), ic::Vec2(15, -20));
    Frame();
    EXPECT_EQ(pad.OnDragDirection(true), ic::Vec2(7.5f, -10));
    // With fixdrag the direction keeps the last way the finger went until the
    // gap is 0.00001 pixels or less (near the corner, where floats are fine enough).
    in().ClearInjected();
    Frame();
    Frame();
    TouchScreenVal1 dir(ic::Rect{0, 0, 200, 200}, TouchPosition::TopLeft);
    At(1, TouchPhase::Began, 1, 3);
    Frame();
    dir.OnTouchDirection(true);
    At(1, TouchPhase::Moved, 2, 2);
    Frame();
    ic::Vec2 d = dir.OnTouchDirection(true);
    EXPECT_NEAR(d.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(d.y, 0.7071f, 1e-3f); // right and up
    int pointing = 1;
    for (int i = 0; i < 40; ++i) {
        Frame();
        d = dir.OnTouchDirection(true);
        if (d != ic::Vec2(0, 0)) {
            ++pointing;
            EXPECT_NEAR(d.x, 0.7071f, 1e-3f);
        }
    }
    EXPECT_EQ(d, ic::Vec2(0, 0));
    EXPECT_GT(pointing, 10); // it kept pointing while the gap halved
}

TEST_F(TouchZone, AFingerOutsideIsNotTrackedAndALandingResetsTheReference) {
    TouchScreenVal1 z = Zone();
    At(0, TouchPhase::Began, 700, 500);
    Frame();
    At(0, TouchPhase::Moved, 720, 480);
    Frame();
    EXPECT_EQ(z.OnDragDirection(false), ic::Vec2(0, 0));
    EXPECT_EQ(z.OnTouchDirection(false), ic::Vec2(0, 0));
    EXPECT_EQ(z.buttonPosition, z.buttonPositionInitial);
}

} // namespace

namespace {

TEST_F(TouchZone, DrawFollowsTheScreenSizeAndALiftClearsThePressedFlag) {
    TouchScreenVal1 z(ic::Rect{-10, -10, 200, 100}, TouchPosition::BottomRight);
    EXPECT_FLOAT_EQ(z.AreaTouch.x, kW - 200 - 10);
    // A zone that is never drawn keeps its rectangle when the screen changes.
    in().SetScreenSize(1920, 1080);
    Frame();
    EXPECT_FLOAT_EQ(z.AreaTouch.x, kW - 200 - 10);
    z.IsPressed = true;
    At(0, TouchPhase::Began, 50, 50);
    Frame();
    z.Draw(); // no images set: only the refresh
    EXPECT_TRUE(z.IsPressed);
    EXPECT_FLOAT_EQ(z.AreaTouch.x, 1920 - 200 - 10);
    EXPECT_FLOAT_EQ(z.AreaTouch.y, 1080 - 100 - 10);
    EXPECT_EQ(z.buttonPositionInitial, ic::Vec2(1920 - 110, 1080 - 60));
    At(0, TouchPhase::Ended, 50, 50); // lifted far from the zone
    Frame();
    z.Draw();
    EXPECT_FALSE(z.IsPressed);
    in().SetScreenSize(kW, kH);
}

} // namespace
