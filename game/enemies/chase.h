// chase and chase1: the brains of the enemy robots that hunt the player.
//
// Every frame they measure the straight-line distance d from the enemy's origin
// to the target's and pick a band:
//   d >= 100       far: patrol the waypoints with the navigation agent (patrol
//                  on), or idle ("isAttacking" is left as it was);
//   35 < d < 100   chase: turn towards the target, walk to it with the agent;
//   d <= 35        attack: turn towards it, stop walking, fire the weapon.
// The look goes only through the controller's bools "isIdle", "isWalking" and
// "isAttacking"; the agent is given a destination only while the controller's
// layer-0 state is "Walk", so after a band change it keeps its old destination
// until the controller has got there.
//
// chase follows the player's robot or bike, read at start-up from the
// Transformation on GameManager (found by tag "GameManger" when unset), and
// switches between them when GlobalScripts' robot/bike flags change. It aims
// the weapon controller's object at the target lowered by gunoffset along the
// enemy's up axis. chase1 has a fixed target, no aiming, a stopping distance
// of 35 instead of 34, and one controller reference shared by every chase1:
// the last one to start owns it and all of them drive it.
//
// Hooks: Start (look-ups), Update (the decision step). Talks to: Animator,
// NavMeshAgent, kit::WeaponController, Transformation, GlobalScripts.
#pragma once

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "packages/weapons/weapon_controller.h"

#include <vector>

namespace game {

class chase : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> player; // current target
    ic::Ref<ic::Transform> robot;  // the player's robot form (set at start-up)
    ic::Ref<ic::Transform> bike;   // the player's bike form (set at start-up)
    float gunoffset = 0;           // aim this far below the target's origin, along the enemy's up axis
    std::vector<ic::Ref<ic::GameObject>> waypoints;
    int currentWP = 0;   // waypoint being approached (0 at start-up)
    bool patrol = false; // walk the waypoints while the target is far
    ic::Ref<kit::WeaponController> roboweapon;
    ic::Ref<ic::GameObject> GameManager; // carries the Transformation

    static constexpr float kNear = 100;           // units: closer than this the enemy turns and hunts
    static constexpr float kAttack = 35;          // units: this close or closer it fires
    static constexpr float kStopping = 34;        // agent stopping distance while chasing
    static constexpr float kWaypointReach = 0.3f; // units

    void Start() override;
    void Update() override;

    ic::Animator* animator() const { return anim.get(); }
    ic::GameObject* npc() const { return NPC.get(); }
    ic::NavMeshAgent* navAgent() const { return agent.get(); }

    static void Register();

  private:
    ic::Ref<ic::Animator> anim;
    ic::Ref<ic::GameObject> NPC;
    bool onetimecheckrobot = true; // the next switch to the robot form is armed
    bool onetimecheckbike = true;  // the next switch to the bike form is armed
    ic::Ref<ic::NavMeshAgent> agent;
    bool warnedWaypoint_ = false;
};

class chase1 : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> player; // fixed target
    // One controller for every chase1: the one found by the last chase1 to start.
    static inline ic::Ref<ic::Animator> anim;
    ic::Ref<ic::GameObject> NPC; // overwritten at start-up with the controller's object
    std::vector<ic::Ref<ic::GameObject>> waypoints;
    int currentWP = 0;
    bool patrol = false;
    ic::Ref<kit::WeaponController> roboweapon;

    static constexpr float kStopping = 35; // agent stopping distance while chasing

    void Start() override;
    void Update() override;

    ic::NavMeshAgent* navAgent() const { return agent.get(); }

    static void Register();

  private:
    ic::Ref<ic::NavMeshAgent> agent;
    bool warnedWaypoint_ = false;
};

} // namespace game
