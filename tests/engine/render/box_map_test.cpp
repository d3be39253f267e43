// Box-mapped materials ("_BOXMAP"): boxes of different sizes show the atlas
// cell at one density in metres and share one instanced draw.
#include "engine/core/log.h"
#include "engine/render/render_server.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ic {
namespace {

// Pixel columns (160 wide) where a row of the picture turns from bright to dark.
std::vector<int> DarkEdges(const Image& img, int row, int x0, int x1) {
    std::vector<int> edges;
    auto bright = [&](int x) { return img.pixels[(static_cast<size_t>(row) * img.width + x) * 4] > 128; };
    for (int x = x0 + 1; x < x1; ++x)
        if (bright(x - 1) && !bright(x)) edges.push_back(x);
    return edges;
}

TEST(BoxMap, BoxesOfDifferentSizesShowTheCellAtOneDensityInOneDraw) {
    IC_REQUIRE_GL();
    Log::SetStderrLevel(LogLevel::Warning);
    RenderServer server;
    ASSERT_TRUE(server.Init(true, 512));
    RenderTarget target;
    ASSERT_TRUE(target.Create(160, 120));

    // An atlas of two cells side by side: the left one white over its left half and black over
    // its right, the right one all black. A face that took the whole texture would show black.
    Image atlas;
    atlas.width = 32;
    atlas.height = 16;
    atlas.pixels.assign(32 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c) atlas.pixels[(size_t(y) * 32 + x) * 4 + c] = 255;
    TextureDesc nearest;
    nearest.filter = TextureFilter::Nearest;
    auto tex = Texture::FromImage(atlas, nearest, "stripes");

    auto boxMapped = [&](Color tint) {
        auto m = std::make_shared<Material>(ShaderKind::Unlit);
        m->SetTexture("_MainTex", tex);
        m->EnableKeyword("_BOXMAP");
        m->SetColor("_Color", tint);
        m->SetVector("_BoxSideRect", {0, 0, 0.5f, 1});
        m->SetVector("_BoxTopRect", {0, 0, 0.5f, 1});
        m->SetVector("_BoxTiling", {1, 1, 1, 1}); // one cell per metre
        m->SetVector("_BoxLayout", {1, 1, 1, 0.5f});
        return m;
    };
    // Two renderers' own tinted copies of one look: a 2 m box and a 6 m box, face on.
    auto small = boxMapped({1, 1, 1, 1}), big = boxMapped({1, 0.9f, 0.9f, 1});
    const Mesh* box = Mesh::Primitive(PrimitiveType::Box).get();
    CameraParams cam;
    cam.orthographic = true;
    cam.orthographicSize = 5; // 10 m over 120 pixels: 12 pixels a metre
    cam.position = {0, 0, -10};
    cam.farClip = 50;
    cam.clearFlags = ClearFlags::SolidColor;
    cam.background = {0.5f, 0.5f, 0.5f, 1};

    server.BeginFrame();
    server.Submit({box, small.get(), TRS({-4, 0, 0}, Quat(1, 0, 0, 0), Vec3(2, 2, 1))});
    server.Submit({box, big.get(), TRS({2.5f, 0, 0}, Quat(1, 0, 0, 0), Vec3(6, 4, 1))});
    server.RenderCamera(cam, &target, 0, 0);
    EXPECT_EQ(server.stats().drawCalls, 1) << "the two boxes share one instanced draw";
    server.EndFrame();
    Image img;
    ASSERT_TRUE(target.ReadPixels(img));

    // Screen x of world x: 80 + 12 x. The small box spans x -5..-3, the big one -0.5..5.5.
    const int row = 60;
    auto smallEdges = DarkEdges(img, row, 80 + 12 * -5 - 1, 80 + 12 * -3 + 1);
    auto bigEdges = DarkEdges(img, row, 80 + 12 * -1 + 6, 80 + 12 * 5 + 6 + 1);
    ASSERT_EQ(smallEdges.size(), 2u) << "one white-to-black turn a metre";
    ASSERT_EQ(bigEdges.size(), 6u);
    for (size_t i = 1; i < bigEdges.size(); ++i) EXPECT_NEAR(bigEdges[i] - bigEdges[i - 1], 12, 1) << i;
    EXPECT_NEAR(smallEdges[1] - smallEdges[0], 12, 1);
    // Each metre starts white at the box's left edge (its low corner), on either box.
    EXPECT_NEAR(smallEdges[0], 80 + 12 * -5 + 6, 1);
    EXPECT_NEAR(bigEdges[0], 80 + 12 * -0.5 + 6, 1);
}

} // namespace
} // namespace ic
