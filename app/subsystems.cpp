#include "app/subsystems.h"

#include "engine/core/log.h"
#include "engine/core/spinner.h"

#ifdef IC_HAVE_INPUT
#include "engine/input/input_system.h"
#endif
#ifdef IC_HAVE_PHYSICS
#include "engine/physics/physics.h"
#endif
#ifdef IC_HAVE_ANIMATION
#include "engine/animation/animation_system.h"
#endif
#ifdef IC_HAVE_AUDIO
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#endif
#ifdef IC_HAVE_GAME
#include "game/register.h"
#endif

namespace ic::app {

void RegisterAllTypes() {
    Spinner::Register();
#ifdef IC_HAVE_PHYSICS
    RegisterPhysicsTypes();
#endif
#ifdef IC_HAVE_ANIMATION
    RegisterAnimationTypes();
#endif
#ifdef IC_HAVE_AUDIO
    RegisterAudioTypes();
#endif
#ifdef IC_HAVE_GAME
    RegisterGameTypes();
#endif
}

bool AddSubsystems(Engine& engine, RunContext& ctx, std::string& error) {
    const bool headless = ctx.options.headless;
#ifdef IC_HAVE_INPUT
    {
        auto input = std::make_unique<InputSystem>(engine);
        InputSystemDesc desc;
        desc.gamepads = !headless;
        if (!input->Init(desc, error)) return false;
        engine.AddSubsystem(std::move(input));
    }
#endif
#ifdef IC_HAVE_PHYSICS
    engine.AddSubsystem(std::make_unique<PhysicsSystem>());
#endif
#ifdef IC_HAVE_ANIMATION
    engine.AddSubsystem(std::make_unique<AnimationSubsystem>());
#endif
#ifdef IC_HAVE_AUDIO
    {
        AudioServerDesc desc;
        desc.silent = headless; // headless runs never need a sound device
        engine.AddSubsystem(std::make_unique<AudioSystem>(engine, desc));
    }
#endif
    (void)headless;
    return true;
}

std::string DefaultFirstScene(const Engine& engine, RunContext&) {
    return engine.buildScenes().empty() ? std::string() : std::string("0");
}

bool PumpPlatform(Engine&, RunContext&) { return true; }

void AfterFrame(Engine&, RunContext&) {}

} // namespace ic::app
