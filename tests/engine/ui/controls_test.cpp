// Images with fill amounts, sliders and toggles.
#include "ui_fixture.h"

#include <cmath>
#include <limits>

namespace ic::test {
namespace {

using UiControlsTest = UiTest;

// Covers values inside, at and beyond both ends. NaN needs its own rule, because it compares false
// with both bounds and a plain clamp would let it through; here it becomes 0, while infinity
// becomes 1.
TEST(ImageFill, EveryWriteIsClamped) {
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {0, 0}, {1, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : cases) {
        ui::Image img;
        img.setFillAmount(c.in);
        EXPECT_EQ(img.fillAmount(), c.out) << c.in;
    }
}

// Sums the triangles that share the fan's first point. For (0,0), (4,0), (4,2), (0,2) that is 4 +
// 4 = 8. Fewer than three points give 0, and writing the bound as i + 1 avoids an unsigned
// underflow on an empty fan.
float FanArea(const std::vector<Vec2>& fan) {
    float a = 0;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        Vec2 u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
        // Half the cross product of two edges; the absolute value makes clockwise and
        // anticlockwise fans count alike.
        a += 0.5f * std::abs(u.x * v.y - u.y * v.x);
    }
    return a;
}

TEST(ImageFill, RadialFanCoversTheFilledShareOfTheRectangle) {
    // Neither square nor at the origin, so swapped sides or a forgotten offset would show up.
    const Rect r{10, 20, 200, 100};
    for (int origin = 0; origin < 4; ++origin)
        for (bool clockwise : {true, false})
            for (float amount : {0.25f, 0.5f, 0.75f, 1.0f}) {
                auto fan = ui::RadialFillFan(r, amount, origin, clockwise);
                // A quarter of 200 by 100 is 5000, whichever edge the fill starts from and
                // whichever way it turns.
                EXPECT_NEAR(FanArea(fan), amount * r.width * r.height, 1.0f)
                    << "origin " << origin << " clockwise " << clockwise << " amount " << amount;
                // Area alone would accept a fan of the right size that sticks out of the
                // rectangle, so each point is checked too, with a little room for rounding.
                for (Vec2 p : fan) {
                    EXPECT_GE(p.x, r.x - 1e-3f);
                    EXPECT_LE(p.x, r.x + r.width + 1e-3f);
                    EXPECT_GE(p.y, r.y - 1e-3f);
                    EXPECT_LE(p.y, r.y + r.height + 1e-3f);
                }
            }
    // Nothing filled gives no points at all, not a fan of zero area.
    EXPECT_TRUE(ui::RadialFillFan(r, 0, 0, true).empty());
    // From the bottom, clockwise on screen (y up): a quarter is the bottom-left quadrant.
    auto quarter = ui::RadialFillFan(r, 0.25f, 0, true);
    // The middle is at x 10 + 100 = 110. An empty fan would pass this loop, but the area check
    // above has already covered the same arguments.
    for (Vec2 p : quarter) EXPECT_LE(p.x, r.x + r.width / 2 + 1e-3f);
}

// A scene's fill amount outside 0..1 is refused; one set by code is clamped.
TEST_F(UiControlsTest, FillAmountFromTheSceneIsCheckedAndFromCodeClamped) {
    // The text stops right after the key, so each use adds a number and the closing brackets.
    const std::string bar = R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"fillMethod": "Horizontal", "fillAmount": )";
    EXPECT_NE(LoadError(bar + "3}}]}]}]").find("object 'Canvas/Bar': field 'fillAmount': 3 is out of range (0 to 1)"),
              std::string::npos);
    Load(bar + "0.5}}]}]}]");
    EXPECT_EQ(Comp<ui::Image>("Canvas/Bar").fillAmount(), 0.5f);
    EXPECT_EQ(Comp<ui::Image>("Canvas/Bar").fillMethod, ui::FillMethod::Horizontal);
    Comp<ui::Image>("Canvas/Bar").setFillAmount(3);
    EXPECT_EQ(Comp<ui::Image>("Canvas/Bar").fillAmount(), 1.0f);
}

TEST(SliderValue, ClampedToTheRangeAndRoundedForWholeNumbers) {
    const struct {
        float min, max;
        bool whole;
        float in, out;
    } cases[] = {
        {0, 1, false, 0.4f, 0.4f},  {0, 1, false, -3, 0},   {0, 1, false, 7, 1},   {0, 10, true, 3.6f, 4},
        {0, 10, true, 12.2f, 10},   {-5, 5, false, -6, -5}, {10, 0, false, 12, 10}, // reversed range
        {0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        // A fresh slider for each case. The value is set last because changing the range also
        // clamps the value, and rounding has to be on before it arrives: 3.6 becomes 4 and 12.2
        // becomes 10. The reversed range 10..0 still limits 12 to 10, and NaN falls to the
        // minimum.
        ui::Slider s;
        s.setMaxValue(c.max);
        s.setMinValue(c.min);
        s.setWholeNumbers(c.whole);
        s.setValue(c.in);
        EXPECT_EQ(s.value(), c.out) << c.min << ".." << c.max << " whole " << c.whole << " in " << c.in;
    }
}

TEST(SliderValue, NarrowingTheRangeClampsTheValue) {
    ui::Slider s;
    // The range is widened first so that 80 is kept as given.
    s.setMaxValue(100);
    s.setValue(80);
    s.setMaxValue(50);
    EXPECT_EQ(s.value(), 50);
    // Raising the minimum to 30 leaves 50 alone; lowering the maximum to 40 then pulls the value
    // down to 40.
    s.setMinValue(30);
    s.setMaxValue(40);
    EXPECT_EQ(s.value(), 40);
}

TEST_F(UiControlsTest, SliderNotifiesOnChangeWithItsValueButNotWhileLoading) {
    Load(R"([{"name": "Log", "components": [{"type": "CallLog"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "S", "components": [{"type": "UIRect", "fields": {"sizeDelta": [200, 20]}},
          {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 50,
            "onValueChanged": [{"target": "Log", "component": "CallLog", "handler": "HitFloat"},
                               {"target": "Log", "component": "CallLog", "handler": "HitInt", "arg": 7}]}}]}]}])");
    auto& s = Comp<ui::Slider>("Canvas/S");
    // The scene asks for 50 with a maximum of 10.
    EXPECT_EQ(s.value(), 10) << "clamped when read from the scene";
    EXPECT_TRUE(Calls().empty()) << "loading does not notify";

    std::vector<float> heard;
    s.AddListener([&](float v) { heard.push_back(v); });
    s.setValue(2.5f);
    s.setValue(2.5f); // unchanged: no call
    // Changes the value silently, so the next call starts from 4 and not from 2.5.
    s.SetValueWithoutNotify(4);
    // Clamped to 0 before anyone is told, so listeners hear 0 and not -1.
    s.setValue(-1);
    // The binding without "arg" receives the slider's value, while the one with "arg" gets its
    // fixed 7 each time.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Float 2.5", "Int 7", "Float 0", "Int 7"}));
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 0}));
}

TEST_F(UiControlsTest, SliderFollowsThePointerAndMovesItsFillAndHandle) {
    // A 200-wide track at the screen centre (x 540..740), fill and handle inside it.
    Load(R"([{"name": "Log", "components": [{"type": "CallLog"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "S", "components": [{"type": "UIRect", "fields": {"sizeDelta": [200, 20]}},
          {"type": "Slider", "fields": {"maxValue": 100, "wholeNumbers": true, "fillRect": "Canvas/S/Area/Fill", "handleRect": "Canvas/S/Area/Handle",
            "onValueChanged": [{"target": "Log", "component": "CallLog", "handler": "HitFloat"}]}}],
         "children": [{"name": "Area", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
           "children": [
             {"name": "Fill", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]}}, {"type": "Image"}]},
             {"name": "Handle", "components": [{"type": "UIRect", "fields": {"sizeDelta": [10, 20]}}, {"type": "Image"}]}]}]}]}])");
    auto& s = Comp<ui::Slider>("Canvas/S");
    // (590 - 540) / 200 is 0.25 of the track, and 0.25 * 100 gives 25.
    input.InjectTouch(0, TouchPhase::Began, 590, 365); // a quarter along
    Frame();
    EXPECT_EQ(s.value(), 25);
    // The touch began on the slider, so it keeps driving it from outside. Only x matters, and
    // anything past x 740 stays at the maximum.
    input.InjectTouch(0, TouchPhase::Moved, 1000, 300); // dragged past the end, off the slider
    Frame();
    EXPECT_EQ(s.value(), 100);
    // Half way along gives 50. The release at the same point changes nothing, which is why three
    // calls are expected and not four.
    input.InjectTouch(0, TouchPhase::Moved, 640, 300);
    Frame();
    input.InjectTouch(0, TouchPhase::Ended, 640, 300);
    Frame();
    EXPECT_EQ(s.value(), 50);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Float 25", "Float 100", "Float 50"}));

    Rect fill, handle;
    ASSERT_TRUE(ui->ScreenRectOf(Obj("Canvas/S/Area/Fill"), fill));
    ASSERT_TRUE(ui->ScreenRectOf(Obj("Canvas/S/Area/Handle"), handle));
    // At 50 the fill runs from the track's left edge at 540 to 640, and the 10-wide handle is
    // centred there, from 635 to 645.
    EXPECT_EQ(fill, (Rect{540, 350, 100, 20}));
    EXPECT_EQ(handle, (Rect{635, 350, 10, 20}));

    // Not interactable: presses do nothing.
    s.interactable = false;
    // x 700 would mean (700 - 540) / 200 * 100 = 80 if the press counted.
    Tap({700, 360});
    EXPECT_EQ(s.value(), 50);
}

TEST_F(UiControlsTest, ToggleFlipsOnClickAndShowsItsCheckMark) {
    // The check mark lies over the middle of the toggle, right where the taps land. Its
    // raycastTarget is off so that it does not take them.
    Load(R"([{"name": "Log", "components": [{"type": "CallLog"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "T", "components": [{"type": "UIRect", "fields": {"sizeDelta": [40, 40]}}, {"type": "Image"},
          {"type": "Toggle", "fields": {"isOn": false, "graphic": "Canvas/T/Check",
            "onValueChanged": [{"target": "Log", "component": "CallLog", "handler": "HitBool"}]}}],
         "children": [{"name": "Check", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"raycastTarget": false}}]}]}]}])");
    auto& t = Comp<ui::Toggle>("Canvas/T");
    auto& check = Comp<ui::Image>("Canvas/T/Check");
    // The mark already follows isOn after loading, before any click.
    EXPECT_FALSE(check.enabled());
    Tap({640, 360});
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(check.enabled());
    Tap({640, 360});
    // Each click reports the new state, not the one it replaced.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Bool true", "Bool false"}));
    EXPECT_FALSE(check.enabled());
}

} // namespace
} // namespace ic::test
