// PlaceholderScreen: the stand-in content of the gameplay scenes and of the
// prize-wheel scene until their own behaviours exist. With a readout text it
// shows the state the scene was entered with (level index, content index,
// "Mode", "Enviroment") and logs it; GoHome returns to the main menu.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

namespace game {

class PlaceholderScreen : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Text> readout; // optional

    void Start() override;
    void GoHome();
    static void Register();
};

} // namespace game
