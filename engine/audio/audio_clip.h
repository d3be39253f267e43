// A sound clip: PCM samples in memory, loaded from a WAV file.
#pragma once

#include "engine/audio/wav.h"

#include <memory>
#include <string>

namespace ic {

class AudioClip {
  public:
    // Loads a WAV file. nullptr with the message (naming the file) in `error`.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string& error);
    static std::shared_ptr<AudioClip> FromWav(WavData wav, std::string name);

    const std::string& name() const { return name_; }
    int channels() const { return wav_.channels; }
    int frequency() const { return wav_.sampleRate; }
    int bitsPerSample() const { return wav_.bitsPerSample; }
    size_t samples() const { return wav_.frameCount(); } // frames (one sample per channel)
    float length() const { return float(wav_.lengthSeconds()); } // seconds at pitch 1
    const WavData& wav() const { return wav_; }

  private:
    std::string name_;
    WavData wav_;
};

} // namespace ic
