// BikeCamera: a chase camera behind the bike. It sits `distance` behind and
// `height` above the target (behind along the target's heading on the ground
// plane, so the view does not roll with the lean), glides there at
// `followRate`, and looks at the point `lookHeight` above the target. It jumps
// straight into place when switched on, so a bike that appears somewhere new
// is not reached by a long camera flight. Runs in LateUpdate.
#pragma once

#include "engine/core/engine.h"

namespace bike {

class BikeCamera final : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> target; // the bike
    float distance = 5.5f;         // metres behind
    float height = 2.2f;           // metres above
    float lookHeight = 1.0f;       // metres above the target that the camera looks at
    float followRate = 6;          // per second: share of the remaining way covered each second

    void OnEnable() override;
    void LateUpdate() override;
    // Puts the camera at its resting place behind the target now.
    void Snap();

    static void Register();

  private:
    ic::Vec3 Desired(ic::Vec3& lookAt) const;
};

} // namespace bike
