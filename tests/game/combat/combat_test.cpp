// Damage, death and score; explosions; the tornado. Small scenes ticked at a
// fixed frame time; what is checked is what the player or the dump would see.
#include "tests/game/combat/game_scene.h"

#include "engine/animation/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/combat/combat_hooks.h"
#include "game/combat/damage_manager.h"
#include "game/combat/explosions.h"
#include "game/combat/game_manager.h"
#include "game/combat/tornado_effects.h"

#include <algorithm>
#include <cmath>

namespace {

using game::DamageManager;

// Stand-ins for the UI image and the HUD: the combat code reaches them only
// through their registered names and fields.
class FakeImage : public ic::Behaviour {
  public:
    float fillAmount() const { return fill_; }
    void setFillAmount(float v) { fill_ = std::clamp(v, 0.0f, 1.0f); }

  private:
    float fill_ = 1;
};
class FakeHud : public ic::Behaviour {
  public:
    int Mode = 0;
};
class FakeTracker : public ic::Behaviour {
  public:
    int kills = 0;
    void EnemyKilled() { ++kills; }
};

struct Combat : GameScene {
    void SetUp() override {
        GameScene::SetUp();
        ic::Registry::Get().Component<FakeImage>("Image").Property("fillAmount", &FakeImage::fillAmount,
                                                                   &FakeImage::setFillAmount);
        ic::Registry::Get().Component<FakeHud>("GameUI").Field("Mode", &FakeHud::Mode);
        ic::Registry::Get().Component<FakeTracker>("ObjectiveHandler").Handler("EnemyKilled", &FakeTracker::EnemyKilled);
        game::CombatHooks::enemyKilled = nullptr;
        game::CombatHooks::gameOver = nullptr;
    }
    DamageManager* Receiver(const std::string& path) { return Get<DamageManager>(path); }
};

std::string Target(const std::string& name, const std::string& tag, int hp, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "components": [{"type": "DamageManager", "fields": {"HP": )" +
           std::to_string(hp) + "}}" + extra + "]}";
}

TEST_F(Combat, HitPointsTableAndWhatDeathLeavesBehind) {
    struct Case {
        int hp, damage, hpAfter;
        bool dies;
    };
    const Case cases[] = {
        {100, 100, 0, true},  // dies on the hit that brings it to 0
        {100, 99, 1, false},  // survives with 1
        {-1, 10, -1, false},  // below 0: ignored
        {0, 10, -10, true},   // exactly 0 and still active: takes the hit and dies
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(Target("Tank", "Untagged", c.hp))) << error;
        engine->Tick(1.0f / 60);
        ic::GameObject* tank = Obj("Tank");
        Receiver("Tank")->ApplyDamage(c.damage, nullptr);
        EXPECT_EQ(Receiver("Tank")->HP, c.hpAfter) << c.hp << " hit for " << c.damage;
        EXPECT_EQ(!tank->activeSelf(), c.dies) << c.hp << " hit for " << c.damage;
    }

    // A dead receiver stays, inactive, for 3 s; a jet goes in the frame it dies.
    ASSERT_TRUE(Load(Target("Tank", "Untagged", 10) + "," + Target("Jet", "Jet", 10)));
    engine->Tick(1.0f / 60);
    ic::Ref<ic::GameObject> tank(Obj("Tank")), jet(Obj("Jet"));
    Receiver("Tank")->ApplyDamage(10, nullptr);
    Receiver("Jet")->ApplyDamage(10, nullptr);
    Receiver("Jet")->ApplyDamage(10, nullptr); // a second shot in the same frame finds it dying
    EXPECT_EQ(jet->GetComponent<DamageManager>()->HP, 0);
    engine->Tick(1.0f / 60);
    EXPECT_FALSE(jet);
    ASSERT_TRUE(tank);
    EXPECT_FALSE(tank->activeSelf());
    Receiver("Tank")->ApplyDamage(10, nullptr); // the dead take no more hits
    EXPECT_EQ(tank->GetComponent<DamageManager>()->HP, 0);
    Run(2.9f);
    EXPECT_TRUE(tank);
    Run(0.2f);
    EXPECT_FALSE(tank);
}

// A hit lights the receiver's meshes for a moment and then gives each its own
// glow back, also after a second hit during the flash.
TEST_F(Combat, AHitFlashesTheMeshesAndRestoresTheirOwnGlow) {
    ASSERT_TRUE(Load(R"({"name": "Tank", "tag": "Enemy", "components": [{"type": "DamageManager", "fields": {"HP": 100}}],
        "children": [
          {"name": "Hull", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box"}}]},
          {"name": "Lamp", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box",
              "emissionEnabled": true, "emission": [0, 0, 1, 1]}}]}]})")) << error;
    engine->Tick(1.0f / 60);
    ic::Material* hull = Get<ic::MeshRenderer>("Tank/Hull")->material();
    ic::Material* lamp = Get<ic::MeshRenderer>("Tank/Lamp")->material();
    Receiver("Tank")->ApplyDamage(10, nullptr);
    EXPECT_TRUE(Receiver("Tank")->flashing());
    EXPECT_GT(hull->emission().r, 0.5f);
    EXPECT_GT(lamp->emission().r, 0.5f);
    Run(0.05f);
    Receiver("Tank")->ApplyDamage(10, nullptr); // during the flash: lengthens it, keeps the glow it will restore
    Run(0.05f);
    EXPECT_TRUE(Receiver("Tank")->flashing());
    Run(DamageManager::kHitFlashSeconds);
    EXPECT_FALSE(Receiver("Tank")->flashing());
    EXPECT_FALSE(hull->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(hull->emission().r, 0);
    EXPECT_EQ(lamp->emission().r, 0);
    EXPECT_EQ(lamp->emission().b, 1);
}

TEST_F(Combat, DeathEffectInheritsTheVelocityOfTheBody) {
    ASSERT_TRUE(Load(R"({"name": "Car", "position": [3, 10, 0], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
        {"type": "DamageManager", "fields": {"HP": 5, "Effect": "templates/effects/wreck.json"}}]})"))
        << error;
    engine->Tick(1.0f / 60);
    Obj("Car")->GetComponent<ic::Rigidbody>()->setVelocity({0, 0, 12});
    Receiver("Car")->ApplyDamage(5, nullptr);
    ic::GameObject* wreck = engine->Find("Wreck");
    ASSERT_NE(wreck, nullptr);
    EXPECT_NEAR(wreck->transform().position().x, 3, 1e-4);
    EXPECT_NEAR(wreck->GetComponent<ic::Rigidbody>()->velocity().z, 12, 1e-3);
    // The wreck plays its "died" clip slowly and goes after 6 s.
    engine->Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(wreck->GetComponent<ic::Animation>()->GetSpeed("died"), 0.3f);
    ic::Ref<ic::GameObject> ref(wreck);
    Run(6.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Combat, FireStartsBelowTheTruncatedHalf) {
    ASSERT_TRUE(Load(R"({"name": "Truck", "components": [{"type": "DamageManager", "fields": {"HP": 101, "OnFireParticle": "Truck/Fire"}}],
        "children": [{"name": "Fire", "components": [{"type": "ParticleSystem"}]}]})"))
        << error;
    engine->Tick(1.0f / 60);
    auto* fire = Get<ic::ParticleSystem>("Truck/Fire");
    EXPECT_FALSE(fire->isPlaying()); // stopped at start-up
    Receiver("Truck")->ApplyDamage(50, nullptr);
    Receiver("Truck")->ApplyDamage(1, nullptr); // 50: not below 50
    EXPECT_FALSE(fire->isPlaying());
    Receiver("Truck")->ApplyDamage(1, nullptr); // 49
    EXPECT_TRUE(fire->isPlaying());
}

TEST_F(Combat, PlayerBodiesShareTheirHealthAndDieIntoTheGameOverDisplay) {
    ASSERT_TRUE(Load(R"({"name": "Keeper", "components": [{"type": "GameManager"}]},
        {"name": "Hud", "components": [{"type": "GameUI"}]},
        {"name": "Bar", "components": [{"type": "Image"}]},
        {"name": "Vozododize", "tag": "Player", "components": [{"type": "DamageManager", "fields": {"HP": 99999, "healthbar": "Bar"}}, {"type": "PlayerDead"}]},
        {"name": "TruckModel", "tag": "Player", "active": false, "components": [{"type": "DamageManager", "fields": {"HP": 10}}]})"))
        << error;
    DamageManager::PlayerHP = -5; // left over from an earlier scene
    engine->Tick(1.0f / 60);
    EXPECT_EQ(DamageManager::PlayerHP, 4000);
    Receiver("Vozododize")->ApplyDamage(400, nullptr);
    EXPECT_EQ(DamageManager::PlayerHP, 3600);
    EXPECT_NEAR(Get<FakeImage>("Bar")->fillAmount(), 0.9f, 1e-5);

    // The truck starting up resets the shared value; hits on it lower it too.
    Obj("TruckModel")->SetActive(true);
    engine->Tick(1.0f / 60);
    EXPECT_EQ(DamageManager::PlayerHP, 4000);
    Receiver("TruckModel")->ApplyDamage(5, nullptr);
    EXPECT_EQ(DamageManager::PlayerHP, 3995);

    Receiver("Vozododize")->ApplyDamage(3995, nullptr);
    EXPECT_EQ(Get<FakeHud>("Hud")->Mode, 1);
    EXPECT_FALSE(Obj("Vozododize")->activeSelf());
    EXPECT_EQ(Get<FakeImage>("Bar")->fillAmount(), 0); // clamped by the image
}

TEST_F(Combat, OnlyKillsByThePlayersPilotScoreButEveryDeathLeavesTheStep) {
    ASSERT_TRUE(Load(R"({"name": "Keeper", "components": [{"type": "GameManager"}]},
        {"name": "Tracker", "components": [{"type": "ObjectiveHandler"}]},
        {"name": "Pilot", "components": [{"type": "PlayerPilot"}]}, {"name": "Grunt"},
        )" + Target("E1", "Enemy", 10, R"(, {"type": "EnemyDead"})") + "," +
                     Target("E2", "Enemy", 10, R"(, {"type": "EnemyDead"})") + "," +
                     Target("E3", "Enemy", 10, R"(, {"type": "EnemyDead", "fields": {"ScoreAdd": 100}})") + "," +
                     Target("E4", "Enemy", 10, R"(, {"type": "EnemyDead"})")))
        << error;
    engine->Tick(1.0f / 60);
    auto* keeper = Get<game::GameManager>("Keeper");
    Receiver("E1")->ApplyDamage(10, Obj("Grunt"));  // an enemy's kill (a crash credits what was hit)
    Receiver("E2")->ApplyDamage(10, nullptr);       // nobody's
    EXPECT_EQ(keeper->Score, 0);
    EXPECT_EQ(keeper->Killed, 0);
    EXPECT_EQ(Get<FakeTracker>("Tracker")->kills, 2); // gone all the same: the kill step can finish
    Receiver("E3")->ApplyDamage(10, Obj("Pilot"));
    Receiver("E4")->ApplyDamage(10, Obj("Pilot"));
    Receiver("E4")->ApplyDamage(10, Obj("Pilot")); // dead: no second death
    EXPECT_EQ(keeper->Score, 350);
    EXPECT_EQ(keeper->Killed, 2);
    EXPECT_EQ(Get<FakeTracker>("Tracker")->kills, 4); // found by its registered name

    // A hook set by the game takes the report instead.
    int hooked = 0;
    game::CombatHooks::enemyKilled = [&] { ++hooked; };
    ASSERT_TRUE(Load(R"({"name": "Pilot", "components": [{"type": "PlayerPilot"}]}, {"name": "Keeper", "components": [{"type": "GameManager"}]},)" +
                     Target("E1", "Enemy", 10, R"(, {"type": "EnemyDead"})")));
    engine->Tick(1.0f / 60);
    Receiver("E1")->ApplyDamage(10, Obj("Pilot"));
    EXPECT_EQ(hooked, 1);
    // Without a score keeper a kill is neither scored nor reported.
    ASSERT_TRUE(Load(R"({"name": "Pilot", "components": [{"type": "PlayerPilot"}]},)" +
                     Target("E1", "Enemy", 10, R"(, {"type": "EnemyDead"})")));
    engine->Tick(1.0f / 60);
    Receiver("E1")->ApplyDamage(10, Obj("Pilot"));
    EXPECT_EQ(hooked, 1);
    game::CombatHooks::enemyKilled = nullptr;
}

TEST_F(Combat, BaseHealthBarShrinksAlongX) {
    ASSERT_TRUE(Load(R"({"name": "Bar", "scale": [1, 0.2, 0.3]}, {"name": "HQ", "tag": "Base", "components": [{"type": "DamageManager", "fields": {"HP": 5000, "healthbar": "Bar"}}]})"))
        << error;
    engine->Tick(1.0f / 60);
    Receiver("HQ")->ApplyDamage(1000, nullptr);
    const ic::Vec3 s = Obj("Bar")->transform().localScale();
    EXPECT_NEAR(s.x, 0.7f, 1e-5);
    EXPECT_FLOAT_EQ(s.y, 0.2f);
    EXPECT_FLOAT_EQ(s.z, 0.3f);
}

// ---------------------------------------------------------------------------

std::string Body(const std::string& name, ic::Vec3 p) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
           std::to_string(p.z) +
           R"(], "components": [{"type": "Rigidbody", "fields": {"useGravity": false, "angularDrag": 0}}, {"type": "BoxCollider", "fields": {"size": [0.2, 0.2, 0.2]}}]})";
}

TEST_F(Combat, BlastPushFallsOffLinearlyWithTheDistanceOfTheOrigin) {
    // Up: pushForce 100 N on 1 kg over one 0.02 s step is 2 m/s at full strength.
    ASSERT_TRUE(Load(R"({"name": "Blast", "position": [0, 5, 0], "components": [{"type": "Explosions",
            "fields": {"ExplosionDelay": 0.5, "Radius": 4, "pushForce": 100, "forceDirection": "Up", "DetectLayer": [0]}}]},
        {"name": "Wall", "position": [0, 5, -3], "components": [{"type": "BoxCollider"}]},)" +
                     Body("Centre", {0, 5, 0}) + "," + Body("Half", {2, 5, 0}) + "," + Body("Edge", {0, 5, -4}) + "," +
                     Body("Out", {5, 5, 0})))
        << error;
    Run(0.45f);
    EXPECT_TRUE(Obj("Blast"));
    EXPECT_EQ(Get<ic::Rigidbody>("Half")->velocity().y, 0); // not before the delay
    Run(0.1f);
    EXPECT_EQ(Obj("Blast"), nullptr); // removed after the blast
    EXPECT_NEAR(Get<ic::Rigidbody>("Centre")->velocity().y, 2, 0.02);
    EXPECT_NEAR(Get<ic::Rigidbody>("Half")->velocity().y, 1, 0.02);
    EXPECT_NEAR(Get<ic::Rigidbody>("Edge")->velocity().y, 0, 0.02);
    EXPECT_EQ(Get<ic::Rigidbody>("Out")->velocity().y, 0);
    EXPECT_NEAR(Get<ic::Rigidbody>("Half")->velocity().x, 0, 1e-4); // Up pushes straight up
    // Static scenery is neither pushed nor logged.
    const auto& log = ic::Log::Lines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("explosion: ", 0) == 0; }), 3);
    EXPECT_EQ(std::find(log.begin(), log.end(), "explosion: Wall Wall"), log.end());
}

TEST_F(Combat, BlastPushesAwayHorizontallyAndNeedsLayers) {
    ASSERT_TRUE(Load(R"({"name": "Blast", "components": [{"type": "Explosions",
            "fields": {"Radius": 10, "pushForce": 100, "forceDirection": "Forward_Up", "DetectLayer": [0]}}]},
        {"name": "Dud", "position": [50, 0, 0], "components": [{"type": "Explosions", "fields": {"Radius": 10, "pushForce": 100}}]},)" +
                     Body("East", {5, 2, 0}) + "," + Body("South", {0, -1, -5}) + "," + Body("ByDud", {50, 0, 3})))
        << error;
    Run(0.1f);
    const ic::Vec3 east = Get<ic::Rigidbody>("East")->velocity();
    const ic::Vec3 south = Get<ic::Rigidbody>("South")->velocity();
    // f = (10 - distance) / 10; away along the ground, plus half as much up.
    const float fe = (10 - std::sqrt(29.0f)) / 10, fs = (10 - std::sqrt(26.0f)) / 10;
    EXPECT_NEAR(east.x, 2 * fe, 0.02);
    EXPECT_NEAR(east.y, fe, 0.02);
    EXPECT_NEAR(east.z, 0, 0.01);
    EXPECT_NEAR(south.z, -2 * fs, 0.02);
    EXPECT_NEAR(south.y, fs, 0.02);
    // No layers: nothing moves, and the blast still goes.
    EXPECT_EQ(Get<ic::Rigidbody>("ByDud")->velocity(), ic::Vec3(0.0f));
    EXPECT_EQ(Obj("Dud"), nullptr);
}

TEST_F(Combat, ExplosionEffectRemovesItselfAfterEightSecondsByDefault) {
    ASSERT_TRUE(Load(R"({"name": "Smoke", "components": [{"type": "SU_Explosion"}]})")) << error;
    Run(7.9f);
    EXPECT_TRUE(Obj("Smoke"));
    Run(0.2f);
    EXPECT_FALSE(Obj("Smoke"));
}

TEST_F(Combat, ABlastFarFromTheListenerPlaysTheFarClipAndANearOneKeepsItsOwn) {
    auto blast = [](const std::string& name, float x, bool far) {
        return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
               R"(, 0, 0], "components": [{"type": "SU_Explosion", "fields": {"farDistance": 60)" +
               (far ? R"(, "farClip": "sounds/explosion_far.wav")" : "") +
               R"(}}, {"type": "AudioSource", "fields": {"clip": "sounds/explosion_near.wav", "spatialBlend": 1,
               "playOnAwake": true}}]})";
    };
    ASSERT_TRUE(Load(R"({"name": "Ears", "components": [{"type": "AudioListener"}]}, )" + blast("Near", 59, true) +
                     ", " + blast("Far", 61, true) + ", " + blast("FarWithoutClip", 200, false)))
        << error;
    Run(0.1f);
    const std::pair<const char*, const char*> cases[] = {{"Near", "sounds/explosion_near.wav"},
                                                         {"Far", "sounds/explosion_far.wav"},
                                                         {"FarWithoutClip", "sounds/explosion_near.wav"}};
    for (const auto& [name, clip] : cases) {
        auto* source = Get<ic::AudioSource>(name);
        ASSERT_NE(source, nullptr) << name;
        EXPECT_EQ(source->clip().path, clip) << name;
        EXPECT_TRUE(source->isPlaying()) << name << ": the blast is heard, near or far";
    }
}

// ---------------------------------------------------------------------------

struct Tornado : Combat {
    // The robot ("Robo") carries the tornado; targets carry receivers.
    void Build(const std::string& targets, bool pilot) {
        ASSERT_TRUE(Load(R"({"name": "Keeper", "components": [{"type": "GameManager"}]},
            {"name": "Robo", "components": [)" + std::string(pilot ? R"({"type": "PlayerPilot"})" : "") + R"(],
             "children": [{"name": "Twister", "components": [{"type": "TornadoEffects"}]}]},)" + targets))
            << error;
        engine->Tick(1.0f / 60);
    }
    void Touch(const std::string& path) {
        ic::Collision c;
        c.gameObject = Obj(path);
        Get<game::TornadoEffects>("Robo/Twister")->OnCollisionEnter(c);
    }
    // Damage dealt to a target by one contact at `fps` frames per second.
    int TotalDamage(float fps) {
        Build(Target("Big", "Enemy", 1000000), false);
        Touch("Big");
        Run(6, 1.0f / fps);
        return 1000000 - Receiver("Big")->HP;
    }
};

TEST_F(Tornado, TotalDamageGrowsWithTheLiftedFrames) {
    const int at60 = TotalDamage(60);
    const int at30 = TotalDamage(30);
    // About 2 s of lifted frames, 50 each.
    EXPECT_NEAR(at60, 50 * 120, 50 * 2);
    EXPECT_NEAR(at30, 50 * 60, 50 * 2);
    EXPECT_EQ(at60 % 50, 0);
}

TEST_F(Tornado, LiftsSetsIsDieAndCreditsItsParent) {
    Build(R"({"name": "Grunt", "tag": "Enemy", "template": "templates/enemies/enemy_robot.json", "position": [0, 0, 5]},
             {"name": "Jet", "tag": "Jet", "components": [{"type": "DamageManager", "fields": {"HP": 100000}}]},
             {"name": "Pal", "tag": "Player", "components": [{"type": "DamageManager", "fields": {"HP": 100}}]})",
          true);
    ic::Log::ClearLines();
    Touch("Pal"); // no effect, no log line
    Run(0.5f);
    EXPECT_EQ(Obj("Pal")->transform().position(), ic::Vec3(0.0f));
    EXPECT_TRUE(std::find(ic::Log::Lines().begin(), ic::Log::Lines().end(), "addforce") == ic::Log::Lines().end());

    Touch("Grunt");
    Run(1);
    EXPECT_GT(Obj("Grunt")->transform().position().y, 100); // lifted
    auto* anim = Obj("Grunt")->GetComponent<ic::Animator>();
    Run(1.5f); // 2.5 s after contact: the FlyOffs are running
    EXPECT_TRUE(anim->GetBool("isDie"));
    EXPECT_FALSE(Get<game::TornadoEffects>("Robo/Twister")->lifting());
    Run(1); // 3.5 s: DieOffs have begun; the robot (100 HP) died at the second
    EXPECT_FALSE(Obj("Grunt")->activeSelf());
    EXPECT_EQ(Get<game::GameManager>("Keeper")->Score, 250);
    EXPECT_EQ(Get<game::GameManager>("Keeper")->Killed, 1);

    // A jet is lifted and damaged but has no flag to set.
    Touch("Jet");
    Run(6);
    EXPECT_LT(Receiver("Jet")->HP, 100000);
    EXPECT_EQ(Get<game::GameManager>("Keeper")->Killed, 1);
}

} // namespace
