/*
 * Turns the bike's signed speed and gear into a reading, refreshed on each Update. The reading is
 * stored first, then shown on the texts and passed to the hook shared by all dashboards.
 */
#include "packages/bike/bike_dashboard.h"

#include <cmath>

namespace bike {

namespace {
BikeDashboard::PublishHook& Hook() {
    static BikeDashboard::PublishHook hook;
    return hook;
}
constexpr float kKmhPerMetrePerSecond = 3.6f;
} // namespace

void BikeDashboard::SetPublishHook(PublishHook hook) { Hook() = std::move(hook); }

const char* BikeDashboard::GearLetter(int g) { return g > 0 ? "D" : g < 0 ? "R" : "N"; }

void BikeDashboard::Start() {
    if (!bike) bike = GetComponent<MotorBike>();
}

void BikeDashboard::Update() { Refresh(); }

void BikeDashboard::Refresh() {
    MotorBike* b = bike.get();
    if (!b) return;
    // The sign is dropped here and direction is left to gear: -5 m/s reads 18 km/h with "R" in
    // reverse.
    speed = std::fabs(b->forwardSpeed) * kKmhPerMetrePerSecond;
    // Must come before lround, which has no defined result for NaN or infinity.
    if (!std::isfinite(speed)) speed = 0;
    gear = b->gear > 0 ? 1 : b->gear < 0 ? -1 : 0;
    if (speedText) speedText->text = std::to_string(int(std::lround(speed))) + " km/h";
    if (gearText) gearText->text = GearLetter(gear);
    // Calling an empty std::function throws, hence the test.
    if (Hook()) Hook()(speed, gear);
}

void BikeDashboard::Register() {
    ic::Registry::Get()
        .Component<BikeDashboard>("BikeDashboard")
        .Field("bike", &BikeDashboard::bike)
        .Field("speedText", &BikeDashboard::speedText)
        .Field("gearText", &BikeDashboard::gearText)
        .Field("speed", &BikeDashboard::speed, ic::StateOnly())
        .Field("gear", &BikeDashboard::gear, ic::StateOnly())
        .Handler("Refresh", &BikeDashboard::Refresh);
}

} // namespace bike
