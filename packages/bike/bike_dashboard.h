// BikeDashboard: the bike's speedometer and gear light. Every frame it reads
// the MotorBike (on this object unless set), shows the speed in km/h and the
// gear letter (D in gear, R reverse, N neutral) on optional UI texts, and
// hands the reading to the publish hook: the game installs one that writes
// the reading into its global state. While the bike is hidden nothing is
// refreshed; the last reading stays published.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "packages/bike/motor_bike.h"

#include <functional>

namespace bike {

class BikeDashboard final : public ic::Behaviour {
  public:
    ic::Ref<MotorBike> bike;        // the bike on this object when unset
    ic::Ref<ic::ui::Text> speedText; // optional: "42 km/h"
    ic::Ref<ic::ui::Text> gearText;  // optional: "D", "R" or "N"
    float speed = 0;                // last reading, km/h (never negative)
    int gear = 0;                   // last reading: 1, -1 or 0

    // Receives every refresh (speed in km/h, gear direction). One per process.
    using PublishHook = std::function<void(float speed, int gear)>;
    static void SetPublishHook(PublishHook hook);

    void Start() override;
    void Update() override;
    // Reads the bike now and publishes (called every frame).
    void Refresh();

    static const char* GearLetter(int gear);
    static void Register();
};

} // namespace bike
