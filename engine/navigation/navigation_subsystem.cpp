#include "engine/navigation/navigation_subsystem.h"

#include "engine/core/log.h"
#include "engine/navigation/nav_geometry.h"
#include "engine/physics/physics.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>

namespace ic {

namespace {

NavigationSubsystem* gCurrent = nullptr;

constexpr float kInf = std::numeric_limits<float>::infinity();
// A target that moves less than this per request keeps its path when the path can be
// stretched to it along the surface.
constexpr float kStretchTolerance = 0.5f; // metres, horizontal
// Moves of the transform below this are the agent's own (rounding).
constexpr float kTeleportEpsilon = 1e-3f; // metres
// Snapping farther than this is logged.
constexpr float kSnapLogDistance = 0.5f; // metres
// An agent this close to its stopping distance has arrived.
constexpr float kArriveTolerance = 0.05f; // metres
// Waiting in line: a walker that got less than kQueueProgress nearer its goal over
// kQueueWindow (and did not walk freely either) with another agent ahead (centres
// closer than their radii plus kQueueGap, within kQueueCone of the way it walks)
// waits in place until nobody is ahead any more, or kQueueRetry at most.
constexpr float kQueueWindow = 1.0f;   // seconds
constexpr float kQueueProgress = 0.5f; // metres
constexpr float kQueueGap = 1.0f;      // metres between the two agents' edges
constexpr float kQueueCone = 0.5f;     // cosine of the half angle (60 degrees)
constexpr float kQueueRetry = 10.0f;   // seconds
constexpr float kQueueFreeWalk = 0.3f; // of its top speed: more is walking freely
// A held agent at rest that nobody overlaps rests: the crowd leaves it where it is but
// for one frame in kRestCycle, when it looks round again (its path, its neighbours).
constexpr uint32_t kRestCycle = 4;
// A walker's neighbours are gathered within kCrowdedRange while it is in a crowd.
constexpr float kCrowdedNear = 2.0f;  // metres to its sixth nearest neighbour to be in one
constexpr float kCrowdedFar = 2.5f;   // metres to it to be out of one again
constexpr float kCrowdedRange = 3.0f; // metres

Vec3 At(const float* v) {
    return {v[0], v[1], v[2]};
}

float Dist2D(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

std::string Where(const NavMeshAgent& a) {
    return "NavMeshAgent '" + a.transform().path() + "'";
}

std::string SceneName() {
    const Engine* e = Engine::TryGet();
    return e ? "'" + e->activeScene().name + "'" : "''";
}

// Hash of a mesh's whole input: geometry and settings.
uint64_t InputHash(const NavMeshInput& in, const NavMeshBuildSettings& s) {
    auto bytes = [](const void* p, size_t n) {
        return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(p), n));
    };
    uint64_t h = 0;
    auto mix = [&](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(bytes(in.vertices.data(), in.vertices.size() * sizeof(float)));
    mix(bytes(in.triangles.data(), in.triangles.size() * sizeof(int)));
    mix(bytes(in.walkable.data(), in.walkable.size()));
    for (const NavSolid& sd : in.solids) {
        mix(bytes(sd.footprint.data(), sd.footprint.size() * sizeof(Vec3)));
        mix(bytes(&sd.minY, sizeof(float)));
        mix(bytes(&sd.maxY, sizeof(float)));
    }
    const float f[] = {s.cellSize,      s.cellHeight,      s.agentRadius,          s.agentHeight,
                       s.agentMaxClimb, s.agentMaxSlope,   s.regionMinSize,        s.edgeMaxLength,
                       s.edgeMaxError,  float(s.tileSize), s.detailSampleDistance, s.detailSampleMaxError};
    mix(bytes(f, sizeof f));
    return h;
}

std::string CacheFileName(uint64_t hash) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(hash));
    return name;
}

bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, float maxSpeed) {
    dtCrowdAgentParams p{};
    // The agent's fields are checked when its scene is read (radius and height above 0,
    // the rest at least 0), so they go to the crowd as they are.
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = std::max(p.radius * 12.0f, 1.0f);
    p.pathOptimizationRange = std::max(p.radius * 30.0f, 5.0f);
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

// Puts a crowd agent down at `position` on polygon `ref` as if it had just
// joined, keeping its slot and parameters (a teleport). Detour has no call for
// this: it repeats the reset dtCrowd::addAgent does, field by field, as written
// in Detour 1.5.1 (DetourCrowd.cpp); a Detour with other agent fields needs it
// looked at again.
void ResetCrowdAgent(dtCrowd& crowd, int index, dtPolyRef ref, Vec3 position) {
    dtCrowdAgent* ag = crowd.getEditableAgent(index);
    ag->corridor.reset(ref, &position.x);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, &position.x);
    ag->desiredSpeed = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    crowd.resetMoveTarget(index);
}

} // namespace

// ---------------------------------------------------------------------------

NavMeshBuildSettings NavMeshSettings::ToBuildSettings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}

void NavigationSubsystem::CrowdDeleter::operator()(dtCrowd* c) const {
    dtFreeCrowd(c);
}

NavigationSubsystem::NavigationSubsystem() : mesh_(std::make_unique<NavMesh>()), previous_(gCurrent) {
    gCurrent = this;
}

NavigationSubsystem::~NavigationSubsystem() {
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->slot_ = -1;
        a->crowdIndex_ = -1;
    }
    crowd_.reset();
    if (gCurrent == this) gCurrent = previous_;
}

NavigationSubsystem* NavigationSubsystem::TryGet() {
    return gCurrent;
}

// ---------------------------------------------------------------------------
// Mesh

void NavigationSubsystem::SceneUnloading() {
    DropCrowd();
    // Kept for the next scene: a reload of the same level uses it again.
    if (mesh_->valid()) {
        spare_ = std::move(mesh_);
        spareHash_ = meshHash_;
    }
    mesh_ = std::make_unique<NavMesh>();
    meshHash_ = 0;
    state_ = MeshState::Waiting;
}

// Level set-ups often place their level at start-up (an environment instantiated in a
// Start): the mesh built at load is checked once more at the first frame, and built
// again when the static colliders are no longer the same. A failure at load is only
// reported then.
void NavigationSubsystem::SceneLoaded() {
    Build(true);
    recheck_ = true;
}

bool NavigationSubsystem::Rebuild() {
    return Build(false);
}

uint32_t NavigationSubsystem::LayersInUse() const {
    const Engine* engine = Engine::TryGet();
    const NavMeshSettings* ns = engine ? engine->FindObjectOfType<NavMeshSettings>() : nullptr;
    return ns ? ns->layers.bits : layers;
}

bool NavigationSubsystem::Build(bool quiet) {
    const auto t0 = std::chrono::steady_clock::now();
    Engine* engine = Engine::TryGet();
    NavMeshBuildSettings s = settings;
    if (engine)
        if (auto* ns = engine->FindObjectOfType<NavMeshSettings>()) s = ns->ToBuildSettings();
    const uint32_t mask = LayersInUse();
    const std::string scene = SceneName();
    auto fail = [&](const std::string& why) {
        if (quiet) {
            // Agents wait, keeping their destinations, for the check at the first frame.
            DropCrowd();
            mesh_ = std::make_unique<NavMesh>();
            state_ = MeshState::Waiting;
            return false;
        }
        // Menus have neither colliders nor agents: nothing worth a warning there.
        Log::Write(agents_.empty() ? LogLevel::Info : LogLevel::Warning,
                   "navigation: scene " + scene + ": " + why + "; no navigation mesh");
        SetMesh(nullptr);
        return false;
    };
    PhysicsSubsystem* physics = PhysicsSubsystem::TryGet();
    if (!engine || !physics) return fail("no physics to read colliders from");
    signature_ = NavGeometrySignature(*engine, *physics, mask);
    NavMeshInput input;
    const NavGeometryStats stats = CollectNavGeometry(*engine, *physics, mask, input);
    if (stats.total() == 0) return fail("no static colliders");
    // The same geometry with the same settings gives the same mesh: reuse it.
    const uint64_t hash = InputHash(input, s);
    if (mesh_->valid() && hash == meshHash_) return true; // the colliders changed, not what they shape
    if (spare_ && spare_->valid() && hash == spareHash_) {
        meshHash_ = hash;
        spareHash_ = 0;
        Log::Info("navigation: scene " + scene + ": same level as before, navigation mesh kept");
        SetMesh(std::move(spare_));
        return true;
    }
    auto mesh = std::make_unique<NavMesh>();
    std::string error, warning;
    fromCache_ = false;
    std::string cacheFile;
    if (!cacheDir.empty()) {
        cacheFile = (std::filesystem::path(cacheDir) / CacheFileName(hash)).string();
        std::string why;
        if (std::filesystem::exists(cacheFile)) {
            if (mesh->Load(cacheFile, hash, why)) fromCache_ = true;
            else Log::Warning("navigation: scene " + scene + ": cached mesh not used (" + why + "); building");
        }
    }
    // The folder stays bounded: the least recently used files go, never this level's
    // nor the previous one's (a level and its menu come back to it).
    auto tidy = [&] {
        std::error_code ec;
        std::filesystem::last_write_time(cacheFile, std::filesystem::file_time_type::clock::now(), ec); // used now
        std::vector<std::string> keep = {cacheFile};
        if (spare_ && spare_->valid()) keep.push_back(CacheFileName(spareHash_));
        const std::vector<std::string> removed = PruneNavMeshCache(cacheDir, keep, cacheLimits);
        if (!removed.empty())
            Log::Info("navigation: mesh cache: " + std::to_string(removed.size()) +
                      " least recently used files removed from " + cacheDir);
    };
    if (fromCache_) {
        buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        meshHash_ = hash;
        tidy();
        Log::Info("navigation: scene " + scene + ": " + std::to_string(mesh->tileCount()) + " tiles, " +
                  std::to_string(mesh->polygonCount()) + " polygons from the cache in " +
                  std::to_string(int(buildMs_ + 0.5)) + " ms");
        SetMesh(std::move(mesh));
        return true;
    }
    const bool ok = mesh->Build(input, s, error, &warning);
    buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) return fail(error);
    if (!cacheFile.empty()) {
        std::string why;
        if (!mesh->Save(cacheFile, hash, why)) Log::Warning("navigation: mesh cache: " + why);
        else tidy();
    }
    meshHash_ = hash;
    if (stats.unusable)
        Log::Warning("navigation: scene " + scene + ": " + std::to_string(stats.unusable) +
                     " mesh or terrain colliders have no usable data and were left out");
    if (!warning.empty()) Log::Warning("navigation: scene " + scene + ": " + warning);
    Log::Info("navigation: scene " + scene + ": " + std::to_string(mesh->tileCount()) + " tiles, " +
              std::to_string(mesh->polygonCount()) + " polygons from " + std::to_string(stats.total()) +
              " colliders in " + std::to_string(int(buildMs_ + 0.5)) + " ms");
    SetMesh(std::move(mesh));
    return true;
}

void NavigationSubsystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    DropCrowd();
    mesh_ = mesh ? std::move(mesh) : std::make_unique<NavMesh>();
    state_ = mesh_->valid() ? MeshState::Ready : MeshState::Failed;
    for (NavMeshAgent* a : agents_) {
        a->offMeshReported_ = false;
        if (state_ == MeshState::Ready) {
            Place(*a, a->transform().position(), false);
        } else {
            Log::Warning("navigation: " + Where(*a) + " has no navigation mesh to walk on in scene " +
                         SceneName());
            a->offMeshReported_ = true;
        }
    }
}

// ---------------------------------------------------------------------------
// Crowd

void NavigationSubsystem::DropCrowd() {
    crowd_.reset();
    crowdCapacity_ = 0;
    for (NavMeshAgent* a : agents_) {
        a->crowdIndex_ = -1;
        a->resting_ = false;
    }
}

bool NavigationSubsystem::EnsureCrowd(int needed) {
    if (crowd_ && needed <= crowdCapacity_) return true;
    if (!mesh_->valid()) return false;
    int capacity = std::max(crowdCapacity_, 64);
    while (capacity < needed)
        capacity *= 2;
    // Agents already in the old crowd move over, keeping their destinations.
    std::vector<std::pair<NavMeshAgent*, Vec3>> moving;
    if (crowd_)
        for (NavMeshAgent* a : agents_)
            if (a->crowdIndex_ >= 0) moving.emplace_back(a, At(crowd_->getAgent(a->crowdIndex_)->npos));
    crowd_.reset(dtAllocCrowd());
    crowdMaxRadius_ = std::max(2.0f, mesh_->settings().agentRadius * 2.0f);
    if (!crowd_ || !crowd_->init(capacity, crowdMaxRadius_, mesh_->detourMesh())) {
        crowd_.reset();
        crowdCapacity_ = 0;
        for (auto& [a, p] : moving)
            a->crowdIndex_ = -1;
        Log::Error("navigation: could not set up a crowd of " + std::to_string(capacity) + " agents");
        return false;
    }
    crowdCapacity_ = capacity;
    dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &avoid);
    for (auto& [a, p] : moving) {
        const dtCrowdAgentParams params = ParamsOf(*a, a->speed);
        a->resting_ = false;
        a->crowdIndex_ = crowd_->addAgent(&p.x, &params);
        if (a->crowdIndex_ >= 0 && a->hasDestination_) Request(*a, a->destination_);
    }
    return true;
}

Vec3 NavigationSubsystem::SearchExtents(const NavMeshAgent& a) const {
    return {snapDistance, std::max(snapDistance, a.height), snapDistance};
}

bool NavigationSubsystem::Place(NavMeshAgent& a, Vec3 position, bool teleport, bool lifted) {
    Transform& t = a.transform();
    a.lastWritten_ = position;
    a.lastVersion_ = t.version();
    Vec3 onMesh;
    dtPolyRef ref = 0;
    if (mesh_->valid()) {
        const Vec3 ext = SearchExtents(a);
        mesh_->query()->findNearestPoly(&position.x, &ext.x, &mesh_->filter(), &ref, &onMesh.x);
        // Moved from outside (lifted, thrown): it lets go once it is higher above the
        // mesh than a step, instead of being pulled back down.
        const float step = std::max(0.5f, mesh_->settings().agentMaxClimb + mesh_->settings().cellHeight);
        if (lifted && ref && std::abs(position.y - onMesh.y) > step) ref = 0;
    }
    if (!ref) {
        const bool wasOn = a.crowdIndex_ >= 0;
        TakeOff(a);
        if (!a.offMeshReported_) {
            if (lifted && wasOn)
                Log::Info("navigation: " + Where(a) + " was moved off the navigation mesh to " +
                          ToString(position) + "; it walks on once moved back onto it");
            else
                Log::Warning("navigation: " + Where(a) + " is off the navigation mesh at " +
                             ToString(position) + ": no mesh within " +
                             std::to_string(int(snapDistance)) + " m; it stays where it is");
            a.offMeshReported_ = true;
        }
        return false;
    }
    a.offMeshReported_ = false;
    // Spawners drop things a little above the ground: only a real miss is worth a line.
    if (Dist2D(position, onMesh) > kSnapLogDistance ||
        std::abs(position.y - onMesh.y) > std::max(1.5f, a.height))
        Log::Warning("navigation: " + Where(a) + " stood off the navigation mesh at " + ToString(position) +
                     "; moved to the nearest point " + ToString(onMesh));

    if (a.crowdIndex_ < 0) {
        int count = 0;
        for (NavMeshAgent* o : agents_)
            count += o->crowdIndex_ >= 0;
        if (!EnsureCrowd(count + 1)) return false;
        const dtCrowdAgentParams params = ParamsOf(a, a.speed);
        a.crowdIndex_ = crowd_->addAgent(&onMesh.x, &params);
        if (a.crowdIndex_ < 0 && EnsureCrowd(crowdCapacity_ * 2))
            a.crowdIndex_ = crowd_->addAgent(&onMesh.x, &params);
        if (a.crowdIndex_ < 0) {
            Log::Error("navigation: " + Where(a) + " could not join the crowd");
            return false;
        }
    } else if (teleport) {
        ResetCrowdAgent(*crowd_, a.crowdIndex_, ref, onMesh);
    }
    t.setPosition(onMesh);
    a.lastWritten_ = t.position();
    a.lastVersion_ = t.version();
    a.queued_ = false;
    a.resting_ = false;
    a.queueClock_ = 0;
    a.queueFrom_ = onMesh;
    a.queueLeft_ = kInf;
    if (a.hasDestination_) {
        a.waitingForMesh_ = false;
        if (!Request(a, a.destination_)) a.hasDestination_ = false;
    }
    return true;
}

void NavigationSubsystem::TakeOff(NavMeshAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd_) crowd_->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

bool NavigationSubsystem::Request(NavMeshAgent& a, Vec3 target) {
    if (a.crowdIndex_ < 0 || !crowd_ || !mesh_->valid()) return false;
    const dtNavMeshQuery* q = crowd_->getNavMeshQuery();
    const dtQueryFilter* filter = crowd_->getFilter(0);
    const Vec3 near(2.0f, std::max(4.0f, a.height), 2.0f);
    const Vec3 far = SearchExtents(a);
    Vec3 p;
    dtPolyRef ref = 0;
    q->findNearestPoly(&target.x, &near.x, filter, &ref, &p.x);
    if (!ref) q->findNearestPoly(&target.x, &far.x, filter, &ref, &p.x);
    if (!ref) return false;

    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    bool ok = true;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0) {
        if (ag->partial && glm::distance(p, At(ag->targetPos)) < 1.0f) {
            // Unreachable target that barely moved: keep the partial path; the crowd
            // plans again when the agent nears its end.
            ag->targetRef = ref;
            dtVcopy(ag->targetPos, &p.x);
        } else {
            ag->corridor.moveTargetPosition(&p.x, mesh_->query(), filter);
            const Vec3 reached = At(ag->corridor.getTarget());
            if (Dist2D(reached, p) < kStretchTolerance && std::abs(reached.y - p.y) < 1.0f) {
                ag->targetRef = ag->corridor.getLastPoly();
                dtVcopy(ag->targetPos, &reached.x);
            } else {
                ok = crowd_->requestMoveTarget(a.crowdIndex_, ref, &p.x);
            }
        }
    } else if (Pending(ag->targetState)) {
        // The search under way takes the new end when it is queued or finishes.
        ag->targetRef = ref;
        dtVcopy(ag->targetPos, &p.x);
    } else {
        ok = crowd_->requestMoveTarget(a.crowdIndex_, ref, &p.x);
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Agent operations

void NavigationSubsystem::Register(NavMeshAgent& a) {
    if (a.system_ == this) return;
    if (a.system_) a.system_->Unregister(a);
    a.system_ = this;
    a.slot_ = int(agents_.size());
    agents_.push_back(&a);
    a.offMeshReported_ = false;
    if (state_ == MeshState::Ready) {
        Place(a, a.transform().position(), false);
    } else if (state_ == MeshState::Failed) {
        Log::Warning("navigation: " + Where(a) + " has no navigation mesh to walk on in scene " +
                     SceneName());
        a.offMeshReported_ = true;
    }
}

void NavigationSubsystem::Unregister(NavMeshAgent& a) {
    if (a.system_ != this) return;
    TakeOff(a);
    const int at = a.slot_;
    if (at >= 0 && size_t(at) < agents_.size() && agents_[size_t(at)] == &a) {
        agents_[size_t(at)] = agents_.back();
        agents_[size_t(at)]->slot_ = at;
        agents_.pop_back();
    }
    a.slot_ = -1;
    a.system_ = nullptr;
    a.hasDestination_ = false;
    a.waitingForMesh_ = false;
}

bool NavigationSubsystem::SetDestination(NavMeshAgent& a, Vec3 target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    if (a.crowdIndex_ < 0) {
        if (state_ == MeshState::Waiting) {
            // The mesh is built when the scene has loaded; the request waits for it.
            a.destination_ = target;
            a.hasDestination_ = true;
            a.waitingForMesh_ = true;
            return true;
        }
        if (!a.unplacedReported_) {
            Log::Warning("navigation: " + Where(a) +
                         ": SetDestination called while the agent is not on a navigation mesh");
            a.unplacedReported_ = true;
        }
        return false;
    }
    if (!Request(a, target)) return false;
    a.destination_ = target;
    a.hasDestination_ = true;
    a.waitingForMesh_ = false;
    return true;
}

void NavigationSubsystem::ResetPath(NavMeshAgent& a) {
    a.hasDestination_ = false;
    a.waitingForMesh_ = false;
    if (a.crowdIndex_ >= 0 && crowd_) crowd_->resetMoveTarget(a.crowdIndex_);
}

bool NavigationSubsystem::Warp(NavMeshAgent& a, Vec3 position) {
    if (state_ != MeshState::Ready) return false;
    a.offMeshReported_ = false;
    return Place(a, position, true);
}

Vec3 NavigationSubsystem::Destination(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd_ || !a.hasDestination_) return a.destination_;
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) return At(ag->corridor.getTarget());
    if (Pending(ag->targetState)) return At(ag->targetPos);
    return a.destination_;
}

float NavigationSubsystem::RemainingDistance(const NavMeshAgent& a) const {
    if (!a.hasDestination_ || a.crowdIndex_ < 0 || !crowd_) return kInf;
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    const Vec3 pos = At(ag->npos);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && !Pending(ag->targetState)) return kInf;
    if (ag->ncorners == 0) {
        const Vec3 end =
            ag->targetState == DT_CROWDAGENT_TARGET_VALID ? At(ag->corridor.getTarget()) : At(ag->targetPos);
        return glm::distance(pos, end);
    }
    float d = 0;
    Vec3 prev = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vec3 c = At(&ag->cornerVerts[i * 3]);
        d += glm::distance(prev, c);
        prev = c;
    }
    // Only the first few corners are known; the rest counts as a straight line.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        d += glm::distance(prev, At(ag->targetPos));
    return d;
}

bool NavigationSubsystem::PathPending(const NavMeshAgent& a) const {
    if (!a.hasDestination_) return false;
    if (a.waitingForMesh_) return true;
    if (a.crowdIndex_ < 0 || !crowd_) return false;
    return Pending(crowd_->getAgent(a.crowdIndex_)->targetState);
}

bool NavigationSubsystem::HasPath(const NavMeshAgent& a) const {
    if (!a.hasDestination_ || a.crowdIndex_ < 0 || !crowd_) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID || (Pending(ag->targetState) && ag->targetReplan);
}

Vec3 NavigationSubsystem::Velocity(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd_) return Vec3(0.0f);
    return At(crowd_->getAgent(a.crowdIndex_)->vel);
}

// ---------------------------------------------------------------------------
// Frame

bool NavigationSubsystem::BlockedAhead(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    const Vec3 pos = At(ag->npos);
    // The way it walks: to its next corner, or the one after when it stands on it.
    int corner = 0;
    if (ag->ncorners > 1 && Dist2D(At(ag->cornerVerts), pos) < ag->params.radius) corner = 1;
    const Vec3 next = ag->ncorners > 0 ? At(&ag->cornerVerts[corner * 3]) : At(ag->targetPos);
    Vec2 way(next.x - pos.x, next.z - pos.z);
    const float len = glm::length(way);
    if (!(len > 1e-3f)) return false;
    way /= len;
    for (int i = 0; i < ag->nneis; ++i) {
        const dtCrowdAgent* o = crowd_->getAgent(ag->neis[i].idx);
        const Vec2 d(o->npos[0] - pos.x, o->npos[2] - pos.z);
        const float dist = glm::length(d);
        if (dist < ag->params.radius + o->params.radius + kQueueGap && glm::dot(d, way) > kQueueCone * dist)
            return true;
    }
    return false;
}

float NavigationSubsystem::Queue(NavMeshAgent& a, float cap, float dt) {
    const Vec3 pos = At(crowd_->getAgent(a.crowdIndex_)->npos);
    auto restart = [&] {
        a.queued_ = false;
        a.queueClock_ = 0;
        a.queueFrom_ = pos;
        a.queueLeft_ = RemainingDistance(a);
    };
    if (!(cap > 0)) { // held anyway: the window starts when it sets off
        restart();
        return cap;
    }
    a.queueClock_ += dt;
    if (a.queued_) {
        // Resting in the last update, its neighbours are not current: it looks again
        // when it wakes.
        if (a.queueClock_ < kQueueRetry && (a.resting_ || BlockedAhead(a))) return 0;
        restart();
        return cap;
    }
    if (a.queueClock_ < kQueueWindow) return cap;
    // Stuck: hardly nearer its goal, and not walking freely either (a target that runs
    // away faster than it walks takes it no nearer).
    const float left = RemainingDistance(a);
    const bool stuck = a.queueLeft_ - left < kQueueProgress &&
                       Dist2D(pos, a.queueFrom_) < kQueueFreeWalk * cap * kQueueWindow;
    restart();
    if (!stuck || !BlockedAhead(a)) return cap;
    a.queued_ = true;
    return 0;
}

void NavigationSubsystem::Rest(NavMeshAgent& a, bool held) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING && !a.resting_) return; // the crowd's own state
    bool rest =
        held && (frames_ + uint32_t(a.slot_)) % kRestCycle != 0 && dtVlenSqr(ag->vel) < 0.05f * 0.05f;
    if (rest && !a.resting_) {
        // Only an agent that nobody overlaps may rest: it would not move out of the way.
        for (int i = 0; i < ag->nneis && rest; ++i) {
            const dtCrowdAgent* o = crowd_->getAgent(ag->neis[i].idx);
            rest = dtVdist2DSqr(o->npos, ag->npos) >= dtSqr(ag->params.radius + o->params.radius - 0.01f);
        }
    }
    if (rest) {
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
    // The crowd moves, steers and gathers neighbours for walking agents only; one
    // in the off-mesh state without an off-mesh move under way (there are none on
    // these meshes) stands where it is and is still seen by the others.
    ag->state = rest ? DT_CROWDAGENT_STATE_OFFMESH : DT_CROWDAGENT_STATE_WALKING;
    a.resting_ = rest;
}

void NavigationSubsystem::SyncParams(NavMeshAgent& a, float maxSpeed, float reach) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    const float before = ag->params.collisionQueryRange;
    ag->params = ParamsOf(a, maxSpeed);
    // An agent held still (stopped, or at its stopping distance) can only choose the zero
    // velocity: sampling velocities against its neighbours would find the same, at the
    // cost that made a crowd pressing round the player grow faster than its size.
    // Its separation is clamped to its zero speed too, so of its neighbours only those
    // it overlaps count (they push it aside): it looks for them no further than its own
    // radius plus the largest in the crowd. Gathering every neighbour within the full
    // range cost in proportion to the crowd's density, so a crowd twice the size packed
    // round the player cost four times as much.
    // An agent waiting in line looks a little further, for the one ahead of it.
    // Nor does it straighten or re-plan its path while it stands.
    if (!(maxSpeed > 0)) {
        ag->params.updateFlags &=
            ~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO);
        ag->params.collisionQueryRange =
            std::min(ag->params.collisionQueryRange, a.radius + reach + (a.queued_ ? kQueueGap : 0.0f));
    }
    // A walker in a crowd: only its nearest neighbours steer it, and they are close
    // by; gathering them over the full range scanned the whole crowd round it, and
    // the first found, not the nearest, were kept. It looks as far as kCrowdedRange
    // while its sixth nearest stands within kCrowdedNear (kCrowdedFar to leave).
    else {
        const float sixth = ag->nneis == DT_CROWDAGENT_MAX_NEIGHBOURS
                                ? std::sqrt(ag->neis[DT_CROWDAGENT_MAX_NEIGHBOURS - 1].dist)
                                : kInf;
        a.crowded_ = sixth < (a.crowded_ ? kCrowdedFar : kCrowdedNear);
        if (a.crowded_)
            ag->params.collisionQueryRange = std::min(ag->params.collisionQueryRange, kCrowdedRange);
    }
    // Set off again: the walls round it are gathered afresh over the full range.
    if (ag->params.collisionQueryRange > before) ag->boundary.reset();
}

void NavigationSubsystem::WriteBack(NavMeshAgent& a, float dt) {
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    Transform& t = a.transform();
    const Vec3 p = At(ag->npos);
    const Vec3 flat(ag->vel[0], 0, ag->vel[2]);
    const bool turn = a.updateRotation && glm::length(flat) > 0.05f;
    const bool move = !(glm::distance(p, a.lastWritten_) < 1e-6f);
    if (!turn && !move) return;
    if (turn) {
        const Quat want = LookRotation(flat);
        const Quat now = RotateTowards(t.rotation(), want, a.angularSpeed * dt);
        t.SetPositionAndRotation(p, now);
    } else {
        t.setPosition(p);
    }
    a.lastWritten_ = t.position();
    a.lastVersion_ = t.version();
}

void NavigationSubsystem::Frame() {
    if (recheck_) {
        recheck_ = false;
        Engine* e = Engine::TryGet();
        PhysicsSubsystem* physics = PhysicsSubsystem::TryGet();
        if (state_ != MeshState::Ready || !e || !physics ||
            NavGeometrySignature(*e, *physics, LayersInUse()) != signature_)
            Build(false);
    }
    if (state_ != MeshState::Ready || !crowd_) return;
    Engine* engine = Engine::TryGet();
    const float dt = engine ? engine->deltaTime() : 0.0f;
    if (!(dt > 0)) return;
    float reach = 0;
    for (const NavMeshAgent* a : agents_)
        reach = std::max(reach, a->radius);
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent& a = *agents_[i];
        Transform& t = a.transform();
        if (t.version() != a.lastVersion_) {
            const Vec3 p = t.position();
            // Moved by someone else: the agent follows, keeping its destination.
            if (!(glm::distance(p, a.lastWritten_) <= kTeleportEpsilon))
                Place(a, p, true, true);
            else
                a.lastVersion_ = t.version();
        }
        if (a.crowdIndex_ < 0) continue;
        float cap = a.speed;
        const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
        if (a.isStopped_ || !a.hasDestination_ || ag->targetState == DT_CROWDAGENT_TARGET_NONE ||
            ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            cap = 0; // nowhere to go: it stands, as a held agent
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // Braking towards the stopping distance never quite gets there when others
            // press round it: the last few centimetres count as arrived.
            const float left = RemainingDistance(a) - a.stoppingDistance;
            if (left <= kArriveTolerance)
                cap = 0;
            else if (a.autoBraking)
                cap = std::min(cap, std::sqrt(2.0f * a.acceleration * left));
        }
        const bool wasHeld = !(ag->params.maxSpeed > 0);
        const float want = Queue(a, cap, dt);
        SyncParams(a, want, reach);
        Rest(a, wasHeld && !(want > 0));
    }
    ++frames_;
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* a : agents_)
        if (a->crowdIndex_ >= 0) WriteBack(*a, dt);
}

// ---------------------------------------------------------------------------

void NavigationSubsystem::DebugLines(std::vector<DebugLine>& out) const {
    mesh_->DebugLines(out);
    if (!crowd_) return;
    const Color pathColour(1.0f, 0.85f, 0.1f, 1.0f);
    const Vec3 lift(0, 0.1f, 0);
    for (const NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        Vec3 prev = At(ag->npos);
        for (int i = 0; i < ag->ncorners; ++i) {
            const Vec3 c = At(&ag->cornerVerts[i * 3]);
            out.push_back({prev + lift, c + lift, pathColour});
            prev = c;
        }
    }
}

void NavigationSubsystem::Dump(Json& out) {
    Json nav;
    if (mesh_->valid())
        nav["mesh"] = {
            {"tiles", mesh_->tileCount()}, {"polygons", mesh_->polygonCount()}, {"buildMs", buildMs_}};
    else
        nav["mesh"] = nullptr;
    Json list = Json::array();
    for (const NavMeshAgent* a : agents_) {
        const Vec3 d = a->destination();
        Json j = {{"path", a->transform().path()},
                  {"onNavMesh", a->isOnNavMesh()},
                  {"hasPath", a->hasPath()},
                  {"pathPending", a->pathPending()},
                  {"queued", a->isQueued()}};
        if (a->hasDestination_) j["destination"] = {d.x, d.y, d.z};
        const float rem = a->remainingDistance();
        if (std::isfinite(rem)) j["remainingDistance"] = rem;
        list.push_back(std::move(j));
    }
    nav["agents"] = std::move(list);
    out["navigation"] = std::move(nav);
}

// ---------------------------------------------------------------------------

namespace Navigation {

bool SamplePosition(Vec3 position, float maxDistance, Vec3& hit) {
    NavigationSubsystem* s = NavigationSubsystem::TryGet();
    if (!s || !s->mesh().valid() || !(maxDistance > 0)) return false;
    Vec3 found;
    if (!s->mesh().SamplePosition(position, Vec3(maxDistance), found)) return false;
    if (glm::distance(found, position) > maxDistance) return false;
    hit = found;
    return true;
}

NavMeshPath CalculatePath(Vec3 from, Vec3 to) {
    NavigationSubsystem* s = NavigationSubsystem::TryGet();
    if (!s) return {};
    return s->mesh().CalculatePath(from, to);
}

bool Raycast(Vec3 from, Vec3 to, Vec3& hit) {
    NavigationSubsystem* s = NavigationSubsystem::TryGet();
    return s && s->mesh().Raycast(from, to, hit);
}

} // namespace Navigation

void RegisterNavigationTypes() {
    Registry::Get()
        .Component<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed, AtLeast(0).Unit("m/s"))
        .Field("acceleration", &NavMeshAgent::acceleration, AtLeast(0).Unit("m/s²"))
        .Field("angularSpeed", &NavMeshAgent::angularSpeed, AtLeast(0).Unit("degrees/s"))
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance, AtLeast(0).Unit("m"))
        .Field("radius", &NavMeshAgent::radius, Above(0).Unit("m"))
        .Field("height", &NavMeshAgent::height, Above(0).Unit("m"))
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Handler("ResetPath", &NavMeshAgent::ResetPath);
    Registry::Get()
        .Component<NavMeshSettings>("NavMeshSettings")
        .Field("agentRadius", &NavMeshSettings::agentRadius, AtLeast(0).Unit("m"))
        .Field("agentHeight", &NavMeshSettings::agentHeight, Above(0).Unit("m"))
        .Field("agentMaxClimb", &NavMeshSettings::agentMaxClimb, AtLeast(0).Unit("m"))
        .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope, InRange(0, 90).Unit("degrees"))
        .Field("cellSize", &NavMeshSettings::cellSize, Above(0).Unit("m"))
        .Field("cellHeight", &NavMeshSettings::cellHeight, Above(0).Unit("m"))
        .Field("layers", &NavMeshSettings::layers);
}

} // namespace ic
