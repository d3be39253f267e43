// Display behaviour of the robot model, independent of locomotion: idle/run
// clips on the object's and a child's clip players, two muzzle-fire objects,
// the team colour, and two GUI buttons ("Run"/"Idle", "Start Fire"/"Stop Fire").
// Hooks: Start (idle clips, fire hidden, then the tint), OnGUI (the two buttons).
#pragma once

#include "engine/animation/animation.h"
#include "engine/core/engine.h"

#include <string>

namespace game {

class RobotControll : public ic::Behaviour {
  public:
    std::string text = "Run";
    std::string textFire = "Start Fire";
    ic::Color teamColor{1, 0, 0, 1};
    ic::Ref<ic::GameObject> gunFire1;
    ic::Ref<ic::GameObject> gunFire2;
    ic::AssetRef<ic::AnimationClip> chasisIdle;
    ic::AssetRef<ic::AnimationClip> bodyIdle;
    ic::AssetRef<ic::AnimationClip> chasisRun;
    ic::AssetRef<ic::AnimationClip> bodyRun;
    ic::Ref<ic::GameObject> ChildToControll; // its own clip player animates the body

    void Start() override;
    void OnGUI() override;

    static void Register();

  private:
    void PlayClips(const ic::AssetRef<ic::AnimationClip>& chasis, const ic::AssetRef<ic::AnimationClip>& body);
    void ShowFire(bool shown);
};

// An empty behaviour of the player body: no work at start-up or per frame.
class PlayerController1 : public ic::Behaviour {
  public:
    static void Register();
};

// Presses a UI button when a named virtual button goes down (keyboard and
// gamepad shortcuts for on-screen buttons such as the tornado). Nothing
// happens while the button is hidden or not interactable, as for a finger.
class ButtonShortcut : public ic::Behaviour {
  public:
    std::string buttonName;
    ic::Ref<ic::GameObject> button;

    void Update() override;
    static void Register();
};

} // namespace game
