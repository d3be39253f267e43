// The menu of a scene reached from the mode screen beside the missions (free
// flight, the shooting range): in the scene, a pause panel (II button, P key)
// that stops time, and the way back to the mode screen. The same behaviour
// without a pause panel sits on the mode screen for the scene's entry button.
#pragma once

#include "engine/core/engine.h"

namespace game {

class SideSceneMenu : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> pausePanel; // shown while paused
    ic::Ref<ic::GameObject> pauseBtn;   // hidden while paused
    ic::Ref<ic::GameObject> controls;   // on-screen controls, hidden while paused

    void Update() override; // the P key pauses and resumes

    void OnTapPause();
    void OnTapResume();
    void OnBtnBack(); // to the mode screen, time running again

  protected:
    static void Enter(const char* scene); // time running, then the scene by name

    // The fields and handlers every side-scene menu registers.
    template <class T> static ic::TypeBuilder<T> RegisterMenu(ic::TypeBuilder<T> b) {
        return b.Field("pausePanel", &SideSceneMenu::pausePanel)
            .Field("pauseBtn", &SideSceneMenu::pauseBtn)
            .Field("controls", &SideSceneMenu::controls)
            .Handler("OnTapPause", &SideSceneMenu::OnTapPause)
            .Handler("OnTapResume", &SideSceneMenu::OnTapResume)
            .Handler("OnBtnBack", &SideSceneMenu::OnBtnBack);
    }

  private:
    bool paused_ = false;
};

} // namespace game
