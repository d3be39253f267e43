// Navigation in scenes: the mesh is cut from the static colliders of a scene loaded
// from JSON, agents walk it as the engine ticks, and broken levels only log.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ic {
namespace {

// Sets its agent's destination to a target object every frame, as a chasing enemy does.
class Follow : public Behaviour {
  public:
    Ref<Transform> target;
    void Update() override {
        if (auto* agent = GetComponent<NavMeshAgent>(); agent && target)
            agent->SetDestination(target->position());
    }
};

// Asks for a destination while the scene is still loading (before the mesh exists).
class GoOnAwake : public Behaviour {
  public:
    Vec3 goal{0.0f};
    bool accepted = false;
    void Awake() override { accepted = GetComponent<NavMeshAgent>()->SetDestination(goal); }
};

struct NavScene : ::testing::Test {
    std::unique_ptr<Engine> engine;
    NavigationSubsystem* nav = nullptr;
    std::string error;

    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterNavigationTypes();
        Registry::Get().Component<Follow>("Follow").Field("target", &Follow::target);
        Registry::Get().Component<GoOnAwake>("GoOnAwake").Field("goal", &GoOnAwake::goal);
        Log::SetStderrLevel(LogLevel::Error);
        Log::ClearLines();
        engine = std::make_unique<Engine>();
        engine->AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
        nav = engine->AddSubsystem(std::make_unique<NavigationSubsystem>());
    }
    void TearDown() override { engine.reset(); }

    bool Load(const std::string& objects) {
        return engine->LoadSceneFromText(R"({"objects": [)" + objects + "]}", "test", error);
    }
    // Ticks at 50 frames per second; `each` sees every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) {
            engine->Tick(0.02f);
            if (each) each();
        }
    }
    NavMeshAgent* Agent(const std::string& name) {
        GameObject* o = engine->Find(name);
        return o ? o->GetComponent<NavMeshAgent>() : nullptr;
    }
    Vec3 Pos(const std::string& name) { return engine->Find(name)->transform().position(); }
    static bool Logged(const std::string& fragment) {
        const auto& lines = Log::Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
};

// 60 x 60 m of ground whose top is at y = 0.
constexpr const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 60]}}]})";
// A 10 x 6 x 10 m building in the middle.
constexpr const char* kBuilding =
    R"({"name": "Building", "position": [0, 3, 0],
        "components": [{"type": "BoxCollider", "fields": {"size": [10, 6, 10]}}]})";

std::string AgentJson(const std::string& name, Vec3 p, const std::string& fields = "{}") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(p.x) + "," + std::to_string(p.y) +
           "," + std::to_string(p.z) + R"(], "components": [{"type": "NavMeshAgent", "fields": )" + fields +
           "}]}";
}

bool InsideBuilding(Vec3 p) {
    return std::abs(p.x) < 5.0f && std::abs(p.z) < 5.0f;
}

TEST_F(NavScene, AgentWalksAroundABuildingToATargetBehindIt) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + kBuilding + "," + AgentJson("Agent", {0, 0, -15})))
        << error;
    ASSERT_TRUE(nav->mesh().valid());
    const Vec3 target(0, 0, 15);

    // The mesh goes around the building and leaves out the ground inside it.
    const NavMeshPath path = Navigation::CalculatePath({0, 0, -15}, target);
    ASSERT_EQ(path.status, NavMeshPath::Status::Complete);
    EXPECT_GT(path.length(), 31.0f); // longer than the 30 m straight line
    EXPECT_TRUE(
        std::any_of(path.corners.begin(), path.corners.end(), [](Vec3 c) { return std::abs(c.x) >= 5.0f; }));
    Vec3 hit;
    EXPECT_FALSE(Navigation::SamplePosition({0, 0, 0}, 1.0f, hit));
    EXPECT_TRUE(Navigation::SamplePosition({0, 0, -12}, 1.0f, hit));

    NavMeshAgent* agent = Agent("Agent");
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->pathPending());

    bool entered = false, wentAround = false;
    float topSpeed = 0;
    Run(20.0f, [&] {
        const Vec3 p = Pos("Agent");
        entered |= InsideBuilding(p);
        wentAround |= std::abs(p.x) > 5.0f;
        topSpeed = std::max(topSpeed, glm::length(agent->velocity()));
    });
    EXPECT_FALSE(entered);
    EXPECT_TRUE(wentAround);
    EXPECT_LT(glm::distance(Pos("Agent"), target), 0.3f);
    EXPECT_NEAR(Pos("Agent").y, 0.0f, 0.05f); // on the ground, not a cell above it
    EXPECT_NEAR(topSpeed, agent->speed, 0.2f);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_LT(agent->remainingDistance(), 0.3f);
    EXPECT_LT(glm::distance(agent->destination(), target), 0.3f);
    // It faces where it walked last: the target lies ahead along +Z.
    EXPECT_GT(engine->Find("Agent")->transform().forward().z, 0.5f);

    // The headless dump shows the mesh and the agent.
    const Json dump = engine->BuildDump();
    ASSERT_TRUE(dump.contains("navigation"));
    EXPECT_GT(dump["navigation"]["mesh"]["polygons"].get<int>(), 0);
    ASSERT_EQ(dump["navigation"]["agents"].size(), 1u);
    EXPECT_EQ(dump["navigation"]["agents"][0]["path"], "Agent");
    EXPECT_EQ(dump["navigation"]["agents"][0]["onNavMesh"], true);
    EXPECT_EQ(dump["navigation"]["agents"][0]["hasPath"], true);
}

TEST_F(NavScene, AgentFollowsATargetSetEveryFrameBehindTheBuilding) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + kBuilding + "," +
                     R"({"name": "Target", "position": [8, 0, 12]},)" +
                     R"({"name": "Hunter", "position": [0, 0, -15], "components": [
                          {"type": "NavMeshAgent", "fields": {"speed": 5, "stoppingDistance": 2}},
                          {"type": "Follow", "fields": {"target": "Target"}}]})"))
        << error;
    Transform& target = engine->Find("Target")->transform();
    bool entered = false;
    // The target strolls along behind the building at 1.5 m/s, then stands still.
    Run(16.0f, [&] {
        const Vec3 t = target.position();
        if (t.x > -8.0f) target.setPosition(t - Vec3(1.5f * 0.02f, 0, 0));
        entered |= InsideBuilding(Pos("Hunter"));
    });
    EXPECT_FALSE(entered);
    const float d = glm::distance(Pos("Hunter"), target.position());
    EXPECT_GT(d, 1.5f);
    EXPECT_LT(d, 2.5f);
}

struct StopCase {
    float stoppingDistance;
    bool autoBraking;
    float minDistance, maxDistance; // where the agent comes to rest from the target
};

class StoppingDistance : public NavScene, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppingDistance, AgentComesToRestThere) {
    const StopCase c = GetParam();
    const std::string fields = R"({"stoppingDistance": )" + std::to_string(c.stoppingDistance) +
                               R"(, "autoBraking": )" + (c.autoBraking ? "true" : "false") + "}";
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {-20, 0, 0}, fields))) << error;
    NavMeshAgent* agent = Agent("Agent");
    const Vec3 target(15, 0, 0);
    ASSERT_TRUE(agent->SetDestination(target));
    Run(15.0f);
    const float d = glm::distance(Pos("Agent"), target);
    EXPECT_GE(d, c.minDistance);
    EXPECT_LE(d, c.maxDistance) << ToString(Pos("Agent"));
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
    EXPECT_TRUE(agent->hasPath()); // the path is kept after stopping
    EXPECT_NEAR(agent->remainingDistance(), d, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppingDistance,
                         ::testing::Values(StopCase{0.0f, true, 0.0f, 0.2f}, StopCase{3.0f, true, 2.7f, 3.2f},
                                           StopCase{34.0f, true, 33.7f, 34.2f},
                                           // Without braking it runs on while it decelerates.
                                           StopCase{3.0f, false, 1.8f, 3.05f}));

TEST_F(NavScene, StoppedAgentHoldsItsPathAndResumes) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {-20, 0, 0})));
    NavMeshAgent* agent = Agent("Agent");
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    Run(2.0f);
    agent->setIsStopped(true);
    Run(1.5f);
    const Vec3 held = Pos("Agent");
    Run(1.0f);
    EXPECT_LT(glm::distance(Pos("Agent"), held), 0.01f);
    EXPECT_TRUE(agent->hasPath());
    agent->setIsStopped(false);
    Run(12.0f);
    EXPECT_LT(glm::distance(Pos("Agent"), Vec3(20, 0, 0)), 0.3f);

    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());
}

TEST_F(NavScene, DestinationAskedDuringLoadIsWalkedOnceTheMeshExists) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + kBuilding + R"(, {"name": "Agent", "position": [0, 0, -15],
        "components": [{"type": "NavMeshAgent"}, {"type": "GoOnAwake", "fields": {"goal": [0, 0, 15]}}]})"))
        << error;
    EXPECT_TRUE(engine->Find("Agent")->GetComponent<GoOnAwake>()->accepted);
    NavMeshAgent* agent = Agent("Agent");
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->pathPending() || agent->hasPath());
    Run(20.0f);
    EXPECT_LT(glm::distance(Pos("Agent"), Vec3(0, 0, 15)), 0.3f);
}

TEST_F(NavScene, AgentsMadeDisabledAndDestroyedWhileRunningKeepTheCrowdRight) {
    ASSERT_TRUE(Load(kGround));
    // More agents than the crowd first has room for: it grows, and those already
    // walking keep their destinations.
    std::vector<GameObject*> objs;
    for (int i = 0; i < 80; ++i) {
        GameObject* o = engine->CreateObject("A" + std::to_string(i));
        o->transform().setPosition({-25.0f + float(i % 10) * 2.0f, 0, -20.0f + float(i / 10) * 2.0f});
        NavMeshAgent* a = o->AddComponent<NavMeshAgent>();
        a->radius = 0.3f;
        ASSERT_TRUE(a->isOnNavMesh()) << i;
        ASSERT_TRUE(a->SetDestination(o->transform().position() + Vec3(30, 0, 0)));
        objs.push_back(o);
        if (i % 20 == 0) engine->Tick(0.02f);
    }
    // Half of them go away, ten stop for a while.
    for (int i = 0; i < 80; i += 2)
        engine->Destroy(objs[size_t(i)]);
    for (int i = 1; i < 20; i += 2)
        objs[size_t(i)]->GetComponent<NavMeshAgent>()->setEnabled(false);
    Run(1.0f);
    for (int i = 1; i < 20; i += 2) {
        NavMeshAgent* a = objs[size_t(i)]->GetComponent<NavMeshAgent>();
        EXPECT_FALSE(a->isOnNavMesh());
        a->setEnabled(true);
        ASSERT_TRUE(a->isOnNavMesh());
        EXPECT_FALSE(a->hasPath()); // disabling forgot the destination
        ASSERT_TRUE(a->SetDestination(
            Vec3(objs[size_t(i)]->transform().position().x, 0, 20.0f - 2.0f * float(i / 10))));
    }
    EXPECT_EQ(nav->agentCount(), 40u);
    Run(15.0f);
    for (int i = 1; i < 80; i += 2) {
        const Vec3 p = objs[size_t(i)]->transform().position();
        const Vec3 start(-25.0f + float(i % 10) * 2.0f, 0, -20.0f + float(i / 10) * 2.0f);
        const Vec3 goal = i < 20 ? Vec3(start.x, 0, 20.0f - 2.0f * float(i / 10)) : start + Vec3(30, 0, 0);
        EXPECT_LT(glm::distance(p, goal), 0.5f) << i << " at " << ToString(p);
    }
}

TEST_F(NavScene, TimeScaleZeroHoldsAgents) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {-20, 0, 0})));
    ASSERT_TRUE(Agent("Agent")->SetDestination({20, 0, 0}));
    Run(1.0f);
    engine->timeScale = 0;
    const Vec3 held = Pos("Agent");
    Run(1.0f);
    EXPECT_EQ(Pos("Agent"), held);
    engine->timeScale = 1;
    Run(1.0f);
    EXPECT_GT(Pos("Agent").x, held.x + 2.0f);
}

TEST_F(NavScene, TwoAgentsWalkingAtEachOtherPassWithoutOverlapping) {
    ASSERT_TRUE(
        Load(std::string(kGround) + "," + AgentJson("A", {-10, 0, 0}) + "," + AgentJson("B", {10, 0, 0})));
    NavMeshAgent* a = Agent("A");
    NavMeshAgent* b = Agent("B");
    ASSERT_TRUE(a->SetDestination({10, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-10, 0, 0}));
    float closest = 1e9f, sidestep = 0;
    Run(15.0f, [&] {
        closest = std::min(closest, glm::distance(Pos("A"), Pos("B")));
        sidestep = std::max({sidestep, std::abs(Pos("A").z), std::abs(Pos("B").z)});
    });
    EXPECT_GE(closest, 0.9f); // the two radii add up to 1 m
    EXPECT_GT(sidestep, 0.2f);
    EXPECT_LT(glm::distance(Pos("A"), Vec3(10, 0, 0)), 0.5f);
    EXPECT_LT(glm::distance(Pos("B"), Vec3(-10, 0, 0)), 0.5f);
}

// An agent held still looks for neighbours only as far as it can overlap them, and
// still moves out of an overlap: two held agents put down 0.3 m apart part to 1 m.
TEST_F(NavScene, HeldAgentsPutDownOverlappingMoveApart) {
    ASSERT_TRUE(
        Load(std::string(kGround) + "," + AgentJson("A", {0, 0, 0}) + "," + AgentJson("B", {0.3f, 0, 0})));
    for (const char* name : {"A", "B"}) {
        ASSERT_TRUE(Agent(name)->SetDestination({20, 0, 20}));
        Agent(name)->setIsStopped(true);
    }
    const Vec3 a = Pos("A"), b = Pos("B");
    Run(1.0f);
    EXPECT_GT(glm::distance(Pos("A"), a), 0.2f);
    EXPECT_GT(glm::distance(Pos("B"), b), 0.2f);
    EXPECT_GE(glm::distance(Pos("A"), Pos("B")), 0.9f); // the two radii add up to 1 m
}

// A corridor too narrow to pass in: the agent behind a held one waits in line, standing
// still (no pressing, no jitter), and walks on as soon as the one ahead is gone.
TEST_F(NavScene, AgentBlockedBehindAnotherWaitsInLineAndWalksOnOnceItIsGone) {
    // Walls 2 m apart: with the mesh kept 0.5 m off them, under a metre of floor is left.
    const std::string walls = R"({"name": "North", "position": [0, 1, 1.5],
        "components": [{"type": "BoxCollider", "fields": {"size": [40, 2, 1]}}]},
        {"name": "South", "position": [0, 1, -1.5],
        "components": [{"type": "BoxCollider", "fields": {"size": [40, 2, 1]}}]})";
    ASSERT_TRUE(Load(std::string(kGround) + "," + walls + "," + AgentJson("Ahead", {0, 0, 0}) + "," +
                     AgentJson("Behind", {-1.8f, 0, 0}, R"({"speed": 4})")))
        << error;
    NavMeshAgent* behind = Agent("Behind");
    ASSERT_TRUE(behind->SetDestination({12, 0, 0}));
    Run(3.0f);
    EXPECT_TRUE(behind->isQueued());
    EXPECT_LT(Pos("Behind").x, Pos("Ahead").x - 0.9f);
    const Vec3 waiting = Pos("Behind");
    Run(1.0f);
    EXPECT_TRUE(behind->isQueued());
    EXPECT_LT(glm::distance(Pos("Behind"), waiting), 0.02f);
    EXPECT_LT(glm::length(behind->velocity()), 0.05f);
    EXPECT_TRUE(behind->hasPath());

    engine->Destroy(engine->Find("Ahead"));
    Run(0.25f);
    EXPECT_FALSE(behind->isQueued());
    Run(4.0f);
    EXPECT_LT(glm::distance(Pos("Behind"), Vec3(12, 0, 0)), 0.3f);
}

TEST_F(NavScene, AgentsOffTheMeshSnapOrReportIt) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Near", {33, 0, 2}) + "," +
                     AgentJson("Far", {80, 0, 0})));
    // Near the edge: moved onto the mesh, and the move is logged.
    NavMeshAgent* near = Agent("Near");
    EXPECT_TRUE(near->isOnNavMesh());
    EXPECT_LT(Pos("Near").x, 30.0f);
    EXPECT_NEAR(Pos("Near").z, 2.0f, 0.1f);
    EXPECT_TRUE(Logged("NavMeshAgent 'Near' stood off the navigation mesh"));

    // Too far: left where it is and reported once; its requests fail softly.
    NavMeshAgent* far = Agent("Far");
    EXPECT_FALSE(far->isOnNavMesh());
    EXPECT_TRUE(Logged("NavMeshAgent 'Far' is off the navigation mesh"));
    EXPECT_FALSE(far->SetDestination({0, 0, 0}));
    Run(1.0f);
    EXPECT_EQ(Pos("Far"), Vec3(80, 0, 0));
    EXPECT_EQ(std::count_if(Log::Lines().begin(), Log::Lines().end(),
                            [](const std::string& l) { return l.find("'Far' is off") != std::string::npos; }),
              1);

    // Warped onto the mesh it walks; moved by its transform it follows, keeping its destination.
    ASSERT_TRUE(far->Warp({20, 1.5f, 20})); // onto the mesh below
    EXPECT_TRUE(far->isOnNavMesh());
    EXPECT_NEAR(Pos("Far").y, 0.0f, 0.05f);
    ASSERT_TRUE(far->SetDestination({20, 0, -20}));
    Run(1.0f);
    engine->Find("Far")->transform().setPosition({-20, 0, 0});
    Run(0.1f);
    EXPECT_LT(glm::distance(Pos("Far"), Vec3(-20, 0, 0)), 1.0f);
    Run(16.0f);
    EXPECT_LT(glm::distance(Pos("Far"), Vec3(20, 0, -20)), 0.3f);
}

TEST_F(NavScene, AgentLiftedOffTheMeshLetsGoAndWalksOnOnceBack) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {-20, 0, 0})));
    NavMeshAgent* agent = Agent("Agent");
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    Run(1.0f);
    Transform& t = engine->Find("Agent")->transform();
    // Lifted a little higher every frame, as a tornado does.
    Run(0.5f, [&] { t.setPosition(t.position() + Vec3(0, 1.0f, 0)); });
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_GT(t.position().y, 20.0f); // not pulled back down
    EXPECT_TRUE(Logged("NavMeshAgent 'Agent' was moved off the navigation mesh"));
    const Vec3 dropAt(t.position().x, 0, 3);
    t.setPosition(dropAt);
    Run(12.0f);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(glm::distance(Pos("Agent"), Vec3(20, 0, 0)), 0.3f);
}

// Which colliders the mesh is cut from: a 4 x 1 x 4 m block whose top is walkable
// when it counts.
struct ColliderCase {
    const char* name;
    const char* block; // the block object's extra keys and components
    bool counted;
};

class ColliderKinds : public NavScene, public ::testing::WithParamInterface<ColliderCase> {};

TEST_P(ColliderKinds, OnlyStaticCollidersShapeTheMesh) {
    const ColliderCase c = GetParam();
    ASSERT_TRUE(
        Load(std::string(kGround) + R"(, {"name": "Block", "position": [10, 0.5, 10], )" + c.block + "}"))
        << error;
    Vec3 hit;
    const bool top = Navigation::SamplePosition({10, 1, 10}, 0.3f, hit);
    EXPECT_EQ(top, c.counted) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColliderKinds,
    ::testing::Values(
        ColliderCase{"static", R"("components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}])",
                     true},
        ColliderCase{"kinematic body", R"("components": [{"type": "Rigidbody", "fields": {"isKinematic": true,
                     "useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}])",
                     true},
        ColliderCase{"scaled child of a static object", R"("components": [], "children": [{"name": "Part",
                     "scale": [4, 1, 4], "components": [{"type": "BoxCollider"}]}])",
                     true},
        ColliderCase{"dynamic body", R"("components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
                     {"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}])",
                     false},
        // A weapon in a robot's hand: its own body is kinematic, but it moves with the robot.
        ColliderCase{"kinematic body carried by a dynamic one", R"("components": [{"type": "Rigidbody",
                     "fields": {"useGravity": false}}], "children": [{"name": "Weapon", "components": [
                     {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
                     {"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}]}])",
                     false},
        ColliderCase{"under a character controller", R"("components": [{"type": "CharacterController"}],
                     "children": [{"name": "Shield", "components": [{"type": "BoxCollider",
                     "fields": {"size": [4, 1, 4]}}]}])",
                     false},
        ColliderCase{"trigger", R"("components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4],
                     "isTrigger": true}}])",
                     false},
        ColliderCase{"disabled", R"("components": [{"type": "BoxCollider", "enabled": false,
                     "fields": {"size": [4, 1, 4]}}])",
                     false},
        ColliderCase{"an agent's own",
                     R"("components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4]}},
                     {"type": "NavMeshAgent"}])",
                     false}),
    [](const ::testing::TestParamInfo<ColliderCase>& i) {
        std::string n = i.param.name;
        std::replace_if(
            n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST_F(NavScene, AgentFollowsTerrainHeight) {
    ASSERT_TRUE(Load(R"({"name": "Land"})"));
    // A 40 x 40 m field rising 4 m along +X.
    auto field = std::make_shared<HeightfieldData>();
    field->columns = field->rows = 21;
    field->size = Vec3(40, 0, 40);
    for (int z = 0; z < 21; ++z)
        for (int x = 0; x < 21; ++x)
            field->heights.push_back(float(x) * 0.2f);
    GameObject* land = engine->Find("Land");
    land->AddComponent<TerrainCollider>()->SetHeights(field);
    GameObject* walker = engine->CreateObject("Walker");
    walker->transform().setPosition({2, 0, 20});
    NavMeshAgent* agent = walker->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh()); // the scene had no colliders when it loaded
    ASSERT_TRUE(nav->Rebuild());
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({38, 4, 20}));
    float worst = 0;
    Run(15.0f, [&] {
        const Vec3 p = walker->transform().position();
        worst = std::max(worst, std::abs(p.y - p.x * 0.1f));
    });
    EXPECT_LT(glm::distance(walker->transform().position(), Vec3(38, 3.8f, 20)), 0.4f);
    EXPECT_LT(worst, 0.3f);
}

// Levels with nothing to build from: a log line, agents off the mesh, no crash.
struct BrokenCase {
    const char* name;
    const char* objects; // besides the agent
    const char* logged;
};

class BrokenLevels : public NavScene, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLevels, LogAndRunOn) {
    const BrokenCase c = GetParam();
    std::string objects = c.objects;
    if (!objects.empty()) objects += ",";
    ASSERT_TRUE(Load(objects + AgentJson("Agent", {0, 0, 0}))) << error;
    // Reported at the first frame, when the level had its chance to be set up.
    EXPECT_FALSE(Logged("no navigation mesh"));
    engine->Tick(0.02f);
    EXPECT_FALSE(nav->mesh().valid());
    EXPECT_TRUE(Logged(std::string("navigation: scene 'test': ") + c.logged)) << c.name;
    EXPECT_TRUE(Logged("NavMeshAgent 'Agent' has no navigation mesh")) << c.name;
    NavMeshAgent* agent = Agent("Agent");
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
    EXPECT_FALSE(agent->Warp({1, 0, 1}));
    Vec3 hit;
    EXPECT_FALSE(Navigation::SamplePosition({0, 0, 0}, 10.0f, hit));
    EXPECT_EQ(Navigation::CalculatePath({0, 0, 0}, {1, 0, 1}).status, NavMeshPath::Status::Invalid);
    Run(0.5f);
    EXPECT_EQ(Pos("Agent"), Vec3(0, 0, 0));
    std::vector<DebugLine> lines;
    nav->DebugLines(lines);
    EXPECT_TRUE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevels,
    ::testing::Values(
        BrokenCase{"empty", "", "no static colliders"},
        BrokenCase{"only moving and trigger colliders",
                   R"({"name": "Crate", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
                      {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]})",
                   "no static colliders"},
        BrokenCase{"only round obstacles",
                   R"({"name": "Rock", "components": [{"type": "SphereCollider", "fields": {"radius": 5}}]})",
                   "no surface flat enough"},
        BrokenCase{
            "floor too small for the agent",
            R"({"name": "Post", "components": [{"type": "BoxCollider", "fields": {"size": [0.4, 1, 0.4]}}]})",
            "nothing walkable came out"},
        BrokenCase{"mesh collider without a mesh",
                   R"({"name": "Statue", "components": [{"type": "MeshCollider"}]})", "no static colliders"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) {
        std::string n = i.param.name;
        std::replace_if(
            n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

// Puts the level's ground in place at start-up, as a level set-up does.
class PlaceLevel : public Behaviour {
  public:
    void Start() override {
        GameObject* ground = Engine::Get().CreateObject("PlacedGround");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->setSize({60, 1, 60});
    }
};

TEST_F(NavScene, LevelPlacedAtStartUpGetsItsMeshAtTheFirstFrame) {
    Registry::Get().Component<PlaceLevel>("PlaceLevel");
    ASSERT_TRUE(Load(R"({"name": "Setup", "components": [{"type": "PlaceLevel"}]}, {"name": "Agent",
        "position": [-10, 0, 0], "components": [{"type": "NavMeshAgent"},
        {"type": "GoOnAwake", "fields": {"goal": [10, 0, 0]}}]})"))
        << error;
    NavMeshAgent* agent = Agent("Agent");
    EXPECT_TRUE(engine->Find("Agent")->GetComponent<GoOnAwake>()->accepted); // kept until the mesh exists
    EXPECT_FALSE(agent->isOnNavMesh());
    engine->Tick(0.02f);
    ASSERT_TRUE(nav->mesh().valid());
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(Logged("no navigation mesh"));
    Run(8.0f);
    EXPECT_LT(glm::distance(Pos("Agent"), Vec3(10, 0, 0)), 0.3f);
}

TEST_F(NavScene, ReloadingTheSameLevelKeepsItsMesh) {
    const std::string level = std::string(kGround) + "," + kBuilding + "," + AgentJson("Agent", {0, 0, -15});
    ASSERT_TRUE(Load(level));
    const NavMeshPath first = Navigation::CalculatePath({0, 0, -15}, {0, 0, 15});
    ASSERT_TRUE(Load(level));
    EXPECT_TRUE(Logged("same level as before, navigation mesh kept"));
    EXPECT_TRUE(Agent("Agent")->isOnNavMesh());
    const NavMeshPath again = Navigation::CalculatePath({0, 0, -15}, {0, 0, 15});
    ASSERT_EQ(again.status, NavMeshPath::Status::Complete);
    EXPECT_EQ(again.corners.size(), first.corners.size());
    EXPECT_NEAR(again.length(), first.length(), 1e-4f);
    // A changed level is built anew.
    Log::ClearLines();
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {0, 0, -15})));
    EXPECT_FALSE(Logged("navigation mesh kept"));
    EXPECT_NEAR(Navigation::CalculatePath({0, 0, -15}, {0, 0, 15}).length(), 30.0f, 0.1f);
}

// The cache folder stays bounded whatever levels come and go: past the file count or
// the byte budget the least recently used files go, the level being played stays
// (however old its file), other files are left alone and a write that never finished
// is cleared once it is an hour old.
TEST(NavMeshCache, PruningDropsTheLeastRecentlyUsedAndKeepsTheCurrentMesh) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ic_navcache_prune_" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        NavMeshCacheLimits limits;
        std::vector<std::string> left;
    };
    // navmesh-0 is the oldest and the current one; navmesh-4 the newest. Each file is 1 kB.
    const Case cases[] = {
        {"by count", {3, 1ull << 30}, {"navmesh-0.bin", "navmesh-3.bin", "navmesh-4.bin"}},
        {"by bytes", {100, 2048}, {"navmesh-0.bin", "navmesh-4.bin"}},
        {"within both", {100, 1ull << 30}, {"navmesh-0.bin", "navmesh-1.bin", "navmesh-2.bin", "navmesh-3.bin", "navmesh-4.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto now = fs::file_time_type::clock::now();
        auto write = [&](const std::string& name, std::chrono::seconds age) {
            std::ofstream(dir / name, std::ios::binary) << std::string(1024, 'x');
            fs::last_write_time(dir / name, now - age);
        };
        for (int i = 0; i < 5; ++i) write("navmesh-" + std::to_string(i) + ".bin", std::chrono::seconds(600 - 100 * i));
        write("notes.txt", std::chrono::hours(48));
        write("navmesh-9.bin.123.tmp", std::chrono::hours(2));
        write("navmesh-8.bin.456.tmp", std::chrono::seconds(5)); // a write under way

        PruneNavMeshCache(dir.string(), {(dir / "navmesh-0.bin").string()}, c.limits);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        std::vector<std::string> want = c.left;
        want.push_back("navmesh-8.bin.456.tmp");
        want.push_back("notes.txt");
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
    }
    fs::remove_all(dir);
}

// Built meshes are kept on disk under the hash of their input: a fresh run of the
// same level loads its mesh, other geometry is built (and kept too), and a damaged
// file is noticed and replaced by a build.
TEST_F(NavScene, MeshCacheServesTheSameLevelAndRebuildsOtherOrDamagedOnes) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ic_navcache_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto fresh = [&] { // a new run: nothing of the last one in memory
        engine.reset();
        SetUp();
        nav->cacheDir = dir.string();
        Log::ClearLines();
    };
    auto cached = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
        return files;
    };
    const std::string level = std::string(kGround) + "," + kBuilding + "," + AgentJson("Agent", {0, 0, -15});
    fresh();
    ASSERT_TRUE(Load(level)) << error;
    EXPECT_FALSE(nav->lastMeshFromCache());
    const float built = Navigation::CalculatePath({0, 0, -15}, {0, 0, 15}).length();
    ASSERT_EQ(cached().size(), 1u);
    const std::filesystem::path file = cached()[0];

    fresh();
    ASSERT_TRUE(Load(level)) << error;
    EXPECT_TRUE(nav->lastMeshFromCache());
    EXPECT_TRUE(Logged("from the cache"));
    EXPECT_TRUE(Agent("Agent")->isOnNavMesh());
    EXPECT_NEAR(Navigation::CalculatePath({0, 0, -15}, {0, 0, 15}).length(), built, 1e-4f);

    fresh(); // other geometry: built, and kept beside the first
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {0, 0, -15}))) << error;
    EXPECT_FALSE(nav->lastMeshFromCache());
    EXPECT_NEAR(Navigation::CalculatePath({0, 0, -15}, {0, 0, 15}).length(), 30.0f, 0.1f);
    EXPECT_EQ(cached().size(), 2u);

    // Damaged files: a flipped byte in a tile, a cut-off end, garbage.
    const auto size = std::filesystem::file_size(file);
    for (const std::string damage : {"flip", "cut", "garbage"}) {
        SCOPED_TRACE(damage);
        if (damage == "flip") {
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            f.seekg(std::streamoff(size - 40));
            const char c = char(f.get());
            f.seekp(std::streamoff(size - 40));
            f.put(char(c ^ 0x5a));
        } else if (damage == "cut") {
            std::filesystem::resize_file(file, size / 2);
        } else {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << "ICNAVMSH not really";
        }
        fresh();
        ASSERT_TRUE(Load(level)) << error;
        EXPECT_FALSE(nav->lastMeshFromCache());
        EXPECT_TRUE(Logged("cached mesh not used"));
        EXPECT_NEAR(Navigation::CalculatePath({0, 0, -15}, {0, 0, 15}).length(), built, 1e-4f);
        EXPECT_EQ(std::filesystem::file_size(file), size) << "the build wrote the file again";
    }

    // A folder that allows one file keeps the level just loaded.
    fresh();
    nav->cacheLimits.maxFiles = 1;
    ASSERT_TRUE(Load(std::string(kGround) + "," + AgentJson("Agent", {0, 0, -15}))) << error;
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_NE(cached()[0], file);
    EXPECT_TRUE(Logged("least recently used files removed"));
    std::filesystem::remove_all(dir);
}

TEST_F(NavScene, NextSceneGetsItsOwnMeshAndDebugLines) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + kBuilding));
    std::vector<DebugLine> lines;
    nav->DebugLines(lines);
    ASSERT_FALSE(lines.empty());
    // Outlines lie on the ground or the roof and never inside the building.
    for (const DebugLine& l : lines) {
        for (Vec3 p : {l.from, l.to}) {
            EXPECT_TRUE(std::abs(p.y) < 0.5f || std::abs(p.y - 6.0f) < 0.5f) << ToString(p);
            if (std::abs(p.y) < 0.5f) {
                EXPECT_FALSE(std::abs(p.x) < 4.9f && std::abs(p.z) < 4.9f) << ToString(p);
            }
        }
    }
    ASSERT_TRUE(Load(AgentJson("Agent", {0, 0, 0})));
    EXPECT_FALSE(nav->mesh().valid());
    lines.clear();
    nav->DebugLines(lines);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace ic

namespace ic {
namespace {

// Three blocks, one of them turned, on a 40 x 40 m ground.
NavMeshInput SmallTown() {
    NavMeshInput in;
    AddNavBox(in, {0, -0.5f, 0}, Quat(1, 0, 0, 0), {40, 1, 40});
    AddNavBox(in, {-8, 2, 5}, Quat(1, 0, 0, 0), {6, 4, 6});
    AddNavBox(in, {8, 3, -5}, AngleAxis(30, axis::kUp), {5, 6, 9});
    AddNavBox(in, {0, 1, -12}, Quat(1, 0, 0, 0), {12, 2, 2});
    return in;
}

bool SameLines(const std::vector<DebugLine>& a, const std::vector<DebugLine>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].from != b[i].from || a[i].to != b[i].to) return false;
    return true;
}

TEST(NavMeshBuild, SameInputGivesTheSameMesh) {
    const NavMeshInput in = SmallTown();
    NavMesh first, second;
    std::string error;
    ASSERT_TRUE(first.Build(in, NavMeshBuildSettings(), error)) << error;
    ASSERT_TRUE(second.Build(in, NavMeshBuildSettings(), error)) << error;
    std::vector<DebugLine> a, b;
    first.DebugLines(a);
    second.DebugLines(b);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(SameLines(a, b));
    EXPECT_EQ(first.polygonCount(), second.polygonCount());
}

// Settings out of range are repaired and the build still works.
TEST(NavMeshBuild, UnusableSettingsFallBackToWorkingOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavMeshBuildSettings s;
    s.cellSize = nan;
    s.cellHeight = -1;
    s.agentRadius = -3;
    s.agentMaxSlope = 400;
    s.tileSize = 1;
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.Build(SmallTown(), s, error)) << error;
    EXPECT_GT(mesh.settings().cellSize, 0.0f);
    EXPECT_LE(mesh.settings().agentMaxSlope, 89.0f);
    const NavMeshPath p = mesh.CalculatePath({-15, 0, -15}, {15, 0, 15});
    EXPECT_EQ(p.status, NavMeshPath::Status::Complete);
}

TEST(NavMeshBuild, BadTrianglesAreLeftOutWithANote) {
    NavMeshInput in = SmallTown();
    const float inf = std::numeric_limits<float>::infinity();
    in.AddTriangle({inf, 0, 0}, {1, 0, 0}, {0, 0, 1}, false);
    in.triangles.insert(in.triangles.end(), {0, 1, 99999});
    in.walkable.push_back(1);
    NavMesh mesh;
    std::string error, warning;
    ASSERT_TRUE(mesh.Build(in, NavMeshBuildSettings(), error, &warning)) << error;
    EXPECT_NE(warning.find("2 triangles with bad corners or indices were left out"), std::string::npos)
        << warning;
    Vec3 hit;
    EXPECT_TRUE(mesh.SamplePosition({0, 0, 0}, {1, 1, 1}, hit));
    // The surface raycast stops at the turned block's wall.
    EXPECT_TRUE(mesh.Raycast({0, 0, -5}, {16, 0, -5}, hit));
    EXPECT_LT(hit.x, 8.0f);
}

} // namespace
} // namespace ic
