// Registers the enemy types (ground enemy, spawners, markers).
#pragma once

namespace game {
void RegisterEnemiesTypes();
}
