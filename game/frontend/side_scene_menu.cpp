/*
 * Pauses a scene by setting the time scale to 0 and swapping the button and controls for the
 * panel; resuming reverses each step.
 */
#include "game/frontend/side_scene_menu.h"

#include "engine/input/input.h"

namespace game {

namespace {
void Show(ic::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
} // namespace

void SideSceneMenu::Update() {
    if (!pausePanel) return; // the mode screen's copy has no panel
    // The buttons set paused_ too, so the key follows whichever was used last.
    if (ic::Input::Get().GetKeyDown("p")) {
        if (paused_)
            OnTapResume();
        else
            OnTapPause();
    }
}

void SideSceneMenu::OnTapPause() {
    paused_ = true;
    ic::Time::setTimeScale(0);
    Show(pausePanel.get(), true);
    Show(pauseBtn.get(), false);
    Show(controls.get(), false);
}

void SideSceneMenu::OnTapResume() {
    paused_ = false;
    ic::Time::setTimeScale(1);
    Show(pausePanel.get(), false);
    Show(pauseBtn.get(), true);
    Show(controls.get(), true);
}

void SideSceneMenu::OnBtnBack() { Enter("ModeSelection"); }

void SideSceneMenu::Enter(const char* scene) {
    // Leaving from the pause panel would otherwise load the next scene with time stopped.
    ic::Time::setTimeScale(1);
    ic::SceneManager::LoadScene(scene);
}

} // namespace game
