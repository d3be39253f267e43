// The engine subsystem of sound: opens the output, follows AudioListener and
// AudioSource objects every frame and advances playback by real time (sounds
// are not slowed by the game's time scale; use AudioListener::SetPause).
#pragma once

#include "engine/audio/audio_server.h"
#include "engine/core/engine.h"

namespace ic {

class AudioSubsystem final : public Subsystem {
  public:
    // Opens the device (or the silent output) of AudioServer::Get().
    explicit AudioSubsystem(Engine& engine, const AudioServerDesc& desc = {});
    const char* name() const override { return "audio"; }
    void AfterLateUpdate() override;
    void Shutdown() override;
    // "audio": output, paused, master_volume, the sounds playing now and the
    // latest one-shots with the frame each started in (after
    // Shutdown, as they were when it came: a run's dump is written after it).
    void Dump(Json& out) override;

  private:
    Json State() const;
    Engine& engine_;
    Json atShutdown_; // null while running
};

} // namespace ic
