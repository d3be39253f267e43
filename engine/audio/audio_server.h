// The audio server: sources that play clips, one-shots, a listener, global
// pause and master volume, on OpenAL or on a silent output.
//
// Output. Init opens the default OpenAL device. When there is none (no sound
// card, CI) or when silence is asked for, the server runs without a device:
// every call works the same and game logic sees the same results. Playback
// time is kept by the server itself in both cases (Update advances it), so a
// non-looping sound stops playing exactly when its length has elapsed, at
// pitch p after length / p seconds.
//
// Sources are value handles: a handle of a destroyed source reads as invalid
// and every call on it does nothing (getters return defaults).
//
// Space. Positions are world positions (engine conventions: left-handed, +Z
// forward). Spatial blend 0 plays a source flat (no panning or distance
// attenuation), 1 fully positioned around the listener; values between move
// the sound between the listener and its position. Distance attenuation is
// inverse-distance, clamped, reference distance 1, up to 500 units.
//
// Only one server should hold the device at a time (OpenAL has one current
// context per process); Main() is the one the engine uses.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/math/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ic {

struct AudioSourceHandle {
    uint32_t index = 0; // 0 = none
    uint32_t gen = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const AudioSourceHandle&) const = default;
};

struct AudioServerDesc {
    bool silent = false;  // do not open a device even when one exists
    // Mix into memory instead of a sound card (RenderLoopback), at 22050 Hz
    // stereo; falls back to silent output when OpenAL lacks ALC_SOFT_loopback.
    bool loopback = false;
    int maxVoices = 64;   // sounds heard at once; more keep time but are not heard
};

// What a sound belongs to, for the player's volume settings: every source is an
// effect unless marked as music.
enum class AudioChannel { Effects = 0, Music = 1 };

class AudioServer {
  public:
    AudioServer();
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    static AudioServer& Get();

    // Never fails: without a device the server runs silently (logged once).
    void Init(const AudioServerDesc& desc = {});
    void Shutdown();
    bool HasDevice() const { return device_ != nullptr; }
    // "OpenAL: <device name>" or "silent".
    std::string outputName() const;
    // Loopback output only: mixes `frames` frames of 16-bit stereo into `out`
    // (2 * frames values). False when the output is not a loopback device.
    bool RenderLoopback(int16_t* out, int frames);
    static constexpr int kLoopbackRate = 22050;

    // Advances playback by `dt` real seconds (not scaled by the game's time
    // scale), ends finished sounds and updates the device.
    void Update(float dt);

    // ---- sources
    AudioSourceHandle CreateSource();
    void DestroySource(AudioSourceHandle h);
    bool IsValid(AudioSourceHandle h) const;

    // Setting a different clip stops the source.
    void SetClip(AudioSourceHandle h, std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> GetClip(AudioSourceHandle h) const;
    // Plays the clip from its start (restarting it when already playing).
    void Play(AudioSourceHandle h);
    // Stops the clip and the source's one-shots.
    void Stop(AudioSourceHandle h);
    void Pause(AudioSourceHandle h);
    void UnPause(AudioSourceHandle h);
    // True while the clip plays (not while the source is paused; one-shots do not count).
    bool IsPlaying(AudioSourceHandle h) const;
    // Seconds into the clip.
    float GetTime(AudioSourceHandle h) const;
    // Plays a clip over whatever the source plays, with the source's position,
    // pitch and spatial blend and its volume times `volumeScale`.
    void PlayOneShot(AudioSourceHandle h, std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    void SetLoop(AudioSourceHandle h, bool loop);
    void SetPitch(AudioSourceHandle h, float pitch);   // clamped to 0..3
    void SetVolume(AudioSourceHandle h, float volume); // clamped to 0..1
    void SetSpatialBlend(AudioSourceHandle h, float blend); // clamped to 0..1
    void SetPosition(AudioSourceHandle h, Vec3 position);
    bool GetLoop(AudioSourceHandle h) const;
    float GetPitch(AudioSourceHandle h) const;
    float GetVolume(AudioSourceHandle h) const;
    float GetSpatialBlend(AudioSourceHandle h) const;
    Vec3 GetPosition(AudioSourceHandle h) const;

    // A positioned one-shot (spatial blend 1) that cleans up after itself.
    void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vec3 position, float volume = 1.0f);

    // ---- listener and global state
    void SetListener(Vec3 position, Quat rotation);
    Vec3 ListenerPosition() const { return listenerPos_; }
    Quat listenerRotation() const { return listenerRot_; }
    // Pauses everything (the app is minimised); time stands still meanwhile.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }
    void SetMasterVolume(float volume); // clamped to 0..1
    float masterVolume() const { return masterVolume_; }
    // A factor on every source of the channel, below the master volume.
    void SetChannelVolume(AudioChannel channel, float volume); // clamped to 0..1
    float ChannelVolume(AudioChannel channel) const { return channelVolume_[size_t(channel)]; }
    void SetChannel(AudioSourceHandle h, AudioChannel channel);

    // Sounds playing now, one-shots included.
    int playingCount() const;
    int sourceCount() const;

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        unsigned al = 0; // OpenAL source, 0 = not heard
        double time = 0;
        bool playing = false;
        float volumeScale = 1;
    };
    struct Source {
        uint32_t gen = 1;
        bool alive = false;
        bool temporary = false; // PlayClipAtPoint: destroyed when done
        std::shared_ptr<AudioClip> clip;
        Voice main;
        std::vector<Voice> oneShots;
        bool paused = false;
        bool loop = false;
        float pitch = 1, volume = 1, spatialBlend = 0;
        AudioChannel channel = AudioChannel::Effects;
        Vec3 position{0, 0, 0};
    };

    Source* Get(AudioSourceHandle h);
    const Source* Get(AudioSourceHandle h) const;
    void StartVoice(Source& s, Voice& v, bool loop);
    void EndVoice(Voice& v);
    void SyncVoice(const Source& s, const Voice& v, bool loop);
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);
    unsigned AcquireAlSource();
    void ReleaseAlSource(unsigned al);
    void ReportAlError(const char* what);

    std::vector<Source> sources_ = std::vector<Source>(1); // slot 0 is never used
    std::vector<uint32_t> freeSlots_;

    void* device_ = nullptr;  // ALCdevice*
    void* context_ = nullptr; // ALCcontext*
    void* renderSamples_ = nullptr; // loopback mixing function
    std::string deviceName_;
    int maxVoices_ = 64;
    int alSourcesInUse_ = 0;
    std::vector<unsigned> alPool_;
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        unsigned al = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    bool warnedVoices_ = false;
    bool warnedAl_ = false;

    Vec3 listenerPos_{0, 0, 0};
    Quat listenerRot_{1, 0, 0, 0};
    bool paused_ = false;
    float masterVolume_ = 1;
    float channelVolume_[2] = {1, 1};
};

} // namespace ic
