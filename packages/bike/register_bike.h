// Registration of the bike package's components.
#pragma once

namespace bike {

// MotorBike, BikeDashboard, BikeCamera. Safe to call more than once.
void RegisterBikeTypes();

} // namespace bike
