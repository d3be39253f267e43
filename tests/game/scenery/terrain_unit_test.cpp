// The open-terrain behaviours in small scenes: ApplyShaderTerrain hands the
// main camera's position to the terrain shader every frame, and TerrainRand
// scatters a template over the terrain's heights at start-up.
#include "engine/physics/physics.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/terrain.h"
#include "game/scenery/apply_shader_terrain.h"
#include "game/scenery/terrain_rand.h"
#include "tests/game/game_fixture.h"

#include <cmath>
#include <set>

namespace gametest {
namespace {

// Base fixture for the tests below, which load small JSON scenes and inspect the objects those
// scenes produce.
class TerrainFixture : public GameFixture {
  protected:
    // The base set-up runs first. The physics and render component types are then registered
    // before a test loads a scene that names them.
    void SetUp() override {
        GameFixture::SetUp();
        ic::RegisterPhysicsTypes();
        ic::RegisterRenderTypes();
    }
    // Collects the direct children of the named scatter object. A scatter that does not exist
    // gives an empty list, just like one that placed nothing, so an empty result alone does not
    // tell the two apart.
    std::vector<ic::GameObject*> Copies(const std::string& scatterName) {
        std::vector<ic::GameObject*> out;
        ic::GameObject* s = ic::Find(scatterName);
        if (!s) return out;
        for (ic::Transform* c : s->transform().children()) out.push_back(&c->gameObject());
        return out;
    }
};

// A hilly 200 m terrain with its corner at (-100, 2, -100).
std::string TerrainScene(const std::string& extraObjects, const std::string& terrainChildren = "") {
    // With the corner at -100 and a size of 200, the terrain covers -100 to 100 in x and z,
    // centred on the world origin. terrainChildren goes inside the child array and needs no
    // leading comma, while extraObjects follows the ground object and must begin with one.
    return R"({"objects": [
      {"name": "Ground", "position": [-100, 2, -100], "components": [
        {"type": "Terrain", "fields": {"size": [200, 30, 200], "resolution": 65, "hillsSeed": 3,
                                       "hillsAmplitude": 0.8, "hillsFeatureSize": 35}},
        {"type": "ApplyShaderTerrain"}],
       "children": [)" + terrainChildren + R"(]})" + extraObjects + "]}";
}

// Two cameras are in the scene and only Eye carries the MainCamera tag, so the checks also show
// that the tag decides which one is followed.
TEST_F(TerrainFixture, ApplyShaderTerrainCopiesTheMainCameraIntoTheCentrePointEveryFrame) {
    Load(TerrainScene(R"(, {"name": "Eye", "tag": "MainCamera", "position": [12, 7, -30],
                         "components": [{"type": "Camera"}]},
                        {"name": "Other", "position": [90, 1, 90], "components": [{"type": "Camera"}]})"),
         0);
    ic::Terrain* terrain = Find<ic::Terrain>();
    ASSERT_NE(terrain, nullptr);
    // Whatever the material held before, w is 0 once the behaviour has run.
    terrain->materialTemplate().SetVector("_CentrePoint", ic::Vec4(1, 2, 3, 9));
    Tick();
    auto* apply = Find<game::ApplyShaderTerrain>();
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->DistanceStartFrom.get(), ic::Find("Eye"));
    EXPECT_EQ(apply->loTerrain.get(), terrain);
    EXPECT_EQ(terrain->materialTemplate().GetVector("_CentrePoint"), ic::Vec4(12, 7, -30, 0));
    EXPECT_EQ(apply->center, ic::Vec4(12, 7, -30, 0));
    // The camera moves: the next frame follows it, and the frame after that again.
    ic::Find("Eye")->transform().setPosition({-40, 3.5f, 61});
    Tick();
    EXPECT_EQ(terrain->materialTemplate().CentrePoint(), ic::Vec4(-40, 3.5f, 61, 0));
    // A second move tells a copy made every frame from one that stops after the first change.
    ic::Find("Eye")->transform().setPosition({5, 5, 5});
    Tick();
    EXPECT_EQ(terrain->materialTemplate().CentrePoint(), ic::Vec4(5, 5, 5, 0));
}

// The preset 1, 2, 3 must survive three frames. Writing a zero vector when no camera is found
// would fail here.
TEST_F(TerrainFixture, ApplyShaderTerrainWithoutACameraLeavesTheCentreAlone) {
    Load(TerrainScene(""), 0);
    ic::Terrain* terrain = Find<ic::Terrain>();
    terrain->materialTemplate().SetVector("_CentrePoint", ic::Vec4(1, 2, 3, 0));
    Tick(3);
    EXPECT_EQ(terrain->materialTemplate().CentrePoint(), ic::Vec4(1, 2, 3, 0));
}

// The position is relative to the terrain: 100 added to the corner's -100 gives 0 in x and z, and
// the height becomes 2. The fields text is pasted after a comma, so it must hold at least one
// field and no trailing comma.
std::string Scatter(const std::string& name, const std::string& fields) {
    return R"({"name": ")" + name + R"(", "position": [100, 0, 100], "components": [{"type": "TerrainRand", "fields": {
        "prefab": "templates/terrain/desert_rock.json", )" + fields + "}}]}";
}

TEST_F(TerrainFixture, TerrainRandStandsEveryCopyOnTheTerrainOutsideTheClearAreaAndOnGentleGround) {
    // The scatter sits at the terrain's middle (0, 2, 0): its clear rectangle is round the world origin.
    Load(TerrainScene("", Scatter("Rocks", R"("count": 80, "randomRotationY": 180, "scaleRange": [0.5, 2],
                                             "maxSlope": 20, "keepClear": [30, 45], "seed": 11)")));
    ic::Terrain* terrain = Find<ic::Terrain>();
    const auto copies = Copies("Rocks");
    // Stops here on a wrong count, because the loop below would pass without checking anything on
    // an empty list.
    ASSERT_EQ(copies.size(), 80u);
    std::set<int> headings;
    for (ic::GameObject* c : copies) {
        const ic::Vec3 p = c->transform().position();
        EXPECT_GE(p.x, -100.0f);
        EXPECT_LE(p.x, 100.0f);
        EXPECT_GE(p.z, -100.0f);
        EXPECT_LE(p.z, 100.0f);
        EXPECT_NEAR(p.y, terrain->SampleHeight(p), 1e-3f) << c->name;
        EXPECT_GT(p.y, 2.0f) << "the hills lift the copies above the terrain's corner height";
        // A copy is inside the clear rectangle only when both coordinates are. One at x 10, z 50
        // is allowed, since 50 lies beyond 45.
        EXPECT_FALSE(std::abs(p.x) < 30 && std::abs(p.z) < 45) << p.x << ", " << p.z;
        // The y part of a unit normal is the cosine of the slope, so gentler ground gives a larger
        // value. The 20 degree limit means at least about 0.94.
        EXPECT_GE(terrain->GetNormal(p).y, std::cos(glm::radians(20.0f)) - 1e-4f);
        // Upright (no tilt asked), turned about Y, scaled within the range.
        EXPECT_NEAR(c->transform().up().y, 1.0f, 1e-4f);
        // Sorts headings into 45 degree sectors, eight to a full turn: 100 degrees falls in sector
        // 2 and -100 in sector -3. Turning to one side only would fill about half of them, short
        // of the six required below.
        headings.insert(int(std::floor(ic::QuatToEuler(c->transform().rotation()).y / 45)));
        const float s = c->transform().localScale().x;
        EXPECT_GE(s, 0.5f);
        EXPECT_LE(s, 2.0f);
        EXPECT_FLOAT_EQ(c->transform().localScale().y, s);
    }
    EXPECT_GE(headings.size(), 6u) << "headings spread over the whole turn";
}

// Each call loads the scene anew, so equal positions must come from the seed and not from copies
// left standing. Only positions are compared, not the random tilts.
TEST_F(TerrainFixture, TerrainRandRepeatsItsScatterForTheSameSeed) {
    auto positions = [&](int seed) {
        Load(TerrainScene("", Scatter("Rocks", R"("count": 12, "randomRotationX": 10, "randomRotationZ": 10, "seed": )" +
                                                   std::to_string(seed))));
        std::vector<ic::Vec3> out;
        for (ic::GameObject* c : Copies("Rocks")) out.push_back(c->transform().position());
        return out;
    };
    const auto a = positions(5), b = positions(5), c = positions(6);
    // Two empty lists would also compare equal, so the count is settled first.
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// A null log means that only the number of copies is checked for that case. The 150 by 150
// rectangle reaches past the terrain's edge at 100, which leaves no allowed spot.
TEST_F(TerrainFixture, TerrainRandPlacesWhatFitsAndSaysSo) {
    struct Case {
        const char* fields;
        int placed;
        const char* log;
    } cases[] = {
        // Clear rectangle over the whole terrain: nothing fits.
        {R"("count": 10, "keepClear": [150, 150], "seed": 1)", 0, "0 of 10 copies placed"},
        {R"("count": 0, "seed": 1)", 0, nullptr},
        // The default count of 1000 on the open terrain.
        {R"("seed": 2)", 1000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Clearing first ties a matching line to this case's own load.
        ic::Log::ClearLines();
        Load(TerrainScene("", Scatter("Rocks", c.fields)));
        EXPECT_EQ(int(Copies("Rocks").size()), c.placed);
        if (c.log) {
            EXPECT_TRUE(LogHas(c.log));
        }
    }
}

TEST_F(TerrainFixture, TerrainRandWithoutTerrainOrTemplateWarnsAndPlacesNothing) {
    Load(R"({"objects": [{"name": "Rocks", "components": [{"type": "TerrainRand", "fields": {
        "prefab": "templates/terrain/desert_rock.json", "count": 5}}]}]})");
    EXPECT_TRUE(LogHas("TerrainRand on 'Rocks': no terrain to scatter on"));
    EXPECT_TRUE(Copies("Rocks").empty());
    // This scene has a terrain but names no prefab, the reverse of the first one. It is written
    // out by hand because Scatter always supplies a template.
    Load(TerrainScene("", R"({"name": "Empty", "components": [{"type": "TerrainRand", "fields": {"count": 5}}]})"));
    EXPECT_TRUE(LogHas("no template to scatter"));
    EXPECT_TRUE(Copies("Empty").empty());
}

} // namespace
} // namespace gametest
