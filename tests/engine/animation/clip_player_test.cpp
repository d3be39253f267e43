/*
 * Runs a ClipPlayer through play, cross-fade, queue and speed scenarios in simulated time, judging
 * it by IsPlaying and by the pose and events each Update writes. Before every test the fixture
 * registers two looping clips that hold Body still at x = 0 and x = 4, so the Body reading shows
 * which clip, or what mix, is in force. A half-second one-shot on Gun serves the tests where
 * reaching the end matters.
 */
#include "engine/animation/clip_player.h"

#include "anim_test_util.h"

#include <gtest/gtest.h>

namespace ic {
namespace {

std::shared_ptr<const AnimationClip> Clip(const std::string& name, const std::string& text) {
    std::string err;
    auto c = ParseClipText(text, name, err);
    EXPECT_TRUE(c) << err;
    // The name given to the parser labels its error messages; this field is what the tests later
    // play the clip by.
    c->name = name;
    return c;
}

class ClipPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player.AddClip(Clip("chasisIdle", R"({"length": 1, "loop": true, "bones": {"Body": {"position": [[0, 0, 0, 0]]}}})"));
        player.AddClip(Clip("chasisRun", R"({"length": 1, "loop": true, "bones": {"Body": {"position": [[0, 4, 0, 0]]}}})"));
        player.AddClip(Clip("fire", test::SlideClip(0.5, false, 1, "Gun", R"(, "events": [{"time": 0.5, "function": "Reload"}])")));
    }
    float BodyX() const { return out.pose[0].position.x; }
    ClipPlayer player;
    ClipPlayerOutput out;
};

TEST_F(ClipPlayerTest, PlayStopsTheOthersAndStopEndsEverything) {
    EXPECT_TRUE(player.Play("chasisIdle"));
    player.Update(0.1f, out);
    EXPECT_TRUE(player.IsPlaying("chasisIdle"));
    EXPECT_TRUE(player.Play("chasisRun"));
    player.Update(0.1f, out);
    EXPECT_FALSE(player.IsPlaying("chasisIdle"));
    EXPECT_NEAR(BodyX(), 4.0f, 1e-5);
    EXPECT_FALSE(player.Play("missing"));
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    // The output object is reused between updates, so the written flag, not the old pose value,
    // tells whether Body was driven.
    player.Update(0.1f, out);
    EXPECT_EQ(out.written[0], 0); // nothing drives the body now
}

TEST_F(ClipPlayerTest, OneShotClipStopsAtItsEndAfterItsLastEvent) {
    player.Play("fire");
    int reloads = 0;
    // 40 steps of 0.02 make 0.8 s, well past the 0.5 s end, so both a lost and a repeated final
    // event would show.
    for (int i = 0; i < 40; ++i) {
        player.Update(0.02f, out);
        reloads += int(out.events.size());
    }
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(player.IsPlaying("fire"));
}

TEST_F(ClipPlayerTest, CrossFadeBlendsOverItsLength) {
    player.Play("chasisIdle");
    player.Update(0.1f, out);
    player.CrossFade("chasisRun", 0.4f);
    // Halfway through the 0.4 s fade the weights are equal: 0 * 0.5 + 4 * 0.5 = 2.
    player.Update(0.2f, out);
    EXPECT_NEAR(BodyX(), 2.0f, 1e-4);
    EXPECT_TRUE(player.IsPlaying("chasisIdle"));
    player.Update(0.2f, out);
    player.Update(0.01f, out);
    EXPECT_NEAR(BodyX(), 4.0f, 1e-4);
    EXPECT_FALSE(player.IsPlaying("chasisIdle"));
}

TEST_F(ClipPlayerTest, QueuedClipStartsWhenTheCurrentOneEnds) {
    player.Play("fire");
    EXPECT_TRUE(player.PlayQueued("chasisRun"));
    player.Update(0.3f, out);
    EXPECT_FALSE(player.IsPlaying("chasisRun"));
    player.Update(0.3f, out);
    EXPECT_TRUE(player.IsPlaying("chasisRun"));
    EXPECT_FALSE(player.IsPlaying("fire"));
    // With nothing playing a queued clip starts at once.
    player.Stop();
    player.PlayQueued("chasisIdle");
    EXPECT_TRUE(player.IsPlaying("chasisIdle"));
}

TEST_F(ClipPlayerTest, PerClipSpeedScalesItsTime) {
    player.SetSpeed("fire", 0.5f);
    player.Play("fire");
    // Half a second at half speed is 0.25 s of clip time, the middle of the slide.
    player.Update(0.5f, out);
    EXPECT_NEAR(out.pose[1].position.x, 0.5f, 1e-4);
    EXPECT_TRUE(player.IsPlaying("fire"));
    EXPECT_FALSE(player.SetSpeed("missing", 2));
}

} // namespace
} // namespace ic
