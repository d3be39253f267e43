/*
 * Turns a collision into damage on the colliding body itself: CrashDamage decides by tag whether
 * and how much, and OnCollisionEnter applies it.
 */
#include "packages/weapons/crash_handler.h"

#include "packages/weapons/damageable.h"

#include <algorithm>

namespace kit {

std::optional<int> CrashHandler::CrashDamage(int damage, const std::vector<std::string>& tags, const std::string& airportTag,
                              const std::string& otherTag) {
    // Tested first, so the airport is exempt even when its tag is listed in tags.
    if (otherTag == airportTag) return std::nullopt;
    if (std::find(tags.begin(), tags.end(), otherTag) == tags.end()) return std::nullopt;
    // With the default damage of 100 this gives 10100.
    if (otherTag == "Asteroid" || otherTag == "Bigship" || otherTag == "Base") return damage + 10000;
    return damage;
}

void CrashHandler::OnCollisionEnter(const ic::Collision& c) {
    if (!c.gameObject) return;
    const std::optional<int> amount = CrashDamage(damage, tags, airportTag, c.gameObject->tag);
    if (!amount) return;
    // A body without a Damageable takes no damage.
    if (Damageable* d = FindDamageable(gameObject())) d->ApplyDamage(*amount, c.gameObject);
}

} // namespace kit
