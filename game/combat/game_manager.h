// GameManager: the score keeper. Score and Killed start at 0 in each scene;
// AddScore adds a kill's score and counts the kill; GameOver switches the HUD
// to its game-over display.
#pragma once

#include "engine/core/engine.h"

namespace game {

class GameManager : public ic::Behaviour {
  public:
    int Score = 0;
    int Killed = 0;

    void Start() override;
    void AddScore(int score);
    void GameOver();
};

} // namespace game
