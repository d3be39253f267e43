#include "packages/weapons/enemy_jet.h"

#include "engine/physics/physics.h"

#include <cmath>

namespace kit {

void EnemyJet::Start() {
    center_ = transform().position();
    // Start on the circuit, not at its centre.
    center_ -= transform().right() * circuitRadius;
    if (!weapon) weapon = GetComponentInChildren<WeaponController>();
}

void EnemyJet::Update() {
    const float dt = ic::Time::deltaTime();
    if (dt <= 0) return;
    ic::Transform& t = transform();
    const ic::Vec3 pos = t.position();

    // The target is looked up twice a second, not every frame.
    if (ic::Time::time() >= nextLook_) {
        target_ = ic::FindWithTag(targetTag);
        nextLook_ = ic::Time::time() + 0.5;
    }
    ic::GameObject* target = target_.get();
    if (target && !target->activeInHierarchy()) target = nullptr;

    ic::Vec3 want;
    float distance = 0;
    if (target) {
        const ic::Vec3 to = target->transform().position() - pos;
        distance = glm::length(to);
        if (distance > engageDistance) target = nullptr;
        else want = to;
    }
    if (!target) {
        // Circuit: head along the tangent of the circle (clockwise seen from
        // above), steered back toward the circle by the radial error.
        ic::Vec3 radial = pos - center_;
        radial.y = 0;
        const float r = glm::length(radial);
        const ic::Vec3 out = r > 1e-3f ? radial / r : ic::axis::kRight;
        const ic::Vec3 tangent = glm::cross(out, ic::axis::kUp);
        const float error = circuitRadius > 0 ? (r - circuitRadius) / circuitRadius : 0.0f;
        want = tangent - out * glm::clamp(error * 2.0f, -1.0f, 1.0f);
        want.y = (center_.y - pos.y) * 0.05f;
    }
    if (glm::length(want) > 1e-4f) t.setRotation(ic::RotateTowards(t.rotation(), ic::LookRotation(want), turnRate * dt));

    const ic::Vec3 velocity = t.forward() * speed;
    auto* body = GetComponent<ic::Rigidbody>();
    if (body && !body->isKinematic()) {
        body->setVelocity(velocity);
        body->setAngularVelocity(ic::Vec3(0.0f));
    } else {
        t.setPosition(pos + velocity * dt);
    }

    if (target && weapon && distance <= fireDistance &&
        ic::Angle(t.forward(), target->transform().position() - pos) <= fireAngle)
        weapon->LaunchWeapon();
}

} // namespace kit
