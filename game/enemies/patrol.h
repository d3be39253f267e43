// Patrol: a state behaviour that walks its character round the scene's
// waypoints while the animation controller is in the state that carries it.
//
// The waypoints are every active object tagged "waypoint" when the behaviour is
// made (when the Animator builds its controller), in the order of the tag
// search; later ones are not seen. Entering the state restarts at the first
// waypoint. Each step: a waypoint closer than 0.3 units counts as reached (the
// next one, wrapping, becomes current); the character faces the current one at
// once, in three dimensions, and moves 20 units per second along its own
// forward axis. No navigation agent: the line is straight, and an agent on the
// character drops its path on entry so that the two do not pull against each
// other.
//
// Below about 33 frames per second one step is longer than the 0.3-unit reach
// on both sides of a waypoint together, and stepping across it could go on for
// ever; there a waypoint within half a step counts as reached.
#pragma once

#include "engine/animation/animator.h"

#include <vector>

namespace game {

class Patrol : public ic::StateMachineBehaviour {
  public:
    Patrol();
    void OnStateEnter(ic::Animator& animator, const ic::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateUpdate(ic::Animator& animator, const ic::AnimatorStateInfo& stateInfo,
                       int layerIndex) override;

    static constexpr float kSpeed = 20;           // units per second
    static constexpr float kWaypointReach = 0.3f; // units
    // Reach for a step of `step` units: 0.3, or half a step when that is more.
    static float ReachFor(float step);

    const std::vector<ic::Ref<ic::GameObject>>& waypointList() const { return waypoints; }
    int current() const { return currentWP; }

    static void Register();

  private:
    ic::Ref<ic::GameObject> NPC;
    std::vector<ic::Ref<ic::GameObject>> waypoints;
    int currentWP = 0;
};

} // namespace game
