#include "game/combat/explosions.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/combat/combat_hooks.h"

namespace game {

float Explosions::Falloff(float radius, float distance) { return (radius - distance) / radius; }

void Explosions::Start() { Invoke("Exlode", ExplosionDelay); }

void Explosions::Exlode() {
    ic::Transform& t = transform();
    const ic::Vec3 c = t.position() + CenterOffset;
    // Felt well beyond its push: full strength at the centre, none 6 radii out.
    ShakeCamera(c, 0.8f, std::max(Radius, 5.0f) * 6);
    // A blast without a radius reaches nothing (and would divide by zero).
    std::vector<ic::Collider*> hits;
    if (Radius > 0) hits = ic::Physics::OverlapSphere(c, Radius, DetectLayer.bits);
    for (ic::Collider* col : hits) {
        ic::Transform& other = col->transform();
        const float f = Falloff(Radius, glm::distance(other.position(), c));
        ic::Rigidbody* body = col->attachedRigidbody();
        if (!body) continue;
        ic::Log::Info("explosion: " + other.gameObject().name + " " + other.root().gameObject().name);
        const ic::Vec3 self = t.position();
        const ic::Vec3 look(other.position().x, self.y, other.position().z);
        // Straight above or below the blast there is no horizontal direction:
        // the blast keeps its facing.
        if (glm::length(look - self) > 1e-4f) t.LookAt(look, ic::axis::kUp);
        ic::Vec3 force(0.0f);
        switch (forceDirection) {
        case forceDirections::Forward: force = t.forward() * f * pushForce; break;
        case forceDirections::Up: force = t.up() * f * pushForce; break;
        case forceDirections::Forward_Up:
            force = t.forward() * f * pushForce + t.up() * f * pushForce * 0.5f;
            break;
        }
        body->AddForce(force);
        body->AddRelativeTorque(other.forward() * 100.0f);
    }
    ic::Destroy(&gameObject());
}

void SU_Explosion::Awake() {
    ic::Destroy(&gameObject(), destroyAfterSeconds);
    ic::AudioListener* listener = ic::AudioListener::Current();
    ic::AudioSource* source = GetComponent<ic::AudioSource>();
    if (!farClip || !listener || !source) return;
    if (glm::distance(listener->transform().position(), transform().position()) <= farDistance) return;
    // The source may already have started its near clip (it woke first): start it again on the far one.
    const bool playing = source->isPlaying();
    source->setClip(farClip);
    if (playing) source->Play();
}

} // namespace game
