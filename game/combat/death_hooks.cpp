#include "game/combat/death_hooks.h"

#include "game/combat/combat_hooks.h"
#include "game/combat/game_manager.h"
#include "packages/weapons/player_pilot.h"

namespace game {

void EnemyDead::OnDead(ic::GameObject* killer) {
    if (!kit::HasPlayerPilot(killer)) return;
    auto* keeper = ic::FindObjectOfType<GameManager>();
    if (!keeper) return;
    keeper->AddScore(ScoreAdd);
    ReportEnemyKilled();
}

void PlayerDead::OnDead(ic::GameObject* killer) {
    if (auto* keeper = ic::FindObjectOfType<GameManager>()) keeper->GameOver();
    FlightOnDead::OnDead(killer);
}

} // namespace game
