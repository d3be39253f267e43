#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/gui.h"
#include "engine/render/post_process.h"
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
        // The cameras draw linear light into the scene target; each picture is
        // tone-mapped from there into target_ as the game's frames are.
        ASSERT_TRUE(post_.Init());
        scene_ = post_.SceneTarget(160, 120);
        ASSERT_NE(scene_, nullptr);
        post_settings_.bloom = post_settings_.antiAliasing = false;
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
        server_.RenderCamera(cam_, scene_, 0, 0);
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(ReadBack(img));
        return img;
    }

    // The frame so far, through the post-processing, into `img`.
    bool ReadBack(Image& img) {
        post_.Resolve(post_settings_, &target_, 0, 0);
        return target_.ReadPixels(img);
    }

    Vec3 Screen(Vec3 world) const { return WorldToScreenPoint(cam_, 160, 120, world); }
    Px PixelOf(const Image& img, Vec3 world) const {
        Vec3 s = Screen(world);
        return At(img, static_cast<int>(s.x), Row(img, s.y));
    }

    RenderServer server_;
    PostProcess post_;
    PostSettings post_settings_;
    RenderTarget* scene_ = nullptr;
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
        server_.RenderCamera(cam_, scene_, 0, 0);
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(ReadBack(img));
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
    EXPECT_GT(glowing.b, 225) << "full emission, near white through the tone map's shoulder";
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
    server_.RenderCamera(left, scene_, 0, 0);
    server_.RenderCamera(right, scene_, 0, 0);
    EXPECT_EQ(server_.stats().cameras, 2);
    EXPECT_EQ(server_.stats().visible, 1);
    server_.EndFrame();
    Image img;
    ASSERT_TRUE(ReadBack(img));
    Px l = At(img, 40, 60); // the clear colour, tone-mapped like the rest of the 3D image
    EXPECT_GT(l.r, 200);
    EXPECT_EQ(l.g, 0);
    EXPECT_EQ(l.b, l.r);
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
        for (const CameraParams& c : cams) server_.RenderCamera(c, scene_, 0, 0);
        const RenderStats stats = server_.stats();
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(ReadBack(img));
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
    server_.RenderCamera(cam_, scene_, 0, 0);
    EXPECT_EQ(server_.stats().particles, 5);
    server_.EndFrame();
    Image img;
    ASSERT_TRUE(ReadBack(img));
    Px p = PixelOf(img, {0, 3, 0});
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.g, 200);
}

// The light's way to the screen: an unlit mid-grey wall (sRGB 0.5, linear
// 0.214) comes out where the filmic curve at the default exposure puts it,
// 140 of 255. Lighting in sRGB (the colour not decoded) would show it at 186.
// White rolls off below 255, black stays black, more exposure brightens.
TEST_F(SceneRender, ToneMapPutsMidGreyWhereTheFilmicCurveDoes) {
    Material wall(ShaderKind::Unlit);
    auto centre = [&](Color c) {
        wall.SetColor("_Color", c);
        const Image img = Render({{Mesh::Primitive(PrimitiveType::Quad).get(), &wall,
                                   TRS({0, 2, -4}, Quat(1, 0, 0, 0), Vec3(30))}});
        return At(img, 80, 60);
    };
    const Px grey = centre({0.5f, 0.5f, 0.5f, 1});
    EXPECT_NEAR(grey.r, 140, 3);
    EXPECT_NEAR(grey.g, 140, 3);
    EXPECT_NEAR(grey.b, 140, 3);
    const Px white = centre({1, 1, 1, 1});
    EXPECT_NEAR(white.g, 214, 4) << "the curve's shoulder keeps white below full";
    EXPECT_EQ(centre({0, 0, 0, 1}).g, 0);
    post_settings_.exposure = 2;
    EXPECT_NEAR(centre({0.5f, 0.5f, 0.5f, 1}).g, 178, 4);
}

// Bloom: an emissive box glows onto the dark pixels beside it; a dull white
// box under the sun does not.
TEST_F(SceneRender, BloomGlowsRoundEmissiveSurfacesOnly) {
    Material glow, dull;
    glow.SetColor("_Color", {0, 0, 0, 1});
    glow.SetColor("_EmissionColor", {1, 0.8f, 0.4f, 1});
    glow.EnableKeyword("_EMISSION");
    cam_.position = {0, 0, -6};
    cam_.rotation = Quat(1, 0, 0, 0);
    cam_.clearFlags = ClearFlags::SolidColor;
    cam_.background = {0, 0, 0, 1};
    sun_.direction = {0, -0.3f, 1};
    auto shot = [&](bool bloom) {
        post_settings_.bloom = bloom;
        server_.BeginFrame();
        server_.SetDirectionalLight(sun_);
        server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &glow, TRS({-1.5f, 0, 0}, Quat(1, 0, 0, 0), Vec3(0.6f))});
        server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &dull, TRS({1.5f, 0, 0}, Quat(1, 0, 0, 0), Vec3(0.6f))});
        server_.RenderCamera(cam_, scene_, 0, 0);
        server_.EndFrame();
        Image img;
        EXPECT_TRUE(ReadBack(img));
        return img;
    };
    const Image plain = shot(false), bloomed = shot(true);
    // 0.25 m beside each box's side facing the middle, on the black background.
    const Px g0 = PixelOf(plain, {-0.95f, 0, -0.3f}), g1 = PixelOf(bloomed, {-0.95f, 0, -0.3f});
    const Px d0 = PixelOf(plain, {0.95f, 0, -0.3f}), d1 = PixelOf(bloomed, {0.95f, 0, -0.3f});
    EXPECT_LT(g0.r, 4) << "without bloom the background beside the glowing box is black";
    EXPECT_GT(g1.r, g0.r + 15) << "bloom spills the glow onto it";
    EXPECT_NEAR(d1.r, d0.r, 3) << "a dull surface does not glow";
    EXPECT_NEAR(PixelOf(bloomed, {1.5f, 0, -0.3f}).g, PixelOf(plain, {1.5f, 0, -0.3f}).g, 4);
}

// Each post-processing switch adds its passes (bloom: the bright pass, two
// blurs down and two up; anti-aliasing: the FXAA pass after the tone map) and
// the frame still draws: the same picture, edges smoothed by FXAA.
TEST_F(SceneRender, PostProcessingSwitchesItsPassesAndTheFrameStillDraws) {
    server_.BeginFrame();
    server_.SetDirectionalLight(sun_);
    server_.Submit({Mesh::Primitive(PrimitiveType::Plane).get(), &ground_, TRS({0, 0, 0}, Quat(1, 0, 0, 0), Vec3(3))});
    server_.Submit({Mesh::Primitive(PrimitiveType::Box).get(), &box_,
                    TRS({0, 0.5f, 0}, EulerToQuat({0, 30, 0}), Vec3(1.5f))});
    server_.RenderCamera(cam_, scene_, 0, 0);
    server_.EndFrame();
    auto resolve = [&](bool bloom, bool aa, int draws) {
        post_settings_.bloom = bloom;
        post_settings_.antiAliasing = aa;
        RenderStats stats;
        post_.Resolve(post_settings_, &target_, 0, 0, &stats);
        EXPECT_EQ(stats.drawCalls, draws) << "bloom " << bloom << " anti-aliasing " << aa;
        Image img;
        EXPECT_TRUE(target_.ReadPixels(img));
        return img;
    };
    // Sum of squared steps between neighbouring pixels: FXAA lowers it at the edges.
    auto steps = [](const Image& img) {
        double sum = 0;
        for (int y = 0; y + 1 < img.height; ++y)
            for (int x = 0; x + 1 < img.width; ++x) {
                const Px p = At(img, x, y), r = At(img, x + 1, y), d = At(img, x, y + 1);
                sum += (p.r - r.r) * (p.r - r.r) + (p.g - r.g) * (p.g - r.g) + (p.r - d.r) * (p.r - d.r) +
                       (p.g - d.g) * (p.g - d.g);
            }
        return sum;
    };
    const Image plain = resolve(false, false, 1), smooth = resolve(false, true, 2);
    const Image bloom = resolve(true, false, 6), all = resolve(true, true, 7);
    const Px box = PixelOf(plain, {0, 0.6f, -0.6f});
    EXPECT_GT(box.r, box.g + 60) << "the box is drawn red";
    for (const Image* img : {&smooth, &bloom, &all}) {
        const Px p = PixelOf(*img, {0, 0.6f, -0.6f});
        EXPECT_NEAR(p.r, box.r, 6);
        EXPECT_NEAR(p.g, box.g, 6);
    }
    EXPECT_LT(steps(smooth), steps(plain) * 0.95) << "FXAA softens the stair steps of the edges";
}

// Soft shadows widen the shadow's edge: along the ground across the box's
// shadow, more pixels lie between full shadow and full light.
TEST_F(SceneRender, SoftShadowsWidenTheShadowsEdge) {
    // Looking down at the shadow's corner from 2 m: a shadow-map texel spans a few pixels.
    cam_.position = {1.0f, 1.5f, -1.5f};
    cam_.rotation = EulerToQuat({45, 0, 0});
    auto between = [&](bool soft) {
        sun_.softShadows = soft;
        const Image img = Render();
        const int lit = PixelOf(img, {1.0f, 0, -0.9f}).g, dark = PixelOf(img, {1.0f, 0, 0}).g;
        EXPECT_LT(dark * 10, lit * 8) << "the shadow is there";
        int n = 0;
        auto count = [&](Vec3 p) {
            const int g = PixelOf(img, p).g;
            if (g > dark + 6 && g < lit - 6) ++n;
        };
        for (float z = -0.9f; z <= -0.1f; z += 0.005f) count({1.0f, 0, z}); // across the side edge, z = -0.5
        for (float x = 1.1f; x <= 1.9f; x += 0.005f) count({x, 0, 0});      // across the far edge, x = 1.5
        return n;
    };
    const int hard = between(false), soft = between(true);
    EXPECT_GT(soft, hard * 3 / 2 + 4) << "hard " << hard << " soft " << soft;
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
