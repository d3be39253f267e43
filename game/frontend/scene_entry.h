// SceneEntry: the entry object of the scenes loaded by name (the gameplay scenes
// and the prize-wheel scene). With a readout text it shows the state the scene
// was entered with (level index, content index, "Mode", "Enviroment") on the
// briefing and logs it ("entered GamePlay: level index 4, ..."); GoHome, bound
// to the prize wheel's BACK button, returns to the main menu.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

namespace game {

class SceneEntry : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Text> readout; // optional

    void Start() override;
    void GoHome();
    static void Register();
};

} // namespace game
