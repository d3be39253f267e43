/*
 * Lets the player page through a list of robots with buttons or arrow keys and keeps the shown
 * index in the store. ShowID does the switching for all paths: the paging methods hand it the
 * neighbouring index, and it wraps, swaps the robots and sets the lock display. It relies on
 * _currentID and on levelOpen, which Start reads before the first call.
 */
#include "game/frontend/horse_selection.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/core/stored_keys.h"
#include "game/frontend/button_sound.h"

namespace game {

void HorseSelection::Sound() { PlayButtonSound(*this, buttonSound); }

void HorseSelection::SetRobot(int index, bool on) {
    if (index >= 0 && index < int(GOList.size()) && GOList[size_t(index)]) GOList[size_t(index)]->SetActive(on);
}

void HorseSelection::Start() {
    keys::WriteInt(keys::kSelectedHorse, 0);
    ic::Time::setTimeScale(1);
    // ShowID switches off just the robot at _currentID, so robots left on in the scene have to be
    // cleared here first.
    for (auto& robot : GOList)
        if (robot) robot->SetActive(false);
    levelOpen = keys::RepairStored(keys::kPlayerselect1, keys::RepairPlayerselect1);
    ShowID(0);
}

void HorseSelection::Update() {
    ic::Input& in = ic::Input::Get();
    if (in.GetKeyDown("right")) {
        ShowNext();
        Sound();
    }
    if (in.GetKeyDown("left")) {
        Sound();
        ShowPrevious();
    }
}

void HorseSelection::ShowID(int id) {
    const int count = int(GOList.size());
    // Only one step past either end is wrapped: with 4 robots, 4 becomes 0 and -1 becomes 3.
    if (id == count) id = 0;
    else if (id < 0) id = count - 1;
    // Off comes before on, since Start passes the index that is already current and that robot
    // must end up shown.
    SetRobot(_currentID, false);
    _currentID = id;
    // levelOpen is the highest available index, not a count: at 1, robots 0 and 1 are open and 2
    // is locked.
    if (id <= levelOpen) {
        SetShown(nextbtn, true);
        if (textselect) textselect->text.clear();
    } else {
        SetShown(nextbtn, false);
        if (textselect) textselect->text = lockedText;
    }
    SetRobot(id, true);
    keys::WriteInt(keys::kSelectedHorse, id);
    ic::Log::Info("SelectedHorse " + std::to_string(keys::ReadInt(keys::kSelectedHorse)));
}

void HorseSelection::ShowNext() {
    Sound();
    ShowID(_currentID + 1);
}

void HorseSelection::ShowPrevious() {
    Sound();
    ShowID(_currentID - 1);
}

void HorseSelection::ButtonBack() {
    Sound();
    ic::SceneManager::LoadScene(ic::SceneManager::GetActiveScene().buildIndex - 1);
}

void HorseSelection::ButtonNexLevel() {
    Sound();
    ic::SceneManager::LoadScene(ic::SceneManager::GetActiveScene().buildIndex + 1);
}

void HorseSelection::Register() {
    ic::Registry::Get()
        .Component<HorseSelection>("HorseSelection")
        .Field("buttonSound", &HorseSelection::buttonSound)
        .Field("GOList", &HorseSelection::GOList)
        .Field("_currentID", &HorseSelection::_currentID, ic::StateOnly())
        .Field("nextbtn", &HorseSelection::nextbtn)
        .Field("levelOpen", &HorseSelection::levelOpen, ic::StateOnly())
        .Field("textselect", &HorseSelection::textselect)
        .Field("lockedText", &HorseSelection::lockedText)
        .Handler("ShowID", &HorseSelection::ShowID)
        .Handler("ShowNext", &HorseSelection::ShowNext)
        .Handler("ShowPrevious", &HorseSelection::ShowPrevious)
        .Handler("ButtonBack", &HorseSelection::ButtonBack)
        .Handler("ButtonNexLevel", &HorseSelection::ButtonNexLevel);
}

} // namespace game
