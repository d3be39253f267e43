/*
 * Ties the audio server to the engine's life cycle: it starts the server on construction, feeds it
 * object poses and real time once per frame, and reports its state as JSON. Shutdown stores a last
 * snapshot, which Dump then prefers over live state.
 */
#include "engine/audio/audio_subsystem.h"

#include "engine/audio/audio_source.h"

namespace ic {

AudioSubsystem::AudioSubsystem(Engine& engine, const AudioServerDesc& desc) : engine_(engine) {
    AudioServer::Get().Init(desc);
}

void AudioSubsystem::AfterLateUpdate() {
    AudioServer& server = AudioServer::Get();
    // Poses are sent before Update, so the server works with this frame's final transforms.
    // Without an active listener the previous pose stays in force.
    if (AudioListener* l = AudioListener::Current())
        server.SetListener(l->transform().position(), l->transform().rotation());
    for (AudioSource* s : AudioSource::all()) s->SyncPosition();
    server.Update(engine_.unscaledDeltaTime());
}

void AudioSubsystem::Shutdown() {
    // Must come before the server shuts down, since State reads the server and its playing
    // sources.
    atShutdown_ = State();
    AudioServer::Get().Shutdown();
}

void AudioSubsystem::Dump(Json& out) { out["audio"] = atShutdown_.is_null() ? State() : atShutdown_; }

Json AudioSubsystem::State() const {
    AudioServer& server = AudioServer::Get();
    Json playing = Json::array();
    for (AudioSource* s : AudioSource::all()) {
        // Looks at main clips only, while sounds_playing includes one-shots, so that count can
        // exceed the length of this list.
        if (!s->isPlaying()) continue;
        playing.push_back({{"object", s->transform().path()}, {"clip", s->clip().path}});
    }
    Json oneShots = Json::array();
    for (const OneShotRecord& o : AudioSource::recentOneShots()) {
        oneShots.push_back({{"clip", o.clip},
                            {"object", o.object.empty() ? Json(nullptr) : Json(o.object)},
                            {"position", {o.position.x, o.position.y, o.position.z}},
                            {"volume", o.volume},
                            {"spatial_blend", o.spatialBlend},
                            {"frame", o.frame}});
    }
    return {{"output", server.outputName()},
            {"paused", server.IsPaused()},
            {"master_volume", server.masterVolume()},
            {"sounds_playing", server.playingCount()},
            {"playing", playing},
            {"one_shots", oneShots}};
}

} // namespace ic
