// Small overlays that scenes can carry.
//   fpsDisplay  a frame-time and frame-rate readout across the top of the
//               screen ("16.7 ms (60 fps)"), smoothed over frames (factor 0.1)
//   PopUp       shows its panel with its text each time it is switched on
//   PanelSwitch button bindings that show or hide the object it sits on (a
//   briefing panel after its play button, a pop-up's close button)
//   ShownCalls  runs its bindings each time its object is switched on (calls
//               of the match that come with a panel, such as the commercial
//               break that comes with a step transition's cover)
//   CoverPanel  a panel that covers the game while it is shown (the briefing,
//               the pause, break and result dialogs): meanwhile the on-screen
//               controls and the minimap's overlay neither draw nor take
//               fingers, so nothing of play shows through it; they come back
//               when the last such panel goes
//   ResultReadout  fills its texts, each time its panel is shown, with what
//               the match counted: the score keeper's kills and score and the
//               mission timer's time left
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

class CoverPanel : public ic::Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;
    // Panels shown now (those on active objects with this behaviour enabled).
    static int Shown() { return shown_; }
    static void Register();

  private:
    static inline int shown_ = 0;
    static void Apply();
};

class ResultReadout : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Text> killsText; // "KILLS 3"
    ic::Ref<ic::ui::Text> timeText;  // "TIME LEFT 01:05"
    ic::Ref<ic::ui::Text> scoreText; // "SCORE 750"

    void OnEnable() override;
    static void Register();
};

} // namespace game
