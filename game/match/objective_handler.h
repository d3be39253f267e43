// ObjectiveHandler: the objective tracker. Each content index has a `Level`,
// an ordered list of objective steps; a step switches on its associated
// objects, and a kill step is done after as many kill reports as it has
// objects. Between steps the full-screen image `toFade` fades in (1 alpha per
// game second), the steps' objects are swapped while it covers the screen,
// and it fades out. After the last step the match controller is told
// (success 5 s later). Started by the intro's end (InitObjeiveMech).
//
// Kill reports (EnemyKilled) come from the enemy death hook, the shot
// targets' kill gate and the goal volume; each reopens the kill gate
// (AS_BulletHiter::chek) 3 s later, so shot targets count at most one kill
// per 3 s.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace game {

enum class ObjectiveTypes { Secure = 0, Kill = 1, Rescue = 2 };

struct AssociatedObject {
    bool DisableOnNext = false; // switched off when the next step starts
    ic::Ref<ic::GameObject> AObject;
};

struct Objective {
    ObjectiveTypes type = ObjectiveTypes::Kill;
    std::vector<AssociatedObject> AsociatedObjects;
};

struct Level {
    std::vector<Objective> All; // in order
};

class ObjectiveHandler : public ic::Behaviour {
  public:
    static inline ic::Ref<ObjectiveHandler> instance;

    std::vector<Level> AllObjectives; // by content index
    ic::Ref<ic::ui::Image> toFade;
    int currentLevel = 0;
    bool Started = false;
    int Progress = 0;
    int Enemies = 0; // kills still needed in the current kill step
    ic::Ref<ic::ui::Text> lastcheckpointtext; // its parent is the hint panel
    bool fading = false, fadeIn = false, fadeOut = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void InitObjeiveMech();
    void EnemyKilled();
    void Progressed();
    void setcheck();
    void checklastobjective(std::string text);
    void settextontext(std::string text);
    void on_highlightedtext();
    void off_highlightedtext();

    // The current step, or null (no steps, or all done).
    const Objective* CurrentStep() const { return StepAt(Progress); }
    // Step `index` of the current content index's list, or null.
    const Objective* StepAt(int index) const;

    static void Register();

  private:
    const Level* CurrentLevel() const;
    void FinishStep();
    void SwapSteps();
    void SetHintShown(bool shown);
};

} // namespace game
