// Scenery effects:
//   HDRColorChange     at start-up gives the object's renderer the emissive
//                      colour `colorStart` ("_EMISSION" on, "_EmissionColor")
//                      and registers it with the global illumination, which
//                      then refreshes the environment lighting
//   ParticleSound      every frame: when `emitter` holds more particles than
//                      last frame, plays `OnBirthSound` on the object's audio
//                      source (once, however many were born; restarted if
//                      playing); a falling count plays nothing
//   env                at start-up places one copy of `environment` at this
//                      object's world position and rotation
//   AS_basicSceneKeys  a debug key: "left alt" loads the scene of build index 0
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace game {

class HDRColorChange : public ic::Behaviour {
  public:
    ic::Color colorStart{1, 1, 1, 1};
    ic::Ref<ic::Renderer> rend; // found at start-up

    void Start() override;
    static void Register();
};

class ParticleSound : public ic::Behaviour {
  public:
    ic::AudioClipRef OnBirthSound;
    ic::Ref<ic::ParticleSystem> emitter;
    int particleNum = 0; // the particle count seen last frame

    void Update() override;
    static void Register();
};

class env : public ic::Behaviour {
  public:
    ic::TemplateRef environment;

    void Start() override;
    static void Register();
};

class AS_basicSceneKeys : public ic::Behaviour {
  public:
    void Update() override;
    static void Register();
};

} // namespace game
