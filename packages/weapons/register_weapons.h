// Registers the weapons-and-flight kit's component types.
#pragma once

namespace kit {
void RegisterWeaponKitTypes();
}
