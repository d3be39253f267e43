/*
 * Builds clips from WAV data, either already decoded or read from a file and named after it.
 */
#include "engine/audio/audio_clip.h"

namespace ic {

std::shared_ptr<AudioClip> AudioClip::FromWav(WavData wav, std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->wav_ = std::move(wav);
    clip->name_ = std::move(name);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    WavData wav;
    if (!LoadWavFile(path, wav, error)) return nullptr;
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Runs after the directories are gone, so their dots don't count: "sfx/v1.2/door.open.wav"
    // becomes "door.open".
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return FromWav(std::move(wav), std::move(name));
}

} // namespace ic
