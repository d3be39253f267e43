/*
 * Forwards the agent's requests and queries to the navigation subsystem through system_, passing
 * itself along; no movement is worked out here. OnEnable registers with a running subsystem and
 * OnDisable unregisters. While system_ is null, requests that report success return false and
 * queries give a neutral answer: infinity for the distance left, zero velocity, the stored
 * destination_.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include "engine/core/log.h"
#include "engine/navigation/navigation_subsystem.h"

#include <limits>

namespace ic {

void NavMeshAgent::OnEnable() {
    if (NavigationSubsystem* s = NavigationSubsystem::TryGet()) {
        s->Register(*this);
    } else if (!unplacedReported_) {
        Log::Warning("navigation: NavMeshAgent '" + transform().path() +
                     "': no navigation subsystem is running");
        unplacedReported_ = true;
    }
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Unregister(*this);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    return system_ && system_->SetDestination(*this, target);
}

Vec3 NavMeshAgent::destination() const {
    return system_ ? system_->Destination(*this) : destination_;
}

float NavMeshAgent::remainingDistance() const {
    return system_ ? system_->RemainingDistance(*this) : std::numeric_limits<float>::infinity();
}

bool NavMeshAgent::pathPending() const {
    return system_ && system_->PathPending(*this);
}

bool NavMeshAgent::hasPath() const {
    return system_ && system_->HasPath(*this);
}

Vec3 NavMeshAgent::velocity() const {
    return system_ ? system_->Velocity(*this) : Vec3(0.0f);
}

bool NavMeshAgent::Warp(Vec3 position) {
    return system_ && system_->Warp(*this, position);
}

void NavMeshAgent::ResetPath() {
    if (system_) system_->ResetPath(*this);
    // Cleared with or without a system, so a destination remembered on the agent itself is dropped
    // too.
    hasDestination_ = false;
}

} // namespace ic
