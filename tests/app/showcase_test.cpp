// The showcase scene through the game executable: an offscreen screenshot is
// checked loosely (sky above, ground below, the button's label drawn), and a
// scripted click on its button reaches the scene.
#include "tests/support/game_run.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

int RunGame(const std::string& args, std::string& output, const fs::path& dir) {
    // Offscreen GL without a display. The GL driver keeps a few allocations of its
    // own until exit; under the leak checker of a sanitizer build they would fail the run.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    static int runs = 0;
    ictest::GameRun r = ictest::RunGame(ictest::Words(args), dir, runs++);
    output = r.output;
    return r.code;
}

struct Pixels {
    int w = 0, h = 0;
    unsigned char* data = nullptr;
    ~Pixels() { stbi_image_free(data); }
    // Average colour of a rectangle, origin top-left.
    void Mean(int x0, int y0, int x1, int y1, float out[3]) const {
        double s[3] = {0, 0, 0};
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++count)
                for (int c = 0; c < 3; ++c) s[c] += data[(y * w + x) * 3 + c];
        for (int c = 0; c < 3; ++c) out[c] = float(s[c] / count / 255.0);
    }
    int CountBright(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = data + (y * w + x) * 3;
                if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++n;
            }
        return n;
    }
};

class Showcase : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ic_showcase_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(Showcase, ScreenshotShowsSkyAboveGroundBelowAndTheButtonLabel) {
    fs::path shot = dir_ / "showcase.png";
    std::string out;
    int code = RunGame("--scene Showcase --size 1280x720 --screenshot " + shot.string() + " --at-frame 10 --data-dir " +
                           (dir_ / "data").string(),
                       out, dir_);
    ASSERT_EQ(code, 0) << out;
    if (!fs::exists(shot)) {
        // CI sets IC_REQUIRE_GL: there a missing picture is a failure, not a skip.
        const char* require = std::getenv("IC_REQUIRE_GL");
        if (require && *require && std::string(require) != "0") FAIL() << "no screenshot: " << out;
        GTEST_SKIP() << "no GL context here, so no screenshot: " << out;
    }
    Pixels px;
    int comp = 0;
    px.data = stbi_load(shot.string().c_str(), &px.w, &px.h, &comp, 3);
    ASSERT_NE(px.data, nullptr);
    ASSERT_EQ(px.w, 1280);
    ASSERT_EQ(px.h, 720);
    float sky[3], ground[3];
    px.Mean(0, 0, 200, 40, sky);         // top-left corner: sky
    px.Mean(0, 690, 120, 720, ground);   // bottom-left corner below the fill bar: ground
    EXPECT_GT(sky[2], sky[0]) << "sky should be blue";
    EXPECT_GT(sky[2], 0.5f);
    EXPECT_GT(ground[1], ground[0]) << "ground should be green";
    EXPECT_GT(ground[1], ground[2]);
    // The SPIN button sits in the bottom-right corner with a white label.
    float button[3];
    px.Mean(1040, 630, 1250, 690, button);
    EXPECT_GT(button[2], button[0]) << "button should be blue";
    EXPECT_GT(px.CountBright(1080, 640, 1210, 680), 150) << "the label's white letters";
}

TEST_F(Showcase, ClickingTheButtonReversesTheTower) {
    ictest::GameRun r = ictest::RunGame({"--scene", "Showcase", "--frames", "30", "--input",
                                         std::string(IC_SOURCE_DIR) + "/tests/app/fixtures/showcase_click.json",
                                         "--data-dir", (dir_ / "data").string()},
                                        dir_, 100);
    ASSERT_EQ(r.code, 0) << r.output;
    Json spinner = r.Fields("Tower", "Spinner");
    ASSERT_FALSE(spinner.is_null());
    EXPECT_EQ(spinner["degreesPerSecond"], -20.0);
}

} // namespace
