// The wandering enemy and the spawners in small scenes at a fixed frame time.
#include "tests/game/combat/game_scene.h"

#include "game/combat/damage_manager.h"
#include "game/enemies/enemy.h"
#include "game/enemies/spawners.h"
#include "packages/weapons/projectile.h"

#include <set>

namespace {

using Enemies = GameScene;

constexpr const char* kTarget = "templates/targets/shot_target.json"; // a light template tagged "Target"

// The scene has no ground, so the wanderers fall while they are watched; the checks on movement
// and facing therefore look at the horizontal plane alone.
TEST_F(Enemies, WanderersDecideOnTheFirstFrameAndTurnInBothStates) {
    std::string scene;
    for (int i = 0; i < 8; ++i)
        scene += std::string(i ? "," : "") + R"({"name": "W)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(i * 10) + R"(, 50, 0], "components": [
            {"type": "CharacterController", "fields": {"center": [0, 1, 0]}}, {"type": "Enemy"}]})";
    ASSERT_TRUE(Load(scene)) << error;
    engine->Tick(1.0f / 60);
    int idle = 0, run = 0;
    for (int i = 0; i < 8; ++i) {
        auto* e = Get<game::Enemy>("W" + std::to_string(i));
        // The thinking time and the target are drawn from half-open ranges: 100 and -200 may
        // occur, 500 and 200 may not.
        EXPECT_GE(e->timethink, 100);
        EXPECT_LT(e->timethink, 500);
        EXPECT_GE(e->targetPosition.x, -200);
        EXPECT_LT(e->targetPosition.x, 200);
        EXPECT_EQ(e->targetPosition.y, e->transform().position().y); // kept level with the enemy
        (e->state() == 1 ? idle : run)++;
    }
    // Both states have to turn up among the eight, otherwise the loop below would pass without
    // testing one of its two branches.
    ASSERT_GT(idle, 0);
    ASSERT_GT(run, 0);
    // Taken after the deciding frame, so the displacement measured below belongs to the half
    // second of Run alone.
    std::vector<ic::Vec3> before;
    for (int i = 0; i < 8; ++i) before.push_back(Obj("W" + std::to_string(i))->transform().position());
    Run(0.5f);
    for (int i = 0; i < 8; ++i) {
        auto* e = Get<game::Enemy>("W" + std::to_string(i));
        ic::Vec3 moved = e->transform().position() - before[size_t(i)];
        moved.y = 0;
        ic::Vec3 to = e->targetPosition - e->transform().position();
        to.y = 0;
        // Checked before the state is looked at: an idle wanderer has to turn towards its target
        // as well, though it must not move from its place.
        EXPECT_LT(ic::Angle(e->transform().forward(), to), 30) << "W" << i; // faces its target
        if (e->state() == 1) EXPECT_LT(glm::length(moved), 1e-3) << "W" << i;
        else EXPECT_GT(glm::length(moved), 0.5f) << "W" << i;
    }
}

TEST_F(Enemies, FallSpeedGrowsInTheAirAndIsKeptAfterLanding) {
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height the enemy
    // must rest at. The large timethink keeps the given target in force for the whole run.
    ASSERT_TRUE(Load(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100]}}]},
        {"name": "W", "position": [0, 20, 0], "components": [{"type": "CharacterController", "fields": {"center": [0, 1, 0]}},
            {"type": "Enemy", "fields": {"timethink": 100000, "targetPosition": [0, 0, 30]}}]})"))
        << error;
    auto* e = Get<game::Enemy>("W");
    Run(0.1f);
    // After 0.1 s at 90 per second squared the speed should be -9; the tolerance of 1.8 is worth
    // 0.02 s of falling.
    EXPECT_NEAR(e->fallVelocity(), -90 * 0.1f, 90 * 0.02f);
    // At that rate a drop of 20 takes about 0.67 s, so 2 s leaves plenty of time to land.
    Run(2);
    EXPECT_TRUE(e->grounded());
    EXPECT_NEAR(e->transform().position().y, 0, 0.1);
    const float landed = e->fallVelocity();
    EXPECT_LT(landed, -10);
    Run(0.5f);
    EXPECT_EQ(e->fallVelocity(), landed); // not cleared on the ground
    EXPECT_GT(e->transform().position().z, 0.5f); // heads for the scene's target in the run state
}

// Along x the player wakes the spawner somewhere between 19 and 21 away, which is well outside the
// half-width of 10 where spawns land.
TEST_F(Enemies, AreaSpawnerBoxActivationLimitAndFirstSpawn) {
    ASSERT_TRUE(Load(R"({"name": "Area", "position": [0, 5, 0], "scale": [20, 1, 8], "components": [{"type": "EnemySpawner1",
            "fields": {"Objectman": [")" + std::string(kTarget) + R"("], "TimeSpawn": 0.5, "MaxObject": 3}}]},
        {"name": "Hero", "tag": "Player", "position": [21, 5, 0]})"))
        << error;
    Run(2);
    EXPECT_TRUE(engine->FindGameObjectsWithTag("Target").empty()); // the player is 21 away: idle
    EXPECT_FALSE(Get<game::EnemySpawner1>("Area")->OnActive);
    Obj("Hero")->transform().setPosition({19, 5, 0});
    // Half of the 0.5 s interval: a spawn this early shows that waking the spawner does not start
    // its interval afresh.
    Run(0.25f);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Target").size(), 1u); // its interval ran on while idle
    // Four more intervals fit into 2 s, so without the limit there would be more than three.
    Run(2);
    auto spawns = engine->FindGameObjectsWithTag("Target");
    ASSERT_EQ(spawns.size(), 3u); // the limit
    // Removing one frees room; the next spawn follows as soon as the interval allows.
    ic::Destroy(spawns[0]);
    Run(0.6f);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Target").size(), 3u);
}

TEST_F(Enemies, SpawnOffsetsCoverTheirHalfOpenRanges) {
    // Zero intervals and a huge limit give many draws in a few seconds, enough to meet both ends
    // of each range. PlayerEnter is off because the scene has no player to wake the area spawner.
    ASSERT_TRUE(Load(R"({"name": "Area", "scale": [20, 1, 8], "components": [{"type": "EnemySpawner1",
            "fields": {"Objectman": [")" + std::string(kTarget) + R"("], "TimeSpawn": 0, "MaxObject": 100000, "PlayerEnter": false}}]},
        {"name": "Ring", "position": [500, 0, 0], "components": [{"type": "EnemySpawner11",
            "fields": {"Objectman": [")" + std::string(kTarget) + R"("], "timeSpawn": 0, "enemyCount": 100000, "radius": 10, "Tag": "Ringed"}}]})"))
        << error;
    Run(6);
    std::set<int> ax, az, rx;
    for (ic::GameObject* o : engine->FindGameObjectsWithTag("Target")) {
        ax.insert(int(o->transform().position().x));
        az.insert(int(o->transform().position().z));
    }
    for (ic::GameObject* o : engine->FindGameObjectsWithTag("Ringed")) rx.insert(int(o->transform().position().x) - 500);
    // int() cuts towards zero, so an offset of -9.9 would count as -9; seeing -10 takes an offset
    // of the full half-width. The upper end stops at 9 because 10 itself is excluded. The depth of
    // 8 gives -4 to 3 in the same way.
    EXPECT_EQ(*ax.begin(), -10);
    EXPECT_EQ(*ax.rbegin(), 9);
    EXPECT_EQ(*az.begin(), -4);
    EXPECT_EQ(*az.rbegin(), 3);
    EXPECT_EQ(*rx.begin(), -10); // the radius spawner tags its spawns with its own tag
    EXPECT_EQ(*rx.rbegin(), 9);
}

TEST_F(Enemies, TagCountingSpawnersShareOneBudgetAndPauseWithTime) {
    ASSERT_TRUE(Load(R"({"name": "Placed", "tag": "Enemy"},
        {"name": "A", "components": [{"type": "EnemySpawner11", "fields": {"Objectman": [")" + std::string(kTarget) +
                     R"("], "timeSpawn": 1, "enemyCount": 3}}]},
        {"name": "B", "position": [100, 0, 0], "components": [{"type": "EnemySpawner11", "fields": {"Objectman": [")" +
                     std::string(kTarget) + R"("], "timeSpawn": 1, "enemyCount": 3}}]})"))
        << error;
    Run(0.95f);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 1u); // one interval after start-up
    Run(0.1f);
    // Both spawners come due together: with one enemy placed, the first makes two and the second
    // makes three, which is the limit for both.
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 3u); // the placed one counts too
    // Paused, a death frees room but the interval stands still.
    engine->timeScale = 0;
    // A deactivated object drops out of the tag search, so this counts as a death.
    engine->FindGameObjectsWithTag("Enemy")[0]->SetActive(false);
    Run(3);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 2u);
    engine->timeScale = 1;
    // About 0.05 s of the interval had passed before the pause; 0.8 s more makes 0.85, still short
    // of 1. The 0.3 s after that carries it past.
    Run(0.8f);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 2u);
    Run(0.3f);
    // Two spawners are due but there is room for one enemy, so whichever runs second must already
    // see the other's spawn.
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 3u);
    Run(5);
    EXPECT_EQ(engine->FindGameObjectsWithTag("Enemy").size(), 3u);
}

// Enemy shots carry the enemies' tag; a firefight full of them must not use up the budget.
TEST_F(Enemies, ShotsInFlightDoNotCountTowardATagCountingSpawnersLimit) {
    // Speed 0 and a lifetime of 100 s keep all five shots in place for the whole run.
    std::string shots;
    for (int i = 0; i < 5; ++i)
        shots += R"({"name": "Shot)" + std::to_string(i) + R"(", "tag": "Enemy", "position": [)" + std::to_string(i * 3) +
                 R"(, 300, 0], "components": [{"type": "Projectile", "fields": {"speed": 0, "lifeTime": 100}}]},)";
    // If shots counted, the radius spawner would find six enemies against its limit of 3 and never
    // spawn.
    ASSERT_TRUE(Load(shots + R"({"name": "Placed", "tag": "Enemy"},
        {"name": "Radius", "components": [{"type": "EnemySpawner11", "fields": {"Objectman": [")" + std::string(kTarget) +
                     R"("], "timeSpawn": 0.5, "enemyCount": 3}}]},
        {"name": "Floor", "components": [{"type": "Spawner1", "fields": {"Objectman": ")" + std::string(kTarget) +
                     R"(", "timeSpawn": 0.5, "enemyCount": 2, "radiun": 3}}]})"))
        << error;
    // Six intervals, more than either spawner needs to reach its limit.
    Run(3);
    auto count = [&](const char* tag, bool shotsToo) {
        int n = 0;
        for (ic::GameObject* o : engine->FindGameObjectsWithTag(tag))
            n += shotsToo || !o->GetComponent<kit::Projectile>();
        return n;
    };
    EXPECT_EQ(count("Enemy", true), 5 + 3); // the shots are still in flight
    EXPECT_EQ(count("Enemy", false), 3);    // the placed one and two spawns
    EXPECT_EQ(count("Target", false), 2);   // the floor spawner's own template tag
}

TEST_F(Enemies, TerrainSpawnerNeedsALimitAndFloatsWithoutTerrain) {
    // The first spawner leaves enemyCount unset and the second sets it to 1, so the single spawn
    // found must come from the second.
    ASSERT_TRUE(Load(R"({"name": "Idle", "components": [{"type": "Spawner1", "fields": {"Objectman": ")" + std::string(kTarget) +
                     R"(", "timeSpawn": 0.1}}]},
        {"name": "High", "position": [0, 4, 0], "components": [{"type": "Spawner1", "fields": {"Objectman": ")" +
                     std::string(kTarget) + R"(", "timeSpawn": 0.1, "enemyCount": 1, "radiun": 5}}]})"))
        << error;
    Run(1);
    auto spawns = engine->FindGameObjectsWithTag("Target");
    ASSERT_EQ(spawns.size(), 1u); // the default limit of 0 spawns nothing
    // With the spawner at y = 4 the expected height comes to 109.
    EXPECT_FLOAT_EQ(spawns[0]->transform().position().y, 4 + 4 + 101);
}

TEST_F(Enemies, SequenceShowsOneEnemyAtATimeAndStopsAtTheLast) {
    ASSERT_TRUE(Load(R"({"name": "E1"}, {"name": "E2"}, {"name": "E3"}, {"name": "Solo"},
        {"name": "Seq", "components": [{"type": "enemieslvl", "fields": {"enemies": ["E1", "E2", "E3"]}}]},
        {"name": "One", "components": [{"type": "enemieslvl", "fields": {"enemies": ["Solo"]}}]})"))
        << error;
    // All three enemies load active; one frame is enough for the sequence to hide those whose turn
    // has not come.
    engine->Tick(1.0f / 60);
    auto shown = [&] {
        std::string s;
        // Names are joined, so two enemies showing at once would read "E1E2" and fail the
        // comparison. The null check is needed because an enemy that has had its turn is
        // destroyed.
        for (const char* n : {"E1", "E2", "E3"})
            if (Obj(n) && Obj(n)->activeSelf()) s += n;
        return s;
    };
    EXPECT_EQ(shown(), "E1");
    Obj("E1")->SetActive(false); // died
    Run(0.1f);
    EXPECT_EQ(Obj("E1"), nullptr);
    EXPECT_EQ(shown(), "E2");
    Obj("E2")->SetActive(false);
    Run(0.1f);
    EXPECT_EQ(shown(), "E3");
    Obj("E3")->SetActive(false);
    Run(0.1f);
    EXPECT_NE(Obj("E3"), nullptr); // the last one is neither removed nor followed
    EXPECT_EQ(Get<game::enemieslvl>("Seq")->index, 2);
    Obj("Solo")->SetActive(false);
    Run(0.1f);
    // A list of one starts at its last entry, so the index must not move past 0.
    EXPECT_EQ(Get<game::enemieslvl>("One")->index, 0);
}

} // namespace

namespace {

// The enemy robots' shot flies through a jet, a shot target and a wanderer (none of them the
// player's) and strikes the player's body behind them.
TEST_F(Enemies, RobotShotsStrikeOnlyThePlayersBodyAndTheScenery) {
    auto receiver = [](const char* name, const char* tag, int layer, float z) {
        return std::string(R"({"name": ")") + name + R"(", "tag": ")" + tag + R"(", "layer": )" +
               std::to_string(layer) + R"(, "position": [0, 0, )" + std::to_string(z) + R"(], "components": [
            {"type": "BoxCollider", "fields": {"size": [2, 2, 1]}}, {"type": "DamageManager", "fields": {"HP": 100}}]})";
    };
    // The four boxes stand in line along z, and the player's body is last, so the shot has to pass
    // the other three to reach it. The body is also the only one on layer 8.
    ASSERT_TRUE(Load(receiver("Jet", "Jet", 0, 4) + "," + receiver("Depot", "Target", 0, 8) + "," +
                     receiver("Mech", "Mech", 0, 12) + "," + receiver("Body", "Player", 8, 16)))
        << error;
    ic::GameObject* shot =
        engine->Instantiate(ic::TemplateRef("templates/enemies/robot_bullet.json"), {0, 0, 0}, ic::Quat(1, 0, 0, 0));
    ASSERT_NE(shot, nullptr);
    // Long enough for the shot to reach the body's box, whose near face is at z = 15.5.
    Run(0.5f);
    for (const char* spared : {"Jet", "Depot", "Mech"}) EXPECT_EQ(Get<game::DamageManager>(spared)->HP, 100) << spared;
    // One hit takes 20 of the 100 points; a shot that struck twice would leave 60.
    EXPECT_EQ(Get<game::DamageManager>("Body")->HP, 80);
}

} // namespace
