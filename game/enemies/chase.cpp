/*
 * Decides each frame what a hunting enemy does. Both Update methods pack their fields into a
 * Hunter and hand it to Decide, which sets the animator bools, steers the agent and fires the
 * weapon. Before that, chase also picks its target from the global robot and bike flags. Movement
 * depends on the animator: a destination is set only once the walking state has been reached,
 * often some frames after the bool was set.
 */
#include "game/enemies/chase.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/player/transformation.h"

namespace game {

namespace {

constexpr const char* kWalkState = "Walk";
// Each frame covers a tenth of the remaining turn: 90 degrees off becomes 81, then 72.9, so the
// enemy turns fast at first and eases in.
constexpr float kTurnFactor = 0.1f; // per frame, not scaled by the frame time

// What one decision step works on; chase and chase1 differ only in these.
struct Hunter {
    ic::Transform& self;
    ic::Animator* anim;
    ic::GameObject* npc;
    ic::NavMeshAgent* agent;
    const std::vector<ic::Ref<ic::GameObject>>& waypoints;
    // A reference, like warnedWaypoint: the Hunter lasts for one call, and the progress must be
    // written back to the behaviour.
    int& currentWP;
    bool patrol;
    kit::WeaponController* weapon;
    float stoppingDistance;
    bool aim;
    float gunoffset;
    bool& warnedWaypoint;
};

void SetLook(ic::Animator* anim, const char* name, bool value) {
    // Without an animator the bools are skipped, yet turning and firing still work; InWalkState is
    // then false, so the agent gets no destination.
    if (anim) anim->SetBool(name, value);
}

bool InWalkState(ic::Animator* anim) {
    return anim && anim->GetCurrentAnimatorStateInfo(0).IsName(kWalkState);
}

void Idle(ic::Animator* anim) {
    SetLook(anim, "isAttacking", false);
    SetLook(anim, "isWalking", false);
    SetLook(anim, "isIdle", true);
}

// Steps 2 to 5 of the decision: no target, near (chase or attack), far.
void Decide(Hunter& h, ic::Transform* target) {
    if (!target) {
        Idle(h.anim);
        return;
    }
    // The vertical part is kept, so height counts towards the range and the enemy also tilts
    // towards a higher or lower target.
    const ic::Vec3 d = target->position() - h.self.position();
    const float dist = glm::length(d);
    if (dist < chase::kNear) {
        // Standing on the target leaves no direction to face: keep the facing.
        if (dist > 1e-5f) h.self.setRotation(ic::Slerp(h.self.rotation(), ic::LookRotation(d), kTurnFactor));
        SetLook(h.anim, "isIdle", false);
        if (dist > chase::kAttack) {
            SetLook(h.anim, "isAttacking", false);
            SetLook(h.anim, "isWalking", true);
            if (InWalkState(h.anim) && h.agent) {
                h.agent->SetDestination(target->position());
                // chase passes 34, one unit inside kAttack, so an agent that halts at that
                // distance from its target is already in the attack band.
                h.agent->stoppingDistance = h.stoppingDistance;
            }
            return;
        }
        SetLook(h.anim, "isWalking", false);
        SetLook(h.anim, "isAttacking", true);
        if (h.weapon) {
            // With up (0, 1, 0) and gunoffset 2, a target at height 10 is aimed at as if at height
            // 8.
            if (h.aim) h.weapon->transform().LookAt(target->position() - h.self.up() * h.gunoffset);
            // Called on every frame spent in the attack band; no firing interval is kept here.
            h.weapon->LaunchWeapon();
        }
        return;
    }
    if (!h.patrol) {
        SetLook(h.anim, "isIdle", true);
        SetLook(h.anim, "isWalking", false);
        return;
    }
    // Leaves the animator bools unchanged, and keeps n above zero for the remainders below.
    if (h.waypoints.empty()) return;
    const int n = int(h.waypoints.size());
    // currentWP is a public field and the list can change size, so an index out of range restarts
    // the round at 0.
    if (h.currentWP < 0 || h.currentWP >= n) h.currentWP = 0;
    ic::GameObject* wp = h.waypoints[size_t(h.currentWP)].get();
    if (!wp) {
        // A removed waypoint counts as reached.
        if (!h.warnedWaypoint) {
            ic::Log::Warning("enemy '" + h.self.path() + "': waypoint " + std::to_string(h.currentWP) +
                             " is missing; skipping it");
            h.warnedWaypoint = true;
        }
        // Only one waypoint is skipped per frame, so a list with nothing but missing ones cannot
        // loop endlessly here.
        h.currentWP = (h.currentWP + 1) % n;
        return;
    }
    const ic::Transform& from = h.npc ? h.npc->transform() : h.self;
    if (glm::distance(wp->transform().position(), from.position()) < chase::kWaypointReach) {
        // Wraps after the last: with 3 waypoints, index 2 gives 3 % 3 = 0.
        h.currentWP = (h.currentWP + 1) % n;
        wp = h.waypoints[size_t(h.currentWP)].get();
    }
    SetLook(h.anim, "isIdle", false);
    SetLook(h.anim, "isWalking", true);
    // The waypoint just advanced to may be missing; it is then left to the check above on the next
    // frame.
    if (wp && InWalkState(h.anim) && h.agent) {
        h.agent->SetDestination(wp->transform().position());
        // Clears the distance left from chasing, which would halt the agent far outside the 0.3
        // units that count as reached.
        h.agent->stoppingDistance = 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------

void chase::Start() {
    anim = GetComponent<ic::Animator>();
    NPC = anim ? &anim->gameObject() : nullptr;
    currentWP = 0;
    agent = GetComponent<ic::NavMeshAgent>();
    // Only fills an empty reference; the tag must match this exact spelling.
    if (!GameManager) GameManager = ic::FindWithTag("GameManger");
    const std::string where = "chase on '" + transform().path() + "': ";
    if (!anim) ic::Log::Warning(where + "no animation controller on the enemy");
    Transformation* t = GameManager ? GameManager->GetComponent<Transformation>() : nullptr;
    if (!t) {
        ic::Log::Warning(
            where + "no Transformation found (object tagged \"GameManger\"); the robot and bike stay as set");
        return;
    }
    // A form missing from the Transformation keeps the value set on the field.
    if (ic::GameObject* p = t->Player.get()) robot = &p->transform();
    if (ic::GameObject* b = t->Bike.get()) bike = &b->transform();
}

// Both switches start armed, so the first frame with exactly one flag set picks the target. Taking
// one form arms the other; while both flags are equal, the target stays as it is.
void chase::Update() {
    // Target switching: each form is taken once per change of the global flags.
    if (onetimecheckrobot && GlobalScripts::robot && !GlobalScripts::bike) {
        player = robot;
        onetimecheckrobot = false;
        onetimecheckbike = true;
    }
    if (onetimecheckbike && !GlobalScripts::robot && GlobalScripts::bike) {
        player = bike;
        onetimecheckrobot = true;
        onetimecheckbike = false;
    }
    Hunter h{transform(), anim.get(),       NPC.get(), agent.get(), waypoints, currentWP,
             patrol,      roboweapon.get(), kStopping, true,        gunoffset, warnedWaypoint_};
    Decide(h, player.get());
}

void chase1::Start() {
    anim = GetComponent<ic::Animator>();
    NPC = anim ? &anim->gameObject() : nullptr;
    currentWP = 0;
    agent = GetComponent<ic::NavMeshAgent>();
}

void chase1::Update() {
    // The animator is shared by the class but the agent is not, so this enemy's agent waits for
    // the shared controller to be walking. With aiming off, the zero gunoffset is not used.
    Hunter h{transform(), anim.get(),       NPC.get(), agent.get(), waypoints, currentWP,
             patrol,      roboweapon.get(), kStopping, false,       0.0f,      warnedWaypoint_};
    Decide(h, player.get());
}

void chase::Register() {
    ic::Registry::Get()
        .Component<chase>("chase")
        .Field("player", &chase::player)
        .Field("robot", &chase::robot)
        .Field("bike", &chase::bike)
        .Field("gunoffset", &chase::gunoffset)
        .Field("waypoints", &chase::waypoints)
        .Field("currentWP", &chase::currentWP)
        .Field("patrol", &chase::patrol)
        .Field("roboweapon", &chase::roboweapon)
        .Field("GameManager", &chase::GameManager);
}

void chase1::Register() {
    ic::Registry::Get()
        .Component<chase1>("chase1")
        .Field("player", &chase1::player)
        .Field("NPC", &chase1::NPC)
        .Field("waypoints", &chase1::waypoints)
        .Field("currentWP", &chase1::currentWP)
        .Field("patrol", &chase1::patrol)
        .Field("roboweapon", &chase1::roboweapon);
}

} // namespace game
