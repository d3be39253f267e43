/*
 * Checks the WAV reader against files built in memory byte by byte. MakeWav turns a WavSpec into a
 * file: the default spec gives a valid one, and a test changes single fields to get another format
 * or one particular defect. ParseWav works on the bytes and reports its reason through `error`,
 * while LoadWavFile adds the path in front. Rejections are checked by their message, so that a
 * file refused for some other reason does not pass. The last test reads the sounds that ship with
 * the engine.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace ic {
namespace {

using Bytes = std::vector<uint8_t>;

// WAV numbers are stored low byte first. Bits above the low 16 are dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

struct WavSpec {
    int format = 1;
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    // 0 or more is written as it is, so a wrong block size can be asked for, 0 included.
    int blockAlign = -1; // -1 = correct
    size_t frames = 100;
    int extraDataBytes = 0; // added to the data chunk, to break the frame size
    bool withFormat = true;
    bool withData = true;
    bool listBefore = false; // an odd-sized chunk before the data
};

Bytes MakeWav(const WavSpec& s) {
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0); // patched below
    PutTag(b, "WAVE");
    if (s.withFormat) {
        PutTag(b, "fmt ");
        Put32(b, 16);
        Put16(b, uint32_t(s.format));
        Put16(b, uint32_t(s.channels));
        Put32(b, uint32_t(s.rate));
        int align = s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8;
        // Bytes per second: 22050 frames of 2 bytes are 44100.
        Put32(b, uint32_t(s.rate * align));
        Put16(b, uint32_t(align));
        Put16(b, uint32_t(s.bits));
    }
    if (s.listBefore) {
        PutTag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0}); // 3 bytes and the pad byte
    }
    if (s.withData) {
        size_t bytes = s.frames * size_t(s.channels * s.bits / 8) + size_t(s.extraDataBytes);
        PutTag(b, "data");
        Put32(b, uint32_t(bytes));
        // The pattern depends on the position and wraps at 256, so a reader that starts at the
        // wrong offset gives other values. Byte 1 is 37, which a test below looks for.
        for (size_t i = 0; i < bytes; ++i) b.push_back(uint8_t(i * 37));
        // Chunks start at even offsets. The pad byte is not part of the size written above.
        if (bytes & 1) b.push_back(0);
    }
    // The RIFF size leaves out the 8 bytes of its own tag and size field, and is known only once
    // the chunks are written.
    uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4); // little-endian host
    return b;
}

TEST(Wav, ReadsPcmFormats) {
    struct Case {
        int channels, bits;
    };
    for (Case c : {Case{1, 16}, Case{2, 16}, Case{1, 8}, Case{2, 8}}) {
        WavSpec spec;
        spec.channels = c.channels;
        spec.bits = c.bits;
        spec.frames = 441;
        spec.rate = 44100;
        Bytes file = MakeWav(spec);
        WavData wav;
        std::string error;
        ASSERT_TRUE(ParseWav(file.data(), file.size(), wav, error)) << error;
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.bitsPerSample, c.bits);
        EXPECT_EQ(wav.sampleRate, 44100);
        EXPECT_EQ(wav.frameCount(), 441u);
        // 441 frames at 44100 per second are 0.01 s, whatever the channel count and sample size.
        EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 0.01);
        EXPECT_EQ(wav.samples[1], uint8_t(37));
    }
}

TEST(Wav, SkipsOtherChunksWithTheirPadByte) {
    WavSpec spec;
    // Without the step over the pad byte, the next tag would be read one byte early, as a zero
    // followed by "dat".
    spec.listBefore = true;
    spec.bits = 8;
    spec.frames = 7; // odd data size: padded too
    Bytes file = MakeWav(spec);
    WavData wav;
    std::string error;
    ASSERT_TRUE(ParseWav(file.data(), file.size(), wav, error)) << error;
    EXPECT_EQ(wav.frameCount(), 7u);
}

TEST(Wav, EveryTruncationOfAGoodFileIsRejected) {
    WavSpec spec;
    spec.listBefore = true;
    spec.frames = 20;
    Bytes file = MakeWav(spec);
    // The file has 96 bytes: 12 of header, 24 for the format, 12 for the list and 48 for the data.
    // The data size is even, so the last byte is sound and not padding, and even a cut of one byte
    // loses something.
    for (size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + long(n));
        WavData wav;
        std::string error;
        EXPECT_FALSE(ParseWav(cut.data(), cut.size(), wav, error)) << "kept " << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(Wav, ChunkLargerThanTheFileIsNamed) {
    Bytes file = MakeWav(WavSpec{});
    // The data chunk claims more than is there while the RIFF size agrees with the file.
    size_t dataSize = file.size() - 4 - 200;
    uint32_t claim = 100000;
    // The default file is 244 bytes, so the size field lies at 244 - 4 - 200 = 40, just after the
    // "data" tag at 36.
    std::memcpy(file.data() + dataSize, &claim, 4);
    WavData wav;
    std::string error;
    EXPECT_FALSE(ParseWav(file.data(), file.size(), wav, error));
    EXPECT_NE(error.find("chunk 'data' at offset 36 claims 100000 bytes but only 200 remain"), std::string::npos)
        << error;
}

struct BadWav {
    const char* what;
    WavSpec spec;
    const char* message;
};

class BadWavs : public ::testing::TestWithParam<BadWav> {};

TEST_P(BadWavs, AreRejectedWithAReason) {
    Bytes file = MakeWav(GetParam().spec);
    WavData wav;
    std::string error;
    EXPECT_FALSE(ParseWav(file.data(), file.size(), wav, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Lambdas without captures convert to this function pointer, so each row of the table can state
// the one field in which it differs from a valid file.
WavSpec With(void (*edit)(WavSpec&)) {
    WavSpec s;
    edit(s);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadWavs,
    ::testing::Values(
        BadWav{"float", With([](WavSpec& s) { s.format = 3; }), "unsupported sample format 3"},
        BadWav{"24 bit", With([](WavSpec& s) { s.bits = 24; }), "unsupported sample size 24 bits"},
        BadWav{"surround", With([](WavSpec& s) { s.channels = 6; }), "unsupported channel count 6"},
        BadWav{"no channels", With([](WavSpec& s) { s.channels = 0; }), "unsupported channel count 0"},
        BadWav{"rate 0", With([](WavSpec& s) { s.rate = 0; }), "sample rate 0 out of range"},
        BadWav{"block size", With([](WavSpec& s) { s.blockAlign = 3; }), "block size 3 does not match"},
        BadWav{"half frame", With([](WavSpec& s) { s.extraDataBytes = 1; }), "not a whole number of 2-byte frames"},
        BadWav{"no data", With([](WavSpec& s) { s.withData = false; }), "no 'data' chunk"},
        BadWav{"no format", With([](WavSpec& s) { s.withFormat = false; }), "no 'fmt ' chunk"}),
    [](const ::testing::TestParamInfo<BadWav>& p) {
        // Test names may hold letters, digits and underscores, so "24 bit" becomes "24_bit". The
        // cast matters because isalnum is undefined for negative char values.
        std::string n = p.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(Wav, NotAWaveFile) {
    const char text[] = "RIFX\x04\x00\x00\x00WAVEhello";
    WavData wav;
    std::string error;
    // sizeof counts past the zero bytes inside the text, where strlen would stop; 1 is taken off
    // for the closing zero.
    EXPECT_FALSE(ParseWav(reinterpret_cast<const uint8_t*>(text), sizeof text - 1, wav, error));
    EXPECT_EQ(error, "not a RIFF/WAVE file");
}

TEST(Wav, FileErrorsNameThePath) {
    WavData wav;
    std::string error;
    EXPECT_FALSE(LoadWavFile("/nonexistent/x.wav", wav, error));
    EXPECT_EQ(error, "/nonexistent/x.wav: cannot open the file");
}

TEST(Wav, ShippedSoundsAreSmallMonoClips) {
    const char* dir = std::getenv("IC_ASSETS_DIR");
    std::filesystem::path sounds = std::filesystem::path(dir ? dir : IC_SOURCE_DIR "/assets") / "sounds";
    for (const char* name : {"click.wav", "hit.wav", "explosion.wav", "robot_move.wav", "engine_loop.wav",
                             "whoosh.wav", "door.wav"}) {
        WavData wav;
        std::string error;
        ASSERT_TRUE(LoadWavFile((sounds / name).string(), wav, error)) << error;
        EXPECT_EQ(wav.channels, 1) << name;
        EXPECT_EQ(wav.sampleRate, 22050) << name;
        EXPECT_GT(wav.frameCount(), 0u) << name;
        // The limit is 102400 bytes for each file.
        EXPECT_LT(std::filesystem::file_size(sounds / name), 100u * 1024u) << name;
    }
}

} // namespace
} // namespace ic
