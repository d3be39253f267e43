// SettingsScreen: the settings panel, on the settings scene (opened from the
// main menu) and over the pause panel of a level. Every change is stored and
// applied at once (game_settings.h).
//
// The panel's rows, in `rows` order (each row's first child is its focus
// mark, shown on the row that keyboard and gamepad act on):
//   0 master volume   1 music volume   2 effects volume      (sliders 0..100)
//   3 graphics quality (LOW / MEDIUM / HIGH)   4 frame-rate cap (30 / 60 / NONE)
//   5 camera sensitivity (slider 25..300)      6 invert look (ON / OFF)
//   7 controls size (slider 70..115)           8 controls opacity (slider 20..100)
//   9 personalised ads (ON / OFF)              10 reset progress (asks first)
//   11 back
// `sliders` and `sliderTexts` hold the six sliders and their value labels in
// row order (rows 0, 1, 2, 5, 7, 8).
//
// Mouse and touch use the controls themselves. Keyboard and gamepad: up/down
// ("Vertical") moves the focus, left/right ("Horizontal") changes the focused
// row's value, "Submit" presses the focused button, "Cancel" goes back (or
// closes the reset question).
//
// Open/Close show and hide `panel`; Close hides the panel and shows
// `returnTo` again (the pause panel) or, when `closeScene` is set, loads that
// scene (the settings scene goes back to the main menu).
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/frontend/game_settings.h"

#include <string>
#include <vector>

namespace game {

class SettingsScreen : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> panel;      // the settings panel itself
    bool startOpen = false;             // shown from the start (the settings scene)
    std::string closeScene;             // Close loads it when set
    ic::Ref<ic::GameObject> returnTo;   // shown again when the panel closes (may be unset)
    std::vector<ic::Ref<ic::ui::Slider>> sliders;
    std::vector<ic::Ref<ic::ui::Text>> sliderTexts;
    std::vector<ic::Ref<ic::GameObject>> qualityMarks;   // low, medium, high: the chosen one shown
    std::vector<ic::Ref<ic::GameObject>> frameRateMarks; // 30, 60, none
    ic::Ref<ic::ui::Text> invertLookText;
    ic::Ref<ic::ui::Text> consentText;
    ic::Ref<ic::GameObject> resetDialog; // the reset question
    ic::Ref<ic::ui::Text> resetDoneText; // says that progress was reset
    std::vector<ic::Ref<ic::GameObject>> rows;
    ic::AudioClipRef buttonSound;
    int focusedRow = 0;

    void Start() override;
    void Update() override;

    void Open();
    void Close();
    void OnMasterVolume(float value);
    void OnMusicVolume(float value);
    void OnEffectsVolume(float value);
    void OnCameraSensitivity(float value);
    void OnControlsSize(float value);
    void OnControlsOpacity(float value);
    void SetQuality(int quality);
    void SetFrameRateCap(int framesPerSecond);
    void ToggleInvertLook();
    void ToggleConsent();
    void AskReset();
    void ConfirmReset();
    void CancelReset();

    static void Register();

  private:
    void Changed(); // store, apply, show
    void Show();
    void Sound();
    void Step(int direction);          // left/right on the focused row
    void PressFocused();               // Submit on the focused row
    void SetFocus(int row);
    ic::ui::Slider* SliderOfRow(int row) const;
    GameSettings settings_;
    int lastVertical_ = 0, lastHorizontal_ = 0; // axis directions of the last frame (-1, 0, 1)
};

} // namespace game
