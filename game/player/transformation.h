// Robot-bike transformation.
//
// Transformation (on the game manager object, tag "GameManger") runs a switch
// between the robot on foot and the motorbike. A switch hides the current
// body, shows the transformation model at a point of that body with its own
// camera, blocks the listed buttons and plays the model's state "IntoBike"
// (from 30 % into the clip) or "IntoRobot" (from normalised time -0.3: the
// animator holds the clip's first pose for 0.3 of its length, then plays all
// of it, so its events, the final one included, all fire). The clip's final
// event reaches AnimeRobooff on the model, which calls back
// CompleteTransformIntoBike / CompleteTransformIntoRobot; nothing else ends a
// switch, so its length is the remaining length of the clip.
//
// Step orders within one call (no frame sees the difference):
//   into the bike:  model off, flags (bike, then robot), HUD, bike up, buttons on;
//   into the robot: robot up, model off, flags (bike, then robot), HUD, buttons on.
// The global flags keep the old body's values for the whole switch.
//
// The HUD (GameUI on robocamchild) is told through its handlers
// Changeintobike / Changeintorobot, sent as messages to that object. The
// minimap's canvas (on MiniMap) is given the body to follow.
//
// The handlers do not check which body is active: the scene offers each
// button only while its body is active (RoboObjects / BikeObjects). A switch
// needs TransformationObject; without it the handlers refuse (logged) before
// hiding anything, instead of leaving the player without a body.
//
#pragma once

#include "engine/animation/animator.h"
#include "engine/core/engine.h"

#include <vector>

namespace game {

class Transformation : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> MiniMap;             // carries the minimap's canvas controller
    ic::Ref<ic::GameObject> BikeCamra;           // the bike's camera, shown while the bike is active
    ic::Ref<ic::GameObject> robocamchild;        // the robot's camera object; carries the HUD
    ic::Ref<ic::GameObject> transformationCamra; // shown during the animation
    ic::Ref<ic::GameObject> Player;              // the robot on foot
    ic::Ref<ic::GameObject> Robot;               // shown at start-up; needed for the robot to come back
    ic::Ref<ic::GameObject> Bike;                // the motorbike
    ic::Ref<ic::GameObject> TransformationObject; // the model with the "IntoBike" / "IntoRobot" states
    ic::Ref<ic::Transform> playerPosition;       // where the model goes when the robot turns into the bike
    ic::Ref<ic::Transform> transformobjectPosition; // where the bike goes when the animation ends
    ic::Ref<ic::Transform> bikePosition;         // where the model goes when the bike turns into the robot
    std::vector<ic::Ref<ic::GameObject>> RoboObjects; // shown only while the robot is active
    std::vector<ic::Ref<ic::GameObject>> BikeObjects; // shown only while the bike is active
    std::vector<ic::Ref<ic::GameObject>> buttons;     // UI buttons blocked during a switch
    ic::Ref<ic::Animator> anim;                  // the model's controller, taken at start-up

    void Start() override;

    // Button handlers.
    void TransformIntoBike();
    void TransformBackIntoRobot();
    // Ends of the animation (through AnimeRobooff).
    void CompleteTransformIntoBike();
    void CompleteTransformIntoRobot();
    // Steps of the sequences.
    void OnTransformationObject(int temp); // 1 into the bike, 2 into the robot
    void OffTransformationObject(int temp); // the argument is not used
    void ActivateBike();
    void ActivateRobot();

    static constexpr float kIntoBikeStart = 0.3f;   // normalised time "IntoBike" starts at
    static constexpr float kIntoRobotStart = -0.3f; // normalised time "IntoRobot" starts at

    static void Register();

  private:
    void SetButtonsInteractable(bool on);
    void SetRobotCamera(bool on);
    void Follow(ic::GameObject* body);
    void CheckModel();
};

} // namespace game
