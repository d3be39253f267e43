/*
 * Scene components that turn object state into calls on the audio server. A source keeps its own
 * copy of each setting and makes its server source only on the first Play or PlayOneShot; before
 * that, setters just store values, and afterwards they store and forward them. Live sources and
 * listeners sit in static lists that the per-frame update walks, and started one-shots are logged
 * in a bounded queue. RegisterAudioTypes must run before scenes can name these components or load
 * WAV clips.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace ic {

std::vector<AudioSource*> AudioSource::all_;
std::deque<OneShotRecord> AudioSource::oneShots_;
std::vector<AudioListener*> AudioListener::all_;

namespace {

// NaN and infinities become the lower bound, because std::clamp would let NaN through: an infinite
// pitch gives 0, not 3.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

AudioServer& Server() { return AudioServer::Get(); }

} // namespace

// ---------------------------------------------------------------------------
// AudioSource

AudioSource::AudioSource() {
    slot_ = all_.size();
    all_.push_back(this);
}

// Removal in constant time: the last source moves into the freed slot and learns its new index.
// With slots 0..3, destroying slot 1 puts the source from 3 into 1. The order of all_ therefore
// changes; for the last source itself the moves have no effect.
AudioSource::~AudioSource() {
    all_[slot_] = all_.back();
    all_[slot_]->slot_ = slot_;
    all_.pop_back();
    if (handle_) Server().DestroySource(handle_);
}

AudioSourceHandle AudioSource::EnsureHandle() {
    // Also true for a handle whose server source is gone, so a source made before a server
    // shutdown gets a new one here with every stored setting sent again.
    if (!Server().IsValid(handle_)) {
        handle_ = Server().CreateSource();
        Server().SetClip(handle_, clip_.get());
        Server().SetVolume(handle_, volume_);
        Server().SetPitch(handle_, pitch_);
        Server().SetLoop(handle_, loop_);
        Server().SetSpatialBlend(handle_, spatialBlend_);
        Server().SetChannel(handle_, music_ ? AudioChannel::Music : AudioChannel::Effects);
        // Forgets the last sent position, so the next SyncPosition places the new server source
        // even if the object has not moved.
        syncedVersion_ = ~0u;
    }
    return handle_;
}

void AudioSource::setClip(AudioClipRef clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    if (handle_) Server().SetClip(handle_, clip_.get());
}

void AudioSource::setVolume(float v) {
    volume_ = Clamp(v, 0, 1);
    if (handle_) Server().SetVolume(handle_, volume_);
}

void AudioSource::setPitch(float p) {
    pitch_ = Clamp(p, 0, 3);
    if (handle_) Server().SetPitch(handle_, pitch_);
}

void AudioSource::setLoop(bool l) {
    loop_ = l;
    if (handle_) Server().SetLoop(handle_, loop_);
}

void AudioSource::setSpatialBlend(float b) {
    spatialBlend_ = Clamp(b, 0, 1);
    if (handle_) Server().SetSpatialBlend(handle_, spatialBlend_);
}

void AudioSource::setMusic(bool m) {
    music_ = m;
    if (handle_) Server().SetChannel(handle_, music_ ? AudioChannel::Music : AudioChannel::Effects);
}

void AudioSource::SyncPosition() {
    if (!handle_) return;
    const Transform& t = transform();
    // The transform's version stands in for comparing positions; an object that has not changed
    // costs no server call.
    if (t.version() == syncedVersion_) return;
    syncedVersion_ = t.version();
    Server().SetPosition(handle_, t.position());
}

void AudioSource::Play() {
    AudioSourceHandle h = EnsureHandle();
    if (!clip_) {
        Log::Warning("AudioSource on '" + gameObject().transform().path() + "': Play without a clip");
        return;
    }
    Server().SetClip(h, clip_.get());
    // The position goes first, so the sound starts where the object is now and not where it was at
    // the last frame update.
    SyncPosition();
    Server().Play(h);
}

void AudioSource::Stop() {
    if (handle_) Server().Stop(handle_);
}

void AudioSource::Pause() {
    if (handle_) Server().Pause(handle_);
}

void AudioSource::UnPause() {
    if (handle_) Server().UnPause(handle_);
}

bool AudioSource::isPlaying() const { return handle_ && Server().IsPlaying(handle_); }

float AudioSource::time() const { return handle_ ? Server().GetTime(handle_) : 0.0f; }

void AudioSource::Remember(OneShotRecord record) {
    if (Engine* e = Engine::TryGet()) record.frame = e->frameCount();
    // Dropping the oldest before adding keeps the queue at kOneShotsKept: the 65th record pushes
    // out the first.
    if (oneShots_.size() >= kOneShotsKept) oneShots_.pop_front();
    oneShots_.push_back(std::move(record));
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volumeScale) {
    auto loaded = clip.get();
    // A clip that does not load plays nothing and leaves no record.
    if (!loaded) return;
    AudioSourceHandle h = EnsureHandle();
    SyncPosition();
    Server().PlayOneShot(h, std::move(loaded), volumeScale);
    // Logs the volume after scaling and clamping: a source at 0.5 with scale 3 is recorded as 1,
    // not 1.5.
    Remember({clip.path, transform().path(), transform().position(), Clamp(volume_ * volumeScale, 0, 1),
              spatialBlend_});
}

void AudioSource::PlayClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume) {
    auto loaded = clip.get();
    if (!loaded) return;
    Server().PlayClipAtPoint(std::move(loaded), position, volume);
    Remember({clip.path, std::string(), position, Clamp(volume, 0, 1), 1.0f});
}

void AudioSource::OnEnable() {
    // Runs on every enable, so re-enabling restarts the clip from its start. Testing the clip here
    // avoids the warning Play logs without one.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// ---------------------------------------------------------------------------
// AudioListener

AudioListener::AudioListener() { all_.push_back(this); }

// Erases in place instead of swapping with the last entry, because Current picks the first active
// listener and so depends on creation order.
AudioListener::~AudioListener() { all_.erase(std::remove(all_.begin(), all_.end(), this), all_.end()); }

AudioListener* AudioListener::Current() {
    for (AudioListener* l : all_)
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

void AudioListener::SetPause(bool paused) { Server().SetPaused(paused); }
bool AudioListener::IsPaused() { return Server().IsPaused(); }
void AudioListener::SetVolume(float volume) { Server().SetMasterVolume(volume); }
float AudioListener::volume() { return Server().masterVolume(); }

// ---------------------------------------------------------------------------

void RegisterAudioTypes() {
    Registry& r = Registry::Get();
    r.Component<AudioSource>("AudioSource")
        .Property("clip", &AudioSource::clip, &AudioSource::setClip)
        .Property("volume", &AudioSource::volume, &AudioSource::setVolume, InRange(0, 1))
        .Property("pitch", &AudioSource::pitch, &AudioSource::setPitch, InRange(0, 3))
        .Property("loop", &AudioSource::loop, &AudioSource::setLoop)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::setPlayOnAwake)
        .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::setSpatialBlend, InRange(0, 1))
        .Property("music", &AudioSource::music, &AudioSource::setMusic)
        .Handler("Play", &AudioSource::Play)
        .Handler("Stop", &AudioSource::Stop)
        .Handler("Pause", &AudioSource::Pause)
        .Handler("UnPause", &AudioSource::UnPause);
    r.Component<AudioListener>("AudioListener");

    // Failure is reported by a null result with the reason in error; parse problems get the asset
    // path in front.
    Assets::RegisterLoader(typeid(AudioClip), [](const std::string& rel, std::string& error) -> std::shared_ptr<void> {
        std::string bytes, readError;
        if (!Assets::ReadText(rel, bytes, readError)) {
            error = readError;
            return nullptr;
        }
        WavData wav;
        std::string problem;
        if (!ParseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wav, problem)) {
            error = rel + ": " + problem;
            return nullptr;
        }
        // "sounds/hit.wav" becomes "hit". Without a slash, npos + 1 wraps to 0 and the whole path
        // is kept; without a dot, nothing is cut off the end.
        std::string name = rel.substr(rel.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
        return AudioClip::FromWav(std::move(wav), name);
    });
}

} // namespace ic
