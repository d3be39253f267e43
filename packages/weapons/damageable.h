// What the kit's projectiles, explosions and crash handler hit: any component
// that implements Damageable. The game's damage receiver implements it; the
// kit finds it on the struck object and never needs to know the game's types.
#pragma once

#include "engine/core/object.h"

namespace kit {

class Damageable {
  public:
    virtual ~Damageable() = default;
    // `damage` hit points taken away; `killer` is the object credited with the
    // hit (the shooter, or what a body crashed into); may be null.
    virtual void ApplyDamage(int damage, ic::GameObject* killer) = 0;
};

// The first Damageable component of the object, or null.
Damageable* FindDamageable(const ic::GameObject& obj);

} // namespace kit
