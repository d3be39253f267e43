// The thumbnail carousel: its step, the clamped target and the snapping on touch devices.
#include "game/frontend/slider_menu.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

// Builds a carousel with a chosen number of thumbnails and keeps a pointer to its menu, which is
// null until LoadMenu runs and belongs to the engine's scene.
class Carousel : public GameFixture {
  protected:
    void LoadMenu(bool desktop, int thumbnails) {
        std::string list, kids;
        for (int i = 0; i < thumbnails; ++i) {
            list += std::string(i ? "," : "") + "\"Canvas/T" + std::to_string(i) + "\"";
            // Each thumbnail brings its own leading comma because it follows the "Bar" child; the
            // name list above needs commas only between entries.
            kids += R"(,{"name": "T)" + std::to_string(i) + R"(", "components": [{"type": "UIRect"}]})";
        }
        Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
              {"type": "SliderMenu", "fields": {"LevelThumbnails": [)" + list +
             R"(], "HorizontalScrollBar": "Canvas/Bar", "DesktopPlatform": )" + (desktop ? "true" : "false") +
             R"(, "Element_Margin": 5, "Element_Width": 200, "Element_Height": 100}}], "children": [
              {"name": "Bar", "components": [{"type": "Slider"}]})" + kids + "]}]}");
        menu = Find<game::SliderMenu>();
    }
    game::SliderMenu* menu = nullptr;
};

TEST_F(Carousel, StartSetsTheMarginSizesAndStep) {
    LoadMenu(true, 5);
    // Five thumbnails leave four gaps over the range 0 to 1, so 1 / 4 = 0.25. The margin of 5 in
    // the scene is replaced by 36.
    EXPECT_FLOAT_EQ(menu->step(), 0.25f);
    EXPECT_FLOAT_EQ(menu->Element_Margin, 36);
    EXPECT_EQ(engine_->Find("Canvas/T3")->GetComponent<ic::ui::UIRect>()->sizeDelta, ic::Vec2(200, 100));
}

TEST_F(Carousel, NextAndPreviousMoveTheTargetOneStepWithinZeroToOne) {
    LoadMenu(true, 3);
    menu->PreviousButton();
    EXPECT_FLOAT_EQ(menu->target(), 0);
    menu->NextButton();
    // With three thumbnails the step is 0.5, so two presses reach 1 and the third must be held
    // there.
    menu->NextButton();
    menu->NextButton();
    EXPECT_FLOAT_EQ(menu->target(), 1);
    Tick(120); // the bar follows the target
    EXPECT_NEAR(menu->HorizontalScrollBar->value(), 1, 1e-3);
    EXPECT_EQ(menu->CurrentIndex(), 2);
    EXPECT_GT(engine_->Find("Canvas/T2")->transform().localScale().x, 1.15f);
    EXPECT_NEAR(engine_->Find("Canvas/T0")->transform().localScale().x, 1, 1e-3);
}

TEST_F(Carousel, OnTouchDevicesAReleasedBarSnapsToTheNearestStep) {
    LoadMenu(false, 5);
    // 0.3 lies 0.05 from the step at 0.25 and 0.2 from the one at 0.5, so it settles on 0.25.
    // ContentDrag is called by hand to report the drag.
    menu->HorizontalScrollBar->SetValueWithoutNotify(0.3f);
    menu->ContentDrag();
    Tick(90);
    EXPECT_NEAR(menu->HorizontalScrollBar->value(), 0.25f, 1e-3);
}

} // namespace
} // namespace gametest
