/*
 * Registers the three bike components with the engine's registry through their own Register
 * functions.
 */
#include "packages/bike/register_bike.h"

#include "packages/bike/bike_camera.h"
#include "packages/bike/bike_dashboard.h"
#include "packages/bike/motor_bike.h"

namespace bike {

void RegisterBikeTypes() {
    MotorBike::Register();
    BikeDashboard::Register();
    BikeCamera::Register();
}

} // namespace bike
