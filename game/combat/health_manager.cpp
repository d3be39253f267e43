/*
 * Takes hit points off an object and sends it "OnDeath" once they are at or below zero. Damage
 * arrives through a collision with an object tagged EnemyTag, or through a direct OnHit call; both
 * end in DeathTest. Start has to run before the first hit, because it fills the running hp_ from
 * HP, which stays unchanged as the full scale of the bar.
 */
#include "game/combat/health_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"

namespace game {

void damageGiver::Register() {
    ic::Registry::Get()
        .Component<damageGiver>("damageGiver")
        .Field("DamageToGive", &damageGiver::DamageToGive)
        .Field("HitFx", &damageGiver::HitFx);
}

void HealthManager::Start() {
    hp_ = HP;
    UpdateBar();
}

void HealthManager::UpdateBar() {
    ic::ui::Image* bar = HealthBar.get();
    if (!bar) return;
    if (HP <= 0) {
        // A bar needs a positive HP; an empty bar instead of a division by zero.
        bar->setFillAmount(0);
        return;
    }
    // The casts keep the fraction: 30 of 40 gives 0.75, where integer division would give 0.
    bar->setFillAmount(float(hp_) / float(HP));
}

void HealthManager::PlayHitSound() {
    if (clips.empty()) return;
    const ic::AudioClipRef& clip = clips[size_t(ic::Random::Range(0, int(clips.size())))];
    ic::Camera* cam = ic::Camera::main();
    const ic::Vec3 at = cam ? cam->transform().position() : transform().position();
    ic::AudioSource::PlayClipAtPoint(clip, at, 1.0f);
}

void HealthManager::DeathTest() {
    if (hp_ <= 0) Die();
}

void HealthManager::OnCollisionEnter(const ic::Collision& collision) {
    // For one second after a counted collision further ones are ignored, so lasting or repeated
    // contact does not drain hit points at once. Direct OnHit calls do not pass this gate.
    if (Took_) return;
    if (!collision.gameObject || collision.gameObject->tag != EnemyTag) return;
    if (ic::Animator* a = anim.get()) a->Play("hit", -1, 0);
    OnHit(collision);
    Took_ = true;
    Invoke("ResetTook", 1);
}

void HealthManager::OnHit(const ic::Collision& collision) {
    PlayHitSound();
    damageGiver* giver = collision.gameObject ? collision.gameObject->GetComponent<damageGiver>() : nullptr;
    // An enemy without a damageGiver still plays the sound and starts the pause, but costs no hit
    // points.
    if (giver) {
        // The effect is placed at the first contact point, so a collision without contacts does
        // its damage with no effect.
        if (giver->HitFx && collision.contactCount() > 0) {
            const ic::Quat rot = collision.transform ? collision.transform->rotation() : ic::Quat(1, 0, 0, 0);
            ic::Instantiate(giver->HitFx, collision.GetContact(0).point, rot);
        }
        hp_ -= giver->DamageToGive;
        UpdateBar();
    }
    DeathTest();
}

void HealthManager::OnHit(int damage, const ic::TemplateRef& fx, ic::Vec3 position, ic::Quat rotation) {
    PlayHitSound();
    hp_ -= damage;
    if (fx) ic::Instantiate(fx, position, rotation);
    DeathTest();
}

void HealthManager::OnHit(int damage) {
    PlayHitSound();
    hp_ -= damage;
    DeathTest();
}

void HealthManager::Die() { gameObject().SendMessage("OnDeath"); }

void HealthManager::ResetTook() { Took_ = false; }

void HealthManager::Register() {
    using H = HealthManager;
    // OnHit has three overloads; the cast selects the one taking only a damage number as the
    // handler.
    ic::Registry::Get()
        .Component<H>("HealthManager")
        .Field("HealthBar", &H::HealthBar)
        .Field("EnemyTag", &H::EnemyTag)
        .Field("HP", &H::HP)
        .Field("anim", &H::anim)
        .Field("clips", &H::clips)
        // Runtime state, listed for the dump and the inspector; Start sets hp from HP.
        .Property("hp", &H::hp, &H::setHp)
        .Property("Took", &H::took, &H::setTook)
        .Handler("OnHit", static_cast<void (H::*)(int)>(&H::OnHit))
        .Handler("Die", &H::Die)
        .Handler("ResetTook", &H::ResetTook);
}

void RegisterHealthTypes() {
    damageGiver::Register();
    HealthManager::Register();
}

} // namespace game
