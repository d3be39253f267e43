/*
 * Keeps a table of sound sources addressed by handles and plays their voices through OpenAL.
 * Voices run on a clock of their own, so times, looping and endings work the same with no device.
 * Most setters just store a value; Update advances the voices, ends finished ones and passes
 * position, gain and pitch on to OpenAL. Clips are uploaded once and cached as buffers, while
 * OpenAL sources are pooled up to a voice limit. Init opens the output, and Shutdown closes it but
 * leaves the sources in the table, stopped.
 */
#include "engine/audio/audio_server.h"

#include "engine/platform/platform_log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace ic {

namespace {

// Anything that is not mono is taken as stereo, and anything that is not 8 bits as 16. OpenAL
// places only mono buffers in space; stereo ones play without a direction.
ALenum FormatOf(const AudioClip& clip) {
    if (clip.channels() == 1) return clip.bitsPerSample() == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return clip.bitsPerSample() == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// NaN and both infinities give the lower bound, so a broken volume turns into silence rather than
// reaching OpenAL.
float Clamp(float v, float lo, float hi) {
    if (!std::isfinite(v)) return lo;
    return std::clamp(v, lo, hi);
}

} // namespace

AudioServer::AudioServer() = default;

AudioServer::~AudioServer() { Shutdown(); }

AudioServer& AudioServer::Get() {
    // Never destroyed: components may release their sources during static
    // destruction; Shutdown closes the device.
    static AudioServer* server = new AudioServer();
    return *server;
}

// ---------------------------------------------------------------------------
// Device

void AudioServer::Init(const AudioServerDesc& desc) {
    // Makes a repeated Init start from a closed device. On each early return below, context_ stays
    // null and the server runs silently, with voices still keeping time.
    Shutdown();
    maxVoices_ = std::max(0, desc.maxVoices);
    if (desc.silent) {
        platform_log::Info("audio: silent output");
        return;
    }
    ALCdevice* device = nullptr;
    const ALCint* attributes = nullptr;
    static const ALCint kLoopbackAttributes[] = {ALC_FREQUENCY,        kLoopbackRate, ALC_FORMAT_CHANNELS_SOFT,
                                                 ALC_STEREO_SOFT,      ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                                 0};
    if (desc.loopback) {
        // A loopback device makes no sound by itself; samples are pulled through RenderLoopback.
        // It is an extension, so its functions are looked up at run time, and both must be found
        // before the device is opened.
        auto open = alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")
                        ? reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"))
                        : nullptr;
        renderSamples_ = open ? alcGetProcAddress(nullptr, "alcRenderSamplesSOFT") : nullptr;
        device = open && renderSamples_ ? open(nullptr) : nullptr;
        attributes = kLoopbackAttributes;
        if (!device) {
            renderSamples_ = nullptr;
            platform_log::Warning("audio: no loopback device, sound is off");
            return;
        }
    } else {
        device = alcOpenDevice(nullptr);
        if (!device) {
            platform_log::Warning("audio: no sound device, sound is off");
            return;
        }
    }
    // The context has to be current before any al* call below can work. On failure the context
    // goes before the device, because a device with a live context cannot be closed.
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        renderSamples_ = nullptr;
        platform_log::Warning("audio: cannot create an OpenAL context, sound is off");
        return;
    }
    device_ = device;
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = desc.loopback ? "loopback" : name ? name : "default";
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Sources are placed relative to the listener (see SyncVoice): the OpenAL
    // listener itself stays at the origin looking down -Z.
    alListener3f(AL_POSITION, 0, 0, 0);
    ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    // The master volume may have been set before Init or kept from an earlier device, so it is
    // applied again here.
    alListenerf(AL_GAIN, masterVolume_);
    ReportAlError("set-up");
    platform_log::Info("audio: OpenAL on " + deviceName_);
}

// The order matters: ending the voices returns their OpenAL sources to the pool, the pool is
// deleted next, and only then the buffers, which OpenAL won't delete while a source uses them. The
// context is released before it is destroyed, and the device closes last. Source handles stay
// valid, and volumes are kept for the next Init.
void AudioServer::Shutdown() {
    for (Source& s : sources_) {
        EndVoice(s.main);
        for (Voice& v : s.oneShots) EndVoice(v);
    }
    if (context_) {
        for (unsigned al : alPool_) alDeleteSources(1, &al);
        for (auto& [key, buffer] : buffers_) alDeleteBuffers(1, &buffer.al);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
        alcCloseDevice(static_cast<ALCdevice*>(device_));
    }
    alPool_.clear();
    buffers_.clear();
    alSourcesInUse_ = 0;
    context_ = nullptr;
    device_ = nullptr;
    renderSamples_ = nullptr;
    deviceName_.clear();
}

// Frames are 16-bit stereo as asked for in Init, so `out` needs room for two values per frame: 256
// frames write 512 values. Returns false without touching `out` unless a loopback device is open.
bool AudioServer::RenderLoopback(int16_t* out, int frames) {
    if (!renderSamples_ || !device_ || !out || frames <= 0) return false;
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(static_cast<ALCdevice*>(device_), out, frames);
    return true;
}

std::string AudioServer::outputName() const { return device_ ? "OpenAL: " + deviceName_ : "silent"; }

// Reads and clears the pending OpenAL error, but logs just the first one, so a fault repeated on
// each update can't flood the log.
void AudioServer::ReportAlError(const char* what) {
    ALenum err = alGetError();
    if (err != AL_NO_ERROR && !warnedAl_) {
        warnedAl_ = true;
        const ALchar* text = alGetString(err);
        platform_log::Warning(std::string("audio: OpenAL error in ") + what + ": " + (text ? text : "?"));
    }
}

// Returns 0 when there is nothing to play or no device; callers treat that as a voice that is not
// heard.
unsigned AudioServer::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!context_ || !clip || clip->wav().samples.empty()) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        // The cache is keyed by address, and a new clip may be allocated where a freed one was.
        // Comparing through the weak reference tells them apart; without it the new clip would
        // play the old one's samples.
        if (it->second.clip.lock() == clip) return it->second.al;
        alDeleteBuffers(1, &it->second.al); // an old clip at the same address
        buffers_.erase(it);
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const WavData& wav = clip->wav();
    alBufferData(buffer, FormatOf(*clip), wav.samples.data(), ALsizei(wav.samples.size()), wav.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer) alDeleteBuffers(1, &buffer);
        ReportAlError("buffer upload");
        return 0;
    }
    // Holds the clip weakly, so the cache doesn't keep it in memory; Update drops the buffer once
    // the clip is gone.
    buffers_[clip.get()] = Buffer{clip, buffer};
    return buffer;
}

// Returns 0 when the limit is reached; no playing voice is cut off to make room. With maxVoices_
// at 2, a third voice runs unheard until it ends or is started again.
unsigned AudioServer::AcquireAlSource() {
    if (!context_) return 0;
    if (alSourcesInUse_ >= maxVoices_) {
        if (!warnedVoices_) {
            warnedVoices_ = true;
            platform_log::Warning("audio: more than " + std::to_string(maxVoices_) + " sounds at once, some are not heard");
        }
        return 0;
    }
    ALuint al = 0;
    if (!alPool_.empty()) {
        al = alPool_.back();
        alPool_.pop_back();
    } else {
        alGenSources(1, &al);
        if (alGetError() != AL_NO_ERROR) return 0;
    }
    ++alSourcesInUse_;
    return al;
}

void AudioServer::ReleaseAlSource(unsigned al) {
    if (!al || !context_) return;
    alSourceStop(al);
    // Detaches the buffer, because OpenAL refuses to delete one that a pooled source still holds.
    alSourcei(al, AL_BUFFER, 0);
    alPool_.push_back(al);
    --alSourcesInUse_;
}

// ---------------------------------------------------------------------------
// Voices

void AudioServer::StartVoice(Source& s, Voice& v, bool loop) {
    // The voice counts as playing from here on, even if one of the returns below leaves it without
    // an OpenAL source. Game code therefore sees the same timing whether or not the sound is
    // heard.
    v.time = 0;
    v.playing = v.clip != nullptr;
    if (!v.playing || !context_) return;
    unsigned buffer = BufferFor(v.clip);
    if (!buffer) return;
    // A restarted voice keeps the source it already has, so it takes no second place from the
    // voice limit.
    if (!v.al) v.al = AcquireAlSource();
    if (!v.al) return;
    alSourceStop(v.al);
    alSourcei(v.al, AL_BUFFER, ALint(buffer));
    alSourcei(v.al, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(v.al, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(v.al, AL_MAX_DISTANCE, 500.0f);
    // Sets place, gain, pitch and looping before the sound starts, so its first samples don't
    // carry values left by the pooled source's last user.
    SyncVoice(s, v, loop);
    alSourceRewind(v.al);
    // While paused the voice is only prepared; UnPause or SetPaused(false) starts it later.
    if (!paused_ && !s.paused) alSourcePlay(v.al);
    ReportAlError("play");
}

// Keeps v.clip; only the OpenAL source goes back to the pool. Calling it on a voice that has
// already ended does no harm.
void AudioServer::EndVoice(Voice& v) {
    v.playing = false;
    v.time = 0;
    if (v.al) ReleaseAlSource(v.al);
    v.al = 0;
}

void AudioServer::SyncVoice(const Source& s, const Voice& v, bool loop) {
    if (!v.al || !context_) return;
    // Listener space: +X right, +Y up, +Z forward; OpenAL looks down -Z.
    Vec3 rel = glm::inverse(listenerRot_) * (s.position - listenerPos_) * s.spatialBlend;
    // The blend scales the offset from the listener. A source 10 units straight ahead with blend
    // 0.5 lands at z = -5 and, with reference distance 1, gets a gain of 1/5 from the distance
    // model; with blend 0 it sits on the listener at full gain.
    alSource3f(v.al, AL_POSITION, rel.x, rel.y, -rel.z);
    // The master volume is left out because it is already applied as the listener's gain.
    alSourcef(v.al, AL_GAIN, s.volume * v.volumeScale * channelVolume_[size_t(s.channel)]);
    // A source's pitch may be 0, but OpenAL needs a value above zero.
    alSourcef(v.al, AL_PITCH, std::max(s.pitch, 0.001f));
    alSourcei(v.al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioServer::Update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Slot 0 is skipped because Get treats index 0 as no source.
    for (uint32_t i = 1; i < sources_.size(); ++i) {
        Source& s = sources_[i];
        if (!s.alive) continue;
        bool running = !paused_ && !s.paused;
        // Pitch scales the clock as it scales the sound: 0.02 s at pitch 1.5 moves a voice on by
        // 0.03 s. At pitch 0 the voice stands still and does not end.
        double step = running ? double(dt) * double(s.pitch) : 0.0;
        auto advance = [&](Voice& v, bool loop) {
            if (!v.playing) return;
            double length = v.clip ? double(v.clip->length()) : 0.0;
            v.time += step;
            if (length <= 0) {
                EndVoice(v);
            } else if (v.time >= length) {
                // Keeps the overshoot so the loop stays in step: with a 2 s clip, a time of 5.5
                // wraps to 1.5.
                if (loop) v.time = std::fmod(v.time, length);
                else EndVoice(v);
            }
        };
        advance(s.main, s.loop);
        for (Voice& v : s.oneShots) advance(v, false);
        s.oneShots.erase(std::remove_if(s.oneShots.begin(), s.oneShots.end(), [](const Voice& v) { return !v.playing; }),
                         s.oneShots.end());
        if (s.temporary && !s.main.playing && s.oneShots.empty()) {
            // Slots are not moved or erased, so destroying one inside this loop is fine; `s` is
            // just no longer a live source, hence the continue.
            DestroySource(AudioSourceHandle{i, s.gen});
            continue;
        }
        SyncVoice(s, s.main, s.loop);
        for (const Voice& v : s.oneShots) SyncVoice(s, v, false);
    }
    if (context_) {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // Voices share ownership of their clip, so an expired clip has no voice left playing
            // its buffer.
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.al);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
        ReportAlError("update");
    }
}

// ---------------------------------------------------------------------------
// Sources

AudioServer::Source* AudioServer::Get(AudioSourceHandle h) {
    // A handle is good only while its generation matches the slot's. After a source with index 3
    // and generation 4 is destroyed, the slot holds 5 and the old handle yields nullptr, even once
    // the slot is reused. Creating a source may move the table, so don't keep the pointer across
    // CreateSource.
    if (h.index == 0 || h.index >= sources_.size()) return nullptr;
    Source& s = sources_[h.index];
    return s.alive && s.gen == h.gen ? &s : nullptr;
}

const AudioServer::Source* AudioServer::Get(AudioSourceHandle h) const {
    return const_cast<AudioServer*>(this)->Get(h);
}

AudioSourceHandle AudioServer::CreateSource() {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(sources_.size());
        sources_.emplace_back();
    }
    Source& s = sources_[index];
    // The generation must survive the reset, or handles to the slot's former source would become
    // valid again.
    uint32_t gen = s.gen;
    s = Source{};
    s.gen = gen;
    s.alive = true;
    return {index, gen};
}

void AudioServer::DestroySource(AudioSourceHandle h) {
    Source* s = Get(h);
    if (!s) return;
    EndVoice(s->main);
    for (Voice& v : s->oneShots) EndVoice(v);
    s->oneShots.clear();
    s->main.clip.reset();
    s->clip.reset();
    s->alive = false;
    ++s->gen;
    freeSlots_.push_back(h.index);
}

bool AudioServer::IsValid(AudioSourceHandle h) const { return Get(h) != nullptr; }

void AudioServer::SetClip(AudioSourceHandle h, std::shared_ptr<AudioClip> clip) {
    Source* s = Get(h);
    // Setting the same clip again leaves it playing; a different one stops the main voice but not
    // the one-shots.
    if (!s || s->clip == clip) return;
    EndVoice(s->main);
    s->main.clip.reset();
    s->clip = std::move(clip);
}

std::shared_ptr<AudioClip> AudioServer::GetClip(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s ? s->clip : nullptr;
}

void AudioServer::Play(AudioSourceHandle h) {
    Source* s = Get(h);
    if (!s) return;
    s->paused = false;
    // StartVoice returns early when a clip has no buffer, which would leave the previous sound
    // running if its source were not released first.
    if (s->main.clip != s->clip && s->main.al) EndVoice(s->main);
    s->main.clip = s->clip;
    s->main.volumeScale = 1;
    StartVoice(*s, s->main, s->loop);
}

void AudioServer::Stop(AudioSourceHandle h) {
    Source* s = Get(h);
    if (!s) return;
    EndVoice(s->main);
    for (Voice& v : s->oneShots) EndVoice(v);
    s->oneShots.clear();
    s->paused = false;
}

void AudioServer::Pause(AudioSourceHandle h) {
    Source* s = Get(h);
    if (!s || s->paused) return;
    s->paused = true;
    if (!context_) return;
    if (s->main.al) alSourcePause(s->main.al);
    for (Voice& v : s->oneShots)
        if (v.al) alSourcePause(v.al);
}

void AudioServer::UnPause(AudioSourceHandle h) {
    Source* s = Get(h);
    if (!s || !s->paused) return;
    s->paused = false;
    // During a global pause only the flag changes; SetPaused(false) then starts the voices of
    // sources that are not paused themselves.
    if (!context_ || paused_) return;
    if (s->main.al && s->main.playing) alSourcePlay(s->main.al);
    for (Voice& v : s->oneShots)
        if (v.al) alSourcePlay(v.al);
}

bool AudioServer::IsPlaying(AudioSourceHandle h) const {
    const Source* s = Get(h);
    // Looks at the main voice only: one-shots don't count, and a global pause doesn't make it
    // false.
    return s && s->main.playing && !s->paused;
}

float AudioServer::GetTime(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s && s->main.playing ? float(s->main.time) : 0.0f;
}

void AudioServer::PlayOneShot(AudioSourceHandle h, std::shared_ptr<AudioClip> clip, float volumeScale) {
    Source* s = Get(h);
    if (!s || !clip) return;
    Voice v;
    v.clip = std::move(clip);
    v.volumeScale = Clamp(volumeScale, 0, 1);
    // The voice is started before it joins the list, and its OpenAL source number moves along with
    // it. Each call adds a voice, so one-shots overlap instead of cutting each other off.
    StartVoice(*s, v, false);
    s->oneShots.push_back(std::move(v));
}

void AudioServer::SetLoop(AudioSourceHandle h, bool loop) {
    if (Source* s = Get(h)) s->loop = loop;
}
void AudioServer::SetPitch(AudioSourceHandle h, float pitch) {
    // Only stored here; voices already playing take it over at the next Update, as with the
    // volume, blend, loop and position setters.
    if (Source* s = Get(h)) s->pitch = Clamp(pitch, 0, 3);
}
void AudioServer::SetVolume(AudioSourceHandle h, float volume) {
    if (Source* s = Get(h)) s->volume = Clamp(volume, 0, 1);
}
void AudioServer::SetSpatialBlend(AudioSourceHandle h, float blend) {
    if (Source* s = Get(h)) s->spatialBlend = Clamp(blend, 0, 1);
}
void AudioServer::SetPosition(AudioSourceHandle h, Vec3 position) {
    if (Source* s = Get(h)) s->position = position;
}
bool AudioServer::GetLoop(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s && s->loop;
}
float AudioServer::GetPitch(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s ? s->pitch : 1.0f;
}
float AudioServer::GetVolume(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s ? s->volume : 1.0f;
}
float AudioServer::GetSpatialBlend(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s ? s->spatialBlend : 0.0f;
}
Vec3 AudioServer::GetPosition(AudioSourceHandle h) const {
    const Source* s = Get(h);
    return s ? s->position : Vec3{0, 0, 0};
}

void AudioServer::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vec3 position, float volume) {
    if (!clip) return;
    AudioSourceHandle h = CreateSource();
    Source* s = Get(h);
    // Nobody gets the handle, so this flag lets Update destroy the source once its sound has
    // ended.
    s->temporary = true;
    s->position = position;
    s->spatialBlend = 1;
    s->volume = Clamp(volume, 0, 1);
    s->clip = std::move(clip);
    Play(h);
}

// ---------------------------------------------------------------------------
// Listener and global state

void AudioServer::SetListener(Vec3 position, Quat rotation) {
    listenerPos_ = position;
    // SyncVoice uses the inverse of this rotation to turn offsets into listener space, so it is
    // kept at unit length.
    listenerRot_ = glm::normalize(rotation);
}

void AudioServer::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!context_) return;
    for (Source& s : sources_) {
        // Sources paused on their own are left alone, so lifting the global pause doesn't start
        // them.
        if (!s.alive || s.paused) continue;
        auto apply = [&](Voice& v) {
            if (!v.al || !v.playing) return;
            if (paused) alSourcePause(v.al);
            else alSourcePlay(v.al);
        };
        apply(s.main);
        for (Voice& v : s.oneShots) apply(v);
    }
}

void AudioServer::SetMasterVolume(float volume) {
    masterVolume_ = Clamp(volume, 0, 1);
    if (context_) alListenerf(AL_GAIN, masterVolume_);
}

void AudioServer::SetChannelVolume(AudioChannel channel, float volume) {
    channelVolume_[size_t(channel)] = Clamp(volume, 0, 1);
    for (const Source& s : sources_) {
        if (!s.alive || s.channel != channel) continue;
        // Applied at once rather than at the next Update, so the change is also heard while Update
        // is not being called.
        SyncVoice(s, s.main, s.loop);
        for (const Voice& v : s.oneShots) SyncVoice(s, v, false);
    }
}

void AudioServer::SetChannel(AudioSourceHandle h, AudioChannel channel) {
    Source* s = Get(h);
    if (!s || s->channel == channel) return;
    s->channel = channel;
    SyncVoice(*s, s->main, s->loop);
    for (const Voice& v : s->oneShots) SyncVoice(*s, v, false);
}

int AudioServer::playingCount() const {
    int n = 0;
    for (const Source& s : sources_) {
        if (!s.alive || s.paused) continue;
        // Counts voices, not sources: a main sound with two one-shots gives 3. Voices without an
        // OpenAL source are included, as are those held by a global pause.
        n += s.main.playing ? 1 : 0;
        n += int(s.oneShots.size());
    }
    return n;
}

int AudioServer::sourceCount() const {
    int n = 0;
    for (const Source& s : sources_) n += s.alive ? 1 : 0;
    return n;
}

} // namespace ic
