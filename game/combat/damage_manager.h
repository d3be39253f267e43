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

    void Start() override;
    void ApplyDamage(int damage, ic::GameObject* killer) override;
    void Dead();
    void distroy();

    bool IsPlayerBody() const;
    int hpMax() const { return HPmax; }

  private:
    void CallDeathHook(ic::GameObject* killer);
    void StartFire();
    int HPmax = 0;
};

} // namespace game
