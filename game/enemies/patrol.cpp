/*
 * Walks a character round a fixed list of waypoints by writing its transform directly. The
 * constructor collects the list, OnStateEnter stores the character and restarts the index, and
 * OnStateUpdate does nothing until both exist. Each update tests for arrival first, then turns,
 * then steps.
 */
#include "game/enemies/patrol.h"

#include "engine/navigation/nav_mesh_agent.h"

#include <algorithm>

namespace game {

Patrol::Patrol() {
    if (ic::Engine* e = ic::Engine::TryGet())
        for (ic::GameObject* o : e->FindGameObjectsWithTag("waypoint"))
            waypoints.emplace_back(o);
}

void Patrol::OnStateEnter(ic::Animator& animator, const ic::AnimatorStateInfo&, int) {
    NPC = &animator.gameObject();
    currentWP = 0;
    // The state moves the character itself: an agent on it drops the path it was walking.
    if (auto* agent = NPC->GetComponent<ic::NavMeshAgent>()) agent->ResetPath();
}

// At 20 frames per second a step is 1 unit and the reach 0.5: from 0.7 away the step ends 0.3 past
// the waypoint, which then counts as reached.
float Patrol::ReachFor(float step) { return std::max(kWaypointReach, step * 0.5f); }

void Patrol::OnStateUpdate(ic::Animator& animator, const ic::AnimatorStateInfo&, int) {
    if (waypoints.empty()) return;
    ic::GameObject* npc = NPC.get();
    if (!npc) return;
    const int n = int(waypoints.size());
    if (currentWP < 0 || currentWP >= n) currentWP = 0;
    ic::GameObject* wp = waypoints[size_t(currentWP)].get();
    if (!wp) {
        currentWP = (currentWP + 1) % n; // a removed waypoint counts as reached
        return;
    }
    ic::Transform& t = npc->transform();
    const float dt = ic::Time::deltaTime();
    if (glm::distance(wp->transform().position(), t.position()) < ReachFor(dt * kSpeed)) {
        currentWP = (currentWP + 1) % n;
        wp = waypoints[size_t(currentWP)].get();
        if (!wp) return;
    }
    const ic::Vec3 to = wp->transform().position() - t.position();
    if (glm::length(to) > 1e-6f)
        t.setRotation(ic::Slerp(t.rotation(), ic::LookRotation(to), std::min(1.0f, dt + 1.0f)));
    // forward() must be read after the rotation is set, or the step would follow the old facing.
    t.setPosition(t.position() + t.forward() * (dt * kSpeed));
}

void Patrol::Register() {
    ic::RegisterStateBehaviour<Patrol>("Patrol");
}

} // namespace game
