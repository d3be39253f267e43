// The weapon kit in small scenes: what projectiles strike and whom they
// credit, explosions once per collider, the crash rule, launcher rate,
// ammunition and reload, weapon switching, and the shot targets' kill gate.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "packages/bullet_targets/as_bullet_hiter.h"
#include "packages/weapons/crash_handler.h"
#include "packages/weapons/damageable.h"
#include "packages/weapons/enemy_jet.h"
#include "packages/weapons/player_pilot.h"
#include "packages/weapons/projectile.h"
#include "packages/weapons/register_weapons.h"
#include "packages/weapons/weapon_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ic;

// A damage receiver that writes down every hit as "damage by killer".
class Probe : public Behaviour, public kit::Damageable {
  public:
    // Repeated hits stay as separate entries, so comparing the list checks the number of hits as
    // well as their content.
    std::vector<std::string> hits;
    // A shot without an owner may pass a null killer, which is noted as "none".
    void ApplyDamage(int damage, GameObject* killer) override {
        hits.push_back(std::to_string(damage) + " by " + (killer ? killer->name : std::string("none")));
    }
};

struct Kit : ::testing::Test {
    std::unique_ptr<Engine> engine;
    std::string error;

    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        Assets::SetRoot(IC_SOURCE_DIR "/assets");
        engine = std::make_unique<Engine>();
        RegisterPhysicsTypes();
        RegisterAudioTypes();
        // Must come before any scene or template is loaded, as they name their component types as
        // text.
        RegisterRenderTypes(); // the templates carry their looks
        kit::RegisterWeaponKitTypes();
        bullets::RegisterBulletTargetTypes();
        Registry::Get().Component<Probe>("Probe");
        engine->AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
        AudioServerDesc silent;
        silent.silent = true;
        engine->AddSubsystem(std::make_unique<AudioSubsystem>(*engine, silent));
        // A fixed seed makes whatever draws on Random repeat from run to run.
        Random::Seed(3);
    }
    void TearDown() override { engine.reset(); }

    // Hands failure back rather than asserting here, so the ASSERT_TRUE in the test ends the test
    // itself and can print the error text.
    bool Load(const std::string& objects) {
        return engine->LoadSceneFromText(R"({"objects": [)" + objects + "]}", "kit", error);
    }
    void Run(float seconds, float dt = 1.0f / 60) {
        // Adding 0.5 rounds to the nearest frame. Seconds divided by dt can land just under a
        // whole number, and cutting it off would lose a frame.
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) engine->Tick(dt);
    }
    // The object must exist, since the result of Find is used unchecked. The pointer is null if
    // the object has no Probe.
    Probe* ProbeOn(const char* name) { return engine->Find(name)->GetComponent<Probe>(); }

    // A projectile made in code, flying along +Z from `z`.
    kit::Projectile* Shoot(const std::string& tag, float z, GameObject* owner, bool explosive = false) {
        GameObject* shot = engine->CreateObject("Shot");
        shot->tag = tag;
        // Height 1 is the height at which Box centres its targets, so a shot along Z meets them in
        // the order of their z.
        shot->transform().setPosition({0, 1, z});
        auto* p = shot->AddComponent<kit::Projectile>();
        p->damage = 25;
        // At 60 per second and 60 frames per second a shot moves 1 unit a frame, so half a second
        // covers 30 units.
        p->speed = 60;
        p->owner = owner;
        p->explosive = explosive;
        return p;
    }
};

// The text in extra goes straight after the last component, so it has to begin with a comma.
std::string Box(const std::string& name, const std::string& tag, float z, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [0, 1, )" + std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 1]}}, {"type": "Probe"})" + extra +
           "]}";
}

TEST_F(Kit, DirectHitPassesParticleAndOwnTagAndCreditsTheOwner) {
    ASSERT_TRUE(Load(Box("Smoke", "Particle", 5) + "," + Box("Ally", "Player", 10) + "," + Box("Foe", "Enemy", 15) +
                     "," + Box("Behind", "Enemy", 20) + R"(, {"name": "Pilot", "tag": "Player"})"))
        << error;
    kit::Projectile* p = Shoot("Player", 0, engine->Find("Pilot"));
    // Taken before the run because the raw pointer p is not valid once the shot has removed
    // itself. The reference then tests as false.
    Ref<GameObject> shot(&p->gameObject());
    Run(1);
    EXPECT_TRUE(ProbeOn("Smoke")->hits.empty());
    EXPECT_TRUE(ProbeOn("Ally")->hits.empty());
    EXPECT_EQ(ProbeOn("Foe")->hits, std::vector<std::string>{"25 by Pilot"});
    EXPECT_TRUE(ProbeOn("Behind")->hits.empty()); // the shot stops at the first receiver
    EXPECT_FALSE(shot);                           // and removes itself

    // An enemy's shot hits the player's side and passes its own.
    kit::Projectile* back = Shoot("Enemy", 30, engine->Find("Behind"));
    back->transform().setRotation(EulerToQuat({0, 180, 0}));
    Run(1);
    // The one hit on "Foe" is still that of the first shot.
    EXPECT_TRUE(ProbeOn("Foe")->hits.size() == 1 && ProbeOn("Behind")->hits.empty());
    EXPECT_EQ(ProbeOn("Ally")->hits, std::vector<std::string>{"25 by Behind"});
}

TEST_F(Kit, ExplosionHitsEveryReceiverColliderInItsRadiusOnce) {
    // "Twin" has two colliders: it is hit twice. "Hidden" is on the ignore-raycast
    // layer: explosions reach every layer. "Far" lies outside the radius.
    ASSERT_TRUE(Load(R"({"name": "Wall", "position": [0, 1, 10], "components": [{"type": "BoxCollider", "fields": {"size": [6, 2, 1]}}]},
        {"name": "Twin", "position": [2, 1, 8], "components": [{"type": "BoxCollider"},
            {"type": "SphereCollider", "fields": {"center": [0, 1.5, 0]}}, {"type": "Probe"}]},
        {"name": "Hidden", "layer": 2, "position": [-2, 1, 8], "components": [{"type": "BoxCollider"}, {"type": "Probe"}]},
        {"name": "Far", "position": [0, 1, 30], "components": [{"type": "BoxCollider"}, {"type": "Probe"}]},
        {"name": "Gunner"})"))
        << error;
    // (An untagged shot would pass through the untagged wall: its own tag.)
    kit::Projectile* p = Shoot("Rocket", 0, engine->Find("Gunner"), true);
    // The shot meets the wall's near face at about z = 9.5. "Twin" and "Hidden" stand 2 units
    // beside its path with their centres about 2.5 from there, so only the blast reaches them.
    // "Far" is some 20 units away.
    p->explosionRadius = 4;
    Run(0.5f);
    EXPECT_EQ(ProbeOn("Twin")->hits, (std::vector<std::string>{"25 by Gunner", "25 by Gunner"}));
    EXPECT_EQ(ProbeOn("Hidden")->hits, std::vector<std::string>{"25 by Gunner"});
    EXPECT_TRUE(ProbeOn("Far")->hits.empty());

    // Running out of time explodes where the projectile is.
    kit::Projectile* late = Shoot("Rocket", 26, engine->Find("Gunner"), true);
    // A shot that stands still strikes nothing, so its life time alone can set it off.
    late->speed = 0;
    late->lifeTime = 0.5f;
    // Two units short of "Far", close enough for the default radius.
    late->transform().setPosition({0, 1, 28});
    // The two runs lie on either side of the 0.5 s life time: nothing after 0.4 s, the blast by
    // 0.6 s.
    Run(0.4f);
    EXPECT_TRUE(ProbeOn("Far")->hits.empty());
    Run(0.2f);
    EXPECT_EQ(ProbeOn("Far")->hits, std::vector<std::string>{"25 by Gunner"});
}

// The rule is a static function of its arguments, so this test needs neither an engine nor a
// scene.
TEST(CrashRule, DamageByTagOfWhatWasHit) {
    const std::vector<std::string> tags = {"Untagged", "Enemy", "Base", "Asteroid", "Bigship", "Airport"};
    struct Case {
        const char* other;
        // An empty value means the crash does no damage at all, which is not the same as a damage
        // of 0.
        std::optional<int> damage;
    };
    // Starting from 100, a listed tag does 100, and "Base", "Asteroid" and "Bigship" add 10000.
    // "Airport" is in the list too but is also passed as the exempt tag, which wins. "Player" is
    // not listed, so it does nothing.
    const Case cases[] = {
        {"Untagged", 100}, {"Enemy", 100},    {"Base", 10100}, {"Asteroid", 10100},
        {"Bigship", 10100}, {"Airport", std::nullopt}, {"Player", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::CrashHandler::CrashDamage(100, tags, "Airport", c.other), c.damage) << c.other;
    // The bonus needs the tag to be listed at all.
    EXPECT_EQ(kit::CrashHandler::CrashDamage(100, {"Enemy"}, "Airport", "Base"), std::nullopt);
}

// The pad's top lies at y = 0 and the plane drops onto it from 3.
TEST_F(Kit, CrashingBodyDamagesItselfWithWhatItHitAsKiller) {
    ASSERT_TRUE(Load(R"({"name": "Pad", "tag": "Base", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Plane", "tag": "Jet", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
            {"type": "CrashHandler", "fields": {"damage": 30, "tags": ["Base"]}}, {"type": "Probe"}]})"))
        << error;
    Run(1.5f);
    // 30 from the field plus the 10000 that "Base" adds. The probe sits on the plane, so the plane
    // takes the damage and the pad is merely named, and the single entry shows that the crash
    // counted once.
    EXPECT_EQ(ProbeOn("Plane")->hits, std::vector<std::string>{"10030 by Pad"});
}

TEST_F(Kit, LauncherKeepsItsRateSpendsAmmunitionAndReloads) {
    ASSERT_TRUE(Load(R"({"name": "Body", "components": [{"type": "PlayerPilot"}, {"type": "WeaponController",
            "fields": {"weapons": ["Body/Gun", "Body/Spare"]}}], "children": [
          {"name": "Gun", "components": [{"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/bullet.json",
              "fireInterval": 0.5, "ammo": 2, "ammoMax": 2, "reloadTime": 1, "projectileTag": "Player"}}]},
          {"name": "Spare", "components": [{"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/bullet.json",
              "fireInterval": 0, "unlimitedAmmo": true, "ammo": 0}}]}]})"))
        << error;
    auto* weapons = engine->Find("Body")->GetComponent<kit::WeaponController>();
    auto* gun = engine->Find("Body/Gun")->GetComponent<kit::WeaponLauncher>();
    // Counts shots by the launcher's projectileTag. This works because nothing else in the scene
    // is tagged "Player".
    auto shots = [&] { return FindGameObjectsWithTag("Player").size(); };

    engine->Tick(0.1f);
    weapons->LaunchWeapon();
    weapons->LaunchWeapon(); // within the interval: nothing
    EXPECT_EQ(shots(), 1u);
    EXPECT_EQ(gun->ammo, 1);
    auto* bullet = FindGameObjectsWithTag("Player")[0]->GetComponent<kit::Projectile>();
    EXPECT_EQ(bullet->owner.get(), engine->Find("Body")); // the pilot's body is credited

    // Exactly the fire interval, after which the second and last round may go.
    Run(0.5f);
    weapons->LaunchWeapon();
    EXPECT_EQ(gun->ammo, 0);
    // Spending the last round starts the reload in the same call, with no further trigger.
    EXPECT_FLOAT_EQ(gun->reloadProgress, 1); // a reload starts at 1
    Run(0.5f);
    // The fire interval has passed again, so the reload is all that can hold this shot back.
    weapons->LaunchWeapon(); // reloading: nothing
    // The progress runs down from 1 to 0 over reloadTime. Half of the 1 s is left, and the
    // tolerance is a little more than one frame of 1/60 s.
    EXPECT_NEAR(gun->reloadProgress, 0.5f, 0.02f);
    EXPECT_EQ(gun->ammo, 0);
    // 1.1 s since the reload began, so it is over and the magazine is back at ammoMax.
    Run(0.6f);
    EXPECT_EQ(gun->reloadProgress, 0);
    EXPECT_EQ(gun->ammo, 2);

    // Switching wraps; unlimited ammunition is never spent.
    weapons->SwitchWeapon();
    EXPECT_EQ(weapons->currentWeapon, 1);
    auto* spare = engine->Find("Body/Spare")->GetComponent<kit::WeaponLauncher>();
    weapons->LaunchWeapon();
    EXPECT_EQ(spare->ammo, 0);
    // The ammunition count cannot show this shot, as it stays at 0. The time of the last shot can.
    EXPECT_GT(spare->lastShotTime(), 0);
    weapons->SwitchWeapon();
    // From index 1, the last of the two weapons, the next one is index 0.
    EXPECT_EQ(weapons->currentWeapon, 0);
    weapons->currentWeapon = 5; // outside the list: launching does nothing
    // The gun is loaded and its interval is long over, so a shot would move this time on.
    const double before = gun->lastShotTime();
    weapons->LaunchWeapon();
    EXPECT_EQ(gun->lastShotTime(), before);
}

TEST_F(Kit, ShotTargetsCountOneKillUntilTheGateReopens) {
    ASSERT_TRUE(Load(R"({"name": "T1", "template": "templates/targets/shot_target.json", "position": [0, 0, 10]},
        {"name": "T2", "template": "templates/targets/shot_target.json", "position": [0, 0, 20]})"))
        << error;
    int kills = 0;
    // The gate and the callback are static and shared by all targets, so the test sets both at the
    // start and puts them back at the end.
    bullets::AS_BulletHiter::chek = true;
    bullets::AS_BulletHiter::killReported = [&] { ++kills; };
    Shoot("Player", 0, nullptr);
    // The shot could fly 30 units in this time, past both targets, so the count of one is not for
    // lack of range.
    Run(0.5f);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(bullets::AS_BulletHiter::chek);
    ASSERT_EQ(FindGameObjectsWithTag("Particle").size(), 1u); // the decay mark
    // With T1 out of the way the next shot can reach T2 at z = 20.
    engine->Find("T1")->SetActive(false);
    Shoot("Player", 0, nullptr); // reaches T2 while the gate is shut
    Run(0.5f);
    EXPECT_EQ(kills, 1);
    bullets::AS_BulletHiter::chek = true; // what the objective tracker does 3 s after a kill
    Shoot("Player", 0, nullptr);
    Run(0.5f);
    EXPECT_EQ(kills, 2);
    // The last mark was made during the run before, so it is more than 5 s old when this one ends.
    Run(5);
    EXPECT_TRUE(FindGameObjectsWithTag("Particle").empty()); // marks decay after 5 s
    // The callback refers to the local counter and must be gone before the test returns.
    bullets::AS_BulletHiter::killReported = nullptr;
    bullets::AS_BulletHiter::chek = true;
}

TEST_F(Kit, EnemyJetCirclesUntilAPlayerComesWithinReach) {
    ASSERT_TRUE(Load(R"({"name": "Jet", "tag": "Jet", "position": [0, 50, 0], "components": [
            {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [8, 1.5, 10]}},
            {"type": "EnemyJet", "fields": {"speed": 40, "circuitRadius": 150}}],
          "children": [{"name": "Gun", "position": [0, 0, 6], "components": [
            {"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/jet_rocket.json", "fireInterval": 0.5,
                                                  "unlimitedAmmo": true}},
            {"type": "WeaponController", "fields": {"weapons": ["Jet/Gun"]}}]}]})"))
        << error;
    GameObject* jet = engine->Find("Jet");
    Run(0.1f);
    const Vec3 centre = jet->GetComponent<kit::EnemyJet>()->circuitCenter();
    // At speed 40 the jet covers 800 units in 20 s, most of a lap of 2 * pi * 150, or about 942. A
    // jet that flew straight on would be far outside the band of 130 to 170.
    Run(20);
    Vec3 off = jet->transform().position() - centre;
    // The circuit is measured level, so a difference in height from its centre does not count.
    off.y = 0;
    EXPECT_NEAR(glm::length(off), 150, 20); // still on its circuit
    EXPECT_TRUE(FindGameObjectsWithTag("Jet").size() == 1);

    // A player within reach draws it into a pass (its flight is tested with the game's jets).
    GameObject* player = engine->CreateObject("Player");
    player->tag = "Player";
    // 50 below and 300 along Z, about 304 from the jet.
    player->transform().setPosition(jet->transform().position() + Vec3(0, -50, 300));
    Run(1);
    EXPECT_EQ(jet->GetComponent<kit::EnemyJet>()->phase(), kit::EnemyJet::Phase::Setup);
    EXPECT_EQ(jet->GetComponent<kit::EnemyJet>()->target(), player);
}

} // namespace
