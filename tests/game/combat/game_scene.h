// A small in-process game scene for combat and enemy tests: physics,
// animation and silent audio, the game's combat and enemy types, a seeded
// random source and a fixed frame time.
#pragma once

#include "engine/animation/animation_subsystem.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "game/aircraft/register_aircraft.h"
#include "game/combat/register_combat.h"
#include "game/enemies/register_enemies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Gives each test its own engine, built in SetUp and destroyed in TearDown. A test passes scene
// text to Load, advances time with Run or single ticks, then inspects objects through Obj and Get.
// A derived fixture that overrides SetUp must call this one first, since the engine does not exist
// before it.
struct GameScene : ::testing::Test {
    std::unique_ptr<ic::Engine> engine;
    std::string error;

    void SetUp() override {
        ic::Log::SetStderrLevel(ic::LogLevel::Error);
        ic::Assets::SetRoot(IC_SOURCE_DIR "/assets");
        engine = std::make_unique<ic::Engine>();
        ic::RegisterPhysicsTypes();
        ic::RegisterAnimationTypes();
        ic::RegisterAudioTypes();
        ic::RegisterRenderTypes();
        game::RegisterCombatTypes();
        game::RegisterEnemiesTypes();
        game::RegisterAircraftTypes(); // the jets carry the Plane_AI marker
        engine->AddSubsystem(std::make_unique<ic::PhysicsSubsystem>(ic::PhysicsSettings()));
        engine->AddSubsystem(std::make_unique<ic::AnimationSubsystem>());
        ic::AudioServerDesc silent;
        silent.silent = true;
        engine->AddSubsystem(std::make_unique<ic::AudioSubsystem>(*engine, silent));
        // Reseeded for each test, so its random draws don't depend on which tests ran before.
        ic::Random::Seed(11);
    }
    void TearDown() override { engine.reset(); }

    // Takes the comma-separated objects without the enclosing brackets; on failure tests print
    // error.
    bool Load(const std::string& objects) {
        return engine->LoadSceneFromText(R"({"objects": [)" + objects + "]}", "test", error);
    }
    // Rounds to the nearest whole frame, so 0.05 s at 60 fps gives 3 ticks even if the division
    // lands just under 3.
    void Run(float seconds, float dt = 1.0f / 60) {
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) engine->Tick(dt);
    }
    // Matches the full path, such as "Tank/Hull", inactive objects included; the first match wins.
    ic::GameObject* Obj(const std::string& path) {
        for (ic::GameObject* o : engine->allObjects())
            if (o->transform().path() == path) return o;
        return nullptr;
    }
    // Null means either no such object or no such component.
    template <class T> T* Get(const std::string& path) {
        ic::GameObject* o = Obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
};
