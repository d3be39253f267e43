// Contact-hit health: a character loses hit points when an object tagged
// `EnemyTag` bumps into it, shows the loss on a fill bar, plays the "hit"
// reaction and a hit sound, and sends "OnDeath" to its own object when the
// hit points run out. The amount comes from the hitter's damageGiver. After a
// counted contact the character is protected for 1 s.
//
// Hooks: Start, OnCollisionEnter. Handlers: OnHit (direct hits), Die, ResetTook.
// Separate from the damage receiver: it shares no hit points and scores nothing.
#pragma once

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace game {

// Hit data carried by an object that hurts by touching (no steps of its own).
class damageGiver : public ic::Behaviour {
  public:
    int DamageToGive = 0;  // hit points one contact takes away
    ic::TemplateRef HitFx; // effect made at the contact point

    static void Register();
};

class HealthManager : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Image> HealthBar; // fill = hp / HP
    std::string EnemyTag;             // tag whose contact hurts
    int HP = 0;                       // starting and full hit points
    ic::Ref<ic::Animator> anim;       // plays "hit"
    std::vector<ic::AudioClipRef> clips; // hit sounds, one at random per hit

    void Start() override;
    void OnCollisionEnter(const ic::Collision& collision) override;

    void OnHit(const ic::Collision& collision);
    void OnHit(int damage, const ic::TemplateRef& fx, ic::Vec3 position, ic::Quat rotation);
    void OnHit(int damage);
    void Die();
    void ResetTook();

    int hp() const { return hp_; } // current hit points; may fall below 0
    void setHp(int v) { hp_ = v; }
    bool took() const { return Took_; } // protected after a counted contact
    void setTook(bool t) { Took_ = t; }

    static void Register();

  private:
    void PlayHitSound();
    void UpdateBar();
    void DeathTest();

    int hp_ = 0;
    bool Took_ = false;
};

// Registers damageGiver and HealthManager.
void RegisterHealthTypes();

} // namespace game
