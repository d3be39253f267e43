// Hunting enemies: chase and chase1 pick their band from the distance to the
// target, drive the controller's bools and the navigation agent, switch between
// the player's forms on the global flags and patrol; the Patrol state behaviour
// walks the tagged waypoints. Scenes are loaded from JSON and ticked at 60 fps.
#include "engine/animation/animation_subsystem.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "game/combat/damage_manager.h"
#include "game/combat/register_combat.h"
#include "game/core/global_scripts.h"
#include "game/enemies/chase.h"
#include "game/enemies/register_chase.h"
#include "game/player/transformation.h"
#include "packages/weapons/weapon_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace game {
namespace {

struct HuntScene : ::testing::Test {
    std::unique_ptr<ic::Engine> engine;
    std::string error;

    void SetUp() override {
        ic::Log::SetStderrLevel(ic::LogLevel::Error);
        ic::Log::ClearLines();
        ic::Assets::SetRoot(IC_SOURCE_DIR "/assets");
        ic::RegisterPhysicsTypes();
        ic::RegisterAnimationTypes();
        ic::RegisterAudioTypes();
        ic::RegisterRenderTypes(); // the shots' looks
        ic::RegisterNavigationTypes();
        RegisterCombatTypes();
        Transformation::Register();
        RegisterChaseTypes();
        engine = std::make_unique<ic::Engine>();
        engine->AddSubsystem(std::make_unique<ic::PhysicsSubsystem>(ic::PhysicsSettings()));
        engine->AddSubsystem(std::make_unique<ic::NavigationSubsystem>());
        engine->AddSubsystem(std::make_unique<ic::AnimationSubsystem>());
        ic::AudioServerDesc silent;
        silent.silent = true;
        engine->AddSubsystem(std::make_unique<ic::AudioSubsystem>(*engine, silent));
        GlobalScripts::robot = true;
        GlobalScripts::bike = false;
    }
    void TearDown() override { engine.reset(); }

    bool Load(const std::string& objects) {
        return engine->LoadSceneFromText(R"({"objects": [)" + objects + "]}", "test", error);
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->Tick(1.0f / 60.0f);
    }
    void Run(float seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) {
            engine->Tick(1.0f / 60.0f);
            if (each) each();
        }
    }
    ic::GameObject* Obj(const std::string& name) {
        for (ic::GameObject* o : engine->allObjects())
            if (o->name == name) return o;
        return nullptr;
    }
    ic::Transform& T(const std::string& name) { return Obj(name)->transform(); }
    ic::Animator* Anim(const std::string& name) { return Obj(name)->GetComponent<ic::Animator>(); }
    // "isIdle isWalking isAttacking" as three letters, e.g. "IW-".
    std::string Look(const std::string& name) {
        ic::Animator* a = Anim(name);
        return std::string(a->GetBool("isIdle") ? "I" : "-") + (a->GetBool("isWalking") ? "W" : "-") +
               (a->GetBool("isAttacking") ? "A" : "-");
    }
};

// 300 x 300 m of open ground.
constexpr const char* kGround = R"({"name": "Ground", "position": [0, -0.5, 0],
    "components": [{"type": "BoxCollider", "fields": {"size": [300, 1, 300]}}]})";

// The game manager with the player's two forms.
std::string Manager(ic::Vec3 robot, ic::Vec3 bike) {
    auto v = [](ic::Vec3 p) {
        return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
    };
    return R"({"name": "Robot", "position": )" + v(robot) + R"(}, {"name": "Bike", "position": )" + v(bike) +
           R"(}, {"name": "Model", "active": false, "components": [
                {"type": "Animator", "fields": {"controller": "animation/transformation.controller.json"}}]},
              {"name": "GameManager", "tag": "GameManger", "components": [{"type": "Transformation",
               "fields": {"Player": "Robot", "Bike": "Bike", "Robot": "Robot", "TransformationObject": "Model"}}]})";
}

// An enemy robot at `at` with the hunting controller, an agent and a gun.
std::string Enemy(const std::string& name, const std::string& brain, const std::string& fields,
                  ic::Vec3 at = ic::Vec3(0.0f),
                  const std::string& controller = "animation/enemy.controller.json") {
    return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(at.x) + "," +
           std::to_string(at.y) + "," + std::to_string(at.z) + R"(], "components": [
        {"type": "Animator", "fields": {"controller": ")" +
           controller + R"("}},
        {"type": "NavMeshAgent", "fields": {"speed": 6, "updateRotation": false}},
        {"type": ")" +
           brain + R"(", "fields": )" + fields + R"(}],
      "children": [{"name": "Gun", "position": [0, 1.4, 0.6], "components": [
        {"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/enemy_bullet.json",
                                              "fireInterval": 0.5, "unlimitedAmmo": true}},
        {"type": "WeaponController", "fields": {"weapons": [")" +
           name + R"(/Gun"]}}]}]})";
}

std::string ChaseFields(const std::string& extra = "") {
    return R"({"roboweapon": "Enemy/Gun")" + extra + "}";
}

struct BandCase {
    float distance;
    const char* look; // after one frame
};

class Bands : public HuntScene, public ::testing::WithParamInterface<BandCase> {};

TEST_P(Bands, DistancePicksTheBand) {
    const BandCase c = GetParam();
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, c.distance}, {50, 0, 50}) + "," +
                     Enemy("Enemy", "chase", ChaseFields())))
        << error;
    Tick();
    EXPECT_EQ(Look("Enemy"), c.look) << "at " << c.distance;
}

INSTANTIATE_TEST_SUITE_P(Cases, Bands,
                         ::testing::Values(BandCase{150, "I--"}, BandCase{100, "I--"},
                                           BandCase{99.99f, "-W-"}, BandCase{35.01f, "-W-"},
                                           BandCase{35, "--A"}, BandCase{5, "--A"}));

TEST_F(HuntScene, WithoutATargetTheEnemyIdlesAndTheAgentIsLeftAlone) {
    // No game manager: no forms to take, so the target stays unset.
    ASSERT_TRUE(Load(std::string(kGround) + "," + Enemy("Enemy", "chase", ChaseFields())));
    Tick();
    Anim("Enemy")->SetBool("isWalking", true);
    Anim("Enemy")->SetBool("isAttacking", true);
    Run(1.0f);
    EXPECT_EQ(Look("Enemy"), "I--");
    auto* agent = Obj("Enemy")->GetComponent<ic::NavMeshAgent>();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    // ... and says why once, naming the enemy.
    const auto& lines = ic::Log::Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("chase on 'Enemy': no Transformation found") != std::string::npos;
                            }),
              1);
}

TEST_F(HuntScene, AgentGetsItsDestinationOnlyOnceTheControllerIsWalking) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 60}, {50, 0, 50}) + "," +
                     Enemy("Enemy", "chase", ChaseFields())))
        << error;
    auto* agent = Obj("Enemy")->GetComponent<ic::NavMeshAgent>();
    ic::Animator* anim = Anim("Enemy");
    Tick();
    EXPECT_EQ(Look("Enemy"), "-W-");
    EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    // Until the controller has crossed into "Walk" the agent has no orders.
    int frames = 0;
    while (!anim->GetCurrentAnimatorStateInfo(0).IsName("Walk") && frames < 120) {
        EXPECT_FALSE(agent->hasPath() || agent->pathPending()) << "frame " << frames;
        Tick();
        ++frames;
    }
    ASSERT_LT(frames, 120);
    Tick();
    EXPECT_TRUE(agent->hasPath() || agent->pathPending());
    EXPECT_LT(glm::distance(agent->destination(), ic::Vec3(0, 0, 60)), 0.3f);
    EXPECT_EQ(agent->stoppingDistance, 34.0f);
}

struct StopCase {
    const char* brain;
    float stoppingDistance;
};

class StoppingDistances : public HuntScene, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppingDistances, EnemyHaltsAtItsStoppingDistanceAndFires) {
    const StopCase c = GetParam();
    const std::string brain = c.brain;
    const std::string fields =
        brain == "chase" ? ChaseFields() : R"({"player": "Robot", "roboweapon": "Enemy/Gun"})";
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 80}, {50, 0, 50}) + "," +
                     Enemy("Enemy", brain, fields)))
        << error;
    auto* launcher = Obj("Gun")->GetComponent<kit::WeaponLauncher>();
    Run(20.0f);
    auto* agent = Obj("Enemy")->GetComponent<ic::NavMeshAgent>();
    EXPECT_EQ(agent->stoppingDistance, c.stoppingDistance);
    const float d = glm::distance(T("Enemy").position(), T("Robot").position());
    EXPECT_NEAR(d, c.stoppingDistance, 0.5f);
    EXPECT_LT(glm::length(agent->velocity()), 0.1f);
    EXPECT_EQ(Look("Enemy"), "--A");
    EXPECT_GT(launcher->lastShotTime(), 0.0); // it fired in the attack band
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppingDistances,
                         ::testing::Values(StopCase{"chase", 34}, StopCase{"chase1", 35}),
                         [](const ::testing::TestParamInfo<StopCase>& i) {
                             return std::string(i.param.brain);
                         });

TEST_F(HuntScene, ChaseAimsTheGunBelowTheTargetByItsOffset) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 20}, {50, 0, 50}) + "," +
                     Enemy("Enemy", "chase", ChaseFields(R"(, "gunoffset": 2)"))));
    Tick();
    // Looking at (0, -2, 20) from the gun's place at (0, 1.4, 0.6).
    const ic::Vec3 expected = glm::normalize(ic::Vec3(0, -2, 20) - T("Gun").position());
    EXPECT_GT(glm::dot(T("Gun").forward(), expected), 0.9999f);
}

struct FlagStep {
    bool robot, bike;
    const char* target; // "Robot", "Bike" or "Scene" (the scene's value)
};

TEST_F(HuntScene, ChaseRetargetsOnFlagChangesOnly) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 60}, {-40, 0, 40}) + "," +
                     R"({"name": "Decoy", "position": [60, 0, 0]},)" +
                     Enemy("Enemy", "chase", ChaseFields(R"(, "player": "Decoy")"))))
        << error;
    chase* brain = Obj("Enemy")->GetComponent<chase>();
    const FlagStep steps[] = {
        {true, false, "Robot"}, {false, false, "Robot"}, {false, true, "Bike"},  {true, true, "Bike"},
        {false, true, "Bike"},  {true, false, "Robot"},  {true, false, "Robot"}, {false, true, "Bike"},
    };
    Tick(); // start-up (the Transformation sets robot true, bike false)
    for (const FlagStep& s : steps) {
        GlobalScripts::robot = s.robot;
        GlobalScripts::bike = s.bike;
        Tick();
        ASSERT_NE(brain->player.get(), nullptr);
        EXPECT_EQ(brain->player->gameObject().name, s.target) << "robot " << s.robot << " bike " << s.bike;
    }
    // A form is taken once per change of the flags: a target set meanwhile stays.
    brain->player = &T("Decoy");
    Tick(3);
    EXPECT_EQ(brain->player->gameObject().name, "Decoy");
    GlobalScripts::robot = true;
    GlobalScripts::bike = false;
    Tick();
    brain->player = &T("Decoy");
    Tick(3);
    EXPECT_EQ(brain->player->gameObject().name, "Decoy");
}

TEST_F(HuntScene, SceneTargetStaysWhileNeitherFormIsFlagged) {
    GlobalScripts::robot = false;
    GlobalScripts::bike = false;
    // Without a Transformation nothing resets the flags at start-up.
    ASSERT_TRUE(Load(std::string(kGround) + R"(, {"name": "Decoy", "position": [60, 0, 0]},)" +
                     Enemy("Enemy", "chase", ChaseFields(R"(, "player": "Decoy")"))));
    Tick(10);
    EXPECT_EQ(Obj("Enemy")->GetComponent<chase>()->player->gameObject().name, "Decoy");
    EXPECT_EQ(Look("Enemy"), "-W-");
}

TEST_F(HuntScene, AttackLookIsKeptWhenTheTargetJumpsFarAway) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 20}, {50, 0, 50}) + "," +
                     Enemy("Enemy", "chase", ChaseFields()) + "," +
                     Enemy("Patroller", "chase", R"({"patrol": true, "waypoints": ["W"]})", {5, 0, 0}) +
                     R"(, {"name": "W", "position": [5, 0, 30]})"))
        << error;
    Tick();
    EXPECT_EQ(Look("Enemy"), "--A");
    EXPECT_EQ(Look("Patroller"), "--A");
    T("Robot").setPosition({0, 0, 140});
    Tick();
    EXPECT_EQ(Look("Enemy"), "I-A");     // idles, still showing the attack
    EXPECT_EQ(Look("Patroller"), "-WA"); // patrols, still showing the attack
}

TEST_F(HuntScene, WaypointAdvancesWithinReachAndWrapsAround) {
    // No agent: the enemy is moved by hand to the points that matter. Its target is
    // a far decoy, kept because neither form is flagged.
    GlobalScripts::robot = false;
    ASSERT_TRUE(Load(std::string(kGround) + R"(, {"name": "Decoy", "position": [0, 0, 500]},
        {"name": "W0", "position": [10, 0, 0]}, {"name": "W1", "position": [20, 0, 0]},
        {"name": "W2", "position": [30, 0, 0]},
        {"name": "Enemy", "components": [{"type": "Animator", "fields": {"controller": "animation/enemy.controller.json"}},
         {"type": "chase", "fields": {"player": "Decoy", "patrol": true, "waypoints": ["W0", "W1", "W2"],
                                      "currentWP": 2}}]})"))
        << error;
    chase* brain = Obj("Enemy")->GetComponent<chase>();
    Tick();
    EXPECT_EQ(brain->currentWP, 0); // reset at start-up
    const struct {
        ic::Vec3 at;
        int expected;
    } moves[] = {
        {{10.31f, 0, 0}, 0}, {{10.29f, 0, 0}, 1}, {{10, 0, 0}, 1}, {{20, 0.29f, 0}, 2}, {{30, 0, 0.2f}, 0}};
    for (const auto& m : moves) {
        T("Enemy").setPosition(m.at);
        Tick();
        EXPECT_EQ(brain->currentWP, m.expected) << ic::ToString(m.at);
    }
    EXPECT_EQ(Look("Enemy"), "-W-");
}

TEST_F(HuntScene, PatrollingEnemyWalksItsCircuitWithTheAgent) {
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 140}, {50, 0, 150}) + R"(,
        {"name": "W0", "position": [10, 0, 0]}, {"name": "W1", "position": [10, 0, 10]},
        {"name": "W2", "position": [0, 0, 10]},)" +
                     Enemy("Enemy", "chase", R"({"patrol": true, "waypoints": ["W0", "W1", "W2"]})")))
        << error;
    chase* brain = Obj("Enemy")->GetComponent<chase>();
    std::vector<int> visited{0};
    Run(30.0f, [&] {
        if (brain->currentWP != visited.back()) visited.push_back(brain->currentWP);
    });
    ASSERT_GE(visited.size(), 5u);
    EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(Obj("Enemy")->GetComponent<ic::NavMeshAgent>()->stoppingDistance, 0.0f);
}

TEST_F(HuntScene, Chase1EnemiesAllDriveTheControllerOfTheLastToStart) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(, {"name": "Near", "position": [0, 0, 20]},
                     {"name": "Far", "position": [150, 0, 0]},)" +
                     Enemy("First", "chase1", R"({"player": "Near"})") + "," +
                     Enemy("Second", "chase1", R"({"player": "Far"})", {5, 0, 0})))
        << error;
    Tick();
    EXPECT_EQ(chase1::anim.get(), Anim("Second"));
    // First (attack band) and Second (far, idle) both write to Second's controller;
    // First's own controller keeps its defaults.
    EXPECT_EQ(Look("Second"), "I-A");
    EXPECT_EQ(Look("First"), "I--");
    EXPECT_EQ(Obj("First")->GetComponent<chase1>()->NPC.get(), Obj("First"));
    // No aiming: the gun keeps its own facing.
    EXPECT_GT(engine->Find("First/Gun")->transform().forward().z, 0.99f);
}

TEST_F(HuntScene, HuntingRobotGoesRoundABuildingStopsAndShootsThePlayer) {
    // The robot stands behind a 20 x 10 x 20 m building, 85 m from where the enemy
    // appears; 35 m from the robot the enemy has come past the building's far side.
    ASSERT_TRUE(Load(std::string(kGround) + "," + Manager({0, 0, 45}, {80, 0, 80}) + R"(,
        {"name": "Building", "position": [0, 5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 10, 20]}}]})"))
        << error;
    ic::GameObject* robot = Obj("Robot");
    robot->tag = "Player";
    robot->layer = 8; // the player's layer: enemy robots' shots strike only it and the scenery
    // A moving body, as the player's robot is: not part of the navigation mesh.
    auto* rb = robot->AddComponent<ic::Rigidbody>();
    rb->setUseGravity(false);
    rb->setConstraints(ic::kFreezeAll);
    auto* body = robot->AddComponent<ic::CapsuleCollider>();
    body->setCenter({0, 0.9f, 0});
    auto* hp = robot->AddComponent<DamageManager>();
    hp->HP = 1000;
    Tick();
    ic::GameObject* enemy = engine->Instantiate(ic::TemplateRef("templates/enemies/hunting_robot.json"),
                                                {0, 0, -40}, ic::Quat(1, 0, 0, 0));
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->GetComponent<ic::NavMeshAgent>()->isOnNavMesh());
    bool entered = false;
    Run(30.0f, [&] {
        const ic::Vec3 p = enemy->transform().position();
        entered |= std::abs(p.x) < 10.0f && std::abs(p.z) < 10.0f;
    });
    EXPECT_FALSE(entered);
    const float d = glm::distance(enemy->transform().position(), robot->transform().position());
    EXPECT_LE(d, 35.0f);
    EXPECT_GT(d, 33.0f);
    EXPECT_EQ(Look(enemy->name), "--A");
    EXPECT_LT(hp->HP, 1000); // its shots reach the player's damage receiver
}

// Patrol as a state behaviour on the "Walk" state of enemy_patrol.controller.json.
std::string Walker(ic::Vec3 at) {
    return R"({"name": "Walker", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
           std::to_string(at.z) + R"(], "components": [
        {"type": "Animator", "fields": {"controller": "animation/enemy_patrol.controller.json"}}]})";
}

struct PatrolScene : HuntScene {
    void Walk(bool on) {
        Anim("Walker")->SetBool("isWalking", on);
        Anim("Walker")->SetBool("isIdle", !on);
    }
    ic::Vec3 Pos() { return T("Walker").position(); }
};

TEST_F(PatrolScene, WithoutWaypointsTheCharacterStandsStill) {
    ASSERT_TRUE(Load(Walker({3, 0, 4})));
    Tick();
    Walk(true);
    Run(1.0f);
    ASSERT_TRUE(Anim("Walker")->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_EQ(Pos(), ic::Vec3(3, 0, 4));
    EXPECT_EQ(T("Walker").rotation(), ic::Quat(1, 0, 0, 0));
}

TEST_F(PatrolScene, OneWaypointIsReachedThenSteppedAcross) {
    ASSERT_TRUE(Load(R"({"name": "W", "tag": "waypoint", "position": [0, 0, 10]},)" + Walker({0, 0, 0})));
    Tick();
    Walk(true);
    Run(1.0f); // 20 units per second: there after half a second
    float worst = 0;
    Run(1.0f, [&] { worst = std::max(worst, glm::distance(Pos(), ic::Vec3(0, 0, 10))); });
    EXPECT_LE(worst, 20.0f / 60.0f + 0.3f + 1e-3f);
}

// At 20 frames per second a step is 1 unit: a walker 0.6 units from a waypoint would
// step across it for ever with the 0.3-unit reach alone.
TEST_F(PatrolScene, SlowFramesStillGoRoundTheCircuit) {
    ASSERT_TRUE(Load(R"({"name": "A", "tag": "waypoint", "position": [0, 0, 10.6]},
                        {"name": "B", "tag": "waypoint", "position": [20.6, 0, 10.6]},)" +
                     Walker({0, 0, 0})));
    Tick();
    Walk(true);
    float nearB = 1e9f;
    for (int i = 0; i < 60; ++i) {
        engine->Tick(0.05f);
        nearB = std::min(nearB, glm::distance(Pos(), ic::Vec3(20.6f, 0, 10.6f)));
    }
    EXPECT_LT(nearB, 1.0f) << "stuck at A: " << Pos().x << ", " << Pos().z;
}

// The guard's controller patrols where the hunting brain asks for idle and hands over to
// the agent for walking to a target.
TEST_F(PatrolScene, GuardsPatrolWhileIdleAndStopPatrollingToHunt) {
    ASSERT_TRUE(Load(R"({"name": "A", "tag": "waypoint", "position": [0, 0, 30]},
        {"name": "Guard", "components": [
            {"type": "Animator", "fields": {"controller": "animation/enemy_sentry.controller.json"}}]})"));
    Tick();
    EXPECT_TRUE(Anim("Guard")->GetCurrentAnimatorStateInfo(0).IsName("Patrol"));
    Run(0.5f);
    EXPECT_NEAR(T("Guard").position().z, 10.0f, 0.5f); // 20 units per second towards A
    Anim("Guard")->SetBool("isIdle", false);
    Anim("Guard")->SetBool("isWalking", true);
    Run(0.5f);
    ASSERT_TRUE(Anim("Guard")->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    const ic::Vec3 held = T("Guard").position();
    Run(0.5f);
    EXPECT_EQ(T("Guard").position(), held); // walking is the agent's, and this guard has none
    Anim("Guard")->SetBool("isIdle", true);
    Anim("Guard")->SetBool("isWalking", false);
    Run(0.5f);
    EXPECT_TRUE(Anim("Guard")->GetCurrentAnimatorStateInfo(0).IsName("Patrol"));
    EXPECT_GT(T("Guard").position().z, held.z + 3.0f);
}

TEST_F(PatrolScene, ReenteringTheStateRestartsAtTheFirstWaypoint) {
    ASSERT_TRUE(Load(R"({"name": "A", "tag": "waypoint", "position": [0, 0, 10]},
                        {"name": "B", "tag": "waypoint", "position": [40, 0, 10]},
                        {"name": "C", "tag": "waypoint", "position": [40, 0, 50]},
                        {"name": "Late", "tag": "waypoint", "active": false, "position": [-50, 0, 0]},)" +
                     Walker({0, 0, 0})));
    Tick();
    Walk(true);
    // Past A and on towards B.
    Run(1.0f);
    EXPECT_GT(Pos().x, 3.0f);
    Walk(false);
    Run(0.5f);
    ASSERT_FALSE(Anim("Walker")->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    const ic::Vec3 held = Pos();
    Run(0.5f);
    EXPECT_EQ(Pos(), held); // out of the state it stands
    Walk(true);
    const float before = glm::distance(held, ic::Vec3(0, 0, 10));
    Run(0.3f);
    EXPECT_LT(glm::distance(Pos(), ic::Vec3(0, 0, 10)), before - 2.0f); // heading back to A
    // The inactive waypoint was never collected.
    float farthest = 0;
    Run(3.0f, [&] { farthest = std::max(farthest, -Pos().x); });
    EXPECT_LT(farthest, 1.0f);
}

} // namespace
} // namespace game
