// Pointer and touch routing: which control gets a press, and when it is a click.
#include "ui_fixture.h"

#include <functional>

namespace ic::test {
namespace {

using UiRoutingTest = UiTest;

// Middle of the 1280x720 screen set by the fixture. At that size the canvas scale is 1, so a
// default 100x40 button at offset (0, 0) covers x 590 to 690 and y 340 to 380.
const Vec2 kCentre{640, 360};

// Wraps the given objects in one canvas and adds the "Log" object that the click bindings target.
// Several children must be joined with commas by the caller.
std::string Scene(const std::string& canvasChildren, const std::string& more = "") {
    return R"([{"name": "Log", "components": [{"type": "CallLog"}]},
               {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           canvasChildren + "]}" + more + "]";
}

// A click binding that records "Text " plus the given text, which tells buttons apart where plain
// "Hit" could not. The text goes into the JSON unescaped, so it must hold no quotes or
// backslashes.
std::string Says(const std::string& text) {
    return R"([{"target": "Log", "component": "CallLog", "handler": "HitText", "arg": ")" + text + R"("}])";
}

// The extra frame after the press shows that holding does not click, and the one after the release
// that the click is not repeated.
TEST_F(UiRoutingTest, PressAndReleaseOverTheSameButtonIsOneClick) {
    Load(Scene(ButtonJson("A", 0, 0)));
    input.InjectTouch(0, TouchPhase::Began, kCentre.x, kCentre.y);
    Frame();
    Frame();
    EXPECT_TRUE(Calls().empty()) << "a press alone is no click";
    input.InjectTouch(0, TouchPhase::Ended, kCentre.x, kCentre.y);
    Frame();
    Frame();
    EXPECT_EQ(Calls(), std::vector<std::string>{"Hit"});
}

// A covers x 490 to 590 and B 690 to 790. The first tap goes from A to B, the second from A to
// empty canvas, and neither button may fire.
TEST_F(UiRoutingTest, ReleaseElsewhereIsNoClickButSlidingBackIs) {
    Load(Scene(ButtonJson("A", -100, 0, 100, 40, "", Says("A")) + "," + ButtonJson("B", 100, 0, 100, 40, "", Says("B"))));
    Tap({540, 360}, {740, 360});
    Tap({540, 360}, {100, 100});
    EXPECT_TRUE(Calls().empty());

    // The finger leaves A, passes over B and lifts at (545, 362), back inside A. What counts is
    // where it began and where it ended.
    input.InjectTouch(0, TouchPhase::Began, 540, 360);
    Frame();
    input.InjectTouch(0, TouchPhase::Moved, 740, 360);
    Frame();
    input.InjectTouch(0, TouchPhase::Moved, 545, 362);
    Frame();
    input.InjectTouch(0, TouchPhase::Ended, 545, 362);
    Frame();
    EXPECT_EQ(Calls(), std::vector<std::string>{"Text A"});
}

// Each change is made after loading and before the first frame, so the press already meets the
// changed button.
TEST_F(UiRoutingTest, HiddenDisabledOrNonInteractableButtonsGetNoClick) {
    struct Case {
        const char* what;
        std::function<void(UiRoutingTest&)> change;
    };
    const Case cases[] = {
        {"object switched off", [](UiRoutingTest& t) { t.Obj("Canvas/A").SetActive(false); }},
        {"parent switched off", [](UiRoutingTest& t) { t.Obj("Canvas").SetActive(false); }},
        {"button component disabled", [](UiRoutingTest& t) { t.Comp<ui::Button>("Canvas/A").setEnabled(false); }},
        {"not interactable", [](UiRoutingTest& t) { t.Comp<ui::Button>("Canvas/A").interactable = false; }},
        {"canvas disabled", [](UiRoutingTest& t) { t.Comp<ui::Canvas>("Canvas").setEnabled(false); }},
    };
    for (const auto& c : cases) {
        // Loading again gives every case an unchanged button and an empty call log.
        Load(Scene(ButtonJson("A", 0, 0)));
        c.change(*this);
        Tap(kCentre);
        EXPECT_TRUE(Calls().empty()) << c.what;
    }
}

// The press lands on a working button, so this covers the check made at release, unlike the cases
// where the button is off from the start.
TEST_F(UiRoutingTest, ButtonTurnedOffBetweenPressAndReleaseGetsNoClick) {
    Load(Scene(ButtonJson("A", 0, 0)));
    input.InjectTouch(0, TouchPhase::Began, kCentre.x, kCentre.y);
    Frame();
    Comp<ui::Button>("Canvas/A").interactable = false;
    input.InjectTouch(0, TouchPhase::Ended, kCentre.x, kCentre.y);
    Frame();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(UiRoutingTest, CoveredButtonsGetNoClickUnlessTheCoverLetsPressesThrough) {
    // Deliberately incomplete JSON: each case's coverComponents adds the last component and closes
    // the array and the object. The cover is listed after the button, which places it on top.
    const std::string cover = R"({"name": "Cover", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, )";
    struct Case {
        const char* what;
        std::string coverComponents;
        bool clicked;
    };
    // Alpha plays no part in blocking; an enabled image that takes presses does, even when
    // invisible.
    const Case cases[] = {
        {"panel image", R"({"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]})", false},
        {"fully transparent panel still covers", R"({"type": "Image", "fields": {"color": [0, 0, 0, 0]}}]})", false},
        {"image that takes no presses", R"({"type": "Image", "fields": {"raycastTarget": false}}]})", true},
        {"text (takes no presses by default)", R"({"type": "Text", "fields": {"text": "over"}}]})", true},
        {"disabled panel image", R"({"type": "Image", "enabled": false}]})", true},
    };
    for (const auto& c : cases) {
        Load(Scene(ButtonJson("A", 0, 0) + "," + cover + c.coverComponents));
        Tap(kCentre);
        EXPECT_EQ(Calls().size(), c.clicked ? 1u : 0u) << c.what;
    }
}

// Below covers x 590 to 690 and Above 620 to 720, so 650 hits both and 600 only Below. In the
// second scene Btn spans 540 to 740 and Locked 700 to 740, so a press at 720 would reach Btn if
// Locked let it through.
TEST_F(UiRoutingTest, TopMostControlWinsAndChildrenPassPressesToTheirButton) {
    Load(Scene(ButtonJson("Below", 0, 0, 100, 40, "", Says("Below")) + "," +
               ButtonJson("Above", 30, 0, 100, 40, "", Says("Above"))));
    Tap({650, 360}); // where both overlap
    Tap({600, 360}); // only Below
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Text Above", "Text Below"}));

    // An icon inside a button, and a non-interactable button above another: the
    // press goes to the icon's button; the non-interactable one swallows it.
    Load(Scene(R"({"name": "Btn", "components": [{"type": "UIRect", "fields": {"sizeDelta": [200, 80]}},
                  {"type": "Button", "fields": {"onClick": )" + Says("Btn") + R"(}}],
                 "children": [{"name": "Icon", "components": [{"type": "UIRect", "fields": {"sizeDelta": [20, 20]}}, {"type": "Image"}]}]},)" +
               ButtonJson("Locked", 80, 0, 40, 40, R"(, "interactable": false)", Says("Locked"))));
    Tap(kCentre);         // on the icon
    Tap({720, 360});      // on the locked button, which lies over Btn
    EXPECT_EQ(Calls(), std::vector<std::string>{"Text Btn"});
}

// Front comes first in the scene, so it wins the first tap only through its order of 5 against 0.
// At -1 it loses, and at 0 the tie goes to Back, the later one.
TEST_F(UiRoutingTest, HigherSortingOrderThenLaterCanvasGetsThePress) {
    auto canvas = [](const std::string& name, int order) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas", "fields": {"sortingOrder": )" +
               std::to_string(order) + R"(}}], "children": [)" + ButtonJson("B", 0, 0, 100, 40, "", Says(name)) + "]}";
    };
    Load("[" + std::string(R"({"name": "Log", "components": [{"type": "CallLog"}]},)") + canvas("Front", 5) + "," +
         canvas("Back", 0) + "]");
    Tap(kCentre);
    Comp<ui::Canvas>("Front").sortingOrder = -1;
    Tap(kCentre);
    Comp<ui::Canvas>("Front").sortingOrder = 0; // equal orders: the later canvas is on top
    Tap(kCentre);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Text Front", "Text Back", "Text Back"}));
}

// With the mouse also acting as a touch, one press could be counted through both paths; exactly
// one "Hit" is expected either way.
TEST_F(UiRoutingTest, MouseClickCountsOnceWithOrWithoutMouseAsTouch) {
    for (bool asTouch : {true, false}) {
        Load(Scene(ButtonJson("A", 0, 0)));
        input.SetMouseAsTouch(asTouch);
        input.InjectPointer(kCentre.x, kCentre.y, 0, true);
        Frame();
        input.InjectPointer(kCentre.x, kCentre.y, 0, false);
        Frame();
        EXPECT_EQ(Calls(), std::vector<std::string>{"Hit"}) << "mouseAsTouch " << asTouch;
    }
}

// The pointer stays on the button from the hover step onwards, so the later checks also show that
// Pressed and then Disabled take precedence over Hover.
TEST_F(UiRoutingTest, StateColoursFollowHoverPressAndInteractable) {
    Load(Scene(ButtonJson("A", 0, 0)));
    auto& button = Comp<ui::Button>("Canvas/A");
    input.InjectPointer(100, 100);
    Frame();
    EXPECT_EQ(button.state(), ui::Selectable::State::Normal);
    input.InjectPointer(kCentre.x, kCentre.y);
    Frame();
    EXPECT_EQ(button.state(), ui::Selectable::State::Hover);
    EXPECT_EQ(button.stateColor(), button.hoverColor);
    input.InjectTouch(3, TouchPhase::Began, kCentre.x, kCentre.y);
    Frame();
    EXPECT_EQ(button.state(), ui::Selectable::State::Pressed);
    input.InjectTouch(3, TouchPhase::Ended, kCentre.x, kCentre.y);
    Frame();
    button.interactable = false;
    Frame();
    EXPECT_EQ(button.state(), ui::Selectable::State::Disabled);
    // The scene names no target graphic, so the button falls back to the Image on its own object.
    EXPECT_EQ(button.ResolveTargetGraphic(), Obj("Canvas/A").GetComponent<ui::Image>());
}

// The query takes any position, without a pointer being there. The point (10, 10) lies within the
// canvas but on none of its controls, so the canvas area alone does not count.
TEST_F(UiRoutingTest, PointerOverUiQuery) {
    Load(Scene(ButtonJson("A", 0, 0)));
    Frame();
    EXPECT_TRUE(ui->IsPointerOverUI(kCentre));
    EXPECT_FALSE(ui->IsPointerOverUI({10, 10}));
}

} // namespace
} // namespace ic::test
