/*
 * Finds an object's damage receiver by casting each component to the interface, and tests for a
 * player pilot.
 */
#include "packages/weapons/damageable.h"
#include "packages/weapons/player_pilot.h"

namespace kit {

Damageable* FindDamageable(const ic::GameObject& obj) {
    for (auto& c : obj.components())
        if (auto* d = dynamic_cast<Damageable*>(c.get())) return d;
    return nullptr;
}

// A null object counts as having none.
bool HasPlayerPilot(const ic::GameObject* obj) { return obj && obj->GetComponent<PlayerPilot>() != nullptr; }

} // namespace kit
