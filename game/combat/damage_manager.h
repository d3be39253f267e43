// DamageManager: the hit points of everything that can be shot down, and the
// one entry for hits, ApplyDamage (from the weapon kit's projectiles and crash
// handler, and the tornado). Kinds, told apart by name or tag:
//   player body  name "Vozododize" or "TruckModel": also lowers the shared
//                PlayerHP and the health-bar image fill (damage / 4000)
//   base         tag "Base": the health-bar object's x scale shrinks by damage × 0.0003
//   jet          tag "Jet": removed at once when it dies
//   others       deactivated at death, removed 3 s later ("distroy")
// On death the first death hook (FlightOnDead family) on the object is told
// the killer, the death effect is spawned and the object goes. Below half of
// its starting hit points the fire particles start.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "packages/weapons/damageable.h"

#include <vector>

namespace game {

// Behaviour must stay the first base: the registry treats the object as one.
class DamageManager : public ic::Behaviour, public kit::Damageable {
  public:
    std::vector<ic::AudioClipRef> HitSound;
    ic::TemplateRef Effect;
    int HP = 0;
    static inline int PlayerHP = 0; // shared by both player bodies; read by the HUD
    ic::Ref<ic::ParticleSystem> OnFireParticle;
    ic::Ref<ic::GameObject> healthbar;

    static constexpr int kPlayerStartHP = 4000;
    static constexpr int kHeavyHit = 60; // damage from which a hit on the player shakes the camera

    void Start() override;
    void ApplyDamage(int damage, ic::GameObject* killer) override;
    void Dead();
    void distroy();
    // A hit on anything but the player's bodies lights its meshes up for
    // kHitFlashSeconds; this puts their own glow back.
    void EndHitFlash();
    static constexpr float kHitFlashSeconds = 0.08f;

    bool IsPlayerBody() const;
    int hpMax() const { return HPmax; }
    bool flashing() const { return !flashed_.empty(); }

  private:
    struct Flashed {
        ic::Ref<ic::Renderer> renderer;
        ic::Color emission;
        bool emissionOn = false;
    };
    void CallDeathHook(ic::GameObject* killer);
    void StartFire();
    void HitFlash();
    int HPmax = 0;
    std::vector<Flashed> flashed_; // the meshes lit by the current hit flash and their own glow
};

} // namespace game
