/*
 * Drives the audio server from the engine: initialises it, passes on the listener's pose, source
 * positions and unscaled time each frame, and shuts it down. Dump reads the server's state at the
 * moment it is called.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"

namespace ic {

AudioSystem::AudioSystem(Engine& engine, const AudioServerDesc& desc) : engine_(engine) {
    AudioServer::Main().Init(desc);
}

void AudioSystem::AfterLateUpdate() {
    AudioServer& server = AudioServer::Main();
    if (AudioListener* l = AudioListener::Current())
        server.SetListener(l->transform().position(), l->transform().rotation());
    // Runs before Update so that the server advances with the positions objects have after this
    // frame's late update.
    for (AudioSource* s : AudioSource::All()) s->SyncPosition();
    server.Update(engine_.unscaledDeltaTime());
}

void AudioSystem::Shutdown() { AudioServer::Main().Shutdown(); }

void AudioSystem::Dump(Json& out) {
    AudioServer& server = AudioServer::Main();
    Json playing = Json::array();
    for (AudioSource* s : AudioSource::All()) {
        // Sources without a playing main clip are left out, even if their one-shots still sound.
        if (!s->isPlaying()) continue;
        playing.push_back({{"object", s->transform().path()}, {"clip", s->clip().path}});
    }
    out["audio"] = {{"output", server.OutputName()},
                    {"paused", server.IsPaused()},
                    {"master_volume", server.MasterVolume()},
                    {"sounds_playing", server.PlayingCount()},
                    {"playing", playing}};
}

} // namespace ic
