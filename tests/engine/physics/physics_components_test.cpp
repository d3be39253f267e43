// Physics components in scenes: bodies follow physics, hooks are called with the
// right data, queries see scene objects, settings come from assets/physics.json.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ic {
namespace {

// Scenes written as JSON text are loaded into a fresh engine, ticked in steps of 0.02 s, and then
// checked through transforms, components and physics queries. Probe components on the scene
// objects append one text line per contact hook to a journal, a function-local static that all
// probes share, and tests compare it with the expected order. The journal outlives any one engine,
// so the fixture clears it before each test. Component types have to be registered before a scene
// is loaded, because scenes name them by string. The last two tests also write asset files to a
// temporary folder and point the global asset root at it while they run.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes "<object>.<hook>:<other object>:<other tag>" for every contact hook.
class ContactProbe : public Behaviour {
  public:
    Vec3 lastNormal{0.0f};
    Vec3 lastRelativeVelocity{0.0f};
    size_t lastContacts = 0;
    Rigidbody* lastBody = nullptr;
    void Note(const char* hook, GameObject& other) {
        const std::string entry = gameObject().name + "." + hook + ":" + other.name + ":" + other.tag;
        // Only a Stay line equal to the newest journal line is dropped, so a repeated Enter or
        // Exit stays visible. A line from another probe breaks the run: two probes taking turns
        // fill the journal with alternating Stay lines.
        if (std::string(hook).find("Stay") != std::string::npos && !Journal().empty() && Journal().back() == entry)
            return; // one line per run of Stay calls
        Journal().push_back(entry);
    }
    void OnCollisionEnter(const Collision& c) override {
        Note("CollisionEnter", *c.gameObject);
        lastContacts = c.contactCount();
        // With no contact points the normal keeps its previous value; indexing an empty list would
        // be undefined behaviour.
        if (!c.contacts.empty()) lastNormal = c.contacts[0].normal;
        lastRelativeVelocity = c.relativeVelocity;
        lastBody = c.rigidbody;
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", *c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.gameObject); }
    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o.gameObject()); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", o.gameObject()); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o.gameObject()); }
};

// Walks its character controller along +X every physics step.
class Walker : public Behaviour {
  public:
    float speed = 5;
    bool grounded = false;
    void FixedUpdate() override {
        if (auto* cc = GetComponent<CharacterController>()) {
            // Move takes a distance, so the velocity is scaled by the step: 5 m/s over 0.02 s is
            // 0.1 m. The steady -2 m/s on y presses the controller onto the floor, which keeps
            // isGrounded() meaningful on level ground.
            cc->Move(Vec3(speed, -2, 0) * Time::deltaTime());
            grounded = cc->isGrounded();
        }
    }
};

struct PhysicsScene : ::testing::Test {
    std::unique_ptr<Engine> engine;
    PhysicsSubsystem* physics = nullptr;
    std::string error;

    void SetUp() override {
        // The built-in physics components and the two test behaviours must be known to the
        // registry before Load() meets their names in a "type" entry.
        RegisterPhysicsTypes();
        Registry::Get().Component<ContactProbe>("ContactProbe");
        Registry::Get().Component<Walker>("Walker").Field("speed", &Walker::speed);
        Log::SetStderrLevel(LogLevel::Error);
        Journal().clear();
        engine = std::make_unique<Engine>();
        // Settings are passed in explicitly, so these scenes run on the defaults. The default
        // constructor reads physics.json from the asset root instead, which the last test relies
        // on.
        physics = engine->AddSubsystem(std::make_unique<PhysicsSubsystem>(PhysicsSettings()));
    }
    void TearDown() override { engine.reset(); }
    // Takes a comma-separated list of objects without the surrounding brackets, which is why the
    // scenes below start with the ground followed by a comma. On failure the reason is left in the
    // fixture's error string.
    bool Load(const std::string& objects) {
        return engine->LoadSceneFromText(R"({"objects": [)" + objects + "]}", "test", error);
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest tick count. Truncation alone could lose a tick when the
        // float quotient lands just under a whole number; 0.1 s has to give 5 ticks, not 4.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) engine->Tick(0.02f);
    }
    bool Logged(const std::string& entry) const {
        return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
    }
};

// The box is 1 m thick and centred at y = -0.5, so its top is at y = 0. A unit crate at rest on it
// therefore has its centre at y = 0.5.
constexpr const char* kGround =
    R"({"name": "Ground", "tag": "Base", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]})";

TEST_F(PhysicsScene, BodyFallsAndItsBehaviourHearsTheContact) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Crate", "tag": "Enemy", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 2, "angularDrag": 0.1}},
        {"type": "BoxCollider"}, {"type": "ContactProbe"}]})"))
        << error;
    GameObject* crate = engine->Find("Crate");
    // The crate's underside drops 2.5 m, which takes about 0.71 s. The rest of the 2 s lets it
    // settle and produces the Stay calls.
    Run(2.0f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    auto* probe = crate->GetComponent<ContactProbe>();
    // A fatal check, because the next two lines index the journal and must not run on a shorter
    // one.
    ASSERT_GE(Journal().size(), 2u);
    EXPECT_EQ(Journal()[0], "Crate.CollisionEnter:Ground:Base");
    EXPECT_EQ(Journal()[1], "Crate.CollisionStay:Ground:Base");
    EXPECT_GT(probe->lastContacts, 0u);
    EXPECT_GT(probe->lastNormal.y, 0.9f);                  // from the ground towards the crate
    EXPECT_NEAR(probe->lastRelativeVelocity.y, 7.0f, 1.0f); // the ground "comes up" at about sqrt(2 g 2.5)
    EXPECT_EQ(probe->lastBody, nullptr);                   // the ground has no rigid body
    EXPECT_EQ(crate->GetComponent<Rigidbody>()->mass(), 2.0f);

    // Lifting it out of contact ends the collision.
    Journal().clear();
    // Setting the transform moves the body as well. The single tick that follows must yield
    // exactly one Exit, with no late Stay in front of it and no new Enter.
    crate->transform().setPosition({0, 10, 0});
    engine->Tick(0.02f);
    EXPECT_EQ(Journal(), std::vector<std::string>{"Crate.CollisionExit:Ground:Base"});
}

TEST_F(PhysicsScene, TriggerVolumeAndCharacterHearEachOther) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Gate", "position": [3, 1, 0], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 4]}}, {"type": "ContactProbe"}]},
      {"name": "Mech", "tag": "Mech", "components": [
        {"type": "CharacterController", "fields": {"center": [0, 1, 0], "radius": 0.4}},
        {"type": "Walker"}, {"type": "ContactProbe"}]})"))
        << error;
    Run(2.0f);
    GameObject* mech = engine->Find("Mech");
    // The walker covers 0.1 m in each of 100 steps. The gate spans x = 2.5 to 3.5 and, being a
    // trigger, must not hold it back, so it ends near x = 10.
    EXPECT_NEAR(mech->transform().position().x, 10.0f, 0.2f);
    EXPECT_TRUE(mech->GetComponent<Walker>()->grounded);
    // Both sides hear each event, the gate first. The gate sets no tag in the scene, so it appears
    // under the default "Untagged".
    const std::vector<std::string> expected = {
        "Gate.TriggerEnter:Mech:Mech", "Mech.TriggerEnter:Gate:Untagged", "Gate.TriggerStay:Mech:Mech",
        "Mech.TriggerStay:Gate:Untagged", "Gate.TriggerExit:Mech:Mech", "Mech.TriggerExit:Gate:Untagged"};
    // Stays alternate between the two sides, so compare with the stays folded per side.
    std::vector<std::string> folded;
    // Keeps the first occurrence of each line in the order of appearance. Gate Stay, Mech Stay,
    // Gate Stay, Mech Stay folds to one line per side, which the check in Note() cannot do because
    // neighbouring lines differ.
    for (const std::string& e : Journal())
        if (std::find(folded.begin(), folded.end(), e) == folded.end()) folded.push_back(e);
    EXPECT_EQ(folded, expected);
}

TEST_F(PhysicsScene, QueriesSeeSceneObjectsLayersAndAttachedBodies) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Robot", "position": [0, 0, 5], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true}}],
       "children": [{"name": "Hammer", "position": [0, 1, 0],
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.5}}]}]},
      {"name": "Shy", "layer": "Ignore Raycast", "position": [0, 1, 2],
       "components": [{"type": "BoxCollider"}]})"))
        << error;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit)); // "Shy" is skipped by the default mask
    // The collider sits on the child while the rigid body sits on its parent. The hit names the
    // child through its collider, but its rigidbody and transform() are those of the parent.
    EXPECT_EQ(&hit.collider->gameObject(), engine->Find("Robot/Hammer"));
    EXPECT_EQ(hit.rigidbody, engine->Find("Robot")->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform(), &engine->Find("Robot")->transform());
    // The hammer's centre is at z = 5 with radius 0.5, so its near side is at 4.5. Measured from z
    // = -5 that is 9.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit, kInfinity, kAllLayers));
    EXPECT_EQ(&hit.collider->gameObject(), engine->Find("Shy"));
    // At y = 1 the ray passes above the ground, so the two hits are "Shy" and the hammer.
    EXPECT_EQ(Physics::RaycastAll({0, 1, -5}, {0, 0, 1}, 100, kAllLayers).size(), 2u);

    // The hammer moves with the robot; the shy box is gone once its object is off.
    engine->Find("Robot")->transform().setPosition({4, 0, 5});
    engine->Find("Shy")->SetActive(false);
    Run(0.1f);
    // Clearing bit 0 takes the default layer out of the mask. Only "Shy" could still answer this
    // ray, so a miss shows that its inactive object has left the world.
    EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit, kInfinity, kAllLayers & ~1u));
    ASSERT_TRUE(Physics::Raycast({4, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), engine->Find("Robot/Hammer"));

    // The sphere reaches down to y = 0.9, clear of the ground at 0. The hammer's centre is 0.5 m
    // away, well within the summed radii of 1.1 m, so it is the single result.
    std::vector<Collider*> near = Physics::OverlapSphere({4, 1.5f, 5}, 0.6f, kAllLayers);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->attachedRigidbody(), engine->Find("Robot")->GetComponent<Rigidbody>());
}

TEST_F(PhysicsScene, CapsuleChangesAndFrozenBodiesStayUpright) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Robot", "position": [0, 0.01, 0], "components": [
        {"type": "Rigidbody", "fields": {"constraints": 112}},
        {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "height": 2, "radius": 0.4}}]})"))
        << error;
    GameObject* robot = engine->Find("Robot");
    auto* body = robot->GetComponent<Rigidbody>();
    auto* capsule = robot->GetComponent<CapsuleCollider>();
    // Confirms that the number given as "constraints" in the scene is taken as freezing rotation;
    // the push below depends on it.
    EXPECT_TRUE(body->freezeRotation());
    Run(0.5f);
    // Pushing at 1.8 m, far above the capsule's centre at 1 m, would tip a body that is free to
    // rotate. Here the impulse may only move it along z.
    body->AddForceAtPosition({0, 0, 400}, robot->transform().position() + Vec3(0, 1.8f, 0), ForceMode::Impulse);
    Run(1.0f);
    // Quat takes w first, so (1, 0, 0, 0) is the identity and the angle measures how far the robot
    // leans from its start.
    EXPECT_LT(QuatAngle(robot->transform().rotation(), Quat(1, 0, 0, 0)), 0.01f);
    EXPECT_GT(robot->transform().position().z, 1.0f);

    EXPECT_NEAR(capsule->bounds().Size().y, 2.0f, 1e-3f);
    capsule->setHeight(1.0f);
    // The centre has to drop along with the height to keep the feet in place. Before, the bottom
    // was 1 - 2/2 = 0; now it is 0.5 - 1/2 = 0. With the old centre it would hang at 0.5.
    capsule->setCenter({0, 0.5f, 0});
    engine->Tick(0.02f);
    EXPECT_NEAR(capsule->bounds().Size().y, 1.0f, 1e-3f);
    EXPECT_NEAR(capsule->bounds().min.y, robot->transform().position().y, 0.01f);
}

TEST_F(PhysicsScene, KinematicBodyMovedByItsTransformPushesAndKeepsItsPath) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Door", "position": [-2, 0.5, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "BoxCollider"}]},
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})"))
        << error;
    GameObject* door = engine->Find("Door");
    for (int i = 1; i <= 60; ++i) {
        // The position is computed from the loop index rather than added up, so rounding errors do
        // not pile up. The same expression then serves as the expected value after the tick.
        door->transform().setPosition({-2 + 0.05f * float(i), 0.5f, 0});
        engine->Tick(0.02f);
        ASSERT_NEAR(door->transform().position().x, -2 + 0.05f * float(i), 1e-5f);
    }
    // After 60 moves of 0.05 m the door is at x = 1 and its front face at 1.5. A unit crate pushed
    // ahead of it has its centre near 2.0; the limit of 1.8 leaves some slack.
    EXPECT_GT(engine->Find("Crate")->transform().position().x, 1.8f);
    EXPECT_NEAR(door->GetComponent<Rigidbody>()->velocity().x, 0.05f / 0.02f, 0.01f);
    // A jump is a teleport: no sweep at hundreds of metres per second.
    door->transform().setPosition({-10, 0.5f, 10});
    // The jump is nearly 15 m, which over one 0.02 s tick would be more than 700 m/s. The body
    // must take the new position and report almost no velocity, otherwise it would hit whatever
    // lay between at that speed.
    engine->Tick(0.02f);
    EXPECT_LT(glm::length(door->GetComponent<Rigidbody>()->velocity()), 0.01f);
    EXPECT_NEAR(door->GetComponent<Rigidbody>()->position().x, -10.0f, 1e-4f);
}

TEST_F(PhysicsScene, SetterActivationAndNewBehavioursReachTheWorld) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})"))
        << error;
    GameObject* crate = engine->Find("Crate");
    auto* box = crate->GetComponent<BoxCollider>();
    Run(0.1f);
    // Names the first object below (0, 5, 0), or returns an empty string when the ray hits
    // nothing. The crate covers the ground at this spot, so the result tells whether the crate's
    // collider is in the world.
    auto hitName = [&] {
        RaycastHit hit;
        return Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit) ? hit.collider->gameObject().name : std::string();
    };
    EXPECT_EQ(hitName(), "Crate");
    box->setEnabled(false);
    EXPECT_EQ(hitName(), "Ground"); // seen by the next query, no step needed
    box->setEnabled(true);
    EXPECT_EQ(hitName(), "Crate");
    crate->SetActive(false);
    engine->Tick(0.02f);
    EXPECT_EQ(hitName(), "Ground");
    crate->SetActive(true);
    engine->Tick(0.02f);
    EXPECT_EQ(hitName(), "Crate");

    // A collider that gets a body while running falls with it.
    GameObject* shelf = engine->CreateObject("Shelf");
    shelf->transform().setPosition({5, 3, 0});
    // Without a rigid body the collider is static and hangs at y = 3. At x = 5 it is also out of
    // the way of the downward ray at the origin.
    shelf->AddComponent<BoxCollider>();
    Run(0.2f);
    EXPECT_NEAR(shelf->transform().position().y, 3.0f, 1e-5f);
    shelf->AddComponent<Rigidbody>();
    Run(1.5f);
    EXPECT_NEAR(shelf->transform().position().y, 0.5f, 0.03f);

    // A behaviour added while running hears the next contact.
    crate->AddComponent<ContactProbe>();
    // The crate is already resting on the ground, so it is lifted to force a fresh Enter. Its
    // underside then falls 1.5 m in about 0.55 s, well inside the second that follows.
    crate->transform().setPosition({0, 2, 0});
    Run(1.0f);
    EXPECT_TRUE(Logged("Crate.CollisionEnter:Ground:Base"));
}

TEST_F(PhysicsScene, SimpleMoveFallsWithGravityAndWalksAtItsSpeed) {
    ASSERT_TRUE(Load(std::string(kGround) + R"(,
      {"name": "Enemy", "position": [0, 3, 0], "components": [
        {"type": "CharacterController", "fields": {"center": [0, 1, 0], "stepOffset": 0.3}}]})"))
        << error;
    auto* cc = engine->Find("Enemy")->GetComponent<CharacterController>();
    // Called from a test between frames, deltaTime is the last frame's 0.02 s.
    engine->Tick(0.02f);
    // SimpleMove applies gravity itself, so the calls alone bring the object down. The 3 m drop
    // needs about 40 calls of 0.02 s; the limit of 100 ends the loop if it never lands.
    for (int i = 0; i < 100 && !cc->isGrounded(); ++i) cc->SimpleMove({0, 5, 0}); // the y part is ignored
    ASSERT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.03f);
    const Vec3 start = cc->transform().position();
    // The argument is a speed, not a distance: 50 calls of 0.02 s at 2 m/s make 2 m. Each call has
    // to return true while the controller walks on the ground.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(cc->SimpleMove({2, 0, 0}));
    EXPECT_NEAR(cc->transform().position().x - start.x, 2.0f, 0.02f); // 2 m/s for 1 s
    EXPECT_NEAR(cc->velocity().x, 2.0f, 0.01f);
}

TEST_F(PhysicsScene, MeshAndTerrainFilesLoadOrNameTheirFault) {
    const auto dir = std::filesystem::temp_directory_path() / "ic_physics_assets_test";
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before a loader opens the file.
    std::ofstream(dir / "ramp.json") << R"({"positions": [0,0,0, 4,0,0, 4,0,4, 0,0,4], "indices": [0,2,1, 0,3,2]})";
    // Three vertices allow indices 0 to 2, so the 7 at indices[2] is out of range. In the same way
    // the bad hill has two heights where 2 x 2 samples are needed.
    std::ofstream(dir / "bad_mesh.json") << R"({"positions": [0,0,0, 1,0,0, 1,0,1], "indices": [0,1,7]})";
    std::ofstream(dir / "hill.json") << R"({"columns": 2, "rows": 2, "size": [10, 4, 10], "heights": [0, 1, 0, 1]})";
    std::ofstream(dir / "bad_hill.json") << R"({"columns": 2, "rows": 2, "size": [10, 4, 10], "heights": [0, 1]})";
    // The asset root is global to the process, so the old value is kept here and put back at the
    // end for the tests that follow.
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(dir.string());
    std::string error;
    EXPECT_EQ(LoadCollisionMesh("bad_mesh.json", error), nullptr);
    // rfind with position 0 can match only at the very start, which makes this a prefix test: the
    // message has to open with the file and the faulty entry.
    EXPECT_EQ(error.rfind("bad_mesh.json: indices[2]", 0), 0u) << error;
    EXPECT_EQ(LoadHeightfield("bad_hill.json", error), nullptr);
    EXPECT_EQ(error.rfind("bad_hill.json: \"heights\"", 0), 0u) << error;
    EXPECT_EQ(LoadHeightfield("missing.json", error), nullptr);
    EXPECT_NE(error.find("missing.json"), std::string::npos);

    ASSERT_TRUE(Load(R"({"name": "Ramp", "position": [0, 1, 0],
        "components": [{"type": "MeshCollider", "fields": {"mesh": "ramp.json"}}]},
      {"name": "Hill", "position": [20, 0, 0],
        "components": [{"type": "TerrainCollider", "fields": {"terrainData": "hill.json"}}]})"))
        << error;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 5, 2}, {0, -1, 0}, hit));
    // The mesh itself lies flat at y = 0; the object's position lifts it to 1.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({25, 10, 5}, {0, -1, 0}, hit)); // heights 0 at x = 0, 4 m at x = 10
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    Assets::SetRoot(oldRoot);
    std::filesystem::remove_all(dir);
}

TEST_F(PhysicsScene, BrokenSettingsFileIsReportedAndDefaultsKept) {
    const auto dir = std::filesystem::temp_directory_path() / "ic_physics_settings_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "physics.json") << R"({"gravity": [0, "down", 0]})";
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(dir.string());
    // Empties the log so that a matching line found below can only come from the subsystem
    // constructed next.
    Log::ClearLines();
    {
        PhysicsSubsystem broken;
        // One bad entry in the gravity array must not leave a half-read vector: the whole value
        // falls back to the default, and the log names the file and the path /gravity.
        EXPECT_EQ(broken.world().Gravity(), Vec3(0, -9.81f, 0));
    }
    bool reported = false;
    for (const std::string& line : Log::Lines())
        reported = reported || (line.find("physics.json") != std::string::npos && line.find("/gravity") != std::string::npos);
    EXPECT_TRUE(reported);
    std::ofstream(dir / "physics.json") << R"({"gravity": [0, -20, 0], "ignoreLayerCollisions": [[8, 9]]})";
    {
        PhysicsSubsystem good;
        EXPECT_EQ(good.world().Gravity(), Vec3(0, -20, 0));
        EXPECT_FALSE(good.world().LayersCollide(8, 9));
    }
    // Pairs name layers through the engine's one layer table.
    std::ofstream(dir / "layers.json") << R"({"0": "Default", "8": "Player", "10": "Ground"})";
    std::ofstream(dir / "physics.json") << R"({"ignoreLayerCollisions": [["Player", "Ground"]]})";
    std::string error;
    // The layer table has to be loaded before the next subsystem is built, because "Player" and
    // "Ground" are looked up in it while the settings are read.
    ASSERT_TRUE(Layers::Load(error)) << error;
    {
        PhysicsSubsystem named;
        EXPECT_FALSE(named.world().LayersCollide(8, 10));
        // The rewritten file no longer lists 8 and 9, so the pair collides again. Settings come
        // from the file alone and do not carry over from the previous subsystem.
        EXPECT_TRUE(named.world().LayersCollide(8, 9));
    }
    Assets::SetRoot(oldRoot);
    // Reloads the shared layer table from the restored root, so the names written here do not
    // reach later tests. It has to come after SetRoot.
    ASSERT_TRUE(Layers::Load(error)) << error;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace ic
