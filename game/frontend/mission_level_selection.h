// Level selection screens of the four level groups. One design, five
// behaviours that differ in the unlock-count key, the level indices, the back
// button, the loading display and the gameplay scene:
//
//   MissionOneSelection      group 1, "Tank1", 0-9;  back: build index - 1; loading bar,
//                            "GamePlay_GC02" when the bar is full
//   MissionOneSelectionFM01  group 1, "Tank1", 0-9;  back: event ("Back", "MainMenu"),
//                            sound, loaderback after 0.5 s (does nothing); loading bar and
//                            a 10 s delayed load, whichever comes first, of "GamePlay";
//                            event ("Level_NO", level index) when loading starts
//   MissionTwoSelection      group 2, "Tank2", 10-19; back: build index - 2; panel, "GamePlay" after 10 s
//   MissionThreeSelection    group 3, "Tank3", 20-29; back: build index - 3; as group 2
//   MissionFourSelection     group 4, "Tank4", 30-39; back: build index - 4; as group 2
//
// Start: the unlock count is logged, repaired (<= 0 -> 1, >= 10 -> 10) and
// copied to levelOpen. Update: the first levelOpen level buttons become
// clickable and lose their lock marker (first child); with a loading bar,
// while loadcheck is set the bar grows by frame time x 0.1 and its label
// shows the rounded percentage; a full bar loads the gameplay scene.
// OnBtnLevelN: sound; the loading step; then level index = first index + N - 1
// (the loading step sees the level index from before the press).
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

#include <vector>

namespace game {

// Shared state and steps; the concrete behaviours below add the variant parts.
class LevelSelectionScreen : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> back;    // background / level list, hidden when loading starts
    ic::Ref<ic::GameObject> loading; // loading panel, shown when loading starts
    ic::AudioClipRef buttonSound;
    int levelOpen = 0;
    std::vector<ic::Ref<ic::GameObject>> levelsContent; // ten level buttons; first child = lock marker

    void OnBtnLevel1() { PressLevel(1); }
    void OnBtnLevel2() { PressLevel(2); }
    void OnBtnLevel3() { PressLevel(3); }
    void OnBtnLevel4() { PressLevel(4); }
    void OnBtnLevel5() { PressLevel(5); }
    void OnBtnLevel6() { PressLevel(6); }
    void OnBtnLevel7() { PressLevel(7); }
    void OnBtnLevel8() { PressLevel(8); }
    void OnBtnLevel9() { PressLevel(9); }
    void OnBtnLevel10() { PressLevel(10); }

  protected:
    LevelSelectionScreen(int group, const char* logText) : group_(group), logText_(logText) {}
    void StartScreen();
    void UnlockButtons();
    void PressLevel(int n);
    void Sound();
    void LoadGameplay(const char* scene);
    virtual void RunLoadingStep() = 0;

    template <class T> static ic::TypeBuilder<T> RegisterCommon(const char* name);

    int group_;
    const char* logText_;
    bool loadRequested_ = false;
};

// Variants with the loading bar (group 1).
class LoadingBarScreen : public LevelSelectionScreen {
  public:
    ic::Ref<ic::GameObject> button_back;
    ic::Ref<ic::ui::Slider> loadingslider; // 0..1
    ic::Ref<ic::ui::Text> loadingtext;     // "37%"
    bool loadcheck = false;

  protected:
    using LevelSelectionScreen::LevelSelectionScreen;
    void FillBar(const char* scene);
    void ShowLoading();
};

class MissionOneSelection : public LoadingBarScreen {
  public:
    MissionOneSelection() : LoadingBarScreen(1, "Open Tanks1 Level: ") {}
    void Start() override { StartScreen(); }
    void Update() override;
    void OnLoading() { RunLoadingStep(); }
    void NextScene() { LoadGameplay("GamePlay_GC02"); }
    void OnBtnBack();
    static void Register();

  protected:
    void RunLoadingStep() override;
};

class MissionOneSelectionFM01 : public LoadingBarScreen {
  public:
    MissionOneSelectionFM01() : LoadingBarScreen(1, "Open Tanks1 Level: ") {}
    void Start() override { StartScreen(); }
    void Update() override;
    void OnLoading() { RunLoadingStep(); }
    void NextScene() { LoadGameplay("GamePlay"); }
    void OnBtnBack();
    void loaderback() {}
    static void Register();

  protected:
    void RunLoadingStep() override;
};

// Groups 2-4: a loading panel and a delayed load after 10 s.
class PanelLoadingScreen : public LevelSelectionScreen {
  public:
    ic::Ref<ic::GameObject> backBtn;
    void Start() override { StartScreen(); }
    void Update() override { UnlockButtons(); }
    void OnLoading() { RunLoadingStep(); }
    void NextScene() { LoadGameplay("GamePlay"); }
    void OnBtnBack();

  protected:
    using LevelSelectionScreen::LevelSelectionScreen;
    void RunLoadingStep() override;
    template <class T> static void RegisterPanel(const char* name);
};

class MissionTwoSelection : public PanelLoadingScreen {
  public:
    MissionTwoSelection() : PanelLoadingScreen(2, "Open Truck2 Level: ") {}
    static void Register();
};

class MissionThreeSelection : public PanelLoadingScreen {
  public:
    MissionThreeSelection() : PanelLoadingScreen(3, "Open Truck1 Level: ") {}
    static void Register();
};

class MissionFourSelection : public PanelLoadingScreen {
  public:
    MissionFourSelection() : PanelLoadingScreen(4, "Open Truck1 Level: ") {}
    static void Register();
};

} // namespace game
