// The peers' scene, built through our layers and, in the same run, with Bullet and a
// Detour crowd driven directly, so each figure comes with its plain counterpart and
// the ratio of the two.
//
//   Ground ... a static box 400 x 2 x 400 m, top at y = 0; 16 static obstacles of
//              16 x 4 x 16 m centred at x, z in {-75, -25, 25, 75}; gravity 9.8 m/s²;
//              steps of 1/60 s, 3,000 of them timed.
//   Boxes .... N = 100 or 1,000 cubes of 1 m, mass 1, friction 1, linear and angular
//              damping 0.1, in columns on a 10 x 10 grid at 1.5 m pitch, one layer of
//              100 every 1.5 m from y = 3, each tilted by the same small rotation so
//              that the 1,000-box stacks topple into one pile; sleeping on or off.
//   Agents ... M = 100 or 500 capsules of radius 0.4 and height 1.8, each chasing its
//              own target that moves on a circle round the origin at 1.5 m/s (radii
//              from 15 to 90 m), re-planned every step, walking at 4 m/s on the
//              Recast mesh of the ground and the obstacles.
//   Mix ...... 500 boxes and 200 agents; the agents' capsules push the boxes.
//
// Every case is one benchmark whose iterations are rounds: each round builds both
// sides afresh and times them one after the other, our layer first in even rounds and
// the plain libraries first in odd ones, so load on the machine falls on both alike.
// Counters: ms per step of each side (mean over the rounds), their ratio, and what is
// active at the end (awake boxes, agents walking on the mesh, agents within 2 m of
// their targets, the mesh's polygons), so both sides can be seen doing the same work.
//
// The plain crowd re-plans as our layer does (a target that moved a little stretches
// the path, one that moved farther is searched again); "replan_all" is a second plain
// crowd that asks for a new search every step, the naive use of Detour.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_geometry.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ic {
namespace {

constexpr int kSteps = 3000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.8f;
constexpr float kFriction = 1.0f;
constexpr float kDamping = 0.1f; // Bullet's damping: each second v *= 1 - 0.1
constexpr float kAgentRadius = 0.4f, kAgentHeight = 1.8f, kAgentSpeed = 4.0f, kTargetSpeed = 1.5f;

// Our drag law (v *= 1 / (1 + drag * dt) each step) giving Bullet's damping of 0.1.
float DragForDamping(float damping) {
    return (std::pow(1.0f - damping, -kDt) - 1.0f) / kDt;
}

struct Solid {
    Vec3 centre, size;
};

Solid Ground() {
    return {{0, -1, 0}, {400, 2, 400}};
}

std::vector<Solid> Obstacles() {
    std::vector<Solid> out;
    for (float x : {-75.0f, -25.0f, 25.0f, 75.0f})
        for (float z : {-75.0f, -25.0f, 25.0f, 75.0f}) out.push_back({{x, 2, z}, {16, 4, 16}});
    return out;
}

Quat BoxTilt() {
    return AngleAxis(6.0f, glm::normalize(Vec3(1, 0, 0.6f)));
}

std::vector<Vec3> BoxPositions(int n) {
    std::vector<Vec3> out;
    for (int k = 0; int(out.size()) < n; ++k)
        for (int i = 0; i < 10 && int(out.size()) < n; ++i)
            for (int j = 0; j < 10 && int(out.size()) < n; ++j)
                out.push_back({(float(i) - 4.5f) * 1.5f, 3.0f + 1.5f * float(k), (float(j) - 4.5f) * 1.5f});
    return out;
}

// Agent i's target: on a circle of its own radius round the origin.
struct Circle {
    float radius, phase;
    Vec3 At(double t) const {
        const float a = phase + float(t) * kTargetSpeed / radius;
        return {radius * std::cos(a), 0, radius * std::sin(a)};
    }
};

std::vector<Circle> Circles(int m) {
    std::vector<Circle> out;
    for (int i = 0; i < m; ++i)
        out.push_back({15.0f + 75.0f * float(i) / float(std::max(m - 1, 1)), 2.39996f * float(i)});
    return out;
}

NavMeshBuildSettings MeshSettings() {
    NavMeshBuildSettings s;
    s.agentRadius = kAgentRadius;
    s.agentHeight = kAgentHeight;
    return s;
}

// The plain side's mesh: the same boxes through the same Recast build.
const NavMesh& PlainMesh() {
    static NavMesh mesh;
    if (!mesh.valid()) {
        NavMeshInput in;
        AddNavBox(in, Ground().centre, Quat(1, 0, 0, 0), Ground().size);
        for (const Solid& o : Obstacles()) AddNavBox(in, o.centre, Quat(1, 0, 0, 0), o.size);
        std::string error;
        if (!mesh.Build(in, MeshSettings(), error)) Log::Error("peer scene: " + error);
    }
    return mesh;
}

// Where the agents start: a quarter turn behind their targets, on the mesh.
std::vector<Vec3> AgentStarts(const std::vector<Circle>& circles) {
    std::vector<Vec3> out;
    for (const Circle& c : circles) {
        Circle behind = c;
        behind.phase -= 1.5708f;
        Vec3 p = behind.At(0), hit = p;
        PlainMesh().SamplePosition(p, Vec3(10, 4, 10), hit);
        out.push_back(hit);
    }
    return out;
}

struct Counts {
    double awake = 0, onMesh = 0, nearTarget = 0, polygons = 0;
};

// ---------------------------------------------------------------------------
// Our layers: the scene as scene text, loaded and run by the engine.

std::string V(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

class CircleChaser : public Behaviour {
  public:
    Circle circle{};
    NavMeshAgent* agent = nullptr;
    void Update() override { agent->SetDestination(circle.At(Time::time())); }
};

struct Ours {
    std::unique_ptr<Engine> engine;
    PhysicsSubsystem* physics = nullptr;
    std::vector<CircleChaser*> chasers;
    bool agents = false;

    Ours(int boxes, int agentCount, bool sleeping) {
        static bool registered = [] {
            RegisterPhysicsTypes();
            RegisterNavigationTypes();
            Registry::Get().Component<CircleChaser>("CircleChaser");
            return true;
        }();
        (void)registered;
        Log::SetStderrLevel(LogLevel::Error);
        engine = std::make_unique<Engine>();
        engine->setFixedDeltaTime(kDt);
        PhysicsSettings settings;
        settings.gravity = Vec3(0, -kGravity, 0);
        settings.sleeping = sleeping;
        settings.friction = kFriction;
        physics = engine->AddSubsystem(std::make_unique<PhysicsSubsystem>(settings));
        agents = agentCount > 0;
        if (agents) engine->AddSubsystem(std::make_unique<NavigationSubsystem>());
        const NavMeshBuildSettings ms = MeshSettings();
        std::string s = R"({"objects": [{"name": "Navigation", "components": [{"type": "NavMeshSettings", "fields": {"agentRadius": )" +
                        std::to_string(ms.agentRadius) + R"(, "agentHeight": )" + std::to_string(ms.agentHeight) +
                        R"(}}]}, {"name": "Ground", "position": )" + V(Ground().centre) +
                        R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + V(Ground().size) + "}}]}";
        int i = 0;
        for (const Solid& o : Obstacles())
            s += R"(, {"name": "Obstacle)" + std::to_string(i++) + R"(", "position": )" + V(o.centre) +
                 R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + V(o.size) + "}}]}";
        const Vec3 tilt = QuatToEuler(BoxTilt());
        const std::string drag = std::to_string(DragForDamping(kDamping));
        i = 0;
        for (const Vec3& p : BoxPositions(boxes))
            s += R"(, {"name": "Box)" + std::to_string(i++) + R"(", "position": )" + V(p) + R"(, "rotation": )" +
                 V(tilt) + R"(, "components": [{"type": "Rigidbody", "fields": {"mass": 1, "drag": )" + drag +
                 R"(, "angularDrag": )" + drag + R"(}}, {"type": "BoxCollider"}]})";
        const std::vector<Circle> circles = Circles(agentCount);
        const std::vector<Vec3> starts = AgentStarts(circles);
        for (int a = 0; a < agentCount; ++a)
            s += R"(, {"name": "Agent)" + std::to_string(a) + R"(", "position": )" + V(starts[size_t(a)]) +
                 R"(, "components": [{"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
                   {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
                   {"type": "NavMeshAgent", "fields": {"speed": 4, "radius": 0.4, "height": 1.8,
                     "autoBraking": false, "updateRotation": false}},
                   {"type": "CircleChaser"}]})";
        s += "]}";
        std::string error;
        if (!engine->LoadSceneFromText(s, "peer", error)) {
            Log::Error("peer scene: " + error);
            engine.reset();
            return;
        }
        for (auto* c : engine->FindObjectsOfType<CircleChaser>()) {
            const int a = std::stoi(c->gameObject().name.substr(5));
            c->circle = circles[size_t(a)];
            c->agent = c->GetComponent<NavMeshAgent>();
            chasers.push_back(c);
        }
        physics->Sync();
    }

    // Boxes alone: the physics layer's step; with agents: whole engine frames.
    double Run() {
        const auto t0 = std::chrono::steady_clock::now();
        if (agents)
            for (int i = 0; i < kSteps; ++i) engine->Tick(kDt);
        else
            for (int i = 0; i < kSteps; ++i) physics->FixedStep(kDt);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kSteps;
    }

    Counts Active() const {
        Counts c;
        if (agents) c.polygons = NavigationSubsystem::TryGet()->mesh().polygonCount();
        physics->world().ForEachAwakeBody([&](BodyId id) { c.awake += !physics->world().IsKinematic(id); });
        for (const CircleChaser* ch : chasers) {
            c.onMesh += ch->agent->isOnNavMesh();
            const Vec3 p = ch->transform().position(), t = ch->circle.At(engine->time());
            c.nearTarget += glm::length(Vec2(p.x - t.x, p.z - t.z)) < 2.0f;
        }
        return c;
    }
};

// ---------------------------------------------------------------------------
// The plain libraries: a Bullet world and a Detour crowd, driven directly.

struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

struct Plain {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> boxes, capsules;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    std::vector<Circle> circles;
    std::vector<int> ids;
    bool replanAll = false;
    double t = 0;

    btRigidBody* Add(btCollisionShape* shape, float mass, const btTransform& pose) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = kFriction;
        info.m_linearDamping = mass > 0 ? kDamping : 0;
        info.m_angularDamping = mass > 0 ? kDamping : 0;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    static btTransform At(Vec3 p, Quat q = Quat(1, 0, 0, 0)) {
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }

    Plain(int boxCount, int agentCount, bool sleeping, bool replanEveryStep) : replanAll(replanEveryStep) {
        world.setGravity(btVector3(0, -kGravity, 0));
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(Ground().size.x, Ground().size.y, Ground().size.z) * 0.5f));
        Add(shapes.back().get(), 0, At(Ground().centre));
        for (const Solid& o : Obstacles()) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(o.size.x, o.size.y, o.size.z) * 0.5f));
            Add(shapes.back().get(), 0, At(o.centre));
        }
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        btCollisionShape* cube = shapes.back().get();
        for (const Vec3& p : BoxPositions(boxCount)) {
            boxes.push_back(Add(cube, 1, At(p, BoxTilt())));
            if (!sleeping) boxes.back()->setActivationState(DISABLE_DEACTIVATION);
        }
        if (agentCount == 0) return;
        circles = Circles(agentCount);
        const std::vector<Vec3> starts = AgentStarts(circles);
        shapes.push_back(std::make_unique<btCapsuleShape>(kAgentRadius, kAgentHeight - 2 * kAgentRadius));
        btCollisionShape* capsule = shapes.back().get();
        for (const Vec3& p : starts) {
            btRigidBody* b = Add(capsule, 0, At(p + Vec3(0, kAgentHeight * 0.5f, 0)));
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
            capsules.push_back(b);
        }
        crowd.reset(dtAllocCrowd());
        crowd->init(agentCount, std::max(2.0f, kAgentRadius * 2.0f), PlainMesh().detourMesh());
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &avoid);
        for (const Vec3& p : starts) {
            dtCrowdAgentParams ap{};
            ap.radius = kAgentRadius;
            ap.height = kAgentHeight;
            ap.maxAcceleration = 8.0f;
            ap.maxSpeed = kAgentSpeed;
            ap.collisionQueryRange = kAgentRadius * 12.0f;
            ap.pathOptimizationRange = std::max(kAgentRadius * 30.0f, 5.0f);
            ap.separationWeight = 2.0f;
            ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                             DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
            ids.push_back(crowd->addAgent(&p.x, &ap));
        }
    }

    // What our layer's SetDestination does: stretch the path to a target that moved a
    // little, search again for one that moved farther or when there is no path.
    void Retarget(int i, const float* goal, dtPolyRef ref) {
        dtCrowdAgent* ag = crowd->getEditableAgent(ids[size_t(i)]);
        if (!replanAll && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0) {
            ag->corridor.moveTargetPosition(goal, PlainMesh().query(), crowd->getFilter(0));
            const float* reached = ag->corridor.getTarget();
            if (dtVdist2D(reached, goal) < 0.5f && std::abs(reached[1] - goal[1]) < 1.0f) {
                ag->targetRef = ag->corridor.getLastPoly();
                dtVcopy(ag->targetPos, reached);
                return;
            }
        }
        crowd->requestMoveTarget(ids[size_t(i)], ref, goal);
    }

    void Step() {
        if (crowd) {
            const dtNavMeshQuery* q = crowd->getNavMeshQuery();
            const float ext[3] = {2, 4, 2};
            for (size_t i = 0; i < circles.size(); ++i) {
                const Vec3 goal = circles[i].At(t);
                dtPolyRef ref = 0;
                float nearest[3];
                q->findNearestPoly(&goal.x, ext, crowd->getFilter(0), &ref, nearest);
                if (ref) Retarget(int(i), nearest, ref);
            }
        }
        world.stepSimulation(kDt, 0, kDt);
        t += kDt;
        if (crowd) {
            crowd->update(kDt, nullptr);
            for (size_t i = 0; i < capsules.size(); ++i) {
                const float* p = crowd->getAgent(ids[i])->npos;
                capsules[i]->setWorldTransform(At(Vec3(p[0], p[1] + kAgentHeight * 0.5f, p[2])));
            }
        }
    }

    double Run() {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) Step();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kSteps;
    }

    Counts Active() const {
        Counts c;
        c.polygons = PlainMesh().polygonCount();
        for (const btRigidBody* b : boxes) c.awake += b->isActive();
        for (size_t i = 0; i < circles.size(); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(ids[i]);
            c.onMesh += ag->active && ag->state == DT_CROWDAGENT_STATE_WALKING;
            const Vec3 goal = circles[i].At(t);
            c.nearTarget += glm::length(Vec2(ag->npos[0] - goal.x, ag->npos[2] - goal.z)) < 2.0f;
        }
        return c;
    }

    ~Plain() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

// ---------------------------------------------------------------------------

void Report(benchmark::State& state, const char* side, double ms, const Counts& c, int boxes, int agents) {
    const std::string s(side);
    state.counters[s + "_ms"] = ms;
    if (boxes) state.counters[s + "_awake"] = c.awake;
    if (agents) {
        state.counters[s + "_walking"] = c.onMesh;
        state.counters[s + "_near"] = c.nearTarget;
        state.counters[s + "_polygons"] = c.polygons; // the same mesh on both sides
    }
}

// Args: boxes, agents, sleeping.
void BM_Peer(benchmark::State& state) {
    const int boxes = int(state.range(0)), agents = int(state.range(1));
    const bool sleeping = state.range(2) != 0;
    if (agents && !PlainMesh().valid()) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    double ours = 0, plain = 0, naive = 0;
    Counts oursActive, plainActive, naiveActive;
    int round = 0;
    for (auto _ : state) {
        auto runOurs = [&] {
            Ours o(boxes, agents, sleeping);
            if (!o.engine) return false;
            ours += o.Run();
            oursActive = o.Active();
            return true;
        };
        auto runPlain = [&](bool replanAll, double& total, Counts& active) {
            Plain p(boxes, agents, sleeping, replanAll);
            total += p.Run();
            active = p.Active();
        };
        if (round % 2 == 0) {
            if (!runOurs()) return state.SkipWithError("scene did not load");
            runPlain(false, plain, plainActive);
            if (agents) runPlain(true, naive, naiveActive);
        } else {
            if (agents) runPlain(true, naive, naiveActive);
            runPlain(false, plain, plainActive);
            if (!runOurs()) return state.SkipWithError("scene did not load");
        }
        ++round;
    }
    const double n = double(round);
    Report(state, "ours", ours / n, oursActive, boxes, agents);
    Report(state, "plain", plain / n, plainActive, boxes, agents);
    if (agents) Report(state, "replan_all", naive / n, naiveActive, boxes, agents);
    state.counters["ratio"] = ours / plain;
}

BENCHMARK(BM_Peer)
    ->ArgNames({"boxes", "agents", "sleeping"})
    ->Args({100, 0, 1})
    ->Args({100, 0, 0})
    ->Args({1000, 0, 1})
    ->Args({1000, 0, 0})
    ->Args({0, 100, 1})
    ->Args({0, 500, 1})
    ->Args({500, 200, 1})
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
} // namespace ic

BENCHMARK_MAIN();
