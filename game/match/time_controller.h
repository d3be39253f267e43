// TimeController: the mission timer. Counts the level's time limit
// (`timeToCompleteLevels`, by content index) down in game time and shows it as
// "0" + minutes + ":" + two-digit seconds. When it runs out it shows the
// time's-up message (the parent of `TimeUptext` is its panel) and asks the
// match controller for the failed dialog 5 s later, once per time-out. The
// countdown stands still while the time scale is 0.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <vector>

namespace game {

class TimeController : public ic::Behaviour {
  public:
    static inline bool isTimeOver = false;

    ic::Ref<ic::ui::Text> timecounterText;
    ic::Ref<ic::ui::Text> TimeUptext;
    std::vector<int> timeToCompleteLevels; // seconds, by content index
    float timeToCompleteLevel = 0;         // seconds left
    int remainder = 0;                     // content index
    bool checkIt = false;

    void Start() override;
    void Update() override;

    void starton_failtime();
    void Delay(float t);

    static void Register();

  private:
    ic::Routine DelayRoutine(float t);
};

} // namespace game
