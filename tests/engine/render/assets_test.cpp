/*
 * Checks how pictures, meshes, skies and terrain are read and built on the CPU; no GL context is
 * created here. For the picture tests a fixture writes a small PNG and keeps its bytes, and the
 * tests damage a copy of those bytes in memory or load the file from disk. Loaders report through
 * a bool and an error string, and the refusal tests look for the source name plus a fragment of
 * the reason, so those fragments are part of what callers may rely on. The mesh, primitive and
 * terrain tests share one winding rule: cross(b - a, c - a) points out of the visible side of a
 * triangle.
 */
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/sky.h"
#include "engine/render/terrain_data.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <unistd.h>
#include <fstream>

namespace ic {
namespace {

std::string TempPath(const std::string& name) {
    // Each test runs in its own process, often side by side: one file name per process.
    return (std::filesystem::temp_directory_path() / ("ic_render_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Builds an RGBA picture in which a pixel tells where it belongs: green holds ten times the column
// and blue ten times the row, so a flipped, transposed or channel-swapped result compares unequal.
// In an 8-wide picture, pixel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76 and holds 255, 30, 20,
// 255. Sides up to 26 keep green and blue within a byte.
Image Checker(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>((x + y) % 2 ? 255 : 0);
            p[1] = static_cast<uint8_t>(x * 10);
            p[2] = static_cast<uint8_t>(y * 10);
            p[3] = 255;
        }
    return img;
}

// A file that cannot be opened gives an empty vector, which the size check in SetUp then catches.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Opening for output truncates an older file of the same name, and the stream closes on return, so
// a loader called next sees all the bytes.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = TempPath("checker.png");
        std::string err;
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on a
        // valid file and its bytes.
        ASSERT_TRUE(WritePng(path_, Checker(8, 6), err)) << err;
        png_ = ReadBytes(path_);
        // The PNG signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC
        // 4). The tests below patch, copy and insert at offsets up to 33, which must exist.
        ASSERT_GT(png_.size(), 33u);
    }
    // Runs after a failed SetUp too; removing a file that was never written just returns false.
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
    std::vector<uint8_t> png_;
};

TEST_F(ImageFiles, PngRoundTripKeepsPixels) {
    Image back;
    std::string err;
    ASSERT_TRUE(LoadImageFile(path_, back, err)) << err;
    Image orig = Checker(8, 6);
    EXPECT_EQ(back.width, 8);
    EXPECT_EQ(back.height, 6);
    // PNG is lossless, so the comparison is exact, alpha included.
    EXPECT_EQ(back.pixels, orig.pixels);
}

TEST_F(ImageFiles, RefusesHeaderClaimingHugeSizeBeforeDecoding) {
    // Patch the IHDR width and height (big-endian at bytes 16 and 20) to 10000 x 10000.
    std::vector<uint8_t> b = png_;
    // The width follows the signature, the chunk length and the chunk type: 8 + 4 + 4 = 16. In
    // big-endian order 0x27, 0x10 is 39 * 256 + 16 = 10000. The chunk's CRC keeps its old value,
    // so the size expected in the message shows that the claimed dimensions caused the refusal,
    // not the checksum.
    for (int off : {16, 20}) {
        b[off] = 0;
        b[off + 1] = 0;
        b[off + 2] = 0x27;
        b[off + 3] = 0x10;
    }
    Image img;
    std::string err;
    EXPECT_FALSE(DecodeImage(b.data(), b.size(), "huge.png", img, err));
    EXPECT_NE(err.find("huge.png"), std::string::npos) << err;
    EXPECT_NE(err.find("10000x10000"), std::string::npos) << err;
    // A refused picture must leave the output empty, so a caller cannot pick up a size without
    // pixels.
    EXPECT_TRUE(img.empty());
}

TEST_F(ImageFiles, RefusesPixelDataThatInflatesPastItsHeader) {
    // A 64x64 RGB picture whose few hundred bytes of pixel data inflate without end: the
    // decoder would grow its buffer to gigabytes. It is refused by name instead.
    static const uint8_t kBomb[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x08, 0x02, 0x00, 0x00, 0x00, 0x25, 0x0b, 0xe6,
        0x89, 0x00, 0x00, 0x00, 0x8b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xcf, 0xa1, 0x0d, 0x83,
        0x50, 0x00, 0x45, 0x51, 0x36, 0x41, 0xd7, 0x10, 0x54, 0x53, 0xd3, 0x84, 0x90, 0xe0, 0x2a, 0x2b,
        0xd1, 0x6c, 0xc2, 0x1a, 0x9d, 0xa3, 0xa6, 0x43, 0x74, 0x83, 0x7a, 0x0c, 0xa6, 0xa9, 0xa4, 0x33,
        0xbc, 0xaf, 0x20, 0x39, 0x37, 0x77, 0x81, 0x53, 0x6d, 0x07, 0xaf, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x06, 0x3c, 0x3f, 0xbf, 0xe8, 0xf9, 0xb5, 0x44, 0x03,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x17, 0x30, 0x76, 0x4d, 0xf4,
        0xe9, 0x7e, 0x8d, 0xae, 0xfb, 0x36, 0x7a, 0xfd, 0x6e, 0xd1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0xe5, 0x80, 0x77, 0xd8, 0x23, 0xec, 0x36, 0x0f, 0xd1, 0x97, 0xe9,
        0x1c, 0x0d, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8,
        0x03, 0x94, 0x5d, 0xdb, 0x24, 0xf0, 0x34, 0xc0, 0x78, 0x94, 0x5d, 0xdb, 0x49, 0x44, 0x41, 0x54,
        0x27, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
    };
    Image img;
    std::string err;
    // Without interlacing, 64 RGB rows inflate to 64 * (1 + 64 * 3) = 12,352 bytes, the 1 being
    // each row's filter byte. Anything beyond that cannot belong to the picture, so the header
    // alone gives a bound for the output.
    EXPECT_FALSE(DecodeImage(kBomb, sizeof kBomb, "bomb.png", img, err));
    EXPECT_NE(err.find("bomb.png"), std::string::npos) << err;
    EXPECT_NE(err.find("does not inflate"), std::string::npos) << err;
    EXPECT_TRUE(img.empty());
}

TEST_F(ImageFiles, RefusesASecondHeaderThatClaimsAnotherSize) {
    // The first header (8 x 6) passes the size limits; a second one after it claims
    // 4,282,875,904 x 1,835,012 pixels, which must not size the check's own buffer.
    std::vector<uint8_t> b = png_;
    // The whole IHDR chunk, from its length field to its CRC, copied so that the second header has
    // the right shape.
    const std::vector<uint8_t> header(b.begin() + 8, b.begin() + 33);
    std::vector<uint8_t> second = header;
    const uint8_t huge[8] = {0xff, 0x47, 0x40, 0x00, 0x00, 0x1c, 0x00, 0x04};
    // Length and type fill the chunk's first 8 bytes, so this overwrites just the width and
    // height; bit depth, colour type and the rest stay as they were.
    std::copy(huge, huge + 8, second.begin() + 8);
    // Placed directly behind the first header, ahead of the pixel data, so a reader that lets a
    // later header replace the earlier one would take on the new size before it inflates anything.
    b.insert(b.begin() + 33, second.begin(), second.end());
    Image img;
    std::string err;
    EXPECT_FALSE(DecodeImage(b.data(), b.size(), "twice.png", img, err));
    EXPECT_NE(err.find("twice.png"), std::string::npos) << err;
    EXPECT_NE(err.find("more than one image header"), std::string::npos) << err;
    EXPECT_TRUE(img.empty());
}

TEST_F(ImageFiles, RefusesAChunkLongerThanTheRestOfTheFile) {
    // The first chunk after the header claims 1.5 GB in a file of a few hundred bytes.
    std::vector<uint8_t> b = png_;
    // A chunk opens with a big-endian length and a four-letter type. 0x5d000014 is 1,560,281,108
    // bytes, while only the remainder of the small checker file follows, so the length has to be
    // compared with what is left before it is used to allocate or skip.
    const uint8_t claim[8] = {0x5d, 0x00, 0x00, 0x14, 'I', 'D', 'A', 'T'};
    b.insert(b.begin() + 33, claim, claim + 8);
    Image img;
    std::string err;
    EXPECT_FALSE(DecodeImage(b.data(), b.size(), "long.png", img, err));
    EXPECT_NE(err.find("long.png"), std::string::npos) << err;
    EXPECT_NE(err.find("a chunk longer than the rest of the file"), std::string::npos) << err;
    EXPECT_TRUE(img.empty());
}

TEST_F(ImageFiles, RefusesImageOverConfiguredLimit) {
    ImageLimits lim;
    // The file is 8 wide and loads under the default limits in the round-trip test, so only this
    // setting can be the cause of the refusal.
    lim.maxWidth = 4;
    Image img;
    std::string err;
    EXPECT_FALSE(LoadImageFile(path_, img, err, lim));
    EXPECT_NE(err.find(path_), std::string::npos) << err;
    EXPECT_NE(err.find("limit"), std::string::npos) << err;
}

TEST_F(ImageFiles, BrokenAndMissingFilesGiveMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // 40 bytes hold the signature, the full header and 7 bytes of the next chunk, so the size is
    // readable but the cut falls inside that chunk's type. The garbage case has no signature, and
    // the empty case is a file that exists with nothing in it.
    std::vector<uint8_t> truncated(png_.begin(), png_.begin() + 40);
    std::vector<uint8_t> garbage(300, 0x5a);
    for (const Case& c : {Case{"truncated", truncated}, Case{"garbage", garbage}, Case{"empty", {}}}) {
        std::string p = TempPath(std::string(c.what) + ".png");
        WriteBytes(p, c.bytes);
        Image img;
        std::string err;
        EXPECT_FALSE(LoadImageFile(p, img, err)) << c.what;
        // The message has to carry the path as it was passed in, folder included.
        EXPECT_NE(err.find(p), std::string::npos) << c.what << ": " << err;
        std::filesystem::remove(p);
    }
    Image img;
    std::string err;
    EXPECT_FALSE(LoadImageFile(TempPath("does_not_exist.png"), img, err));
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
    // Texture::Load reports the same without a context.
    EXPECT_EQ(Texture::Load(TempPath("does_not_exist.png"), err), nullptr);
}

TEST(TextureHeadless, KeepsSizeWithoutContext) {
    auto t = Texture::FromImage(Checker(16, 4));
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 4);
    // 0 is never the name of a GL texture object, so it stands for "nothing uploaded".
    EXPECT_EQ(t->GlId(), 0u);
}

// ---------------------------------------------------------------------------

TEST(MeshJson, ReadsPartsNormalsAndUvs) {
    const char* text = R"({
        "positions": [0,0,0, 0,1,0, 1,1,0, 1,0,0],
        "uvs": [0,0, 0,1, 1,1, 1,0],
        "parts": [ {"name": "a", "indices": [0,1,2]}, {"name": "b", "indices": [0,2,3]} ]
    })";
    MeshData m;
    std::string err;
    ASSERT_TRUE(ParseMeshJson(text, "quad.json", m, err)) << err;
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[1].name, "b");
    // The parts' index lists are joined into one, in file order: "a" fills entries 0 to 2, so "b"
    // starts at 3.
    EXPECT_EQ(m.parts[1].firstIndex, 3u);
    EXPECT_EQ(m.parts[1].indexCount, 3u);
    // Clockwise seen from -Z: the computed normals face -Z.
    ASSERT_EQ(m.normals.size(), 4u);
    // For the first triangle, (0,1,0) x (1,1,0) = (0,0,-1).
    EXPECT_NEAR(m.normals[0].z, -1, 1e-5);
    // Vertex 2 takes floats 4 and 5 of the flat list. A loader that flipped v would give (1, 0)
    // here.
    EXPECT_EQ(m.uvs[2], Vec2(1, 1));
}

TEST(MeshJson, BadModelsAreRefusedWithPlace) {
    struct Case {
        const char* text;
        const char* expect;
    };
    // Each row breaks one rule, and its fragment must point at the place. Array positions count
    // from zero over the flat list: in 0,0,0,1,"x" the string is entry 4. Index 5 is past the
    // three vertices, while -1 is refused with a message of its own.
    const Case cases[] = {
        {"{", "line 1, column 2: not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"normals": [0,0,1]})", "missing \"positions\""},
        {R"({"positions": [0,0]})", "3 per vertex"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,5]})", "out of range"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1]})", "multiple of 3"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1]})", "normals count"},
        {R"({"positions": [0,0,0, 1,"x",0, 0,1,0]})", "entry 4 is not a number"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "parts": [{"name": "p"}]})", "parts[0]"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,-1,2]})", "not a vertex index"},
    };
    for (const Case& c : cases) {
        MeshData m;
        std::string err;
        EXPECT_FALSE(ParseMeshJson(c.text, "bad.json", m, err)) << c.text;
        EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(MeshJson, ShippedModelsLoad) {
    const char* dir = std::getenv("IC_ASSETS_DIR");
    // IC_ASSETS_DIR, when set, names the assets folder itself; otherwise the folder in the source
    // tree is used.
    std::filesystem::path models = std::filesystem::path(dir ? dir : IC_SOURCE_DIR "/assets") / "models";
    if (!std::filesystem::exists(models)) GTEST_SKIP() << "no models folder";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(models)) {
        if (e.path().extension() != ".json") continue;
        MeshData m;
        std::string err;
        // EXPECT rather than ASSERT keeps the loop going, so one run reports every model that
        // fails.
        EXPECT_TRUE(LoadMeshFile(e.path().string(), m, err)) << err;
        ++count;
    }
    // A folder without models counts as skipped, since a pass would suggest that something was
    // loaded.
    if (count == 0) GTEST_SKIP() << "no models shipped";
}

// Every primitive is closed-facing: triangles wind clockwise seen from outside,
// i.e. their geometric normal points away from the centre.
TEST(Primitives, FacesPointOutwards) {
    for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                            PrimitiveType::Cylinder, PrimitiveType::Cone}) {
        MeshData m = MakePrimitive(t);
        ASSERT_FALSE(m.indices.empty());
        int inward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
            Vec3 n = glm::cross(b - a, c - a);
            // The length is twice the triangle's area; a collapsed triangle has no direction to
            // test.
            if (glm::length(n) < 1e-9f) continue;
            // These shapes are convex around the origin, so a triangle's centroid serves as its
            // outward direction. A face at z = 0.5 with normal +Z gives a positive product; wound
            // the other way it turns negative.
            if (glm::dot(n, (a + b + c) / 3.0f) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << "primitive " << static_cast<int>(t);
    }
    Bounds box = MakePrimitive(PrimitiveType::Box).ComputeBounds();
    EXPECT_EQ(box.Size(), Vec3(1));
    Bounds capsule = MakePrimitive(PrimitiveType::Capsule).ComputeBounds();
    EXPECT_NEAR(capsule.Size().y, 2, 1e-5);
    EXPECT_NEAR(capsule.Size().x, 1, 1e-3);
    PrimitiveType parsed;
    EXPECT_TRUE(ParsePrimitiveName("Cube", parsed));
    EXPECT_EQ(parsed, PrimitiveType::Box);
    EXPECT_FALSE(ParsePrimitiveName("Teapot", parsed));
}

// ---------------------------------------------------------------------------

TEST(SkyPresets, BuiltInSpaceSkiesAndJsonPresets) {
    SkySettings s;
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(SkyPresets::Find("SpaceScene" + std::to_string(i), s)) << i;
    EXPECT_FALSE(SkyPresets::Find("SpaceScene5", s));

    Log::SetStderrLevel(LogLevel::Error);
    std::string err;
    // One bad preset makes the whole call return false, yet the good ones are still registered:
    // Mars can be found afterwards and Broken cannot.
    EXPECT_FALSE(SkyPresets::LoadJson(R"({"Mars": {"top": [0.5, 0.2, 0.1], "stars": 0.3},
                                          "Broken": {"top": "red"}})",
                                      "skies.json", err));
    EXPECT_NE(err.find("Broken"), std::string::npos) << err;
    ASSERT_TRUE(SkyPresets::Find("Mars", s));
    EXPECT_FLOAT_EQ(s.top.r, 0.5f);
    EXPECT_FLOAT_EQ(s.stars, 0.3f);
    EXPECT_FALSE(SkyPresets::Find("Broken", s));
}

TEST(TerrainData, HeightsSampleBilinearlyAndMeshFacesUp) {
    // 3 x 3 samples over 10 by 10 m lie 5 m apart, and a sample is a fraction of the 4 m height.
    // Position x = 2.5 is halfway between a 0 m and a 4 m sample, hence 2. A point off the edge
    // must still give a height, here that of the flat border.
    TerrainData t(3, {10, 4, 10});
    t.SetHeightSample(1, 1, 1.0f); // centre peak 4 m
    EXPECT_FLOAT_EQ(t.SampleHeight(5, 5), 4);
    EXPECT_FLOAT_EQ(t.SampleHeight(2.5f, 5), 2);
    EXPECT_FLOAT_EQ(t.SampleHeight(0, 0), 0);
    EXPECT_FLOAT_EQ(t.SampleHeight(-1, 5), 0);
    MeshData m = t.BuildMesh();
    EXPECT_EQ(m.positions.size(), 9u);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // A positive y means the triangle is clockwise seen from above, so the ground is visible
        // from that side.
        EXPECT_GT(glm::cross(b - a, c - a).y, 0);
    }
    // The ground rises towards +X there, so the normal leans towards -X.
    EXPECT_LT(t.SampleNormal(2.5f, 5).x, -0.1f);
}

} // namespace
} // namespace ic
