#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/gui.h"
#include "engine/render/render_server.h"
#include "engine/render/screenshot.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ic {
namespace {

struct Px {
    int r, g, b, a;
};

Px At(const Image& img, int x, int y) { // y from the top
    const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// GUI y (top-left origin) of a screen point (bottom-left origin).
int Row(const Image& img, float screenY) { return img.height - 1 - static_cast<int>(screenY); }

// A small scene: default sky, green ground plane, red box at the origin, sun
// from the upper left (+X is where the box's shadow falls).
class SceneRender : public ::testing::Test {
protected:
    void SetUp() override {
        IC_REQUIRE_GL();
        Log::SetStderrLevel(LogLevel::Warning);
        ASSERT_TRUE(server_.Init(true, 2048));
        ASSERT_TRUE(server_.HasGpu());
        ASSERT_TRUE(target_.Create(160, 120));
        ground_.SetColor("_Color", {0.2f, 0.7f, 0.2f, 1});
        box_.SetColor("_Color", {0.9f, 0.1f, 0.1f, 1});
        cam_.position = {0, 3, -8};
        cam_.rotation = EulerToQuat({15, 0, 0});
        cam_.farClip = 200;
        sun_.direction = {1, -1, 0};
        sun_.shadowStrength = 1;
    }

    Image Render(const std::vector<DrawItem>& extra = {}) {
        server_.BeginFrame();
        server_.SetDirectionalLight(sun_);
        server_.Submit({Mesh::Primitive(PrimitiveType::Plane).get(), &ground_, TRS({0, 0, 0}, Quat(1, 0, 0, 0), Vec3(3))});
        server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &box_, TRS({0, 0.5f, 0}, Quat(1, 0, 0, 0), Vec3(1))});
        for (const auto& d : extra) server_.Submit(d);
        server_.RenderCamera(cam_, &target_, 0, 0);
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(target_.ReadPixels(img));
        return img;
    }

    Vec3 Screen(Vec3 world) const { return WorldToScreenPoint(cam_, 160, 120, world); }
    Px PixelOf(const Image& img, Vec3 world) const {
        Vec3 s = Screen(world);
        return At(img, static_cast<int>(s.x), Row(img, s.y));
    }

    RenderServer server_;
    RenderTarget target_;
    Material ground_, box_;
    CameraParams cam_;
    DirectionalLight sun_;
};

// Each run of draws gets only the point lights that reach it: two white boxes
// side by side, a blue light before the left one and a red one before the
// right one, each out of the other's reach; neither colour may be lost,
// swapped or spill onto the other box.
TEST_F(SceneRender, PointLightsLightOnlyWhatTheyReach) {
    Material white;
    sun_.intensity = 0;
    const Vec3 left{-1.5f, 0.5f, -0.5f}, right{1.5f, 0.5f, -0.5f};
    auto draw = [&](bool lights) {
        server_.BeginFrame();
        server_.SetDirectionalLight(sun_);
        if (lights) {
            server_.AddPointLight({left + Vec3(0, 0, -0.6f), {0, 0, 1, 1}, 2, 1.2f});
            server_.AddPointLight({right + Vec3(0, 0, -0.6f), {1, 0, 0, 1}, 2, 1.2f});
        }
        for (const Vec3& c : {left, right})
            server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &white, TRS(c, Quat(1, 0, 0, 0), Vec3(1))});
        server_.RenderCamera(cam_, &target_, 0, 0);
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(target_.ReadPixels(img));
        return img;
    };
    const Image dark = draw(false), lit = draw(true);
    const Vec3 leftFace = left + Vec3(0, 0, -0.5f), rightFace = right + Vec3(0, 0, -0.5f);
    const Px l0 = PixelOf(dark, leftFace), l = PixelOf(lit, leftFace);
    const Px r0 = PixelOf(dark, rightFace), r = PixelOf(lit, rightFace);
    EXPECT_GT(l.b, l0.b + 60) << "the blue light lights the left box";
    EXPECT_NEAR(l.r, l0.r, 2) << "the red light does not reach the left box";
    EXPECT_GT(r.r, r0.r + 60) << "the red light lights the right box";
    EXPECT_NEAR(r.b, r0.b, 2) << "the blue light does not reach the right box";
}

TEST_F(SceneRender, SkyAboveGroundBelowBoxInMiddle) {
    Image img = Render();
    Px sky = At(img, 80, 2);
    EXPECT_GT(sky.b, sky.r + 30) << "sky at the top is blue";
    Px ground = At(img, 80, 117);
    EXPECT_GT(ground.g, ground.r + 40) << "ground at the bottom is green";
    EXPECT_GT(ground.g, ground.b + 40);
    Px box = PixelOf(img, {0, 0.5f, -0.5f}); // centre of the box's front face
    EXPECT_GT(box.r, box.g + 60) << "box is red";
}

TEST_F(SceneRender, BoxCastsShadowAwayFromTheSun) {
    Image img = Render();
    Px shadowed = PixelOf(img, {1.1f, 0, -0.2f});
    Px lit = PixelOf(img, {-1.1f, 0, -0.2f});
    EXPECT_LT(shadowed.g * 10, lit.g * 8) << "shadow " << shadowed.g << " lit " << lit.g;
    sun_.shadows = false;
    Px unshadowed = PixelOf(Render(), {1.1f, 0, -0.2f});
    EXPECT_NEAR(unshadowed.g, lit.g, 12);
}

// A box fading through its colour's alpha (as the culling volumes fade what
// they leave) throws a shadow as faint as it is; a blended material none.
TEST_F(SceneRender, AFadingBoxThrowsAShadowAsFaintAsItIs) {
    auto shadowGreen = [&] { // the ground's green over a patch of the shadow, averaged over the dither
        const Image img = Render();
        const Vec3 s = Screen({1.1f, 0, -0.2f});
        int sum = 0, n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx, ++n) sum += At(img, int(s.x) + dx, Row(img, s.y) + dy).g;
        return float(sum) / float(n);
    };
    const float full = shadowGreen();
    box_.SetColor("_Color", {0.9f, 0.1f, 0.1f, 0.5f});
    const float half = shadowGreen();
    box_.SetColor("_Color", {0.9f, 0.1f, 0.1f, 0.02f});
    const float gone = shadowGreen();
    EXPECT_GT(half, full + 10) << "half faded, the shadow is lighter";
    EXPECT_GT(gone, half + 10) << "all but gone, the shadow is nearly gone";
    box_.SetColor("_Color", {0.9f, 0.1f, 0.1f, 1});
    box_.SetBlendMode(BlendMode::AlphaBlend);
    EXPECT_NEAR(shadowGreen(), gone, 6) << "a blended material throws no shadow";
}

TEST_F(SceneRender, ColourAlphaFadesAndEmissionNeedsKeyword) {
    Px opaque = PixelOf(Render(), {0, 0.5f, -0.5f});
    box_.SetColor("_Color", {0.9f, 0.1f, 0.1f, 0.0f});
    Px faded = PixelOf(Render(), {0, 0.5f, -0.5f});
    EXPECT_GT(opaque.r, opaque.g + 40);
    EXPECT_GT(faded.g, faded.r + 30) << "a fully faded box shows the ground behind it";
    box_.SetColor("_Color", {0.9f, 0.1f, 0.1f, 0.5f});
    Px half = PixelOf(Render(), {0, 0.5f, -0.5f});
    EXPECT_LT(half.g, faded.g - 30) << "half faded mixes box and ground";
    EXPECT_GT(half.g, opaque.g + 30);

    box_.SetColor("_Color", {0, 0, 0, 1});
    box_.SetColor("_EmissionColor", {0, 0, 1, 1});
    Px dark = PixelOf(Render(), {0, 0.5f, -0.5f});
    EXPECT_LT(dark.b, 40) << "emission is off until _EMISSION is enabled";
    box_.EnableKeyword("_EMISSION");
    Px glowing = PixelOf(Render(), {0, 0.5f, -0.5f});
    EXPECT_GT(glowing.b, 240);
}

TEST_F(SceneRender, TexturedQuadIsUprightAndTiled) {
    // Top half red, bottom half green; a quad facing the camera shows it upright.
    Image img;
    img.width = img.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.pixels.insert(img.pixels.end(), {static_cast<uint8_t>(y < 2 ? 255 : 0),
                                                 static_cast<uint8_t>(y < 2 ? 0 : 255), 0, 255});
    Material quad(ShaderKind::Unlit);
    quad.SetTexture("_MainTex", Texture::FromImage(img, {TextureFilter::Nearest, TextureWrap::Repeat}));
    const Mat4 model = TRS({0, 2.5f, -4}, Quat(1, 0, 0, 0), Vec3(2));
    Image shot = Render({{Mesh::Primitive(PrimitiveType::Quad).get(), &quad, model}});
    Px top = PixelOf(shot, {0, 3.2f, -4}), bottom = PixelOf(shot, {0, 1.8f, -4});
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g, 40);
    EXPECT_GT(bottom.g, 200);
    EXPECT_LT(bottom.r, 40);
    // Tiling 1 x 2 repeats the image twice vertically: the top quarter is red, the next one green.
    quad.SetTextureScale("_MainTex", {1, 2});
    shot = Render({{Mesh::Primitive(PrimitiveType::Quad).get(), &quad, model}});
    EXPECT_GT(PixelOf(shot, {0, 3.25f, -4}).r, 200);
    EXPECT_GT(PixelOf(shot, {0, 2.75f, -4}).g, 200);
}

TEST_F(SceneRender, InstancedBoxesKeepTheirOwnColours) {
    // Twenty boxes in a row share one mesh and state but alternate colours.
    std::vector<Material> mats(20);
    std::vector<DrawItem> items;
    for (int i = 0; i < 20; ++i) {
        mats[static_cast<size_t>(i)].SetColor("_Color", i % 2 ? Color{0, 0, 1, 1} : Color{1, 1, 0, 1});
        items.push_back({Mesh::Primitive(PrimitiveType::Box).get(), &mats[static_cast<size_t>(i)],
                         TRS({-4.75f + 0.5f * static_cast<float>(i), 2.5f, -3}, Quat(1, 0, 0, 0), Vec3(0.5f))});
    }
    Image img = Render(items);
    for (int i : {4, 5, 10, 11}) {
        Px p = PixelOf(img, {-4.75f + 0.5f * static_cast<float>(i), 2.5f, -3.25f});
        if (i % 2) EXPECT_GT(p.b, p.r + 60) << i;
        else EXPECT_GT(p.r, p.b + 60) << i;
    }
    // One draw for the ground, one for the red box, one for the two colours of small boxes, one for the sky.
    EXPECT_LE(server_.stats().drawCalls, 4 + 2) << "instancing should batch the row";
}

TEST_F(SceneRender, CullingMaskAndViewportsOfSeveralCameras) {
    CameraParams left = cam_, right = cam_;
    left.viewport = {0, 0, 0.5f, 1};
    left.clearFlags = ClearFlags::SolidColor;
    left.background = {1, 0, 1, 1};
    left.cullingMask = 0; // draws nothing: only its clear colour
    right.viewport = {0.5f, 0, 0.5f, 1};
    server_.BeginFrame();
    server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &box_, Mat4(1)});
    server_.RenderCamera(left, &target_, 0, 0);
    server_.RenderCamera(right, &target_, 0, 0);
    EXPECT_EQ(server_.stats().cameras, 2);
    EXPECT_EQ(server_.stats().visible, 1);
    server_.EndFrame();
    Image img;
    ASSERT_TRUE(target_.ReadPixels(img));
    Px l = At(img, 40, 60);
    EXPECT_EQ(l.r, 255);
    EXPECT_EQ(l.g, 0);
    EXPECT_EQ(l.b, 255);
    Px r = At(img, 120, 5);
    EXPECT_GT(r.b, r.r) << "right half shows the sky";
}

// The frame's shadow map is drawn once and serves every shadowed camera; a
// camera without shadows neither draws one nor shows them.
TEST_F(SceneRender, OneShadowPassServesEveryCameraOfTheFrame) {
    auto frame = [&](const std::vector<CameraParams>& cams) {
        server_.BeginFrame();
        server_.SetDirectionalLight(sun_);
        server_.Submit({Mesh::Primitive(PrimitiveType::Plane).get(), &ground_, TRS({0, 0, 0}, Quat(1, 0, 0, 0), Vec3(3))});
        server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &box_, TRS({0, 0.5f, 0}, Quat(1, 0, 0, 0), Vec3(1))});
        server_.SetShadowView(cam_, 160.0f / 120.0f);
        for (const CameraParams& c : cams) server_.RenderCamera(c, &target_, 0, 0);
        const RenderStats stats = server_.stats();
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(target_.ReadPixels(img));
        return std::make_pair(stats, img);
    };
    CameraParams map = cam_;
    map.shadows = false;
    map.viewport = {0, 0, 0.25f, 0.25f};
    const auto [three, img] = frame({cam_, map, cam_}); // the last camera draws over the first with the same map
    EXPECT_EQ(three.cameras, 3);
    EXPECT_EQ(three.shadowPasses, 1);
    const Px shadowed = PixelOf(img, {1.1f, 0, -0.2f}), lit = PixelOf(img, {-1.1f, 0, -0.2f});
    EXPECT_LT(shadowed.g * 10, lit.g * 8) << "the reused map still darkens the ground: " << shadowed.g << " / " << lit.g;

    CameraParams full = cam_;
    full.shadows = false;
    const auto [unshadowedStats, plain] = frame({full});
    EXPECT_EQ(unshadowedStats.shadowPasses, 0);
    EXPECT_NEAR(PixelOf(plain, {1.1f, 0, -0.2f}).g, lit.g, 12);
}

TEST_F(SceneRender, ParticlesAreDrawnAndCounted) {
    ParticleSettings s;
    s.emissionRate = 0;
    s.shape = EmitterShape::Point;
    s.startSpeedMin = s.startSpeedMax = 0;
    s.startSizeMin = s.startSizeMax = 2;
    s.startColor = {1, 1, 1, 1};
    ParticleEmitter e(s);
    e.Simulate(0, TRS({0, 3, 0}, Quat(1, 0, 0, 0), Vec3(1)));
    e.Emit(5);
    server_.BeginFrame();
    server_.SubmitParticles({&e, nullptr, 0});
    server_.RenderCamera(cam_, &target_, 0, 0);
    EXPECT_EQ(server_.stats().particles, 5);
    server_.EndFrame();
    Image img;
    ASSERT_TRUE(target_.ReadPixels(img));
    Px p = PixelOf(img, {0, 3, 0});
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.g, 200);
}

TEST(RenderServerHeadless, AcceptsEverythingAndCountsCulling) {
    RenderServer server;
    ASSERT_TRUE(server.Init(false));
    EXPECT_FALSE(server.HasGpu());
    Material m;
    CameraParams cam;
    server.BeginFrame();
    server.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &m, TRS({0, 0, 10}, Quat(1, 0, 0, 0), Vec3(1))});
    server.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &m, TRS({0, 0, -10}, Quat(1, 0, 0, 0), Vec3(1))});
    server.Submit({nullptr, &m, Mat4(1)}); // ignored
    server.RenderCamera(cam, nullptr, 640, 480);
    EXPECT_EQ(server.stats().submitted, 2);
    EXPECT_EQ(server.stats().visible, 1);
    EXPECT_EQ(server.stats().drawCalls, 0);
    server.EndFrame();
}

// GUI drawing lands in the default framebuffer; a screenshot reads it back.
TEST(GuiRender, FilledRectAndScreenshot) {
    IC_REQUIRE_GL();
    GuiContext gui;
    ASSERT_TRUE(gui.Init(glWindow));
    ASSERT_TRUE(gui.HasRenderer());
    const int w = glWindow->pixelWidth(), h = glWindow->pixelHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gui.BeginFrame(1.0f / 60);
    EXPECT_EQ(GUI::screenWidth(), w);
    Draw2D::FillRect({10, 10, 50, 30}, {1, 0, 0, 1});
    GuiStyle st;
    st.normal.background = {0, 0, 1, 1};
    GUI::Box({100, 100, 40, 40}, "", st);
    // An image whose top half is red and bottom half green is drawn upright.
    Image img;
    img.width = 4;
    img.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.pixels.insert(img.pixels.end(), {static_cast<uint8_t>(y < 2 ? 255 : 0),
                                                 static_cast<uint8_t>(y < 2 ? 0 : 255), 0, 255});
    TexturePtr tex = Texture::FromImage(img, {TextureFilter::Nearest, TextureWrap::Clamp});
    ASSERT_NE(tex->GlId(), 0u);
    GUI::DrawTexture({200, 20, 40, 40}, tex);
    // A square turned 45 degrees: its centre is filled, the corners of its bounding box are not.
    const Vec2 diamond[4] = {{260, 150}, {290, 180}, {260, 210}, {230, 180}};
    Draw2D::FillQuad(diamond, {0, 1, 0, 1});
    gui.EndFrame();

    std::string path = (std::filesystem::temp_directory_path() / "ic_render_gui_shot.png").string();
    std::string err;
    ASSERT_TRUE(SaveScreenshot(path, w, h, err)) << err;
    Image shot;
    ASSERT_TRUE(LoadImageFile(path, shot, err)) << err;
    std::filesystem::remove(path);
    ASSERT_EQ(shot.width, w);
    Px red = At(shot, 30, 20);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    Px blue = At(shot, 120, 120);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
    Px imgTop = At(shot, 220, 25), imgBottom = At(shot, 220, 55);
    EXPECT_EQ(imgTop.r, 255);
    EXPECT_EQ(imgTop.g, 0);
    EXPECT_EQ(imgBottom.g, 255);
    EXPECT_EQ(imgBottom.r, 0);
    EXPECT_EQ(At(shot, 260, 180).g, 255);
    EXPECT_EQ(At(shot, 234, 154).g, 0);
    Px black = At(shot, 200, 200);
    EXPECT_EQ(black.r + black.g + black.b, 0);
}

} // namespace
} // namespace ic
