// WAV reading: RIFF/WAVE files with integer PCM samples, 8 or 16 bits, mono or
// stereo (plain PCM and the extensible header with a PCM sub-format).
//
// Every size in the file is checked against the bytes really present, so a
// truncated or corrupt file gives an error message, never a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ic {

struct WavData {
    int channels = 0;      // 1 or 2
    int sampleRate = 0;    // frames per second
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed little-endian)
    std::vector<uint8_t> samples; // interleaved, as stored in the file
    size_t frameCount() const {
        size_t frame = size_t(channels) * size_t(bitsPerSample / 8);
        return frame ? samples.size() / frame : 0;
    }
    double lengthSeconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// Largest accepted file (bytes); a clip this long is certainly a mistake.
constexpr size_t kMaxWavBytes = 64u << 20;

// Parses a whole file held in memory. On failure returns false with the
// problem (and its byte offset where that helps) in `error`.
bool ParseWav(const uint8_t* data, size_t size, WavData& out, std::string& error);
// Reads and parses a file; error messages start with "<path>: ".
bool LoadWavFile(const std::string& path, WavData& out, std::string& error);

} // namespace ic
