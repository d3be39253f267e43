/*
 * Reads WAV data from memory or from a file into a WavData. ParseWav checks the RIFF header, walks
 * the chunks while checking each size against the remaining bytes, and copies the samples only
 * after everything has passed, so a failed parse leaves the output untouched. LoadWavFile reads
 * the whole file and hands it over, adding the path to errors.
 */
#include "engine/audio/wav.h"

#include <cstring>
#include <fstream>

namespace ic {

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Little-endian: bytes 44 AC 00 00 (hex) give 44100. Each byte is widened to unsigned first, as
// shifting a high top byte by 24 would overflow a signed int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

std::string ChunkName(const uint8_t* p) {
    std::string s;
    // Unprintable bytes become '?', which keeps error messages readable when a file is damaged.
    for (int i = 0; i < 4; ++i) s += (p[i] >= 0x20 && p[i] < 0x7f) ? char(p[i]) : '?';
    return s;
}

// Returns false so that callers can set the message and leave in one statement.
bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

} // namespace

bool ParseWav(const uint8_t* data, size_t size, WavData& out, std::string& error) {
    if (!data || size < 12) return Fail(error, "file too short for a RIFF header (" + std::to_string(size) + " bytes)");
    if (size > kMaxWavBytes) return Fail(error, "file larger than " + std::to_string(kMaxWavBytes) + " bytes");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    // The size field leaves out the first 8 bytes, hence the + 8; 64 bits keep a field near the
    // 32-bit maximum from wrapping to a small value. Bytes after riffEnd are ignored.
    uint64_t riffEnd = uint64_t(U32(data + 4)) + 8;
    if (riffEnd > size)
        return Fail(error, "truncated file: the RIFF header says " + std::to_string(riffEnd) + " bytes, the file has " +
                               std::to_string(size));

    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;

    size_t pos = 12;
    // An odd-sized last chunk without its pad byte leaves pos one past riffEnd, so the test must
    // be less-than, not inequality.
    while (pos < riffEnd) {
        if (riffEnd - pos < 8)
            return Fail(error, "truncated chunk header at offset " + std::to_string(pos));
        std::string name = ChunkName(data + pos);
        uint64_t chunkSize = U32(data + pos + 4);
        size_t body = pos + 8;
        // The header check above guarantees body <= riffEnd, so this subtraction cannot wrap.
        if (chunkSize > riffEnd - body)
            return Fail(error, "chunk '" + name + "' at offset " + std::to_string(pos) + " claims " +
                                   std::to_string(chunkSize) + " bytes but only " + std::to_string(riffEnd - body) +
                                   " remain (truncated file?)");
        const uint8_t* p = data + body;
        if (name == "fmt ") {
            if (haveFormat) return Fail(error, "second 'fmt ' chunk at offset " + std::to_string(pos));
            // The fields read below reach up to byte 16 of the chunk.
            if (chunkSize < 16) return Fail(error, "'fmt ' chunk too short (" + std::to_string(chunkSize) + " bytes)");
            int tag = U16(p);
            channels = U16(p + 2);
            rate = int(U32(p + 4));
            blockAlign = U16(p + 12);
            bits = U16(p + 14);
            if (tag == 0xFFFE) {
                if (chunkSize < 40) return Fail(error, "extensible 'fmt ' chunk too short");
                tag = U16(p + 24); // first two bytes of the sub-format GUID
            }
            if (tag != 1) return Fail(error, "unsupported sample format " + std::to_string(tag) + " (integer PCM only)");
            if (channels != 1 && channels != 2)
                return Fail(error, "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)");
            if (bits != 8 && bits != 16)
                return Fail(error, "unsupported sample size " + std::to_string(bits) + " bits (8 or 16 only)");
            // Tests the raw unsigned value, because rate is an int and a huge value could show up
            // there as negative.
            if (U32(p + 4) == 0 || U32(p + 4) > 384000)
                return Fail(error, "sample rate " + std::to_string(U32(p + 4)) + " out of range 1..384000");
            // 16-bit stereo needs 2 * 16 / 8 = 4 bytes per frame. This also rules out a block size
            // of 0, which the remainder below relies on.
            if (blockAlign != channels * bits / 8)
                return Fail(error, "block size " + std::to_string(blockAlign) + " does not match " +
                                       std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");
            haveFormat = true;
        } else if (name == "data") {
            if (samples) return Fail(error, "second 'data' chunk at offset " + std::to_string(pos));
            // Only points into the caller's buffer until the copy at the end. The two chunks may
            // come in either order, since the frame check waits until after the loop. An empty
            // data chunk is accepted.
            samples = p;
            sampleBytes = size_t(chunkSize);
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        pos = body + size_t(chunkSize) + (chunkSize & 1);
    }

    if (!haveFormat) return Fail(error, "no 'fmt ' chunk");
    if (!samples) return Fail(error, "no 'data' chunk");
    if (sampleBytes % size_t(blockAlign) != 0)
        return Fail(error, "'data' chunk size " + std::to_string(sampleBytes) + " is not a whole number of " +
                               std::to_string(blockAlign) + "-byte frames");

    out.channels = channels;
    out.sampleRate = rate;
    out.bitsPerSample = bits;
    out.samples.assign(samples, samples + sampleBytes);
    return true;
}

bool LoadWavFile(const std::string& path, WavData& out, std::string& error) {
    // Opened at the end, so tellg gives the file size, which is checked against the limit before
    // memory is allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Fail(error, path + ": cannot open the file");
    std::streamoff size = in.tellg();
    if (size < 0) return Fail(error, path + ": cannot read the file");
    if (uint64_t(size) > kMaxWavBytes) return Fail(error, path + ": file larger than " + std::to_string(kMaxWavBytes) + " bytes");
    std::vector<uint8_t> bytes;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file skips the read and gets ParseWav's "too short" error.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return Fail(error, path + ": cannot read the file");
    std::string problem;
    if (!ParseWav(bytes.data(), bytes.size(), out, problem)) return Fail(error, path + ": " + problem);
    return true;
}

} // namespace ic
