// Drawing through a GUI frame without a window: every kind of element builds
// geometry in the GUI layer, and hidden ones build none.
#include "ui_fixture.h"

#include "engine/render/gui.h"

#include <imgui.h>

namespace ic::test {
namespace {

// Opens the GUI frame around the engine's GUI pass, as the render subsystem
// does, and counts the vertices drawn into it.
class GuiFrame : public Subsystem {
  public:
    GuiFrame() { gui.Init(nullptr); }
    ~GuiFrame() override { gui.Shutdown(); }
    const char* name() const override { return "test gui"; }
    void BeginGUI() override { gui.BeginFrame(1.0f / 60); }
    void EndGUI() override {
        vertices = Draw2D::inFrame() ? ImGui::GetBackgroundDrawList()->VtxBuffer.Size : -1;
        gui.EndFrame();
    }
    GuiContext gui;
    int vertices = 0;
};

class UiDrawTest : public UiTest {
  protected:
    // The GUI frame opens before the UI draws into it.
    void AddSubsystemsBeforeUI() override { frame = engine->AddSubsystem(std::make_unique<GuiFrame>()); }
    GuiFrame* frame = nullptr;
};

TEST_F(UiDrawTest, EveryElementKindDrawsAndHiddenOnesDoNot) {
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                                         {"type": "Image", "fields": {"color": "#20304080"}}]},
        {"name": "Radial", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"fillMethod": "Radial360", "fillAmount": 0.6}}]},
        {"name": "Bar", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"fillMethod": "Vertical", "fillAmount": 0.3, "fillOrigin": 1}}]},
        {"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "Hello", "fontSize": 20, "alignment": "MiddleCenter", "bold": true}}]},
        {"name": "Plain", "components": [{"type": "UIRect"}, {"type": "Button"}]},
        {"name": "Slide", "components": [{"type": "UIRect"}, {"type": "Slider", "fields": {"value": 0.5, "direction": "TopToBottom"}}]},
        {"name": "Check", "components": [{"type": "UIRect"}, {"type": "Toggle"}]}
      ]}])");
    Frame();
    EXPECT_GT(frame->vertices, 0);

    Comp<ui::Canvas>("Canvas").setEnabled(false);
    Frame();
    EXPECT_EQ(frame->vertices, 0);
}

TEST_F(UiDrawTest, EmptyFillDrawsNothing) {
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"fillMethod": "Radial360", "fillAmount": 0}}]}]}])");
    Frame();
    EXPECT_EQ(frame->vertices, 0);
    Comp<ui::Image>("Canvas/Bar").setFillAmount(0.5f);
    Frame();
    EXPECT_GT(frame->vertices, 0);
}

} // namespace
} // namespace ic::test
