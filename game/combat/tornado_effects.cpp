/*
 * Lifts and spins one touched target, then hurts it through two delayed steps. Both kinds of
 * contact end in Contact, which picks the target and sets fly; Update moves the target while fly
 * is set and queues FlyOff, which in turn queues DieOff. The count in pendingSteps_ joins these
 * steps to Busy, which decides whether another object may take the target's place.
 */
#include "game/combat/tornado_effects.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "game/combat/damage_manager.h"

#include <algorithm>

namespace game {

void TornadoEffects::OnCollisionEnter(const ic::Collision& c) {
    if (c.gameObject) Contact(*c.gameObject);
}

void TornadoEffects::OnTriggerEnter(ic::Collider& other) { Contact(other.gameObject()); }

bool TornadoEffects::Busy() const {
    if (!fly && pendingSteps_ <= 0) return false;
    ic::GameObject* target = colidedGameObject.get();
    // A target that was destroyed, switched off or, by the check below, brought to 0 HP no longer
    // holds the tornado. One without a DamageManager has no HP to test and counts as busy until
    // its steps have run.
    if (!target || !target->activeInHierarchy()) return false;
    const DamageManager* receiver = target->GetComponent<DamageManager>();
    return !receiver || receiver->HP > 0;
}

void TornadoEffects::Contact(ic::GameObject& other) {
    // The Busy test is skipped for the current target, so touching it again starts a new lift even
    // while steps are pending.
    if (!other.CompareTag("Enemy") && !other.CompareTag("Jet")) return;
    // One target at a time, and each is seen through: one still being lifted or
    // waiting for its damage is not dropped (it would stay up in the air unhurt).
    if (&other != colidedGameObject.get() && Busy()) return;
    colidedGameObject = &other;
    ic::Log::Info("addforce");
    fly = true;
}

void TornadoEffects::Update() {
    if (!fly) return;
    ic::GameObject* target = colidedGameObject.get();
    if (target) {
        ic::Transform& t = target->transform();
        const ic::Vec3 p = t.localPosition();
        // The Lerp factor is the frame time times 20, capped at 1. A frame of 0.02 s gives 0.4 and
        // a rise of 6 units; from 0.05 s on, the rise is the full 15.
        t.setLocalPosition(ic::Lerp(p, p + ic::Vec3(0, 15, 0), std::min(1.0f, ic::Time::deltaTime() * 20)));
        const ic::Quat q = t.rotation();
        t.Rotate(ic::Vec3(q.x + 500, q.y + 500, q.z + 500), ic::Transform::Space::Self);
    }
    Invoke("FlyOff", 2);
    ++pendingSteps_;
}

void TornadoEffects::SetIsDie(bool value) {
    ic::GameObject* target = colidedGameObject.get();
    if (!target || !target->CompareTag("Enemy")) return;
    if (auto* anim = target->GetComponent<ic::Animator>()) anim->SetBool("isDie", value);
}

void TornadoEffects::FlyOff() {
    SetIsDie(true);
    Invoke("DieOff", 1); // one pending step for another: the count stays
    fly = false;
}

void TornadoEffects::DieOff() {
    // This comes before the early returns so that a step whose target has gone is still counted
    // off. Otherwise the leftover count would make Busy hold on to the next target.
    pendingSteps_ = std::max(0, pendingSteps_ - 1);
    SetIsDie(false);
    ic::GameObject* target = colidedGameObject.get();
    if (!target) return;
    auto* receiver = target->GetComponent<DamageManager>();
    if (!receiver) return;
    ic::Transform* parent = transform().parent();
    receiver->ApplyDamage(kDamage, parent ? &parent->gameObject() : nullptr);
}

} // namespace game
