// CrashHandler: on a flying body. When the body collides with an object whose
// tag is in `tags` and is not `airportTag`, the body's own damage receiver
// takes `damage` (plus 10000 for "Asteroid", "Bigship" and "Base"), with the
// object crashed into as the killer.
#pragma once

#include "engine/physics/physics.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

class CrashHandler : public ic::Behaviour {
  public:
    int damage = 100;
    std::vector<std::string> tags;
    std::string airportTag = "Airport";

    void OnCollisionEnter(const ic::Collision& c) override;

    // The damage of a crash into an object tagged `otherTag`; empty when it does not count.
    static std::optional<int> CrashDamage(int damage, const std::vector<std::string>& tags, const std::string& airportTag,
                           const std::string& otherTag);
};

} // namespace kit
