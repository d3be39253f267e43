// Scene components of the audio server.
//
// AudioSource plays a clip at its object's position. Scene fields: "clip" (a
// WAV file under assets/, e.g. "sounds/hit.wav"), "volume" (0..1), "pitch"
// (0..3, 1 = normal speed), "loop", "playOnAwake" (play whenever the component
// becomes enabled and active), "spatialBlend" (0 = flat, 1 = positioned),
// "music" (heard on the music channel instead of the effects channel).
// Disabling the component or its object stops it. Its position follows the
// object every frame (AudioSubsystem).
//
// One-shots (PlayOneShot, PlayClipAtPoint) have no source of their own to show
// in a dump, so the last kOneShotsKept of them are kept as records: which clip,
// from which object (empty for PlayClipAtPoint), where, how loud and positioned,
// and in which engine frame.
//
// AudioListener marks the object whose pose the player hears from (usually the
// camera). With several, the first enabled one counts; with none, the listener
// stays where it was last.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_server.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

#include <deque>
#include <string>

namespace ic {

template <> struct AssetTraits<AudioClip> {
    static constexpr const char* kind = "audio clip";
};
using AudioClipRef = AssetRef<AudioClip>;

struct OneShotRecord {
    std::string clip;   // asset path, "sounds/hit.wav"
    std::string object; // path of the playing source's object; empty for a clip at a point
    Vec3 position{0, 0, 0};
    float volume = 1;        // the source's volume times the scale, or the point's volume
    float spatialBlend = 1;  // 0 flat, 1 positioned
    int64_t frame = 0;       // engine frame it started in
};

class AudioSource final : public Behaviour {
  public:
    AudioSource();
    ~AudioSource() override;

    AudioClipRef clip() const { return clip_; }
    // A different clip stops the source.
    void setClip(AudioClipRef clip);
    float volume() const { return volume_; }
    void setVolume(float v); // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float p); // clamped to 0..3
    bool loop() const { return loop_; }
    void setLoop(bool l);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool p) { playOnAwake_ = p; }
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float b); // clamped to 0..1
    bool music() const { return music_; }
    void setMusic(bool m);

    // Plays the clip from its start (restarting it when playing).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    float time() const; // seconds into the clip
    // Plays a clip over the current one at volume() * volumeScale.
    void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f);
    // A positioned one-shot at full spatial blend that needs no source.
    static void PlayClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

    // Moves the sound to the object's position (AudioSubsystem calls it every frame).
    void SyncPosition();
    AudioSourceHandle handle() const { return handle_; }
    static const std::vector<AudioSource*>& all() { return all_; }
    // The latest one-shots, oldest first (at most kOneShotsKept).
    static constexpr size_t kOneShotsKept = 64;
    static const std::deque<OneShotRecord>& recentOneShots() { return oneShots_; }

  private:
    AudioSourceHandle EnsureHandle(); // makes the server source when there is none yet

    AudioClipRef clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0;
    bool music_ = false;
    AudioSourceHandle handle_;
    uint32_t syncedVersion_ = ~0u;
    size_t slot_ = 0;
    static std::vector<AudioSource*> all_;
    static std::deque<OneShotRecord> oneShots_;
    static void Remember(OneShotRecord record);
};

class AudioListener final : public Behaviour {
  public:
    AudioListener();
    ~AudioListener() override;
    // The listener heard from now: the first enabled and active one, or nullptr.
    static AudioListener* Current();
    // Global pause and volume of everything heard.
    static void SetPause(bool paused);
    static bool IsPaused();
    static void SetVolume(float volume);
    static float volume();

  private:
    static std::vector<AudioListener*> all_;
};

// Registers AudioSource and AudioListener with the component registry and the
// WAV loader for AudioClipRef fields.
void RegisterAudioTypes();

} // namespace ic
