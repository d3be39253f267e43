/*
 * Tests the byte format of the preferences store: entries go through EncodePrefs and back through
 * DecodePrefs, and damaged or foreign bytes must be refused. The file is a 10-byte header line, a
 * 4-byte entry count, the entries and a CRC-32 of everything before it. A refused decode has to
 * leave an error text and an empty result, so several tests fill the result beforehand to prove
 * that it is cleared.
 */
#include "engine/prefs/prefs_codec.h"

#include "prefs_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ic {
namespace {

using namespace std::string_literals;

PrefsEntries OddEntries() {
    PrefsEntries e;
    e[test::OddBytes()] = test::OddBytes() + test::OddBytes();
    e[""] = "value of the empty key"s;
    e["empty text"] = ""s;
    // This key is a single NUL byte and differs from the empty key above; code that stops at a NUL
    // would merge the two.
    e["\0"s] = 7;
    e["\xff\xff"] = std::numeric_limits<int>::min();
    e["max"] = std::numeric_limits<int>::max();
    e["big text"] = std::string(300000, '\0') + "tail";
    e["nan"] = std::numeric_limits<float>::quiet_NaN();
    e["-0"] = -0.0f;
    e["inf"] = -std::numeric_limits<float>::infinity();
    e["tiny"] = std::numeric_limits<float>::denorm_min();
    return e;
}

std::string Encode(const PrefsEntries& e) {
    std::string bytes, error;
    EXPECT_TRUE(EncodePrefs(e, bytes, error)) << error;
    return bytes;
}

// Exact comparison: floats by their bits so NaN and -0 count.
void ExpectSameEntries(const PrefsEntries& want, const PrefsEntries& got) {
    // The loop tests only the end of want, so the sizes must match before both are walked in step.
    ASSERT_EQ(want.size(), got.size());
    for (auto w = want.begin(), g = got.begin(); w != want.end(); ++w, ++g) {
        EXPECT_EQ(w->first, g->first);
        // std::get<float> below throws if the other entry holds a different type, so a mismatch
        // has to leave the function here.
        ASSERT_EQ(w->second.index(), g->second.index()) << "key " << w->first;
        if (const float* f = std::get_if<float>(&w->second)) {
            EXPECT_EQ(0, std::memcmp(f, &std::get<float>(g->second), sizeof(float))) << "key " << w->first;
        } else {
            EXPECT_TRUE(w->second == g->second) << "key " << w->first;
        }
    }
}

TEST(PrefsCodec, OddKeysAndValuesRoundTripExactly) {
    const PrefsEntries want = OddEntries();
    PrefsEntries got;
    std::string error;
    ASSERT_TRUE(DecodePrefs(Encode(want), got, error)) << error;
    ExpectSameEntries(want, got);
}

TEST(PrefsCodec, EmptyStoreRoundTrips) {
    // The entry already in the result must be gone after a successful decode, not merged with the
    // file's contents.
    PrefsEntries got{{"left over", 1}};
    std::string error;
    ASSERT_TRUE(DecodePrefs(Encode({}), got, error)) << error;
    EXPECT_TRUE(got.empty());
}

TEST(PrefsCodec, StartsWithReadableHeaderLine) {
    EXPECT_EQ(Encode({}).substr(0, 10), "ICPREFS 1\n");
}

TEST(PrefsCodec, CrcMatchesTheStandardCheckValue) {
    // Round trips use the same Crc32 on both sides and would not notice a changed algorithm,
    // although existing files would become unreadable. This fixed value does.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

// A write cut short anywhere must never read as a valid store.
TEST(PrefsCodec, EveryTruncationIsRejected) {
    PrefsEntries small{{"Tank1", 3}, {"GameId", "studio\n\0x"s}, {"volume", 0.5f}};
    const std::string bytes = Encode(small);
    // The loop runs from the empty prefix to one byte short of the whole file.
    for (size_t n = 0; n < bytes.size(); ++n) {
        PrefsEntries got{{"stale", 1}};
        std::string error;
        EXPECT_FALSE(DecodePrefs(std::string_view(bytes).substr(0, n), got, error)) << "prefix of " << n;
        EXPECT_FALSE(error.empty()) << "prefix of " << n;
        EXPECT_TRUE(got.empty()) << "prefix of " << n;
    }
}

TEST(PrefsCodec, EverySingleBitFlipIsRejected) {
    PrefsEntries small{{"Tank1", 3}, {"GameId", "studio"s}, {"volume", 0.5f}};
    const std::string bytes = Encode(small);
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy each time keeps the damage to one bit. CRC-32 detects every single-bit
            // error, including one in the stored checksum itself.
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
            PrefsEntries got;
            std::string error;
            EXPECT_FALSE(DecodePrefs(damaged, got, error)) << "byte " << i << " bit " << bit;
        }
    }
}

// Appends the lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Files with a good checksum but contents this code never writes: a crafted or foreign file.
TEST(PrefsCodec, MalformedBodiesWithGoodChecksumAreRejectedWithTheirPlace) {
    // Lays out a type byte, the key length, the key and then the value as given. No length is
    // added for a text value, so a text case must supply its own.
    auto entry = [](char type, std::string key, std::string value) {
        std::string s(1, type);
        PutU32(s, static_cast<uint32_t>(key.size()));
        s += key + value;
        return s;
    };
    std::string four(4, '\0');
    struct Case {
        const char* name;
        uint32_t count;
        std::string entries;
        const char* expected; // part of the error text
    };
    // Offsets count from the start of the file: 10 header bytes and 4 count bytes put the first
    // entry at byte 14, where 'x' is 120. An entry here takes 1 + 4 + 1 + 4 = 10 bytes, so the
    // repeated key starts at 24. The text length ff ff ff 7f reads as 2147483647, and the key
    // length of 16 has just 7 bytes of entry data behind it.
    const Case cases[] = {
        {"unknown type", 1, entry('x', "k", four), "unknown entry type 120 at byte 14"},
        {"duplicate key", 2, entry('i', "k", four) + entry('i', "k", four), "duplicate key at byte 24"},
        {"count larger than file", 1000, entry('i', "k", four), "entry count 1000"},
        {"trailing bytes", 1, entry('i', "k", four) + "zz", "2 unexpected bytes"},
        {"text length past end", 1, entry('s', "k", "\xff\xff\xff\x7f"), "runs past the end"},
        {"key length past end", 1, "i\x10\0\0\0abc"s + four, "runs past the end"},
    };
    for (const Case& c : cases) {
        std::string body = "ICPREFS 1\n";
        PutU32(body, c.count);
        body += c.entries;
        // The checksum covers header, count and entries, and is computed before PutU32 appends to
        // the same string. Being correct, it lets the decoder get as far as the fault under test.
        PutU32(body, Crc32(body));
        PrefsEntries got;
        std::string error;
        EXPECT_FALSE(DecodePrefs(body, got, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(got.empty()) << c.name;
    }
}

TEST(PrefsCodec, ForeignFilesAndFutureVersionsAreNamedInTheError) {
    // The s suffix on the version 2 row keeps its eight NUL bytes, which a plain literal would
    // lose. The last row is a valid header without its newline and must be told apart from a
    // foreign file.
    const struct {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"", "empty"},
        {"{\"Tank1\": 3}", "not a preferences file"},
        {"ICPREFS 2\n\0\0\0\0\0\0\0\0"s, "unsupported format version \"2\""},
        {"ICPREFS 1", "header line is cut off"},
    };
    for (const auto& c : cases) {
        PrefsEntries got;
        std::string error;
        EXPECT_FALSE(DecodePrefs(c.bytes, got, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
} // namespace ic
