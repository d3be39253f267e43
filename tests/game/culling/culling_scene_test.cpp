// The culling sphere in a shipped city level, played headless: after PLAY the
// robot walks back from the city ahead (the stick pulled back) for 12 s and
// then forward again for 12 s; a far building that stood in view fades out once the camera is more
// than the sphere's radius from it and fades back in on the way back. The
// player, enemies and the HUD never carry a fade manager.
#include "tests/game/frontend/headless_game.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <cmath>
#include <set>
#include <string>

namespace gametest {
namespace {

constexpr double kDt = 0.05;
constexpr int kPlay = 14;   // the game froze behind the play button at 0.5 s (frame 10)
constexpr int kAway = 15;   // from here the robot walks towards the camera, away from the city ahead
constexpr int kTurn = 255;  // 12 s (about 16 m) later it walks back
constexpr int kStop = 495;  // and stops where it started
constexpr float kRadius = 150; // the sphere's radius in the level (tools/city_culling.py)
constexpr const char* kCamera = "PlayerRig/CameraRig/Pivot/MainCamera";

struct Piece {
    std::string path;
    bool drawn = false;   // renderer on and its fade manager visible
    float distance = 0;   // from the main camera to the piece's box
};

class CullingScene : public HeadlessGame {
  protected:
    GameRun Run(int frames) {
        Json script = Json::array({ClickAt(kPlay, "Canvas/PlayPanel/Play"),
                                   {{"frame", kAway}, {"axis", {{"Vertical", -1}}}},
                                   {{"frame", kTurn}, {"axis", {{"Vertical", 1}}}},
                                   {{"frame", kStop}, {"axis", {{"Vertical", 0}}}}});
        GameRun r = Play("--scene GamePlay --dt " + std::to_string(kDt) + " --frames " + std::to_string(frames), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    // The size of each building of the day city, from its environment template.
    static std::map<std::string, std::vector<float>> BuildingSizes() {
        std::map<std::string, std::vector<float>> out;
        std::ifstream in(IC_SOURCE_DIR "/assets/templates/environments/env0_DayCity.json");
        const Json env = Json::parse(in, nullptr, false);
        if (env.is_discarded()) return out;
        for (const auto& o : env["children"])
            if (o.value("tag", "") == "Building") out[o["name"]] = o["scale"].get<std::vector<float>>();
        return out;
    }
    // Every building of the city with its state and its distance from the camera.
    static std::map<std::string, Piece> Buildings(const GameRun& r) {
        static const auto sizes = BuildingSizes();
        std::map<std::string, Piece> out;
        const std::vector<float> cam = r.Position(kCamera);
        if (cam.size() != 3) return out;
        for (const auto& o : r.dump["objects"]) {
            if (o["tag"] != "Building") continue;
            Piece p;
            p.path = o["path"];
            bool on = false, visible = false;
            for (const auto& c : o["components"]) {
                if (c["type"] == "MeshRenderer") on = c["enabled"].get<bool>();
                if (c["type"] == "ECL_FadeManager") visible = c["fields"]["isVisible"].get<bool>();
            }
            p.drawn = on && visible;
            // Buildings are unrotated boxes: position is the centre, scale the size.
            const auto pos = o["position"].get<std::vector<float>>();
            const auto it = sizes.find(o["name"].get<std::string>());
            if (it == sizes.end()) continue;
            const auto& size = it->second;
            float d2 = 0;
            for (int i = 0; i < 3; ++i) {
                const float lo = pos[i] - size[i] / 2, hi = pos[i] + size[i] / 2;
                const float d = cam[i] < lo ? lo - cam[i] : cam[i] > hi ? cam[i] - hi : 0;
                d2 += d * d;
            }
            p.distance = std::sqrt(d2);
            out[p.path] = p;
        }
        return out;
    }
};

TEST_F(CullingScene, FarBuildingFadesOutAndBackInAsTheRobotWalksAwayAndBack) {
    Seed({{"Enviroment", 0}}); // the day city
    const GameRun start = Run(kAway + 4);
    const GameRun away = Run(kTurn + 6);
    const GameRun back = Run(kStop + 16);
    const auto s = Buildings(start), a = Buildings(away), b = Buildings(back);
    ASSERT_GT(s.size(), 30u) << "the city's buildings carry the culling tag";

    int faded = 0;
    for (const auto& [path, p] : s) {
        if (!p.drawn || p.distance < kRadius - 30) continue; // a far building in view at the start
        const Piece& pa = a.at(path);
        const Piece& pb = b.at(path);
        if (pa.drawn || pb.distance >= kRadius) continue;
        SCOPED_TRACE(path);
        EXPECT_GT(pa.distance, kRadius) << "hidden by its distance";
        EXPECT_TRUE(pb.drawn) << "back in once the camera came near again";
        if (pb.drawn) ++faded;
    }
    EXPECT_GT(faded, 0) << "no far building faded out and back in";
    // The camera got farther from the city and came back near where it started.
    const auto c0 = start.Position(kCamera), c1 = away.Position(kCamera), c2 = back.Position(kCamera);
    EXPECT_GT(ictest::Distance(c0, c1), 8.0f);
    EXPECT_LT(ictest::Distance(c0, c2), ictest::Distance(c0, c1) / 2);

    // Only the city's tagged pieces are culled: nothing of the player, the enemies or the HUD.
    std::set<std::string> tags;
    for (const auto& o : back.dump["objects"])
        for (const auto& c : o["components"])
            if (c["type"] == "ECL_FadeManager") {
                tags.insert(o["tag"].get<std::string>());
                const std::string path = o["path"];
                EXPECT_EQ(path.rfind("DayCity/", 0), 0u) << path;
            }
    EXPECT_EQ(tags, (std::set<std::string>{"Building", "Roof", "Scenery"}));
    // The side camera draws nothing on the screen.
    EXPECT_NE(back.Object(std::string(kCamera) + "/CullingSideCamera"), nullptr);
}

} // namespace
} // namespace gametest
