// The render subsystem in an offscreen window: a scene drawn through the
// engine's frame, the GUI pass on top, and a screenshot of the result.
// Its own test binary: it opens its own window and GL context.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/gui.h"
#include "engine/render/render_subsystem.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace ic {
namespace {

// Draws a button in the GUI pass and counts its clicks.
class ClickCounter : public Behaviour {
public:
    // Goes up by one for each OnGUI call in which GUI::Button returns true, so a test can compare
    // it before and after a Tick.
    int clicks = 0;
    void OnGUI() override {
        // A local copy, so the yellow set below does not change the skin that other widgets read.
        // All three states get the same colour, which keeps the button's pixels yellow whether or
        // not the pointer is over it.
        GuiStyle st = GUI::Skin().button;
        st.normal.background = {1, 1, 0, 1};
        st.hover.background = {1, 1, 0, 1};
        st.active.background = {1, 1, 0, 1};
        if (GUI::Button({10, 10, 60, 30}, "Go", st)) ++clicks;
        // In the 200x150 window this is the rectangle (0, 75, 200, 30), below the button, which
        // ends at y 40. The box sample at (100, 80) falls inside it, so that check also relies on
        // the label leaving that pixel red.
        GUI::Label({0, static_cast<float>(GUI::screenHeight()) / 2, static_cast<float>(GUI::screenWidth()), 30},
                   "Pause");
    }
};

// Gives each test its own engine and a 200x150 offscreen window. The pixel positions and image
// sizes in the tests are worked out from that size, so changing it here means changing them too.
class SceneRenderSubsystem : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        // The final 0 keeps a driver that is already set in the environment. This has to come
        // before Init, which opens the window.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The scenes below name their components by string, so these types and ClickCounter must
        // be registered before a scene is loaded.
        RegisterRenderTypes();
        Registry::Get().Component<ClickCounter>("ClickCounter");
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        engine_ = std::make_unique<Engine>();
        RenderConfig cfg;
        cfg.window.mode = WindowMode::Offscreen;
        cfg.window.width = 200;
        cfg.window.height = 150;
        cfg.window.vsync = false;
        // The engine takes ownership through the unique_ptr; render_ is a borrowed pointer and
        // must not be used once engine_ is reset.
        render_ = engine_->AddSubsystem(std::make_unique<RenderSubsystem>(cfg));
        std::string err;
        ASSERT_TRUE(render_->Init(err)) << err;
        // Init can succeed without a GL context, so the context is asked for separately and its
        // absence skips the test instead of failing it.
        if (!render_->window().HasContext()) {
            IC_SKIP_WITHOUT_GL("no OpenGL 3.3 context could be created (offscreen driver)");
        }
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has failed or skipped, so the engine may not
        // exist yet. Shutdown comes before the engine is destroyed.
        if (engine_) engine_->Shutdown();
        engine_.reset();
    }
    std::unique_ptr<Engine> engine_;
    RenderSubsystem* render_ = nullptr;
};

TEST_F(SceneRenderSubsystem, ScreenshotShowsSkyGroundBoxAndGui) {
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneFromText(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -6], "rotation": [12, 0, 0],
       "components": [{"type": "Camera"}, {"type": "ClickCounter"}]},
      {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
      {"name": "Ground", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Plane", "color": [0.2, 0.7, 0.2, 1]}}]},
      {"name": "Box", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer", "fields": {"color": [0.9, 0.1, 0.1, 1]}}]},
      {"name": "Settings", "components": [{"type": "RenderSettings", "fields": {"sky": "Day"}}]}
    ]})",
                                           "test", err))
        << err;
    // The statistics describe the last frame drawn, so a Tick has to run before they are read.
    engine_->Tick(1.0f / 60);
    EXPECT_EQ(render_->lastStats().cameras, 1);
    EXPECT_GT(render_->lastStats().drawCalls, 0);

    std::string path = (std::filesystem::temp_directory_path() / "ic_render_scene_shot.png").string();
    // The request writes nothing by itself: the next Tick draws the frame and saves it. The file
    // can therefore be loaded only after that Tick, when no request is pending any more.
    render_->RequestScreenshot(path);
    engine_->Tick(1.0f / 60);
    EXPECT_FALSE(render_->screenshotPending());
    Image img;
    ASSERT_TRUE(LoadImageFile(path, img, err)) << err;
    // Deleted as soon as the pixels are in memory, so a failed check further down leaves no file
    // behind.
    std::filesystem::remove(path);
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 150);
    // Four bytes per pixel, rows stored from the top down. For (40, 25) the offset is (25 * 200 +
    // 40) * 4 = 20160.
    auto px = [&](int x, int y) { return &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4]; };
    // Channels are compared with each other by a margin rather than with exact colours, so shading
    // may change the brightness. The point is well to the right of the button, which ends at x 70.
    const uint8_t* sky = px(150, 3);
    EXPECT_GT(sky[2], sky[0] + 30) << "blue sky at the top";
    const uint8_t* ground = px(100, 146);
    EXPECT_GT(ground[1], ground[0] + 40) << "green ground at the bottom";
    // The centre of the button: 10 + 60 / 2 = 40 across and 10 + 30 / 2 = 25 down.
    const uint8_t* button = px(40, 25);
    EXPECT_GT(button[0], 200);
    EXPECT_GT(button[1], 200);
    EXPECT_LT(button[2], 60) << "the GUI button is drawn over the scene";
    // The red box stands in the middle of the view, on the ground.
    const uint8_t* box = px(100, 80);
    EXPECT_GT(box[0], box[1] + 60) << "the red box in the middle";
    EXPECT_GT(box[0], box[2] + 60) << "the red box in the middle";
}

// The sample scene drawn through a real context: both cameras draw, every part is
// in view, and the picture is more than the clear colour.
TEST_F(SceneRenderSubsystem, SampleSceneLoadsAndDraws) {
    std::string err;
    // The path is relative to the asset root that SetUp points at the source tree.
    ASSERT_TRUE(engine_->LoadSceneNow("scenes/RenderSample.json", err)) << err;
    for (int i = 0; i < 30; ++i) engine_->Tick(1.0f / 60);
    // Checked before the screenshot Tick below, so these are the counts of the thirtieth frame.
    const RenderStats& s = render_->lastStats();
    EXPECT_EQ(s.cameras, 2);
    EXPECT_GE(s.visible, 7);
    EXPECT_GT(s.drawCalls, 0);
    EXPECT_GT(s.triangles, 0);
    std::string path = (std::filesystem::temp_directory_path() / "ic_render_sample_shot.png").string();
    render_->RequestScreenshot(path);
    engine_->Tick(1.0f / 60);
    Image img;
    ASSERT_TRUE(LoadImageFile(path, img, err)) << err;
    std::filesystem::remove(path);
    std::set<uint32_t> colours;
    // Samples every 37th pixel, about 811 of the 30000. Since 37 and the width of 200 share no
    // factor, the sampled columns shift from row to row instead of forming stripes. The i + 3
    // bound keeps each read inside a whole pixel.
    for (size_t i = 0; i + 3 < img.pixels.size(); i += 4 * 37)
        colours.insert(uint32_t(img.pixels[i]) << 16 | uint32_t(img.pixels[i + 1]) << 8 | img.pixels[i + 2]);
    EXPECT_GT(colours.size(), 20u) << "the picture is nearly one colour";
}

// Without a GL context a frame submits and culls nothing: headless runs do no render work.
TEST(HeadlessRenderSubsystem, FramesSubmitNothing) {
    Log::SetStderrLevel(LogLevel::Error);
    RegisterRenderTypes();
    Engine engine;
    RenderConfig cfg;
    // No window is asked for, so this test does not use the fixture and has no need to skip where
    // GL is unavailable. Init must still succeed.
    cfg.window.mode = WindowMode::None;
    auto* render = engine.AddSubsystem(std::make_unique<RenderSubsystem>(cfg));
    std::string err;
    ASSERT_TRUE(render->Init(err)) << err;
    ASSERT_TRUE(engine.LoadSceneFromText(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -6], "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
      {"name": "Box", "components": [{"type": "MeshRenderer"}]},
      {"name": "Box2", "position": [1, 0, 0], "components": [{"type": "MeshRenderer"}]}
    ]})",
                                         "test", err))
        << err;
    engine.Tick(1.0f / 60);
    engine.Tick(1.0f / 60);
    const RenderStats& s = render->lastStats();
    // The camera is still counted without a context; it is the two boxes and the light's shadow
    // pass that must add nothing.
    EXPECT_EQ(s.cameras, 1);
    EXPECT_EQ(s.submitted, 0);
    EXPECT_EQ(s.visible, 0);
    EXPECT_EQ(s.drawCalls, 0);
    EXPECT_EQ(s.shadowPasses, 0);
    engine.Shutdown();
}

TEST_F(SceneRenderSubsystem, GuiButtonGetsInjectedClicks) {
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneFromText(
        R"({"objects": [{"name": "Hud", "components": [{"type": "ClickCounter"}]}]})", "test", err))
        << err;
    // The scene has no camera, so this also shows that the GUI pass does not depend on one.
    auto* counter = engine_->Find("Hud")->GetComponent<ClickCounter>();
    // Press and release both arrive before the Tick, and that one frame must still see a whole
    // click. (20, 20) lies inside the button, which covers x 10..70 and y 10..40.
    render_->gui().SetPointer(20, 20, true);
    render_->gui().SetPointer(20, 20, false);
    engine_->Tick(1.0f / 60);
    EXPECT_EQ(counter->clicks, 1);
    // The same press and release outside the button, so the count must stay at 1.
    render_->gui().SetPointer(150, 120, true);
    render_->gui().SetPointer(150, 120, false);
    engine_->Tick(1.0f / 60);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(GUI::screenWidth(), 200);

    // A sampled pointer source: held in one frame, released in the next.
    Vec2 pos{30, 30};
    bool held = true;
    // The lambda holds pos and held by reference: changing held below changes what the next Tick
    // reads, and both must stay alive while frames are polled.
    render_->SetPointerSource([&](Vec2& p, bool& down) {
        p = pos;
        down = held;
        return true;
    });
    engine_->Tick(1.0f / 60);
    EXPECT_EQ(counter->clicks, 1);
    // The click counts on release: the held frame leaves the count at 1, and the released one
    // takes it to 2.
    held = false;
    engine_->Tick(1.0f / 60);
    EXPECT_EQ(counter->clicks, 2);
    engine_->Tick(1.0f / 60);
    EXPECT_EQ(counter->clicks, 2) << "an unchanged pointer is no new click";
}

} // namespace
} // namespace ic
