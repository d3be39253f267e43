// Render components on the engine's scene objects, with no window (pure
// headless): culling statistics, particles, terrain, settings and cameras.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain.h"

#include <gtest/gtest.h>

namespace ic {
namespace {

// Gives each test a new Engine with a headless RenderSubsystem. The fixture owns the engine
// through engine_, while render_ is a plain pointer to the subsystem handed over to it. Several
// checks go through static accessors such as Camera::main() and RenderSettings::currentSky()
// rather than through these two members.
class RenderComponents : public ::testing::Test {
protected:
    // The types are registered and the asset root is set before a test can load a scene, because
    // scene text names components by type and models by relative path. engine_ is filled before
    // the assertion, so TearDown still has an engine to shut down when Init fails and the test
    // body is skipped.
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        RegisterRenderTypes();
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        engine_ = std::make_unique<Engine>();
        RenderConfig cfg;
        cfg.window.mode = WindowMode::None;
        cfg.cullWithoutGpu = true; // the statistics tell what would be drawn
        cfg.window.width = 640;
        cfg.window.height = 480;
        // The unique_ptr is moved into the call, so render_ must not be deleted here, nor used
        // once TearDown has released the engine.
        render_ = engine_->AddSubsystem(std::make_unique<RenderSubsystem>(cfg));
        std::string err;
        ASSERT_TRUE(render_->Init(err)) << err;
    }
    // Shutdown runs while the engine still exists; reset then destroys it, ahead of the fixture's
    // other members.
    void TearDown() override {
        engine_->Shutdown();
        engine_.reset();
    }
    // Loads a scene from JSON text and keeps the message of the latest load in error_, replacing
    // the previous one on success too. Tests stream error_ into their assertions, or search it
    // when a load has to fail.
    bool Load(const std::string& text) {
        std::string err;
        bool ok = engine_->LoadSceneFromText(text, "test", err);
        error_ = err;
        return ok;
    }
    // Steps the engine by a fixed 1/60 s instead of real time, so Tick(60) is one second of game
    // time while timeScale is 1.
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Tick(1.0f / 60);
    }
    std::unique_ptr<Engine> engine_;
    RenderSubsystem* render_ = nullptr;
    std::string error_;
};

// Shared by most of the tests, whose expected numbers depend on these positions. The unrotated
// main camera at z = -10 looks along +Z, so "Behind" at z = -12 is out of its view. "Side" looks
// straight down from y = 50 and reaches 10 units either way from z = -5. Four objects count as
// submitted: Box, Ramp, Behind and Ground; the particle system does not. Adding or moving an
// object means working out the culling counts again.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "depth": 1}}]},
  {"name": "Side", "position": [0, 50, -5], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 10, "depth": -1,
                                                  "rect": [0.75, 0.75, 0.25, 0.25]}}]},
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {"type": "Directional"}}]},
  {"name": "Lamp", "position": [0, 3, 0], "components": [{"type": "Light", "fields": {"type": "Point", "range": 8}}]},
  {"name": "Box", "position": [0, 0.5, 0],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube", "color": [1, 0, 0, 1]}}]},
  {"name": "Ramp", "position": [3, 0, 0],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": "models/ramp.json", "emissionEnabled": true,
                                                       "emission": [0, 0, 1]}}]},
  {"name": "Behind", "position": [0, 0, -12], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}]},
  {"name": "Settings", "components": [{"type": "RenderSettings", "fields": {"sky": "SpaceScene2", "fog": true,
                                                                            "fogDensity": 0.02}}]},
  {"name": "Sparks", "position": [0, 1, 0],
   "components": [{"type": "ParticleSystem", "fields": {"rateOverTime": 60, "startLifetime": 10,
                                                         "bursts": [{"time": 0, "count": 5}]}}]},
  {"name": "Ground", "position": [-50, 0, -50],
   "components": [{"type": "Terrain", "fields": {"size": [100, 10, 100], "resolution": 33, "hillsAmplitude": 0.5}}]}
]})";

TEST_F(RenderComponents, SceneFieldsReachTheComponents) {
    ASSERT_TRUE(Load(kScene)) << error_;
    Tick();
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject().name, "Main Camera");
    EXPECT_EQ(Camera::allCameras().size(), 2u);
    EXPECT_EQ(Screen::width(), 640);
    EXPECT_EQ(main->pixelWidth(), 640);

    auto* ramp = engine_->Find("Ramp")->GetComponent<MeshRenderer>();
    ASSERT_NE(ramp->meshData(), nullptr);
    // The two parts come from models/ramp.json, so a change to that asset can break this check.
    EXPECT_EQ(ramp->meshData()->partCount(), 2u);
    // The emissionEnabled field arrives as a material keyword, and the emission colour as a
    // separate value, so both are checked.
    EXPECT_TRUE(ramp->sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(ramp->sharedMaterial()->emission().b, 1);
    // The bounds are in world space: with the object at x = 3 and y = 0, a minimum x of 2.5 puts
    // the mesh's left side half a unit from its origin, and its top is at y = 1.
    Bounds b = ramp->bounds();
    EXPECT_NEAR(b.min.x, 2.5f, 1e-5);
    EXPECT_NEAR(b.max.y, 1.0f, 1e-5);

    EXPECT_EQ(RenderSettings::currentSky(), "SpaceScene2");
    EXPECT_TRUE(RenderSettings::fogEnabled());
    // Read from the subsystem's environment rather than from RenderSettings, which shows that the
    // field travelled on to what the renderer uses.
    EXPECT_FLOAT_EQ(render_->environment().fog.density, 0.02f);

    Json dump;
    render_->Dump(dump);
    EXPECT_EQ(dump["render"]["sky"], "SpaceScene2");
    EXPECT_EQ(dump["render"]["window"], "none");
}

TEST_F(RenderComponents, CamerasCullAndRenderersSwitchOff) {
    ASSERT_TRUE(Load(kScene)) << error_;
    Tick();
    // The main camera sees box, ramp and terrain; the top-down side camera (z -15..5) also the sphere behind it.
    EXPECT_EQ(render_->lastStats().cameras, 2);
    EXPECT_EQ(render_->lastStats().submitted, 4);
    // Visible objects are summed over the cameras, so an object seen by both counts twice: 3 from
    // the main camera and 4 from the side camera.
    EXPECT_EQ(render_->lastStats().visible, 3 + 4);

    engine_->Find("Box")->GetComponent<MeshRenderer>()->setEnabled(false);
    engine_->Find("Side")->GetComponent<Camera>()->setEnabled(false);
    // lastStats() describes the last frame, so a change shows up there after another Tick.
    Tick();
    // Without Box, the ramp, sphere and terrain are still submitted. With the side camera off too,
    // the main camera alone counts, and it sees the ramp and the terrain but not the sphere behind
    // it.
    EXPECT_EQ(render_->lastStats().submitted, 3);
    EXPECT_EQ(render_->lastStats().visible, 2);
    engine_->Find("Ramp")->SetActive(false);
    Tick();
    // A deactivated object drops out just as a disabled renderer does, leaving the sphere and the
    // terrain.
    EXPECT_EQ(render_->lastStats().submitted, 2);
}

TEST_F(RenderComponents, OwnMaterialIsACopyForFades) {
    ASSERT_TRUE(Load(kScene)) << error_;
    auto* box = engine_->Find("Box")->GetComponent<MeshRenderer>();
    // Taken before material() is called, so that the original can be compared with the copy.
    Material* shared = box->sharedMaterial();
    Material* own = box->material();
    ASSERT_NE(own, shared);
    EXPECT_TRUE(own->HasProperty("_Color"));
    Color c = own->GetColor("_Color");
    c.a = 0.25f;
    own->SetColor("_Color", c);
    EXPECT_EQ(box->drawMaterial(), own);
    EXPECT_FLOAT_EQ(shared->GetColor("_Color").a, 1);
    // No blend mode was set: lowering the colour's alpha to 0.25 is enough to make the material
    // blend.
    EXPECT_EQ(own->effectiveBlend(), BlendMode::AlphaBlend);
    EXPECT_EQ(box->material(), own) << "the copy is made once";
}

TEST_F(RenderComponents, ParticlesFollowGameTime) {
    ASSERT_TRUE(Load(kScene)) << error_;
    auto* ps = engine_->Find("Sparks")->GetComponent<ParticleSystem>();
    // 60 ticks are one second: 60 particles from the rate plus 5 from the burst at time 0. The
    // lifetime of 10 s outlasts the whole test, so no particle expires and later counts can be
    // compared with this one.
    Tick(60);
    EXPECT_NEAR(ps->particleCount(), 65, 2) << "60 per second for 1 s plus the burst of 5";
    engine_->timeScale = 0;
    int frozen = ps->particleCount();
    Tick(30);
    EXPECT_EQ(ps->particleCount(), frozen);
    // Time has to run again before Stop is tested; at a scale of 0 the next two ticks would add
    // nothing whether or not the system had stopped.
    engine_->timeScale = 1;
    ASSERT_TRUE(CallHandler(*ps, "Stop"));
    Tick(2);
    EXPECT_FALSE(ps->isPlaying());
    ASSERT_TRUE(CallHandler(*ps, "Emit", Value(3)));
    // Checked without a Tick in between, so Emit adds its particles at once, even on a stopped
    // system.
    EXPECT_EQ(ps->particleCount(), frozen + 3) << "stopped: only the emitted ones are added";
    engine_->Find("Sparks")->SetActive(false);
    // Deactivating the object removes the live particles immediately instead of letting them live
    // out their time.
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderComponents, TerrainHeightsAndActiveTerrain) {
    ASSERT_TRUE(Load(kScene)) << error_;
    Terrain* t = Terrain::activeTerrain();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gameObject().name, "Ground");
    // The ground starts at -50 and is 100 wide, so x = 0, z = 0 is its middle. The result lies
    // within the terrain's height of 10, far below the query's own y of 100.
    float h = t->SampleHeight({0, 100, 0});
    EXPECT_GT(h, 0);
    EXPECT_LE(h, 10);
    EXPECT_FLOAT_EQ(t->SampleHeight({500, 0, 0}), 0) << "outside: the object's height";
    t->materialTemplate().SetVector("_CentrePoint", {1, 2, 3, 0});
    // The value set by property name has to come back through the typed accessor as well.
    EXPECT_EQ(t->materialTemplate().CentrePoint(), Vec4(1, 2, 3, 0));
    EXPECT_TRUE(t->materialTemplate().HasProperty("_CentrePoint"));
    t->gameObject().SetActive(false);
    // Ground is the scene's one terrain, so nothing can take its place and the result is null.
    EXPECT_EQ(Terrain::activeTerrain(), nullptr);
}

TEST_F(RenderComponents, SkySwitcherAndUnknownNames) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Sky", "components": [
        {"type": "SkySwitcher", "fields": {"firstSceneIndex": 3}}]}]})"))
        << error_;
    Tick();
    auto* sw = engine_->Find("Sky")->GetComponent<SkySwitcher>();
    // The index counts from zero and the names from one, so index 3 selects "SpaceScene4".
    EXPECT_EQ(RenderSettings::currentSky(), "SpaceScene4");
    ASSERT_TRUE(CallHandler(*sw, "SwitchTo", Value("SpaceScene1")));
    EXPECT_EQ(RenderSettings::currentSky(), "SpaceScene1");
    // The preset is looked up rather than written out as numbers, so retuning its colours does not
    // break the test.
    SkySettings expected;
    SkyPresets::Find("SpaceScene1", expected);
    EXPECT_EQ(render_->environment().sky.top, expected.top);
    sw->SwitchTo("NoSuchSky");
    // An unknown name, like the index 9 below, leaves the current sky as it was.
    EXPECT_EQ(RenderSettings::currentSky(), "SpaceScene1");
    sw->SwitchToIndex(9);
    EXPECT_EQ(RenderSettings::currentSky(), "SpaceScene1");
    // A new scene starts from the default environment.
    ASSERT_TRUE(Load(R"({"objects": []})")) << error_;
    EXPECT_EQ(RenderSettings::currentSky(), "Default");
}

// Bad data has two outcomes: an invalid enum value or a missing texture makes the load fail, while
// a missing model still gives a loaded scene. A failed load does not stop the same engine from
// loading again.
TEST_F(RenderComponents, BadFieldsAreReportedWithObjectAndField) {
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Cam", "components": [
        {"type": "Camera", "fields": {"clearFlags": "Rainbow"}}]}]})"));
    EXPECT_NE(error_.find("Cam"), std::string::npos) << error_;
    EXPECT_NE(error_.find("clearFlags"), std::string::npos) << error_;
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Box", "components": [
        {"type": "MeshRenderer", "fields": {"texture": "textures/missing.png"}}]}]})"));
    EXPECT_NE(error_.find("missing texture"), std::string::npos) << error_;
    // An unknown model only logs: the renderer draws nothing.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Box", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "models/nothing.json"}}]}]})"))
        << error_;
    EXPECT_EQ(engine_->Find("Box")->GetComponent<MeshRenderer>()->meshData(), nullptr);
    Tick();
    // The renderer component exists and is enabled, but without mesh data it is not even
    // submitted.
    EXPECT_EQ(render_->lastStats().submitted, 0);
}

} // namespace
} // namespace ic

namespace ic {
namespace {

// The sample scene loads, and every part of it reaches the renderer's culling
// (no window here: SceneRenderSubsystem.SampleSceneLoadsAndDraws draws it).
TEST_F(RenderComponents, SampleSceneLoadsAndEveryPartReachesTheRenderer) {
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow("scenes/RenderSample.json", err)) << err;
    // Half a second of game time, which gives Smoke time to emit the particles counted below.
    Tick(30);
    EXPECT_EQ(render_->lastStats().cameras, 2);
    EXPECT_EQ(render_->lastStats().submitted, 7); // six renderers and the terrain
    // A lower bound, since the sum over both cameras depends on how far their views overlap.
    EXPECT_GE(render_->lastStats().visible, 7);
    EXPECT_EQ(RenderSettings::currentSky(), "Dusk");
    EXPECT_GT(engine_->Find("Smoke")->GetComponent<ParticleSystem>()->particleCount(), 10);
}

} // namespace
} // namespace ic
