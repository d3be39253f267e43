// Culling volumes in-process: which renderers the registry takes (tags, layer
// mask, "_Color"), the culling pass with its first pass at 0.5 s and the
// orthographic side camera, fade timings at speeds 2 and 5, camera cycling,
// unregistering, the 2D volumes over sprites, and what a volume without its
// camera, side camera or root does (quits with its message, stored progress
// written first; --validate reports it).
#include "tests/game/game_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/culling/ecl_culling_2d.h"
#include "game/culling/ecl_culling_sphere.h"
#include "game/culling/ecl_fade_manager.h"
#include "game/culling/ecl_registration.h"

#include <algorithm>
#include <cmath>

namespace gametest {
namespace {

using ic::Json;

// A box of the world: tag, layer and position.
Json Piece(const std::string& name, const std::string& tag, int layer, ic::Vec3 p, const std::string& type = "MeshRenderer") {
    Json o = {{"name", name}, {"tag", tag}, {"layer", layer}, {"position", {p.x, p.y, p.z}},
              {"components", Json::array({{{"type", type}}})}};
    return o;
}

// The main camera at the origin looking along +z (60 degrees, square view without a screen), its side
// camera (orthographic, 5 m half size, looking along +x) as first child, and a world of pieces.
std::string Scene(const Json& sphereFields, const Json& pieces, bool sideCamera = true) {
    Json cam = {{"name", "Cam"}, {"tag", "MainCamera"},
                {"components", Json::array({{{"type", "Camera"}, {"fields", {{"farClipPlane", 1000}}}},
                                            {{"type", "ECL_CullingSphere"}, {"fields", sphereFields}}})}};
    if (sideCamera)
        cam["children"] = Json::array({{{"name", "Side"}, {"rotation", {0, 90, 0}},
                                        {"components", Json::array({{{"type", "Camera"},
                                                                     {"fields", {{"orthographic", true},
                                                                                 {"orthographicSize", 5},
                                                                                 {"farClipPlane", 1000}}}}})}}});
    Json doc = {{"objects", Json::array({cam, {{"name", "World"}, {"children", pieces}}})}};
    return doc.dump();
}

Json Fields(Json extra = Json::object()) {
    Json f = {{"m_parentRootTransform", "World"}, {"m_tagsToCull", {"Building"}}, {"m_layerMask", {9}}};
    for (auto& [k, v] : extra.items()) f[k] = v;
    return f;
}

class Culling : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        ic::RegisterRenderTypes();
    }
    ic::Renderer* R(const std::string& path) {
        ic::GameObject* go = engine_->Find(path);
        return go ? go->GetComponent<ic::Renderer>() : nullptr;
    }
    game::ECL_FadeManager* Fade(const std::string& path) {
        ic::GameObject* go = engine_->Find(path);
        return go ? go->GetComponent<game::ECL_FadeManager>() : nullptr;
    }
    game::ECL_CullingSphere* Sphere() { return Find<game::ECL_CullingSphere>(); }
    // A new engine (a quit request cannot be taken back).
    void Fresh() {
        engine_.reset();
        engine_ = std::make_unique<ic::Engine>();
        AddGameServices(*engine_);
        engine_->AddSubsystem(std::make_unique<ic::ui::UISubsystem>(*engine_));
    }
    float Alpha(const std::string& path) { return R(path)->drawMaterial()->GetColor("_Color").a; }
    // Seconds of 1/60 s frames until `done` holds (-1 after `limit` seconds).
    template <class F> float SecondsUntil(F done, float limit = 3) {
        for (int f = 1; f <= int(limit * 60); ++f) {
            Tick();
            if (done()) return f / 60.0f;
        }
        return -1;
    }
};

TEST_F(Culling, RegistryTakesTaggedRenderersOnMaskedLayersWithColour) {
    const Json pieces = Json::array({Piece("Near", "Building", 9, {0, 0, 10}),
                                     Piece("Plain", "Untagged", 9, {0, 0, 12}),
                                     Piece("OtherLayer", "Building", 0, {0, 0, 14}),
                                     Piece("Sprite", "Building", 9, {0, 0, 16}, "SpriteRenderer"),
                                     Piece("Inactive", "Building", 9, {0, 0, 18})});
    Json withInactive = Json::parse(Scene(Fields(), pieces));
    withInactive["objects"][1]["children"][4]["active"] = false;
    Load(withInactive.dump());
    auto* s = Sphere();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsRegistered(R("World/Near")));
    EXPECT_TRUE(s->IsRegistered(R("World/Sprite"))); // the 3D sphere takes any renderer
    EXPECT_FALSE(s->IsRegistered(R("World/Plain")));
    EXPECT_FALSE(s->IsRegistered(R("World/OtherLayer")));
    EXPECT_EQ(s->registeredCount(), 2u);
    EXPECT_NE(Fade("World/Near"), nullptr);
    EXPECT_EQ(Fade("World/Plain"), nullptr);

    // Without a material there is no "_Color": never registered, never culled.
    ic::Renderer* far = R("World/OtherLayer");
    far->gameObject().layer = 9;
    far->setSharedMaterial(nullptr);
    s->RegisterObject(far);
    EXPECT_FALSE(s->IsRegistered(far));
    // Offering a registered renderer again keeps it once.
    s->RegisterObject(R("World/Near"));
    EXPECT_EQ(s->registeredCount(), 2u);
    Tick(60);
    EXPECT_TRUE(R("World/Plain")->enabled());
    EXPECT_TRUE(far->enabled());

    // An empty tag list becomes "Untagged": then the untagged one is taken and the tagged ones are not.
    Load(Scene(Fields({{"m_tagsToCull", Json::array()}}), pieces));
    EXPECT_TRUE(Sphere()->IsRegistered(R("World/Plain")));
    EXPECT_FALSE(Sphere()->IsRegistered(R("World/Near")));
    // The default mask is layer 0 only.
    Json noMask = Fields();
    noMask.erase("m_layerMask");
    Load(Scene(noMask, pieces));
    EXPECT_TRUE(Sphere()->IsRegistered(R("World/OtherLayer")));
    EXPECT_FALSE(Sphere()->IsRegistered(R("World/Near")));
}

TEST_F(Culling, PassShowsWhatIsInFrustumAndRadiusOrInTheSideCamera) {
    const Json pieces = Json::array({Piece("Near", "Building", 9, {0, 0, 10}), Piece("Far", "Building", 9, {0, 0, 100}),
                                     Piece("Behind", "Building", 9, {0, 0, -10}),
                                     Piece("Side", "Building", 9, {300, 0, 0}), Piece("High", "Building", 9, {0, 20, 40})});
    Load(Scene(Fields(), pieces));
    // Without fading every registered renderer is off until the first pass at 0.5 s.
    Tick(25); // 0.43 s
    for (const char* p : {"World/Near", "World/Far", "World/Behind", "World/Side"}) EXPECT_FALSE(R(p)->enabled()) << p;
    Tick(10); // 0.6 s
    EXPECT_TRUE(R("World/Near")->enabled());
    EXPECT_FALSE(R("World/Far")->enabled());
    EXPECT_FALSE(R("World/Behind")->enabled());
    EXPECT_TRUE(R("World/Side")->enabled()) << "inside the side camera at 300 m";
    EXPECT_FALSE(R("World/High")->enabled()) << "44 m from the camera";
    auto* s = Sphere();
    EXPECT_TRUE(s->IsRendererInCullingSphere(R("World/Near")));
    EXPECT_TRUE(s->IsRendererInCullingSphere(R("World/Side")));
    EXPECT_EQ(s->GetRenderersInCullingSphere().size(), 2u);
    ASSERT_NE(s->orthoCamera(), nullptr);
    EXPECT_EQ(&s->orthoCamera()->gameObject(), engine_->Find("Cam/Side"));

    // Raising the sphere's centre by 20 m (radius 42) brings the high one in; without the side camera
    // the far-off side piece goes.
    s->m_offsetY = 20;
    s->m_cullingRadius = 42;
    s->m_useOrthoCamera = false;
    Tick(3);
    EXPECT_TRUE(R("World/High")->enabled());
    EXPECT_FALSE(R("World/Side")->enabled());
    EXPECT_FALSE(R("World/Far")->enabled());
    s->m_cullingRadius = 30;

    // A destroyed renderer is skipped and leaves the visible list.
    s->m_offsetY = 0;
    Tick(3);
    ASSERT_TRUE(s->IsRendererInCullingSphere(R("World/Near")));
    ic::Destroy(engine_->Find("World/Near"));
    Tick(3);
    EXPECT_EQ(engine_->Find("World/Near"), nullptr);
    EXPECT_EQ(s->GetRenderersInCullingSphere().size(), 0u);
}

TEST_F(Culling, FadeOutTakesAFifthAndFadeInHalfASecondAtSpeedsTwoAndFive) {
    const Json pieces = Json::array({Piece("Far", "Building", 9, {0, 0, 100}), Piece("Near", "Building", 9, {0, 0, 10})});
    Load(Scene(Fields({{"m_enableFading", true}}), pieces), 0);
    // Registered visible with fading: the fade-in from full alpha ends in one frame.
    Tick(1);
    EXPECT_TRUE(Fade("World/Far")->isVisible);
    Tick(28); // up to the first pass
    EXPECT_TRUE(R("World/Far")->enabled());
    const float out = SecondsUntil([&] { return !R("World/Far")->enabled(); });
    // The pass at 0.5 s starts it; alpha falls by 5 a second from just above 1.
    EXPECT_NEAR(out, 0.22f, 0.06f);
    EXPECT_FALSE(Fade("World/Far")->isVisible);
    EXPECT_LE(Alpha("World/Far"), 0.0f);
    EXPECT_TRUE(Fade("World/Near")->isVisible);
    EXPECT_TRUE(R("World/Near")->enabled());
    // Only the far renderer's own material faded: the near one kept full alpha.
    EXPECT_GE(Alpha("World/Near"), 1.0f);

    // The camera comes within 30 m: the renderer is on at once and its alpha rises by 2 a second.
    engine_->Find("Cam")->transform().setPosition({0, 0, 75});
    Tick(3);
    EXPECT_TRUE(R("World/Far")->enabled());
    const float a0 = Alpha("World/Far");
    EXPECT_GT(a0, 0.0f);
    EXPECT_LT(a0, 0.3f);
    EXPECT_TRUE(R("World/Far")->drawMaterial()->effectiveBlend() == ic::BlendMode::AlphaBlend);
    const float in = SecondsUntil([&] { return Fade("World/Far")->isVisible; }) + 3 / 60.0f;
    EXPECT_NEAR(in, 0.52f, 0.06f);
    EXPECT_GE(Alpha("World/Far"), 1.0f);
    EXPECT_TRUE(R("World/Far")->drawMaterial()->effectiveBlend() == ic::BlendMode::Opaque);
}

TEST_F(Culling, DisableGameObjectSwitchesTheObjectAfterItsFadeOut) {
    const Json pieces = Json::array({Piece("Far", "Building", 9, {0, 0, 100})});
    Load(Scene(Fields({{"m_enableFading", true}, {"m_disableGameObject", true}}), pieces), 32); // past 0.5 s
    ic::GameObject* far = engine_->Find("World/Far");
    EXPECT_TRUE(far->activeSelf()) << "on until its fade-out has finished";
    Tick(30);
    EXPECT_FALSE(far->activeSelf());
    engine_->Find("Cam")->transform().setPosition({0, 0, 75});
    Tick(3);
    EXPECT_TRUE(far->activeSelf());
}

TEST_F(Culling, SwitchActiveCameraCyclesMainThenEachExtraThenMain) {
    Json doc = Json::parse(Scene(Fields({{"m_useAdditionalCameras", true}, {"m_additionalCamera", {"Extra0", "Extra1"}}}),
                                 Json::array({Piece("Near", "Building", 9, {0, 0, 10})})));
    for (int i = 0; i < 2; ++i)
        doc["objects"].push_back({{"name", "Extra" + std::to_string(i)}, {"position", {0, 0, 500.0 * (i + 1)}},
                                  {"components", Json::array({{{"type", "Camera"}}})},
                                  {"children", Json::array({{{"name", "Side"},
                                                             {"components", Json::array({{{"type", "Camera"}, {"fields", {{"orthographic", true}}}}})}}})}});
    Load(doc.dump());
    auto* s = Sphere();
    auto cam = [&](const std::string& p) { return engine_->Find(p)->GetComponent<ic::Camera>(); };
    EXPECT_EQ(s->GetActiveCameraID(), -1);
    EXPECT_EQ(s->GetActiveCamera(), cam("Cam"));
    EXPECT_FALSE(cam("Extra0")->enabled());
    EXPECT_FALSE(cam("Extra1/Side")->enabled());
    struct Step {
        int id;
        const char* active;
        const char* side;
    };
    for (const Step& st : {Step{0, "Extra0", "Extra0/Side"}, Step{1, "Extra1", "Extra1/Side"}, Step{-1, "Cam", "Cam/Side"}}) {
        SCOPED_TRACE(st.active);
        s->SwitchActiveCamera();
        EXPECT_EQ(s->GetActiveCameraID(), st.id);
        EXPECT_EQ(s->GetActiveCamera(), cam(st.active));
        EXPECT_EQ(s->orthoCamera(), cam(st.side));
        for (const char* c : {"Cam", "Extra0", "Extra1"}) EXPECT_EQ(cam(c)->enabled(), std::string(c) == st.active) << c;
    }
    // SetActiveCamera applies the current id, not its argument.
    s->SetActiveCamera(1);
    EXPECT_EQ(s->GetActiveCamera(), cam("Cam"));
    // The pass follows the active camera: 500 m away from the near piece it goes off.
    Tick(40);
    EXPECT_TRUE(R("World/Near")->enabled());
    s->SwitchActiveCamera();
    Tick(3);
    EXPECT_FALSE(R("World/Near")->enabled());

    // Without extra cameras nothing cycles and the main camera is the active one.
    Load(Scene(Fields({{"m_useAdditionalCameras", true}}), Json::array()));
    EXPECT_TRUE(LogHas("Use Additional Cameras is enabled but no additional camera was found in the list!"));
    EXPECT_FALSE(engine_->quitRequested());
}

TEST_F(Culling, UnregisteredRendererStaysInTheVisibleListAndIsNoLongerSwitched) {
    Load(Scene(Fields(), Json::array({Piece("Near", "Building", 9, {0, 0, 10})})), 40);
    auto* s = Sphere();
    ic::Renderer* near = R("World/Near");
    ASSERT_TRUE(s->IsRendererInCullingSphere(near));
    s->UnregisterObject(near);
    s->UnregisterObject(near); // twice is harmless
    EXPECT_FALSE(s->IsRegistered(near));
    EXPECT_TRUE(s->IsRendererInCullingSphere(near));
    EXPECT_EQ(s->GetRenderersInCullingSphere(), std::vector<ic::Renderer*>{near});
    engine_->Find("Cam")->transform().setPosition({0, 0, -500});
    Tick(5);
    EXPECT_TRUE(near->enabled());
}

TEST_F(Culling, MissingCameraSideCameraOrRootQuitsWithItsMessageAfterSavingProgress) {
    struct Case {
        const char* what;
        std::string scene;
        const char* message;
    };
    Json noCamera = Json::parse(Scene(Fields(), Json::array()));
    noCamera["objects"][0]["components"].erase(0);
    Json noRoot = Fields();
    noRoot.erase("m_parentRootTransform");
    const Case cases[] = {
        {"camera", noCamera.dump(), "You need to add this script to your MAIN CAMERA! \nIf you are not sure on how to set this up, pleaser refer to the manual!"},
        {"side camera", Scene(Fields(), Json::array(), false), "You need to create an orthogonal camera and make it first child of MAIN CAMERA! \nIf you are not sure on how to set this up, pleaser refer to the manual!"},
        {"root", Scene(noRoot, Json::array()), "Parent Root Transform is missing! \n This field needs a root game object from your hierarchy, e.g. _World or _Scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ic::PlayerPrefs::Store().Close();
        ASSERT_NE(ic::PlayerPrefs::Store().Open(tmp_), ic::PrefsOpenResult::NoStorage);
        ic::PlayerPrefs::SetInt("Tank1", 3);
        ic::Log::ClearLines();
        Fresh();
        // --validate refuses the scene with the same message.
        std::string err;
        EXPECT_FALSE(engine_->ValidateText(c.scene, "scenes/Culled.json", false, err));
        EXPECT_NE(err.find(std::string("scenes/Culled.json: object 'Cam': ECL_CullingSphere: ") + c.message), std::string::npos) << err;
        std::string loadErr;
        ASSERT_TRUE(engine_->LoadSceneFromText(c.scene, "Culled", loadErr)) << loadErr;
        engine_->Tick(1.0f / 60);
        EXPECT_TRUE(LogHas(c.message));
        EXPECT_TRUE(engine_->quitRequested());
        ic::Prefs onDisk;
        onDisk.Open(tmp_);
        EXPECT_EQ(onDisk.GetInt("Tank1"), 3);
    }
    std::string err;
    EXPECT_TRUE(engine_->ValidateText(Scene(Fields(), Json::array()), "scenes/Fine.json", false, err)) << err;
}

// 2D: a box on an orthographic camera and a sphere on a player object, over sprites only.
TEST_F(Culling, TwoDimensionalVolumesFadeSpritesByTheirBoxOrRadius) {
    auto sprite = [](const std::string& n, float x) { return Piece(n, "Untagged", 0, {x, 0, 0}, "SpriteRenderer"); };
    Json doc = {{"objects", Json::array({
        {{"name", "Cam"}, {"tag", "MainCamera"}, {"position", {0, 0, -10}},
         {"components", Json::array({{{"type", "Camera"}, {"fields", {{"orthographic", true}}}},
                                     {{"type", "ECL_CullingBox2D"}, {"fields", {{"m_parentRootTransform", "Sprites"}, {"m_size", 4}}}}})}},
        {{"name", "Sprites"}, {"children", Json::array({sprite("In", 2), sprite("Out", 9), Piece("Mesh", "Untagged", 0, {0, 0, 0})})}},
    })}};
    Load(doc.dump(), 2);
    auto* box = Find<game::ECL_CullingBox2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_enableFading);
    EXPECT_FLOAT_EQ(box->camera2D()->orthographicSize, 4);
    auto sr = [&](const std::string& p) { return engine_->Find(p)->GetComponent<ic::SpriteRenderer>(); };
    EXPECT_FALSE(box->IsRegistered(R("Sprites/Mesh"))) << "the 2D volumes take sprites only";
    EXPECT_TRUE(box->IsRendererInCullingBox(sr("Sprites/In")));
    EXPECT_FALSE(box->IsRendererInCullingBox(sr("Sprites/Out")));
    EXPECT_EQ(SecondsUntil([&] { return !sr("Sprites/Out")->enabled(); }) > 0, true);
    // The size is clamped to 250.
    box->m_size = 1000;
    Tick(3);
    EXPECT_FLOAT_EQ(box->camera2D()->orthographicSize, 250);
    EXPECT_TRUE(sr("Sprites/Out")->enabled());

    // A sprite made at run time under ECL_DynaCull2D joins the box and leaves it when destroyed.
    ic::GameObject* made = engine_->Instantiate(*engine_->Find("Sprites/In"), {1, 0, 0}, ic::Quat(1, 0, 0, 0));
    made->AddComponent<game::ECL_DynaCull2D>();
    EXPECT_TRUE(box->IsRegistered(made->GetComponent<ic::SpriteRenderer>()));
    ic::Renderer* madeRenderer = made->GetComponent<ic::SpriteRenderer>();
    ic::Destroy(made);
    Tick(1);
    EXPECT_EQ(box->registeredCount(), 2u);
    (void)madeRenderer;

    // The sphere on a player object: its camera is a child; the radius counts from the player.
    Json sph = {{"objects", Json::array({
        {{"name", "Player"}, {"position", {0, 0, 0}},
         {"components", Json::array({{{"type", "ECL_CullingSphere2D"}, {"fields", {{"m_parentRootTransform", "Sprites"}, {"m_cullingRadius", 5}, {"m_FOV", 500}}}}})},
         {"children", Json::array({{{"name", "View"}, {"position", {0, 0, -10}}, {"components", Json::array({{{"type", "Camera"}}})}}})}},
        {{"name", "Sprites"}, {"children", Json::array({sprite("In", 2), sprite("Out", 9)})}},
    })}};
    Load(sph.dump(), 2);
    auto* s2 = Find<game::ECL_CullingSphere2D>();
    EXPECT_FLOAT_EQ(s2->camera2D()->fieldOfView, 180);
    EXPECT_TRUE(s2->IsRendererInCullingSphere(sr("Sprites/In")));
    EXPECT_FALSE(s2->IsRendererInCullingSphere(sr("Sprites/Out")));
    Json noCam = sph;
    noCam["objects"][0].erase("children");
    Load(noCam.dump());
    EXPECT_TRUE(LogHas("You need to add this script to your 2D PLAYER/SPRITE (NOT MAIN CAMERA)! \nIf you are not sure on how to set this up, pleaser refer to the manual!"));
    EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(Culling, AutoDestroyAndUnregisterAfterTimeTakeTheirRendererOutAndRemoveTheObject) {
    Json pieces = Json::array({Piece("Temp", "Building", 9, {0, 0, 10}), Piece("Spawned", "Building", 9, {0, 0, 12})});
    pieces[0]["components"].push_back({{"type", "ECL_AutoDestroyObject"}, {"fields", {{"destroyAfterSeconds", 1}}}});
    pieces[1]["components"].push_back({{"type", "ECL_UnregisterAfterTime"}, {"fields", {{"cullingSphere3D", "Cam"}, {"spawnManager", "Spawner"}}}});
    Json doc = Json::parse(Scene(Fields(), pieces));
    // A spawner without an int "spawnMode": no volume is named, so the object is left alone.
    doc["objects"].push_back({{"name", "Spawner"}, {"components", Json::array({{{"type", "ECL_FadeManager"}}})}});
    Load(doc.dump(), 2);
    auto* s = Sphere();
    ic::Renderer* temp = R("World/Temp");
    ASSERT_TRUE(s->IsRegistered(temp));
    Tick(62);
    EXPECT_EQ(engine_->Find("World/Temp"), nullptr);
    EXPECT_EQ(s->registeredCount(), 1u);
    // Without a spawn mode the object waits out its 15 s and stays.
    Tick(15 * 60);
    EXPECT_NE(engine_->Find("World/Spawned"), nullptr);
    EXPECT_EQ(Find<game::ECL_UnregisterAfterTime>()->mode(), -1);
}

} // namespace
} // namespace gametest
