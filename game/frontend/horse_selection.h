// HorseSelection: the robot selection screen. Shows one robot of GOList at a
// time, steps through the list with wrap-around, stores the shown index as
// "SelectedHorse" and leads on to the mode selection screen.
//
// Start: "SelectedHorse" = 0; time scale back to 1 (the in-game home button
// leaves it at 0); every robot off; "Playerselect1" repaired (< 0 -> 0,
// >= 3 -> 3) and copied to levelOpen; robot 0 shown.
// ShowID: a robot above levelOpen is shown as locked: `lockedText` in
// textselect and the next button hidden, so a locked robot cannot be taken
// into play; an available one shows the next button and clears the text.
// Update: right arrow = ShowNext then the sound again; left arrow = the sound
// then ShowPrevious (which plays it again).
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace game {

class HorseSelection : public ic::Behaviour {
  public:
    ic::AudioClipRef buttonSound;
    std::vector<ic::Ref<ic::GameObject>> GOList; // the robots on show
    int _currentID = 0;                          // index of the robot shown
    ic::Ref<ic::GameObject> nextbtn;
    int levelOpen = 0;                           // copy of "Playerselect1"
    ic::Ref<ic::ui::Text> textselect;            // lock message, cleared for an available robot
    std::string lockedText = "LOCKED";           // the lock message

    void Start() override;
    void Update() override;

    void ShowID(int id);
    void ShowNext();
    void ShowPrevious();
    void ButtonBack();
    void ButtonNexLevel();

    static void Register();

  private:
    void Sound();
    void SetRobot(int index, bool on);
};

} // namespace game
