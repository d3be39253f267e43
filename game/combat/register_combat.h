// Registers the combat types together with the weapon kit and the shot
// targets, and the "DamageManager" and "AS_BulletHiter" dump sections on the
// current engine when there is one.
#pragma once

namespace game {
void RegisterCombatTypes();
}
