// The pieces of the hit feedback: how numbers rise and fade over their life,
// where the goal's arrow stands on the screen's edge for goals out of view,
// when the low-health vignette shows, and what hits and kills put up.
#include "game/hud/combat_feedback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::CombatFeedback;
using game::FeedbackPopup;
using ic::Vec3;

constexpr float kPi = 3.14159265f;

TEST(CombatFeedbackPieces, NumbersRiseAndFadeOverTheirLife) {
    FeedbackPopup p;
    p.life = 1.0f;
    float lastRise = -1;
    // age, opacity
    const struct { float age, alpha; } table[] = {{0.0f, 1.0f}, {0.25f, 1.0f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {0.95f, 0.1f}};
    for (const auto& row : table) {
        p.age = row.age;
        const game::PopupLook look = game::LookOfPopup(p, 70);
        EXPECT_NEAR(look.alpha, row.alpha, 1e-4f) << "age " << row.age;
        EXPECT_GT(look.rise, lastRise) << "age " << row.age << ": the number stopped rising";
        lastRise = look.rise;
    }
    EXPECT_NEAR(game::LookOfPopup({.age = 0, .life = 1}, 70).rise, 0.0f, 1e-4f) << "starts where the hit is";
    p.age = 1.0f;
    EXPECT_EQ(game::LookOfPopup(p, 70).alpha, 0.0f) << "gone at the end of its life";
}

TEST(CombatFeedbackPieces, TheArrowStandsOnTheEdgeTowardAGoalOutOfView) {
    ic::CameraParams cam; // at the origin, looking along +Z, 60 degrees high
    const int w = 1280, h = 720;
    const float m = 40;
    const struct {
        const char* what;
        Vec3 goal;
        bool shown;
        float x, y;     // expected place (NAN: any)
        float angleDeg; // expected direction (0 right, 90 down)
    } table[] = {
        {"ahead, in view", {1, 0, 10}, false, NAN, NAN, 0},
        {"behind and to the right", {5, 0, -5}, true, w - m, h * 0.5f, 0},
        {"far to the left ahead", {-100, 0, 10}, true, m, h * 0.5f, 180},
        {"high above", {0, 100, 5}, true, w * 0.5f, m, -90},
        {"straight behind", {0, 0, -10}, true, w * 0.5f, h - m, 90},
    };
    for (const auto& row : table) {
        const game::EdgeArrow a = game::EdgeArrowToward(cam, w, h, row.goal, m);
        ASSERT_EQ(a.shown, row.shown) << row.what;
        if (!row.shown) continue;
        EXPECT_NEAR(a.position.x, row.x, 0.5f) << row.what;
        EXPECT_NEAR(a.position.y, row.y, 0.5f) << row.what;
        float deg = a.angle * 180.0f / kPi;
        if (row.angleDeg == 180 && deg < 0) deg += 360;
        EXPECT_NEAR(deg, row.angleDeg, 0.5f) << row.what;
    }
    // Turned round, the goal behind is now ahead and in view: no arrow.
    cam.rotation = ic::EulerToQuat({0, 180, 0});
    EXPECT_FALSE(game::EdgeArrowToward(cam, w, h, {0, 0, -10}, m).shown);
}

TEST(CombatFeedbackPieces, TheVignetteShowsOnlyBelowTheThreshold) {
    const int full = 4000;
    EXPECT_EQ(game::VignetteAlpha(full, full, 0.3f), 0.0f);
    EXPECT_EQ(game::VignetteAlpha(1200, full, 0.3f), 0.0f) << "at the threshold";
    EXPECT_GT(game::VignetteAlpha(1199, full, 0.3f), 0.25f) << "just below it";
    EXPECT_GT(game::VignetteAlpha(400, full, 0.3f), game::VignetteAlpha(1000, full, 0.3f)) << "deeper when lower";
    EXPECT_NEAR(game::VignetteAlpha(-50, full, 0.3f), 0.75f, 1e-5f) << "none left";
    EXPECT_EQ(game::VignetteAlpha(100, 0, 0.3f), 0.0f) << "no starting hit points";
    EXPECT_EQ(game::VignetteAlpha(100, full, 0.0f), 0.0f) << "switched off";
}

TEST(CombatFeedbackPieces, HitsPutUpTheirDamageAndKillsTheirScoreAboveTheTarget) {
    CombatFeedback f;
    f.OnHit(nullptr, {2, 0, 5}, 50, 50, 100);
    f.OnHit(nullptr, {2, 0, 5}, 0, 50, 100); // nothing taken, nothing shown
    f.OnScore({2, 0, 5}, 250);
    ASSERT_EQ(f.popups().size(), 2u);
    EXPECT_EQ(f.popups()[0].text, "50");
    EXPECT_FALSE(f.popups()[0].score);
    EXPECT_FLOAT_EQ(f.popups()[0].world.y, f.numberHeight);
    EXPECT_EQ(f.popups()[1].text, "+250");
    EXPECT_TRUE(f.popups()[1].score);
    EXPECT_GT(f.popups()[1].life, f.popups()[0].life) << "the score stays up longer";
    EXPECT_EQ(f.lastNumber, "50");
    for (int i = 0; i < 100; ++i) f.OnHit(nullptr, {0, 0, 0}, 10, 0, 100);
    EXPECT_LE(f.popups().size(), 24u) << "a storm of hits keeps a bounded list";
}

} // namespace
