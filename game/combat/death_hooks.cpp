#include "game/combat/death_hooks.h"

#include "game/combat/combat_hooks.h"
#include "game/combat/game_manager.h"
#include "packages/weapons/player_pilot.h"

namespace game {

void EnemyDead::OnDead(ic::GameObject* killer) {
    auto* keeper = ic::FindObjectOfType<GameManager>();
    if (!keeper) return;
    // An enemy that died some other way (a crash, its own side's fire) is
    // still gone from the step it belonged to, but it is not the player's kill.
    if (kit::HasPlayerPilot(killer)) {
        keeper->AddScore(ScoreAdd);
        ReportScore(transform().position(), ScoreAdd);
    }
    ReportEnemyKilled();
}

void PlayerDead::OnDead(ic::GameObject* killer) {
    if (auto* keeper = ic::FindObjectOfType<GameManager>()) keeper->GameOver();
    FlightOnDead::OnDead(killer);
}

} // namespace game
