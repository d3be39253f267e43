/*
 * Drives the creature frame by frame: decide, test the ground, turn, blend the run direction,
 * move, then add gravity. Update relies on the controller that Start looked up and skips the move
 * without one. In Update the ground test feeds only the gravity step, which follows the move, so
 * new fall speed shows one frame later.
 */
#include "game/enemies/enemy.h"

#include "engine/core/random.h"

#include <algorithm>

namespace game {

ic::Quat NlerpRotation(ic::Quat a, ic::Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // b and -b are the same rotation; the negative dot product marks the sign that would blend the
    // long way round.
    if (glm::dot(a, b) < 0) b = -b;
    ic::Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : b;
}

void Enemy::Start() {
    if (!Myself) Myself = &transform();
    characterController = GetComponent<ic::CharacterController>();
    if (auto* clips = Myself->GetComponent<ic::Animation>()) clips->PlayQueued(IdlePose);
}

bool Enemy::GroundChecking() {
    auto* collider = GetComponent<ic::Collider>();
    if (!collider) return false;
    if (characterController && characterController->isGrounded()) return true;
    const ic::Aabb box = collider->bounds();
    const ic::Vec3 centre = (box.min + box.max) * 0.5f;
    return ic::Physics::Raycast(centre, -ic::axis::kUp, DistanceToGround + 0.1f, ic::kDefaultRaycastLayers);
}

void Enemy::Update() {
    const float dt = ic::Time::deltaTime();
    ic::Transform& t = transform();

    if (timethink <= 0) {
        targetPosition = ic::Vec3(float(ic::Random::Range(-200, 200)), 0.0f, float(ic::Random::Range(-200, 200)));
        timethink = ic::Random::Range(100, 500);
        state_ = ic::Random::Range(0, 2);
    } else {
        --timethink;
    }

    isGrounded = GroundChecking();
    // Taking the creature's own height keeps the direction level, so it never pitches toward the
    // point.
    targetPosition.y = t.position().y;

    const ic::Vec3 to = targetPosition - t.position();
    // Standing on the target there is no direction to face: keep the facing.
    const bool hasDirection = glm::length(to) > 1e-4f;
    const ic::Vec3 dir = hasDirection ? glm::normalize(to) : ic::Vec3(0.0f);
    if (hasDirection) t.setRotation(NlerpRotation(t.rotation(), ic::LookRotation(dir), dt * 5));

    ic::Animation* clips = Myself ? Myself->GetComponent<ic::Animation>() : nullptr;
    if (state_ == 0) {
        if (clips) clips->CrossFade(RunPose, 0.3f);
        // The cap stops overshoot on slow frames: with Slip 10, any dt above 0.1 s gives 1.
        moveDirection = ic::Lerp(moveDirection, dir, std::min(1.0f, dt * Slip));
    } else {
        if (clips) clips->CrossFade(IdlePose, 0.3f);
        moveDirection = ic::Vec3(0.0f);
    }

    // Overwrites the blended y, so steering affects x and z only; Speed scales the fall too.
    moveDirection.y = fallvelocity;
    if (characterController) characterController->Move(moveDirection * Speed * dt);

    if (!isGrounded) fallvelocity += GravityMult * -90.0f * dt;
}

} // namespace game
