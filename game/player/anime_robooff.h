// AnimeRobooff, on the transformation model: its handlers are the model's
// animation events. OffAnimeRobo / OnAnimeRobo hide / show DummyRobo (when
// set); biketransformation / RobotTransforfation, the clips' final events, end
// the switch through the Transformation on GameManager (the object tagged
// "GameManger" when unset), and the latter then logs "after".
#pragma once

#include "game/player/transformation.h"

namespace game {

class AnimeRobooff : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> DummyRobo;   // optional
    ic::Ref<ic::GameObject> GameManager; // carries Transformation

    void Start() override;
    void OffAnimeRobo();
    void OnAnimeRobo();
    void biketransformation();
    void RobotTransforfation();

    static void Register();

  private:
    Transformation* Target();
};

} // namespace game
