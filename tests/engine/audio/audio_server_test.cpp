/*
 * Drives AudioServer directly, without engine or scene, and checks both its bookkeeping and the
 * sound it mixes. The AudioServerTest cases run twice, once on OpenAL's null driver and once on
 * the server's silent output, and step time by hand with Update, so that a clip's length becomes
 * an exact number of frames. The AudioLoopback cases render into memory and compare peak levels of
 * the left and right channel. Both feed the server with Tone, which makes a sine clip of a chosen
 * length. The servers here are objects of their own and not the shared one, so no state passes
 * between tests through them.
 */
#include "engine/audio/audio_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ic {
namespace {

// Before OpenAL reads its configuration: a device without a sound card.
const bool kNullDriver = [] {
    // The last argument, 0, leaves a value already in the environment alone, so a run can still
    // choose another driver. The variable is set while statics are initialised, before main starts
    // the tests.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

constexpr float kDt = 1.0f / 60.0f;

// A mono 16-bit clip of `seconds` at 1000 frames per second.
std::shared_ptr<AudioClip> Tone(float seconds) {
    // 1000 frames per second make lengths easy to follow: 0.5 s is 500 frames and 1000 bytes. The
    // sine peaks at 8000 of 32767, loud enough for the level checks further down and with room to
    // mix two tones. A length of 0 gives a clip without samples, not a null pointer.
    WavData wav;
    wav.channels = 1;
    wav.bitsPerSample = 16;
    wav.sampleRate = 1000;
    size_t frames = size_t(std::lround(seconds * 1000));
    wav.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        int16_t v = int16_t(8000 * std::sin(double(i) * 0.3));
        // Samples are stored low byte first: -2 is 0xfffe and becomes 0xfe, 0xff.
        wav.samples[2 * i] = uint8_t(v & 0xff);
        wav.samples[2 * i + 1] = uint8_t((v >> 8) & 0xff);
    }
    return AudioClip::FromWav(std::move(wav), "tone");
}

// Frames of kDt until the source stops playing (at most `limit`).
int FramesUntilStopped(AudioServer& server, AudioSourceHandle h, int limit = 1000) {
    // Returns 0 for a source that is not playing at the start. A result equal to `limit` means
    // that it was still playing when the loop gave up, which keeps a stuck sound from hanging the
    // test.
    int frames = 0;
    while (server.IsPlaying(h) && frames < limit) {
        server.Update(kDt);
        ++frames;
    }
    return frames;
}

// Every behaviour must be the same with a device (OpenAL's null driver) and
// with the server's own silent output.
class AudioServerTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        server.Init(AudioServerDesc{.silent = GetParam()});
        if (!GetParam()) {
            ASSERT_TRUE(server.HasDevice()) << "ALSOFT_DRIVERS=null should give a device";
        }
    }
    bool silent() const { return GetParam(); }
    AudioServer server;
};

// The parameter is the `silent` flag, and the function turns it into a readable suffix for the
// test name.
INSTANTIATE_TEST_SUITE_P(Outputs, AudioServerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Silent" : "NullDevice"; });

TEST_P(AudioServerTest, ReportsItsOutput) {
    EXPECT_EQ(server.HasDevice(), !silent());
    // rfind with position 0 can match at the very start alone, so this is a prefix test; what
    // follows "OpenAL: " depends on the machine.
    EXPECT_EQ(server.outputName().rfind(silent() ? "silent" : "OpenAL: ", 0), 0u) << server.outputName();
}

TEST_P(AudioServerTest, ClipStopsPlayingWhenItsLengthHasElapsed) {
    AudioSourceHandle h = server.CreateSource();
    server.SetClip(h, Tone(0.5f));
    server.Play(h);
    EXPECT_TRUE(server.IsPlaying(h));
    // 0.5 s at 60 frames per second: playing after 29 frames, stopped at the 30th.
    EXPECT_EQ(FramesUntilStopped(server, h), 30);
    EXPECT_FALSE(server.IsPlaying(h));
    EXPECT_EQ(server.playingCount(), 0);

    server.SetPitch(h, 2);
    server.Play(h);
    EXPECT_EQ(FramesUntilStopped(server, h), 15) << "pitch 2 plays twice as fast";
}

TEST_P(AudioServerTest, LoopingClipKeepsPlayingAndWraps) {
    AudioSourceHandle h = server.CreateSource();
    server.SetClip(h, Tone(0.25f));
    server.SetLoop(h, true);
    server.Play(h);
    for (int i = 0; i < 40; ++i) server.Update(kDt);
    EXPECT_TRUE(server.IsPlaying(h));
    // 40 frames are 0.667 s, which is two full passes of 0.25 s and 0.167 s into the third.
    EXPECT_NEAR(server.GetTime(h), std::fmod(40 * kDt, 0.25f), 1e-4f);
    server.SetLoop(h, false);
    // With looping off the current pass is played to its end, about 0.083 s or 5 frames. A whole
    // pass is 15 frames, hence the bound of 16.
    EXPECT_LT(FramesUntilStopped(server, h), 16);
    EXPECT_FALSE(server.IsPlaying(h));
}

TEST_P(AudioServerTest, PlayRestartsAndStopEnds) {
    AudioSourceHandle h = server.CreateSource();
    server.SetClip(h, Tone(0.5f));
    server.Play(h);
    for (int i = 0; i < 20; ++i) server.Update(kDt);
    // Playing again from frame 20 starts over: the full 30 frames follow and not the 10 that were
    // left.
    server.Play(h);
    EXPECT_FLOAT_EQ(server.GetTime(h), 0.0f);
    EXPECT_EQ(FramesUntilStopped(server, h), 30);
    server.Play(h);
    server.Stop(h);
    EXPECT_FALSE(server.IsPlaying(h));
    server.Play(h);
    server.SetClip(h, Tone(1.0f));
    EXPECT_FALSE(server.IsPlaying(h)) << "a new clip stops the old one";
}

TEST_P(AudioServerTest, PausedSourceKeepsItsPlace) {
    AudioSourceHandle h = server.CreateSource();
    server.SetClip(h, Tone(0.5f));
    server.Play(h);
    for (int i = 0; i < 10; ++i) server.Update(kDt);
    server.Pause(h);
    EXPECT_FALSE(server.IsPlaying(h));
    // 100 frames are far longer than the clip, so it would have ended if its time ran on while
    // paused. 10 frames before and 20 after make up its 30.
    for (int i = 0; i < 100; ++i) server.Update(kDt);
    server.UnPause(h);
    EXPECT_TRUE(server.IsPlaying(h));
    EXPECT_EQ(FramesUntilStopped(server, h), 20);
}

TEST_P(AudioServerTest, GlobalPauseStopsTimeForEverySound) {
    AudioSourceHandle a = server.CreateSource();
    server.SetClip(a, Tone(0.5f));
    server.Play(a);
    server.PlayClipAtPoint(Tone(0.1f), {5, 0, 0});
    // The global pause differs from Pause(h): the sounds stand still but still count as playing.
    // The 0.1 s shot would otherwise be over after 6 frames.
    server.SetPaused(true);
    EXPECT_TRUE(server.IsPaused());
    for (int i = 0; i < 100; ++i) server.Update(kDt);
    EXPECT_TRUE(server.IsPlaying(a));
    EXPECT_EQ(server.playingCount(), 2);
    AudioSourceHandle b = server.CreateSource(); // started while paused: waits too
    server.SetClip(b, Tone(0.5f));
    server.Play(b);
    // One second is twice the length of b, yet b has not begun to use up its time.
    server.Update(1.0f);
    EXPECT_TRUE(server.IsPlaying(b));
    server.SetPaused(false);
    // Neither clip moved before this point and both last 0.5 s, so a and b end on the same frame,
    // the 30th.
    EXPECT_EQ(FramesUntilStopped(server, a), 30);
    EXPECT_FALSE(server.IsPlaying(b));
}

TEST_P(AudioServerTest, OneShotsOverlapAndFollowTheSource) {
    AudioSourceHandle h = server.CreateSource();
    auto shot = Tone(0.2f);
    server.PlayOneShot(h, shot);
    server.PlayOneShot(h, shot, 0.5f);
    EXPECT_FALSE(server.IsPlaying(h)) << "one-shots are not the source's clip";
    EXPECT_EQ(server.playingCount(), 2);
    // 12 frames are 0.2 s, the full length of both shots, which run side by side and do not
    // replace each other.
    for (int i = 0; i < 12; ++i) server.Update(kDt);
    EXPECT_EQ(server.playingCount(), 0);

    server.PlayOneShot(h, shot);
    // Stopping a source also ends the one-shots started on it, though IsPlaying(h) never reported
    // them.
    server.Stop(h);
    EXPECT_EQ(server.playingCount(), 0);
}

TEST_P(AudioServerTest, ClipAtPointCleansUpAfterItself) {
    int before = server.sourceCount();
    server.PlayClipAtPoint(Tone(0.1f), {0, 0, 10});
    EXPECT_EQ(server.sourceCount(), before + 1);
    EXPECT_EQ(server.playingCount(), 1);
    // The 0.1 s clip needs 6 frames; the seventh leaves a margin. The server then removes the
    // source that it made for the clip, so callers have no handle to free. A null clip makes no
    // source.
    for (int i = 0; i < 7; ++i) server.Update(kDt);
    EXPECT_EQ(server.sourceCount(), before);
    server.PlayClipAtPoint(nullptr, {0, 0, 0});
    EXPECT_EQ(server.sourceCount(), before);
}

TEST_P(AudioServerTest, DestroyedHandlesReadAsMissing) {
    AudioSourceHandle h = server.CreateSource();
    server.SetClip(h, Tone(0.5f));
    server.Play(h);
    server.DestroySource(h);
    EXPECT_FALSE(server.IsValid(h));
    EXPECT_FALSE(server.IsPlaying(h));
    server.Play(h); // does nothing
    server.SetVolume(h, 0.3f);
    EXPECT_EQ(server.playingCount(), 0);
    AudioSourceHandle again = server.CreateSource(); // reuses the slot
    // The slot number is the same, but the old handle stays invalid, so a handle is more than its
    // index. Without that, a stale handle would steer the new source. The volume of 1 shows that
    // nothing sent to the old handle reached the new one.
    EXPECT_EQ(again.index, h.index);
    EXPECT_FALSE(server.IsValid(h));
    EXPECT_TRUE(server.IsValid(again));
    EXPECT_FLOAT_EQ(server.GetVolume(again), 1.0f);
}

TEST_P(AudioServerTest, SettingsAreClamped) {
    AudioSourceHandle h = server.CreateSource();
    server.SetVolume(h, 2);
    server.SetPitch(h, -1);
    // NaN needs its own care, since each ordered comparison with it is false and a plain clamp
    // would let it through. Here it ends as 0.
    server.SetSpatialBlend(h, std::nanf(""));
    server.SetMasterVolume(-3);
    EXPECT_FLOAT_EQ(server.GetVolume(h), 1);
    EXPECT_FLOAT_EQ(server.GetPitch(h), 0);
    EXPECT_FLOAT_EQ(server.GetSpatialBlend(h), 0);
    EXPECT_FLOAT_EQ(server.masterVolume(), 0);
    server.SetPitch(h, 4.5f);
    EXPECT_FLOAT_EQ(server.GetPitch(h), 3);
}

TEST_P(AudioServerTest, EmptyClipEndsAtOnce) {
    AudioSourceHandle h = server.CreateSource();
    server.SetClip(h, Tone(0));
    server.Play(h);
    // A clip without samples may count as playing until the next update, which ends it. With a
    // null clip Play has no effect, so that check needs no update.
    server.Update(kDt);
    EXPECT_FALSE(server.IsPlaying(h));
    server.SetClip(h, nullptr);
    server.Play(h);
    EXPECT_FALSE(server.IsPlaying(h));
}

TEST(AudioServerVoices, SoundsBeyondTheVoiceLimitStillKeepTime) {
    AudioServer server;
    // Two voices for five sounds: the last one started is beyond the limit, yet it ends at frame
    // 30 like a sound that is heard. Sounds started together also end together, so the count then
    // drops to 0.
    server.Init(AudioServerDesc{.maxVoices = 2});
    std::vector<AudioSourceHandle> hs;
    for (int i = 0; i < 5; ++i) {
        hs.push_back(server.CreateSource());
        server.SetClip(hs.back(), Tone(0.5f));
        server.Play(hs.back());
    }
    EXPECT_EQ(server.playingCount(), 5);
    EXPECT_EQ(FramesUntilStopped(server, hs.back()), 30);
    EXPECT_EQ(server.playingCount(), 0);
}

// The device path really mixes sound: rendered into memory through OpenAL's loopback device.
class AudioLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        server.Init(AudioServerDesc{.loopback = true});
        ASSERT_TRUE(server.HasDevice()) << "OpenAL without ALC_SOFT_loopback";
    }
    struct Peaks {
        int left = 0, right = 0;
    };
    // Peak levels over `frames` frames, after `settle` frames for gain ramps to finish.
    Peaks Render(int frames, int settle = 1024) {
        // The buffer is interleaved stereo, so it holds two values per frame, while RenderLoopback
        // counts frames. The settling frames are mixed too and then skipped by starting at index 2
        // * settle.
        std::vector<int16_t> buf(size_t(2 * (frames + settle)));
        EXPECT_TRUE(server.RenderLoopback(buf.data(), frames + settle));
        Peaks p;
        for (size_t i = size_t(2 * settle); i < buf.size(); i += 2) {
            // Widening to int comes first because 16 bits cannot hold the absolute value of
            // -32768.
            p.left = std::max(p.left, std::abs(int(buf[i])));
            p.right = std::max(p.right, std::abs(int(buf[i + 1])));
        }
        return p;
    }
    AudioSourceHandle PlayTone(Vec3 position, float blend) {
        AudioSourceHandle h = server.CreateSource();
        server.SetClip(h, Tone(1.0f));
        // Looping keeps the tone sounding however much is rendered. Position and blend are set
        // before Play so that the first mixed frame already uses them.
        server.SetLoop(h, true);
        server.SetPosition(h, position);
        server.SetSpatialBlend(h, blend);
        server.Play(h);
        return h;
    }
    AudioServer server;
};

TEST_F(AudioLoopback, PlayingClipIsHeardUntilStopped) {
    Peaks quiet = Render(2048);
    EXPECT_LT(std::max(quiet.left, quiet.right), 10);
    AudioSourceHandle h = PlayTone({0, 0, 0}, 0);
    // Without settling frames, this also covers the start of the sound.
    Peaks loud = Render(2048, 0);
    EXPECT_GT(loud.left, 1000);
    EXPECT_GT(loud.right, 1000);
    server.Stop(h);
    Peaks after = Render(2048);
    EXPECT_LT(std::max(after.left, after.right), 10);
}

TEST_F(AudioLoopback, MasterVolumeAndGlobalPauseSilenceEverything) {
    PlayTone({0, 0, 0}, 0);
    server.SetMasterVolume(0);
    Peaks muted = Render(2048);
    EXPECT_LT(std::max(muted.left, muted.right), 10);
    server.SetMasterVolume(1);
    server.SetPaused(true);
    Peaks paused = Render(2048);
    EXPECT_LT(std::max(paused.left, paused.right), 10);
    server.SetPaused(false);
    EXPECT_GT(Render(2048).left, 1000);
}

TEST_F(AudioLoopback, ChannelVolumesSilenceOnlyTheirOwnSounds) {
    AudioSourceHandle effect = PlayTone({0, 0, 0}, 0);
    AudioSourceHandle music = PlayTone({0, 0, 0}, 0);
    server.SetChannel(music, AudioChannel::Music);
    // The effect was never given a channel, so this also shows that new sources belong to Effects.
    server.SetChannelVolume(AudioChannel::Effects, 0);
    EXPECT_GT(Render(2048).left, 1000); // the music still plays
    server.Stop(music);
    EXPECT_LT(Render(2048).left, 10); // the effect is muted
    server.SetChannelVolume(AudioChannel::Effects, 1);
    EXPECT_GT(Render(2048).left, 1000);
    server.Stop(effect);
}

TEST_F(AudioLoopback, PositionedSoundComesFromItsSide) {
    AudioSourceHandle h = PlayTone({5, 0, 0}, 1); // +X is to the listener's right
    Peaks right = Render(2048);
    EXPECT_GT(right.right, 2 * right.left) << right.left << " " << right.right;

    server.SetPosition(h, {-5, 0, 0});
    // An update of zero seconds lets the server apply the new position without moving time on. The
    // changes of listener and blend below are followed by one as well.
    server.Update(0);
    Peaks left = Render(2048);
    EXPECT_GT(left.left, 2 * left.right) << left.left << " " << left.right;

    server.SetListener({0, 0, 0}, AngleAxis(180, axis::kUp)); // now facing -Z: -X is on the right
    server.Update(0);
    Peaks turned = Render(2048);
    EXPECT_GT(turned.right, 2 * turned.left) << turned.left << " " << turned.right;

    server.SetSpatialBlend(h, 0); // flat: both sides alike
    server.Update(0);
    Peaks flat = Render(2048);
    // The two sides may differ by a tenth, plus one step for rounding.
    EXPECT_NEAR(flat.left, flat.right, flat.left / 10 + 1);
}

TEST_F(AudioLoopback, PositionedSoundFallsOffWithDistance) {
    // Inverse distance from 1 m: ten times farther is a tenth as loud; flat sounds do not fall off.
    // (A gain change takes a few mixing periods to settle.)
    AudioSourceHandle h = PlayTone({0, 0, 2}, 1);
    // At 2 m the gain is 1/2 and at 20 m it is 1/20, which gives the ratio of 0.1. A flat sound
    // has gain 1, hence twice `near` at the end. The source lies straight ahead, so one channel is
    // enough to measure.
    const int near = Render(2048, 4096).left;
    server.SetPosition(h, {0, 0, 20});
    server.Update(0);
    const int far = Render(2048, 4096).left;
    EXPECT_GT(far, 0);
    EXPECT_NEAR(double(far) / near, 0.1, 0.02) << near << " " << far;
    server.SetSpatialBlend(h, 0);
    server.Update(0);
    EXPECT_NEAR(Render(2048, 4096).left, 2 * near, near / 5) << "flat: heard as at the listener (1 m and nearer)";
}

TEST(AudioClips, LoadFromShippedFiles) {
    // The environment variable lets a test run use assets outside the source tree.
    const char* dir = std::getenv("IC_ASSETS_DIR");
    std::string path = std::string(dir ? dir : IC_SOURCE_DIR "/assets") + "/sounds/explosion.wav";
    std::string error;
    auto clip = AudioClip::Load(path, error);
    ASSERT_TRUE(clip) << error;
    // The name is the file name without folder and extension.
    EXPECT_EQ(clip->name(), "explosion");
    EXPECT_NEAR(clip->length(), 1.2f, 0.01f);
    EXPECT_FALSE(AudioClip::Load(path + ".missing", error));
    EXPECT_NE(error.find("explosion.wav.missing: cannot open the file"), std::string::npos);
}

} // namespace
} // namespace ic
