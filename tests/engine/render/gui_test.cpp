/*
 * Checks the immediate-mode GUI's click handling, text measuring and skins without a window. The
 * click tests feed pointer events to a GuiContext first, then open a frame with BeginFrame, and
 * the static GUI calls made before EndFrame report whether they were clicked. Those static calls
 * take no context, and the skin and enabled flag they use are shared, so tests put back what they
 * change.
 */
#include "engine/render/gui.h"

#include <gtest/gtest.h>

namespace ic {
namespace {

// A GUI with no window: no drawing, but layout and clicks work.
class HeadlessGui : public ::testing::Test {
protected:
    // With no window to ask, the screen size has to be given by hand. The skin is set through a
    // static call, so it is reset here to keep one test's skin out of the next.
    void SetUp() override {
        ASSERT_TRUE(gui_.Init(nullptr));
        gui_.SetHeadlessScreenSize(800, 600);
        GUI::SetSkin(nullptr);
    }
    // Sends press and release together, so it belongs before BeginFrame; the frame that follows
    // sees a complete click.
    void Click(float x, float y) {
        gui_.SetPointer(x, y, true);
        gui_.SetPointer(x, y, false);
    }
    GuiContext gui_;
};

TEST_F(HeadlessGui, ButtonReportsInjectedClickOnceInsideOnly) {
    const Rect a{100, 100, 200, 40};
    Click(150, 120);
    gui_.BeginFrame(1.0f / 60);
    // The rectangle covers x 100 to 300 and y 100 to 140, so (150, 120) hits. The first button to
    // ask uses up the click.
    EXPECT_TRUE(GUI::Button(a, "A"));
    // The same click is not reported to a second overlapping button.
    EXPECT_FALSE(GUI::Button(a, "A again"));
    gui_.EndFrame();

    gui_.BeginFrame(1.0f / 60);
    EXPECT_FALSE(GUI::Button(a, "A")) << "a click lasts one frame";
    gui_.EndFrame();

    Click(50, 50);
    gui_.BeginFrame(1.0f / 60);
    EXPECT_FALSE(GUI::Button(a, "A"));
    gui_.EndFrame();
}

TEST_F(HeadlessGui, PressAndReleaseMustBothBeInside) {
    const Rect a{100, 100, 200, 40};
    gui_.SetPointer(150, 120, true);
    gui_.BeginFrame(1.0f / 60);
    EXPECT_FALSE(GUI::Button(a, "A")) << "still held";
    EXPECT_TRUE(gui_.pointerDown());
    gui_.EndFrame();
    gui_.SetPointer(150, 300, true); // dragged out
    // The press was inside, but y = 300 is below the button's lower edge at 140, so the release
    // cancels it.
    gui_.SetPointer(150, 300, false);
    gui_.BeginFrame(1.0f / 60);
    EXPECT_FALSE(GUI::Button(a, "A"));
    gui_.EndFrame();

    // Press in one frame, release inside in a later frame: a click.
    gui_.SetPointer(110, 110, true);
    // No button is drawn in this frame, yet the click still counts later: the press position does
    // not depend on a button having seen it.
    gui_.BeginFrame(1.0f / 60);
    gui_.EndFrame();
    // 180 pixels from the press but still inside the rectangle; the distance moved does not
    // matter.
    gui_.SetPointer(290, 130, false);
    gui_.BeginFrame(1.0f / 60);
    EXPECT_TRUE(GUI::Button(a, "A"));
    gui_.EndFrame();
}

TEST_F(HeadlessGui, AreasOffsetAndClipHitTests) {
    Click(420, 320);
    gui_.BeginFrame(1.0f / 60);
    GUI::BeginArea({400, 300, 100, 100});
    // Coordinates are relative to the area, so this covers screen x 400 to 410 and the click at
    // 420 misses it.
    EXPECT_FALSE(GUI::Button({0, 0, 10, 10}, "outside"));
    EXPECT_TRUE(GUI::Button({10, 10, 20, 20}, "inside")); // screen 410..430, 310..330
    GUI::EndArea();
    gui_.EndFrame();

    // A button reaching past its area is only clickable inside the area.
    Click(520, 320);
    gui_.BeginFrame(1.0f / 60);
    GUI::BeginArea({400, 300, 100, 100});
    // On screen the button spans x 450 to 650 and contains the click at 520, but the area ends at
    // 500.
    EXPECT_FALSE(GUI::Button({50, 0, 200, 50}, "wide"));
    GUI::EndArea();
    gui_.EndFrame();
}

TEST_F(HeadlessGui, DisabledGuiIgnoresClicksAndScreenSizeIsReported) {
    EXPECT_EQ(GUI::screenWidth(), 800);
    EXPECT_EQ(GUI::screenHeight(), 600);
    Click(10, 10);
    gui_.BeginFrame(1.0f / 60);
    GUI::SetEnabled(false);
    EXPECT_FALSE(GUI::Button({0, 0, 50, 50}, "off"));
    // Switched back on because the flag is set through a static call and would otherwise outlast
    // this block.
    GUI::SetEnabled(true);
    // Drawing calls are safe without a renderer.
    GUI::Label({0, 0, 100, 20}, "label");
    GUI::Box({0, 0, 100, 100}, "box");
    GUI::DrawTexture({0, 0, 10, 10}, TexturePtr());
    Draw2D::FillRect({0, 0, 5, 5}, {1, 0, 0, 1}, 2);
    gui_.EndFrame();
}

TEST_F(HeadlessGui, TextMeasuringScalesAndWraps) {
    Vec2 small = Draw2D::MeasureText("Resume", 16);
    Vec2 big = Draw2D::MeasureText("Resume", 48);
    EXPECT_GT(small.x, 20);
    // 48 is three times 16; the tolerance allows for widths that do not scale exactly.
    EXPECT_NEAR(big.x / small.x, 3.0f, 0.35f);
    EXPECT_FLOAT_EQ(small.y, 16);
    Vec2 wrapped = Draw2D::MeasureText("one two three four five six", 16, false, 60);
    EXPECT_LE(wrapped.x, 60.5f);
    // Within 60 pixels the six words need at least three lines of 16.
    EXPECT_GE(wrapped.y, 16 * 3);
    EXPECT_FLOAT_EQ(Draw2D::MeasureText("a\nb", 20).y, 40);
    // Narrower than one glyph: one character per line, multi-byte characters kept whole.
    EXPECT_FLOAT_EQ(Draw2D::MeasureText("Größe", 16, false, 1).y, 16 * 5);
    EXPECT_GT(Draw2D::MeasureText("Pause", 16, true).x, Draw2D::MeasureText("Pause", 16, false).x);
}

TEST_F(HeadlessGui, SkinsAreSharedAndReplaceable) {
    GuiSkin custom = MakeDefaultSkin();
    custom.label.fontSize = 30;
    // The skin is used in place, not copied: the alignment written through GUI::Skin() below lands
    // in custom. It must therefore stay alive while it is set.
    GUI::SetSkin(&custom);
    EXPECT_EQ(GUI::Skin().label.fontSize, 30);
    GUI::Skin().label.alignment = TextAnchor::MiddleCenter;
    EXPECT_EQ(custom.label.alignment, TextAnchor::MiddleCenter);
    // Removes the pointer before the local skin goes out of scope. The default skin's font size of
    // 0 then shows that the edits did not reach it.
    GUI::SetSkin(nullptr);
    EXPECT_EQ(GUI::Skin().label.fontSize, 0);
    Vec2 size = GUI::CalcSize("Main menu", custom.label);
    // Taller than the 30 of the bare text line, so the style adds some height of its own.
    EXPECT_GT(size.y, 30);
}

} // namespace
} // namespace ic
