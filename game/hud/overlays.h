// Small overlays that scenes can carry.
//   fpsDisplay  a frame-time and frame-rate readout across the top of the
//               screen ("16.7 ms (60 fps)"), smoothed over frames (factor 0.1)
//   PopUp       shows its panel with its text each time it is switched on
//   PanelSwitch button bindings that show or hide the object it sits on (a
//   briefing panel after its play button, a pop-up's close button)
//   ShownCalls  runs its bindings each time its object is switched on (calls
//               of the match that come with a panel, such as the commercial
//               break that comes with a step transition's cover)
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_binding.h"

#include <string>

namespace game {

// The readout for a smoothed frame time in seconds. A zero frame time (no
// frame measured yet) reads "0.0 ms (inf fps)".
std::string FpsReadout(float deltaTime);

class fpsDisplay : public ic::Behaviour {
  public:
    void Update() override;
    void OnGUI() override;
    float smoothedDeltaTime() const { return deltaTime_; }
    static void Register();

  private:
    float deltaTime_ = 0; // seconds, smoothed
};

class PopUp : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> pop_up_panel;
    std::string text_to_show;
    ic::Ref<ic::ui::Text> pop_up_text;

    void OnEnable() override;
    static void Register();
};

class PanelSwitch : public ic::Behaviour {
  public:
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
    static void Register();
};

class ShownCalls : public ic::Behaviour {
  public:
    std::vector<ic::ui::UIBinding> onShown; // called in order, as a button's bindings are
    void OnEnable() override;
    static void Register();
};

} // namespace game
