/*
 * Checks where UI rectangles end up, first as plain arithmetic and then in whole scenes. The table
 * tests call UIRect::Place and Canvas::ScaleFor directly, with no engine or frame behind them. The
 * scene tests load JSON, tick a frame after each change and only then ask the UI subsystem for
 * screen rectangles. Coordinates run from the bottom-left corner with y pointing up, so a bar
 * along the top edge has a large y.
 */
#include "ui_fixture.h"

namespace ic::test {
namespace {

// One placement and its result. Size is added to the span between the anchors, so {0, 0} with
// anchors {0, 0} and {1, 1} fills the parent, while with equal anchors it is the whole size.
// Position shifts the pivot point away from the anchors.
struct PlaceCase {
    const char* what;
    Rect parent;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
};

// In the top-right case the pivot lands at (1280 - 10, 720 - 10) = (1270, 710), and taking off the
// full 200x100 gives (1070, 610). In the offset parent the anchor is at x = 100 + 0.5 * 400 = 300,
// half the width of 40 goes to its left, giving 280, and y is 200 + 5 = 205.
TEST(UIRectPlace, AnchorsPivotPositionAndSize) {
    const Rect screen{0, 0, 1280, 720};
    const PlaceCase cases[] = {
        {"centred fixed size", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {590, 340, 100, 40}},
        {"centre anchor, offset", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {600, 320, 100, 40}},
        {"bottom-left corner, pivot at its corner", screen, {0, 0}, {0, 0}, {0, 0}, {20, 30}, {50, 60}, {20, 30, 50, 60}},
        {"top-right corner, pivot top-right", screen, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {1070, 610, 200, 100}},
        {"stretched full", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        {"stretched with 10 inset", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}},
        {"bar across the top", screen, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640, 1280, 80}},
        {"left half", screen, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 640, 720}},
        {"inside an offset parent", {100, 200, 400, 300}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 5}, {40, 20},
         {280, 205, 40, 20}},
    };
    for (const auto& c : cases) {
        Rect r = ui::UIRect::Place(c.parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.what;
    }
}

// The arguments are insets in the order left, bottom, right, top. Width is 1000 - 10 - 30 = 960
// and height 500 - 20 - 40 = 440. Swapping two of them would change the corner or the size, as all
// four differ.
TEST(UIRectPlace, StretchedHelperMatchesInsets) {
    ui::UIRect r;
    r.SetStretched(10, 20, 30, 40);
    Rect got = r.Place({0, 0, 1000, 500});
    EXPECT_EQ(got, (Rect{10, 20, 960, 440}));
}

// With scaleWithScreen set, match picks the axis: 0 follows the width, 1 the height. Without it
// the screen size has no effect and factor is the result, except that 0 gives 1.
struct ScaleCase {
    const char* what;
    bool scaleWithScreen;
    float match, factor;
    int w, h;
    float expected;
};

// The screen is compared with a 1280x720 reference. Height 1080 gives 1080 / 720 = 1.5. The
// halfway case blends the ratios 2 and 0.5 as sqrt(2 * 0.5) = 1, where a plain average would give
// 1.25.
TEST(CanvasScale, MatchesWidthHeightOrConstantPixels) {
    const ScaleCase cases[] = {
        {"reference size", true, 0, 1, 1280, 720, 1},
        {"twice the width, match width", true, 0, 1, 2560, 720, 2},
        {"twice the width, match height", true, 1, 1, 2560, 720, 1},
        {"width x2, height x0.5, halfway (geometric)", true, 0.5f, 1, 2560, 360, 1},
        {"phone 2400x1080, match height", true, 1, 1, 2400, 1080, 1.5f},
        {"constant pixel size", false, 0, 2, 640, 480, 2},
        {"constant pixel size with a zero factor falls back to 1", false, 0, 0, 640, 480, 1},
    };
    for (const auto& c : cases) {
        ui::Canvas canvas;
        canvas.scaleWithScreenSize = c.scaleWithScreen;
        canvas.matchWidthOrHeight = c.match;
        canvas.scaleFactor = c.factor;
        EXPECT_NEAR(canvas.ScaleFor(c.w, c.h), c.expected, 1e-4) << c.what;
    }
}

using UiLayoutTest = UiTest;

// Canvas scale and transform scale multiply down the tree. The panel's top-right corner is at
// pixel (1000, 500); Icon is 50 * 2 * 2 = 200 pixels wide and hangs from that corner, so it starts
// at (800, 300). Dot inherits both factors: 10 * 4 = 40. NoRect has no UIRect and reports its
// parent's rectangle.
TEST_F(UiLayoutTest, NestedRectsScaleWithTheCanvasAndTransformScale) {
    ui->SetHeadlessScreenSize(2560, 1440); // twice the reference resolution
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "UIRect", "fields": {
            "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 50], "sizeDelta": [400, 200]}}],
         "children": [
            {"name": "Fill", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]}}]},
            {"name": "Icon", "scale": [2, 2, 1], "components": [{"type": "UIRect", "fields": {
                "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [50, 50]}}],
             "children": [{"name": "Dot", "components": [{"type": "UIRect", "fields": {
                "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [10, 10]}}]}]},
            {"name": "NoRect"}
         ]}]}])");
    Frame();
    struct Expect {
        const char* path;
        Rect screen;
    };
    const Expect expected[] = {
        {"Canvas", {0, 0, 2560, 1440}},
        {"Canvas/Panel", {200, 100, 800, 400}},
        {"Canvas/Panel/Fill", {220, 120, 760, 360}},
        // 50x50 at the panel's top-right, doubled about its pivot (the top-right corner).
        {"Canvas/Panel/Icon", {800, 300, 200, 200}},
        {"Canvas/Panel/Icon/Dot", {800, 300, 40, 40}},
        {"Canvas/Panel/NoRect", {200, 100, 800, 400}},
    };
    for (const auto& e : expected) {
        Rect r;
        ASSERT_TRUE(ui->ScreenRectOf(Obj(e.path), r)) << e.path;
        EXPECT_EQ(r, e.screen) << e.path;
    }
    // rect() is in canvas units, before the canvas scale of 2: the 400x200 panel at (100, 50) less
    // 10 on each side. Doubled, it is the screen rectangle expected above.
    EXPECT_EQ(Comp<ui::UIRect>("Canvas/Panel/Fill").rect(), (Rect{110, 60, 380, 180}));
    EXPECT_FLOAT_EQ(ui->ScaleOf(Obj("Canvas/Panel")), 2.0f);
}

// Group has no UIRect of its own, yet Label below it still finds the canvas further up.
TEST_F(UiLayoutTest, ShownExactlyWhileActiveUnderAShownCanvas) {
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Group", "children": [{"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "hi"}}]}]},
        {"name": "Sub", "components": [{"type": "Canvas"}], "children": [{"name": "Inner", "components": [{"type": "UIRect"}]}]}
      ]},
      {"name": "Loose", "components": [{"type": "UIRect"}]}])");
    Frame();
    // Receives the rectangle, but only the returned bool matters in this test.
    Rect r;
    EXPECT_TRUE(ui->ScreenRectOf(Obj("Canvas/Group/Label"), r));
    EXPECT_FALSE(ui->ScreenRectOf(Obj("Loose"), r)) << "no canvas above it";

    Obj("Canvas/Group").SetActive(false);
    Frame();
    EXPECT_FALSE(ui->ScreenRectOf(Obj("Canvas/Group/Label"), r));
    Obj("Canvas/Group").SetActive(true);
    Frame();
    EXPECT_TRUE(ui->ScreenRectOf(Obj("Canvas/Group/Label"), r));

    Comp<ui::Canvas>("Canvas/Sub").setEnabled(false);
    Frame();
    EXPECT_FALSE(ui->ScreenRectOf(Obj("Canvas/Sub/Inner"), r)) << "a switched-off inner canvas hides its children";

    // Group is active again by now, so the outer canvas alone must account for Label disappearing.
    Comp<ui::Canvas>("Canvas").setEnabled(false);
    Frame();
    EXPECT_FALSE(ui->ScreenRectOf(Obj("Canvas/Group/Label"), r));
}

} // namespace
} // namespace ic::test
