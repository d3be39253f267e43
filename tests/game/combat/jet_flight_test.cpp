// Enemy jets in small worlds with a full-size ground: they keep their height
// over the ground and what stands on it, attack in passes from the player's
// front that come low enough for his guns, pull up over him, and neither crash
// nor fly into their own side's rockets.
#include "tests/game/combat/game_scene.h"

#include "game/combat/damage_manager.h"
#include "packages/weapons/enemy_jet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ic;
using game::DamageManager;
using kit::EnemyJet;

struct Jets : GameScene {
    static constexpr float kDt = 1.0f / 30;
    EnemyJet* Jet(const std::string& path) { return Get<EnemyJet>(path); }
    // Hit points of a jet; -1 once it is gone.
    int HP(const std::string& path) {
        DamageManager* d = Get<DamageManager>(path);
        return d ? d->HP : -1;
    }
};

// A 600 m ground, as in every level, and boxes standing on it.
std::string Ground(const std::string& more = "", float top = 0) {
    return R"({"name": "Ground", "layer": 9, "position": [0, )" + std::to_string(top - 0.5f) +
           R"(, 0], "scale": [600, 1, 600], "components": [{"type": "BoxCollider"}]})" + more;
}
std::string Building(const std::string& name, float x, float z, float w, float h) {
    return R"(, {"name": ")" + name + R"(", "layer": 9, "position": [)" + std::to_string(x) + "," + std::to_string(h / 2) +
           "," + std::to_string(z) + R"(], "scale": [)" + std::to_string(w) + "," + std::to_string(h) + "," +
           std::to_string(w) + R"(], "components": [{"type": "BoxCollider"}]})";
}
// The level's jet (its template: body, crash rule, damage receiver, rockets) with flight fields.
std::string JetAt(const std::string& name, float x, float y, float z, float yaw, const std::string& fields = "") {
    return R"(, {"name": ")" + name + R"(", "template": "templates/enemies/enemy_jet.json", "position": [)" +
           std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + R"(], "rotation": [0, )" +
           std::to_string(yaw) + R"(, 0], "overrides": [{"type": "EnemyJet", "fields": {"speed": 40)" + fields + "}}]}";
}
// The player's robot: a dynamic capsule of 80 kg facing +Z, with the player's hit points.
std::string Player(float x, float z) {
    return R"(, {"name": "Vozododize", "tag": "Player", "layer": 8, "position": [)" + std::to_string(x) + ",0," +
           std::to_string(z) + R"(], "components": [
        {"type": "Rigidbody", "fields": {"mass": 80, "constraints": 112}},
        {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}},
        {"type": "DamageManager", "fields": {"HP": 4000}}]})";
}

struct Block {
    float x, z, w, h;
};
std::string Buildings(const std::vector<Block>& blocks) {
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i)
        out += Building("Block" + std::to_string(i), blocks[i].x, blocks[i].z, blocks[i].w, blocks[i].h);
    return out;
}
// The height of what stands under a jet at (x, z), its wings included.
float Under(const std::vector<Block>& blocks, Vec3 p) {
    float h = 0;
    for (const Block& b : blocks)
        if (std::abs(p.x - b.x) < b.w / 2 + 4 && std::abs(p.z - b.z) < b.w / 2 + 4) h = std::max(h, b.h);
    return h;
}

TEST_F(Jets, KeepClearOfTheGroundAndOfBuildingsInTheirPath) {
    // Without a target each flies its circuit: wide enough here to be nearly
    // straight, low at the start, over blocks in its path and off the edge of the ground.
    struct Case {
        const char* what;
        std::vector<Block> blocks;
        float ground = 0; // height of the ground's top
    };
    const Case cases[] = {
        {"open ground", {}},
        {"ground raised to 30 m", {}, 30}, // only the probes know it is there
        {"a building in its path", {{-20, 120, 30, 40}}},
        {"a row of buildings", {{-20, 80, 20, 25}, {-20, 140, 20, 50}, {-20, 200, 20, 35}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(Ground(Buildings(c.blocks), c.ground) +
                         JetAt("Jet", -20, c.ground + 10, -100, 0, R"(, "circuitRadius": 3000, "minClearance": 15)")))
            << error;
        GameObject* jet = Obj("Jet");
        float lowest = 1e9f, clearance = 1e9f;
        for (int i = 0; i < int(12 / kDt); ++i) {
            engine->Tick(kDt);
            const Vec3 p = jet->transform().position();
            lowest = std::min(lowest, p.y);
            if (std::abs(p.z) < 300) clearance = std::min(clearance, p.y - std::max(c.ground, Under(c.blocks, p)));
        }
        EXPECT_EQ(HP("Jet"), 200) << c.what; // no crash
        EXPECT_GT(lowest, c.ground + 9.0f) << c.what; // it started 10 m up and only climbed
        EXPECT_GT(clearance, 9.0f) << c.what;  // never far below its 15 m over what stands under it
        EXPECT_GT(jet->transform().position().z, 250.0f) << c.what; // it flew on, not round the obstacle
    }
}

TEST_F(Jets, AttackInPassesFromThePlayersFrontLowEnoughToBeShotAndPullUpOverHim) {
    ASSERT_TRUE(Load(Ground() + Player(0, 0) + JetAt("Jet", 300, 50, 0, 0)));
    EnemyJet* jet = Jet("Jet");
    GameObject* robot = Obj("Vozododize");
    std::vector<EnemyJet::Phase> phases;
    int passes = 0;
    float closest = 1e9f, lowestNear = 1e9f, lowestAnywhere = 1e9f;
    float frontBearing = -1; // cosine of the bearing of the run, seen from the robot
    float inLineOfFire = 0;  // seconds of the first run with the jet's 1.5 m box across the guns' 1.4 m line
    for (int i = 0; i < int(80 / kDt); ++i) {
        engine->Tick(kDt);
        const Vec3 p = jet->transform().position();
        if (phases.empty() || phases.back() != jet->phase()) {
            phases.push_back(jet->phase());
            if (jet->phase() == EnemyJet::Phase::Run) ++passes;
        }
        closest = std::min(closest, glm::length(p - robot->transform().position()));
        lowestAnywhere = std::min(lowestAnywhere, p.y);
        const float flat = glm::length(Vec3(p.x, 0, p.z));
        if (jet->phase() == EnemyJet::Phase::Run && flat < 120 && flat > 50) {
            lowestNear = std::min(lowestNear, p.y);
            if (flat > 90) frontBearing = glm::normalize(Vec3(p.x, 0, p.z)).z;
        }
        if (jet->phase() == EnemyJet::Phase::Run && passes == 1 && std::abs(p.y - 1.4f) <= 0.75f) inLineOfFire += kDt;
    }
    EXPECT_GE(passes, 2);
    ASSERT_GE(phases.size(), 5u);
    EXPECT_EQ(phases[0], EnemyJet::Phase::Setup);
    EXPECT_EQ(phases[1], EnemyJet::Phase::Run);
    EXPECT_EQ(phases[2], EnemyJet::Phase::PullUp);
    EXPECT_EQ(phases[3], EnemyJet::Phase::Circuit);
    EXPECT_EQ(phases[4], EnemyJet::Phase::Setup); // and round again
    EXPECT_GT(frontBearing, 0.95f);               // the run comes in ahead of the robot
    EXPECT_LT(lowestNear, 2.2f);                  // into the line of its guns (1.4 m up, the jet 1.5 m tall)
    EXPECT_GT(lowestAnywhere, 1.4f);              // and never onto the ground
    EXPECT_GT(inLineOfFire, 2.2f) << "the run comes down too late to be shot";
    EXPECT_GT(closest, 8.0f);                     // pulled up over him
    EXPECT_EQ(HP("Jet"), 200);
    EXPECT_LE(DamageManager::PlayerHP, 4000 - 2 * 60); // its rockets found him, pass after pass
    EXPECT_LT(glm::length(robot->transform().position()), 0.5f);
}

TEST_F(Jets, PassesComeInAlongAClearBearingWhenTheFrontIsBuiltUp) {
    // A wall of blocks 60 m ahead of the robot: the run comes in from a side instead, and still low.
    ASSERT_TRUE(Load(Ground(Building("W1", -30, 70, 30, 30) + Building("W2", 0, 70, 30, 30) +
                            Building("W3", 30, 70, 30, 30)) +
                     Player(0, 0) + JetAt("Jet", 300, 50, 0, 0)));
    EnemyJet* jet = Jet("Jet");
    float lowestNear = 1e9f;
    bool ran = false;
    for (int i = 0; i < int(40 / kDt); ++i) {
        engine->Tick(kDt);
        const Vec3 p = jet->transform().position();
        const float flat = glm::length(Vec3(p.x, 0, p.z));
        if (jet->phase() == EnemyJet::Phase::Run && flat < 100 && flat > 50) {
            ran = true;
            lowestNear = std::min(lowestNear, p.y);
        }
    }
    EXPECT_TRUE(ran);
    EXPECT_LT(lowestNear, 3.0f);
    EXPECT_EQ(HP("Jet"), 200);
}

TEST_F(Jets, HopOverRobotsOnFootUnderThePass) {
    // Enemy robots in front of the player: one under the run, one beside the pull-up.
    auto grunt = [](const std::string& name, float x, float z) {
        return R"(, {"name": ")" + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(x) + ",0," +
               std::to_string(z) + R"(], "components": [
            {"type": "CharacterController", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}},
            {"type": "DamageManager", "fields": {"HP": 100}}]})";
    };
    ASSERT_TRUE(Load(Ground() + Player(0, 0) + JetAt("Jet", 0, 50, 300, 180) + grunt("Under", 0, 80) +
                     grunt("Beside", 4.7f, 34)));
    int passes = 0;
    EnemyJet::Phase last = EnemyJet::Phase::Circuit;
    for (int i = 0; i < int(40 / kDt) && Obj("Jet"); ++i) {
        engine->Tick(kDt);
        if (Obj("Jet") && Jet("Jet")->phase() != last && (last = Jet("Jet")->phase()) == EnemyJet::Phase::PullUp) ++passes;
    }
    EXPECT_GE(passes, 2);
    EXPECT_EQ(HP("Jet"), 200);
    EXPECT_EQ(HP("Under"), 100);
    EXPECT_EQ(HP("Beside"), 100);
}

TEST_F(Jets, SeveralJetsTakeTurnsAndNeverFlyIntoEachOthersRockets) {
    std::string world = Ground() + Player(0, 0);
    const char* names[] = {"J1", "J2", "J3", "J4"};
    for (int k = 0; k < 4; ++k)
        world += JetAt(names[k], 140.0f * std::sin(k * 1.5708f), 50.0f + 6 * k, 140.0f * std::cos(k * 1.5708f),
                       k * 90.0f + 90, R"(, "circuitRadius": 140)");
    ASSERT_TRUE(Load(world)) << error;
    int mostLiningUp = 0, mostRunning = 0, closestPair = 1000;
    for (int i = 0; i < int(90 / kDt); ++i) {
        engine->Tick(kDt);
        bool all = true;
        for (const char* n : names) all = all && Obj(n);
        ASSERT_TRUE(all) << "a jet went down after " << i * kDt << " s";
        int liningUp = 0, running = 0;
        for (const char* n : names) {
            liningUp += Jet(n)->phase() == EnemyJet::Phase::Setup;
            running += Jet(n)->phase() == EnemyJet::Phase::Run;
        }
        mostLiningUp = std::max(mostLiningUp, liningUp);
        mostRunning = std::max(mostRunning, running);
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                closestPair = std::min(closestPair, int(glm::length(Obj(names[a])->transform().position() -
                                                                    Obj(names[b])->transform().position())));
    }
    EXPECT_EQ(mostLiningUp, 1); // one jet lines up at a time, the next as the last runs in
    EXPECT_LE(mostRunning, 2);
    EXPECT_GE(closestPair, 6); // never wingtip to wingtip
    for (const char* n : names) EXPECT_EQ(HP(n), 200) << n;
    EXPECT_LE(DamageManager::PlayerHP, 4000 - 3 * 60);
}

TEST_F(Jets, HoldFireWhileAnotherJetIsInTheLineOfFire) {
    // The attacker starts at the entry of its run, straight ahead of the robot and
    // coming at it; a second jet hangs still (no speed) in between, or off to the side.
    struct Case {
        float friendX;
        bool fires;
    };
    for (const Case& c : {Case{0, false}, Case{60, true}}) {
        ASSERT_TRUE(Load(Ground() + Player(0, 0) + JetAt("Jet", 0, 2, 140, 180, R"(, "runLength": 60)") +
                         R"(, {"name": "Friend", "tag": "Jet", "position": [)" + std::to_string(c.friendX) +
                         R"(, 2, 60], "components": [{"type": "EnemyJet", "fields": {"speed": 0}}]})"))
            << error;
        for (int i = 0; i < int(1.6f / kDt); ++i) engine->Tick(kDt);
        EXPECT_EQ(Jet("Jet")->phase(), EnemyJet::Phase::Run);
        EXPECT_EQ(FindGameObjectsWithTag("Jet").size() > 2u, c.fires) << c.friendX; // rockets carry the tag
    }
}

TEST_F(Jets, ARunThatBrushesTheRobotDoesNotThrowHim) {
    // A jet told to come down to the robot's chest and pull up too late flies through him.
    ASSERT_TRUE(Load(Ground() + Player(0, 0) +
                     JetAt("Jet", 0, 1.5f, 200, 180, R"(, "runLength": 120, "passHeight": 1.5, "pullUpDistance": 0, "fireDistance": 0)")));
    GameObject* robot = Obj("Vozododize");
    float closest = 1e9f;
    Ref<GameObject> jet(Obj("Jet"));
    for (int i = 0; i < int(8 / kDt) && jet; ++i) {
        engine->Tick(kDt);
        if (jet) closest = std::min(closest, glm::length(jet->transform().position() - Vec3(0, 1, 0)));
    }
    ASSERT_TRUE(jet);
    EXPECT_LT(closest, 3.0f); // it did pass through him
    const Vec3 p = robot->transform().position();
    EXPECT_LT(glm::length(Vec3(p.x, 0, p.z)), 1.0f);
    EXPECT_LT(p.y, 1.0f);
}

} // namespace
