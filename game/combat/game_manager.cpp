/*
 * Keeps the scene's score and kill count, and forwards game over to the HUD.
 */
#include "game/combat/game_manager.h"

#include "game/combat/combat_hooks.h"

namespace game {

void GameManager::Start() {
    Score = 0;
    Killed = 0;
}

void GameManager::AddScore(int score) {
    Score += score;
    Killed += 1;
}

void GameManager::GameOver() { ShowGameOver(); }

} // namespace game
