/*
 * Small JSON scenes are loaded, driven by Tick, and judged by the journal that Recorder components
 * write, which is compared with exact hook sequences. The journal keeps growing, so a test clears
 * it before each phase it wants to see alone. State changes such as SetActive journal their hooks
 * at once, while Start and the frame hooks wait for the next Tick. The later tests leave the
 * journal aside and check messages, world poses, Euler angles and look-ups by tag directly on the
 * engine's objects.
 */
#include "test_behaviours.h"

#include <gtest/gtest.h>

namespace ic::test {
namespace {

using Strings = std::vector<std::string>;

class Lifecycle : public ::testing::Test, public EngineFixture {};

TEST_F(Lifecycle, SceneLoadAwakesInFileOrderThenStartsBeforeFirstUpdate) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}],
         "children": [{"name": "A1", "components": [{"type": "Recorder", "fields": {"label": "a1"}}]}]},
        {"name": "B", "components": [{"type": "Recorder", "enabled": false, "fields": {"label": "b"}}]}
    ]})")) << error;
    // Waking goes depth first, parent before child, and each object gets Awake and OnEnable before
    // the next one wakes. The disabled "b" still gets Awake, but no OnEnable, and below it gets no
    // Start and no frame hooks.
    EXPECT_EQ(Journal(), (Strings{"a.Awake", "a.OnEnable", "a1.Awake", "a1.OnEnable", "b.Awake"}));
    Journal().clear();
    // A frame of 0.02 s holds exactly one fixed step, so FixedUpdate shows up once. Each phase
    // visits both recorders before the next phase begins.
    engine->Tick(0.02f);
    EXPECT_EQ(Journal(), (Strings{"a.Start", "a1.Start", "a.FixedUpdate", "a1.FixedUpdate", "a.Update",
                                  "a1.Update", "a.LateUpdate", "a1.LateUpdate", "a.OnGUI", "a1.OnGUI"}));
}

TEST_F(Lifecycle, EnableDisableDeactivateAndDestroyCallHooksOnce) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "P", "components": [{"type": "Recorder", "fields": {"label": "p"}}],
         "children": [{"name": "C", "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]}
    ]})")) << error;
    engine->Tick(0.01f);
    GameObject* p = engine->Find("P");
    ASSERT_NE(p, nullptr);
    auto* rp = p->GetComponent<Recorder>();
    Journal().clear();

    rp->setEnabled(false);
    // Setting the state it already has must do nothing, so the journal below holds a single
    // OnDisable.
    rp->setEnabled(false);
    EXPECT_EQ(Journal(), (Strings{"p.OnDisable"}));
    Journal().clear();
    rp->setEnabled(true);
    EXPECT_EQ(Journal(), (Strings{"p.OnEnable"})); // started already: no second Start
    Journal().clear();

    p->SetActive(false); // children switch off first
    EXPECT_EQ(Journal(), (Strings{"c.OnDisable", "p.OnDisable"}));
    EXPECT_EQ(engine->Find("C"), nullptr);
    Journal().clear();
    engine->Tick(0.01f);
    // An inactive tree gets no frame hooks, although both components are still enabled themselves.
    EXPECT_TRUE(Journal().empty());
    p->SetActive(true);
    // Switching on runs parent first, the reverse of switching off. Awake and Start do not come
    // again.
    EXPECT_EQ(Journal(), (Strings{"p.OnEnable", "c.OnEnable"}));
    Journal().clear();

    // A Ref turns false once its object is gone, so it can be asked after the Tick below. The
    // plain pointers p and rp must not be used from then on.
    Ref<GameObject> weakChild(engine->Find("C"));
    Ref<Recorder> weakRec(rp);
    engine->Destroy(p);
    EXPECT_TRUE(weakChild); // still there until the end of the frame
    engine->Tick(0.01f);
    EXPECT_FALSE(weakChild);
    EXPECT_FALSE(weakRec);
    EXPECT_EQ(weakRec.get(), nullptr);
    // Destroyed children first, each OnDisable then OnDestroy.
    Strings tail(Journal().end() - 4, Journal().end());
    // Only the last four entries are compared, so frame hooks journaled earlier in the same Tick
    // cannot disturb the check.
    EXPECT_EQ(tail, (Strings{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectsAwakeWhenFirstActivated) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "Recorder", "fields": {"label": "o"}}]}
    ]})")) << error;
    engine->Tick(0.01f);
    EXPECT_TRUE(Journal().empty());
    GameObject* off = nullptr;
    // Find does not return inactive objects, so the object is taken from the full list. Keeping
    // the last entry is enough because the scene holds just one.
    for (GameObject* g : engine->allObjects()) off = g;
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(engine->Find("Off"), nullptr); // Find sees active objects only
    off->SetActive(true);
    EXPECT_EQ(Journal(), (Strings{"o.Awake", "o.OnEnable"}));
    Journal().clear();
    engine->Tick(0.01f);
    // Activation wakes the object at once but leaves Start to the next Tick, where it comes before
    // the other hooks.
    EXPECT_EQ(Journal().front(), "o.Start");
}

TEST_F(Lifecycle, ObjectsCreatedWhileRunningStartBeforeTheirFirstUpdate) {
    ASSERT_TRUE(Load(R"({"objects": []})"));
    GameObject* g = engine->CreateObject("New");
    auto* r = g->AddComponent<Recorder>(); // wakes at once: the label is still the default
    r->label = "n";
    EXPECT_EQ(Journal(), (Strings{"r.Awake", "r.OnEnable"}));
    engine->Tick(0.005f); // no fixed step yet
    EXPECT_EQ(Journal(), (Strings{"r.Awake", "r.OnEnable", "n.Start", "n.Update", "n.LateUpdate", "n.OnGUI"}));
}

TEST_F(Lifecycle, BehavioursWithoutFrameHooksAreNotVisited) {
    const TypeInfo* idle = Registry::Get().Find("Idle");
    const TypeInfo* rec = Registry::Get().Find("Recorder");
    ASSERT_TRUE(idle && rec);
    // The hooks field is a bit mask of the frame and trigger callbacks a type overrides. Zero
    // means the engine has no per-frame reason to visit an Idle.
    EXPECT_EQ(idle->hooks, 0u);
    EXPECT_EQ(rec->hooks, uint32_t(kHookUpdate | kHookFixedUpdate | kHookLateUpdate | kHookGUI));
    // Overriding just one trigger callback has to set the trigger bit and no frame bit, which
    // shows that the mask follows from the class itself at registration.
    struct Toucher : Behaviour {
        void OnTriggerExit(Collider&) override {}
    };
    Registry::Get().Component<Toucher>("Toucher");
    EXPECT_EQ(Registry::Get().Find("Toucher")->hooks, uint32_t(kHookTrigger));
}

TEST_F(Lifecycle, MessagesReachEveryBehaviourWithThatHandler) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "P", "components": [{"type": "Recorder", "fields": {"label": "p"}},
                                      {"type": "Idle"},
                                      {"type": "Recorder", "enabled": false, "fields": {"label": "q"}}],
         "children": [{"name": "C", "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]}
    ]})")) << error;
    GameObject* p = engine->Find("P");
    Journal().clear();
    p->SendMessage("Ping");
    // SendMessage stays on the object and leaves the child "c" alone. It reaches "q" although that
    // component is disabled, and passes over Idle, which has no such handler.
    EXPECT_EQ(Journal(), (Strings{"p.Ping", "q.Ping"}));
    Journal().clear();
    p->BroadcastMessage("Say", std::string("hi"));
    // BroadcastMessage covers the object's own behaviours first and then goes down to the
    // children.
    EXPECT_EQ(Journal(), (Strings{"p.Say:hi", "q.Say:hi", "c.Say:hi"}));
    Journal().clear();
    p->SendMessage("NoSuchHandler"); // not an error
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Lifecycle, TransformsKeepWorldPoseWhenReparented) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "A", "position": [10, 0, 0], "rotation": [0, 90, 0]},
        {"name": "B", "position": [0, 0, 5]}
    ]})")) << error;
    Transform& a = engine->Find("A")->transform();
    Transform& b = engine->Find("B")->transform();
    // Yaw +90: forward turns into +X (left-handed, Y up).
    EXPECT_NEAR(a.forward().x, 1, 1e-5);
    // The same yaw turns right, which was +X, into -Z.
    EXPECT_NEAR(a.right().z, -1, 1e-5);
    // With true as the second argument the world position is kept and the local one is worked out
    // anew, so B must not move here.
    b.SetParent(&a, true);
    EXPECT_NEAR(glm::length(b.position() - Vec3(0, 0, 5)), 0, 1e-4);
    EXPECT_EQ(engine->roots().size(), 1u);
    EXPECT_EQ(b.path(), "A/B");
    a.setPosition({0, 0, 0});
    // B stood 10 to the left of A on the X axis, so moving A from x = 10 to the origin carries B
    // from x = 0 to x = -10. Its z of 5 stays.
    EXPECT_NEAR(glm::length(b.position() - Vec3(-10, 0, 5)), 0, 1e-4);
    b.SetParent(nullptr, false);
    EXPECT_EQ(engine->roots().size(), 2u);
}

TEST(EulerConvention, RoundTripsAndAppliesRollPitchYaw) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},  {{0, 90, 0}, {1, 0, 0}},  {{0, -90, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, -1, 0}}, {{-45, 0, 0}, {0, 0.7071f, 0.7071f}}, {{30, 90, 0}, {0.866f, -0.5f, 0}},
    };
    // The last case shows the order of the turns: pitch 30 first tips forward to (0, -0.5, 0.866),
    // then yaw 90 swings its z part into x, giving (0.866, -0.5, 0).
    for (auto& c : cases) {
        Quat q = EulerToQuat(c.euler);
        Vec3 f = q * axis::kForward;
        EXPECT_NEAR(glm::length(f - c.forward), 0, 1e-3) << ToString(c.euler);
        Quat back = EulerToQuat(QuatToEuler(q));
        // The round trip is compared as an angle between rotations, not as Euler triples, because
        // different triples can describe the same rotation.
        EXPECT_LT(QuatAngle(q, back), 0.05f) << ToString(c.euler);
    }
    // Roll +90 turns up into left.
    EXPECT_NEAR(glm::length(EulerToQuat({0, 0, 90}) * axis::kUp - Vec3(-1, 0, 0)), 0, 1e-5);
}

} // namespace
} // namespace ic::test

namespace ic::test {
namespace {

// Look-ups by tag follow tag changes, activation, copies and destruction, and
// answer in scene order as a walk of the whole scene does.
TEST_F(Lifecycle, TagListsFollowTagChangesActivationAndDestruction) {
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "A", "tag": "Enemy", "children": [{"name": "A1", "tag": "Enemy"}]},
      {"name": "B", "tag": "Enemy"},
      {"name": "C", "tag": "Player"},
      {"name": "D", "tag": "Enemy", "active": false}
    ]})")) << error;
    auto names = [&](const char* tag) {
        Strings out;
        for (GameObject* o : engine->FindGameObjectsWithTag(tag)) out.push_back(o->name);
        return out;
    };
    // A1 follows its parent before B, which is the scene's depth-first order. D carries the tag
    // too but is inactive and left out.
    EXPECT_EQ(names("Enemy"), (Strings{"A", "A1", "B"}));
    EXPECT_EQ(engine->FindWithTag("Player")->name, "C");
    EXPECT_EQ(engine->FindWithTag("Nobody"), nullptr);

    engine->Find("C")->tag = "Enemy"; // a tag change moves the object between the lists
    EXPECT_EQ(names("Enemy"), (Strings{"A", "A1", "B", "C"}));
    EXPECT_EQ(engine->FindWithTag("Player"), nullptr);

    engine->Find("A")->SetActive(false); // the child goes with its parent
    EXPECT_EQ(names("Enemy"), (Strings{"B", "C"}));
    GameObject* d = nullptr;
    // D cannot be reached through Find while it is inactive, but roots() lists it all the same.
    for (GameObject* r : engine->roots())
        if (r->name == "D") d = r;
    ASSERT_NE(d, nullptr);
    d->SetActive(true);
    EXPECT_EQ(names("Enemy"), (Strings{"B", "C", "D"}));

    GameObject* copy = engine->Instantiate(*engine->Find("B"));
    ASSERT_NE(copy, nullptr);
    // B, C, D and the copy make four. The object created below makes five, once its tag is set.
    EXPECT_EQ(names("Enemy").size(), 4u);
    GameObject* made = engine->CreateObject("E");
    made->tag = "Enemy";
    EXPECT_EQ(names("Enemy").size(), 5u);

    engine->Destroy(engine->Find("B"));
    engine->DestroyImmediate(copy);
    // Destroy leaves B in place until the frame ends, so a Tick is needed before the list is
    // compared; DestroyImmediate does not need one.
    engine->Tick(0.02f);
    EXPECT_EQ(names("Enemy"), (Strings{"C", "D", "E"}));
    ASSERT_TRUE(Load(R"({"objects": [{"name": "F", "tag": "Enemy"}]})")) << error; // the old scene's are gone
    EXPECT_EQ(names("Enemy"), (Strings{"F"}));
}

} // namespace
} // namespace ic::test
