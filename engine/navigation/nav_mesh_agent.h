// NavMeshAgent: walks its object over the level's navigation mesh to a destination,
// steering around other agents (one Detour crowd per NavigationSubsystem).
//
// The navigation subsystem moves the object once a frame, after Update (so a
// destination set in Update is acted on in the same frame) and before animation.
// Position follows the mesh surface; with updateRotation the object turns (about +Y)
// towards its velocity at angularSpeed.
//
// Rules of use:
//   - An agent joins the mesh when the scene's mesh is built (scene load) or, for
//     agents made later, when it is enabled. An agent off the mesh is moved to the
//     nearest point within the system's snapDistance (logged when it moved far); with
//     no mesh that near it stays put, isOnNavMesh() is false and the log says so once.
//   - Moving the object's transform from outside (a teleport) moves the agent there
//     on the next frame, keeping its destination; Warp does the same at once. Moved
//     higher above the mesh than a step (lifted, thrown), the agent lets go of
//     the object (isOnNavMesh() false) and takes it again, destination and all,
//     once the object is moved back onto the mesh.
//   - SetDestination may be called every frame with a moving target: small moves of
//     the target stretch the current path instead of searching again.
//   - stoppingDistance: the agent stops once the remaining path is this short; with
//     autoBraking it slows down so that it comes to rest there instead of overshooting.
//     The path is kept (hasPath stays true), so a target that walks away is followed.
//   - Disabling the component takes the agent off the crowd; enabling puts it back.
//   - Waiting in line: an agent that has got nowhere for a second while another agent
//     stands close ahead of it on its way (a crowd pressing round the one target it
//     cannot pass) stops and waits in place, as held agents do (isQueued() is true),
//     until nobody stands ahead of it any more (within a few frames of the way opening),
//     or for ten seconds at most before it tries again. It keeps its destination and
//     path throughout.
//
// Scene fields: "speed" (m/s), "acceleration" (m/s²), "angularSpeed" (degrees/s),
// "stoppingDistance" (m), all at least 0; "radius" (m) and "height" (m), above 0
// (a scene file with other values is refused); "autoBraking", "updateRotation",
// "enabled". Code that sets them keeps to the same ranges.
#pragma once

#include "engine/core/object.h"

#include <limits>

namespace ic {

class NavigationSubsystem;

class NavMeshAgent final : public Behaviour {
  public:
    float speed = 3.5f;            // top speed, metres per second
    float acceleration = 8.0f;     // metres per second squared
    float angularSpeed = 120.0f;   // turning speed, degrees per second
    float stoppingDistance = 0.0f; // metres left on the path where the agent stops
    float radius = 0.5f;           // for avoiding other agents, metres
    float height = 2.0f;           // metres
    bool autoBraking = true;       // slow down before the end of the path
    bool updateRotation = true;    // turn the object towards where it walks

    // Asks for a path to the nearest point of the mesh near `target`. False when there
    // is no mesh near the target or the agent is not on the mesh.
    bool SetDestination(Vec3 target);
    // The destination on the mesh (as asked for until the agent is on the mesh).
    Vec3 destination() const;
    // Metres left along the path; infinity with no destination.
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    // A stopped agent brakes and stands but keeps its path.
    bool isStopped() const { return isStopped_; }
    void setIsStopped(bool stopped) { isStopped_ = stopped; }
    Vec3 velocity() const; // metres per second
    // Moves the agent (and its object) to the mesh point nearest `position` at once,
    // keeping the destination. False (and the agent off the mesh) when none is near.
    bool Warp(Vec3 position);
    // Forgets the destination; the agent brakes to a stop.
    void ResetPath();
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    // Waiting in place behind other agents for its way to open (see above).
    bool isQueued() const { return queued_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavigationSubsystem;
    NavigationSubsystem* system_ = nullptr;
    int slot_ = -1;       // index in the system's agent list
    int crowdIndex_ = -1; // Detour crowd agent, -1 while off the mesh
    bool isStopped_ = false;
    bool hasDestination_ = false;
    bool waitingForMesh_ = false; // the destination waits for the mesh or for placement
    bool offMeshReported_ = false;
    bool unplacedReported_ = false;
    Vec3 destination_{0.0f};
    Vec3 lastWritten_{std::numeric_limits<float>::quiet_NaN()}; // position the system last gave the object
    uint32_t lastVersion_ = ~0u;
    bool queued_ = false;
    bool resting_ = false;        // left out of the crowd's last update (held, at rest)
    bool crowded_ = false;        // walking in a crowd: neighbours gathered nearer
    float queueClock_ = 0;        // seconds walked in the current progress window, or waited
    Vec3 queueFrom_{0.0f};        // where the progress window began
    float queueLeft_ = 0;         // metres left on the path then
};

} // namespace ic
