// The navigation subsystem: builds the scene's navigation mesh when a scene has
// loaded and moves every NavMeshAgent once a frame through a Detour crowd.
//
// Frame order: agents are moved in the Frame hook (after Update, delayed calls and
// routines, before animation) by the frame's game time, so a time scale of 0 holds
// them. Held agents (stopped, arrived, without a destination, waiting in line) pick
// no velocity; at rest and overlapped by nobody they rest, left where they are by
// the crowd on three frames in four (the others still steer round them), so a crowd
// pressing round one target costs in proportion to the agents that walk. SceneLoaded builds the mesh from the static colliders (nav_geometry.h) and
// puts the scene's agents on it; the first frame after it builds again if the set of
// static colliders changed meanwhile (a level placed by a Start). Later changes to
// the level need a call to Rebuild. SceneUnloading drops mesh and crowd.
//
// Build settings come from a NavMeshSettings component in the scene when there is
// one, else from `settings`. A level without usable geometry logs why and runs on
// without a mesh: its agents report that they are off the mesh.
//
// Debug: DebugLines() gives the mesh outlines (and agents' paths) as a line list for
// the renderer's debug view; `debugDraw` is the switch the view reads.
#pragma once

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"

#include <memory>
#include <vector>

class dtCrowd;

namespace ic {

class PhysicsSubsystem;

// Scene component: how this level's mesh is cut. Fields as NavMeshBuildSettings, plus
// "layers" (colliders on these layers count; all by default).
class NavMeshSettings final : public Component {
  public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    LayerMask layers{0xffffffffu};
    NavMeshBuildSettings ToBuildSettings() const;
};

class NavigationSubsystem final : public Subsystem {
  public:
    NavigationSubsystem();
    ~NavigationSubsystem() override;
    // The newest living system; agents and Navigation:: use it.
    static NavigationSubsystem* TryGet();

    const char* name() const override { return "navigation"; }
    void SceneUnloading() override;
    void SceneLoaded() override;
    void Frame() override;
    void Dump(Json& out) override;

    NavMeshBuildSettings settings; // used when the scene has no NavMeshSettings
    uint32_t layers = 0xffffffffu;
    float snapDistance = 5.0f; // metres an agent off the mesh is moved onto it, at most
    bool debugDraw = false;
    // Folder of built meshes kept between runs, one file per input hash (geometry
    // and settings); empty: every load builds. A missing, stale or damaged file
    // means a build, whose mesh is then written there.
    std::string cacheDir;
    NavMeshCacheLimits cacheLimits; // how many files and bytes the folder keeps at most

    // Builds the mesh from the engine's scene now and puts every agent on it. False
    // (logged, with the scene name) when no mesh came out.
    bool Rebuild();
    // Uses a mesh built elsewhere (a baked asset, a benchmark); agents are put on it.
    void SetMesh(std::unique_ptr<NavMesh> mesh);
    const NavMesh& mesh() const { return *mesh_; }
    double lastBuildMilliseconds() const { return buildMs_; }
    bool lastMeshFromCache() const { return fromCache_; }
    size_t agentCount() const { return agents_.size(); }

    void DebugLines(std::vector<DebugLine>& out) const;

    // Agents call these.
    void Register(NavMeshAgent& a);
    void Unregister(NavMeshAgent& a);
    bool SetDestination(NavMeshAgent& a, Vec3 target);
    void ResetPath(NavMeshAgent& a);
    bool Warp(NavMeshAgent& a, Vec3 position);
    Vec3 Destination(const NavMeshAgent& a) const;
    float RemainingDistance(const NavMeshAgent& a) const;
    bool PathPending(const NavMeshAgent& a) const;
    bool HasPath(const NavMeshAgent& a) const;
    Vec3 Velocity(const NavMeshAgent& a) const;

  private:
    enum class MeshState { Waiting, Ready, Failed };
    // quiet: a failure leaves the agents waiting instead of reporting (scene load).
    bool Build(bool quiet);
    uint32_t LayersInUse() const;
    void DropCrowd();
    bool EnsureCrowd(int needed);
    // `teleport`: an agent already in the crowd is moved in place; `lifted`: the object
    // was moved from outside, and an object held above the mesh is let go.
    bool Place(NavMeshAgent& a, Vec3 position, bool teleport, bool lifted = false);
    void TakeOff(NavMeshAgent& a);
    bool Request(NavMeshAgent& a, Vec3 target);
    // `reach`: the largest radius of any agent in the crowd this frame.
    void SyncParams(NavMeshAgent& a, float maxSpeed, float reach);
    // Waiting in line: the speed cap `cap` of a walker, or 0 while it waits behind
    // others (nav_mesh_agent.h); BlockedAhead: another agent stands close ahead of it.
    float Queue(NavMeshAgent& a, float cap, float dt);
    bool BlockedAhead(const NavMeshAgent& a) const;
    // A held agent at rest is left out of the crowd's update on most frames.
    void Rest(NavMeshAgent& a, bool held);
    void WriteBack(NavMeshAgent& a, float dt);
    Vec3 SearchExtents(const NavMeshAgent& a) const;

    struct CrowdDeleter {
        void operator()(dtCrowd* c) const;
    };
    std::unique_ptr<NavMesh> mesh_;
    uint64_t meshHash_ = 0;          // of the input mesh_ was built from
    std::unique_ptr<NavMesh> spare_; // the previous scene's mesh, for a reload of the same level
    uint64_t spareHash_ = 0;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    int crowdCapacity_ = 0;
    float crowdMaxRadius_ = 0;
    uint32_t frames_ = 0; // frames the crowd has run
    std::vector<NavMeshAgent*> agents_;
    MeshState state_ = MeshState::Waiting;
    bool recheck_ = false;   // look at the static colliders again at the next frame
    uint64_t signature_ = 0; // of the colliders the mesh was built from
    double buildMs_ = 0;
    bool fromCache_ = false;
    NavigationSubsystem* previous_ = nullptr;
};

// Queries on the current system's mesh, for behaviours. All fail softly (false, an
// invalid path) when there is no mesh.
namespace Navigation {
bool SamplePosition(Vec3 position, float maxDistance, Vec3& hit);
NavMeshPath CalculatePath(Vec3 from, Vec3 to);
bool Raycast(Vec3 from, Vec3 to, Vec3& hit);
} // namespace Navigation

// Registers NavMeshAgent and NavMeshSettings with the registry (call once at start-up).
void RegisterNavigationTypes();

} // namespace ic
