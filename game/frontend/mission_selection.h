// MissionSelection: the mode and environment selection screen.
//
// Awake: "LevelOpen" read and logged ("Levlssss" + value), repaired (<= 0 -> 1,
// >= 3 -> 3) and copied to levelOpen. Start: "Mode" = 0 (missions).
// Update: the first levelOpen mode buttons of levelsContent become clickable;
// nothing makes one unclickable. The mark of the environment stored under
// "Enviroment" is shown (weatherMarks, one per environment 0..3; a value out
// of range marks the environment the level set-up will repair it to).
// Handlers: SelectWeather(n) stores "Enviroment" = n; Missions opens the
// missions list; ChangeScene(name) opens a level selection screen; FreeBattle
// stores "Mode" = 2, level index 10, "Enviroment" = 3 and loads "GamePlay"
// 10 s of game time later behind the loading panel; OnBtnBack goes back one
// build index (robot selection).
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace game {

class MissionSelection : public ic::Behaviour {
  public:
    ic::AudioClipRef buttonSound;
    ic::Ref<ic::GameObject> loading;
    ic::Ref<ic::GameObject> bg, scroll, btns, missions, freebattle;
    std::vector<ic::Ref<ic::GameObject>> levelsContent; // mode buttons, in group order
    int levelOpen = 0;
    std::vector<ic::Ref<ic::GameObject>> weatherMarks; // "selected" marks of the environment buttons
    static inline std::string levelLoaded; // scene last opened through ChangeScene

    void Awake() override;
    void Start() override;
    void Update() override;

    void OnBtnBack();
    void SelectWeather(int n);
    void Missions();
    void ChangeScene(std::string name);
    void FreeBattle();
    void OnLoading1();
    void NextScene();

    static void Register();

  private:
    void Sound();
};

} // namespace game
