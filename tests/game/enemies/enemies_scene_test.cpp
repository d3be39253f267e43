// The enemies of the shipped levels, played headless at 20 frames per second from
// the level buttons and the free-battle button, as a player reaches them: robots
// that go for a player who stands still, patrols that walk their circuit facing
// their way, and free battle's spawners that keep the enemies coming.
#include "tests/game/frontend/headless_game.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace gametest {
namespace {

// At 20 frames per second a level button pressed at frame 2 loads the gameplay
// scene ten seconds later, and it freezes behind its play button half a second
// after that.
constexpr int kButton = 2;
constexpr int kPlay = 218;
constexpr int kFps = 20;

struct Placed {
    std::string path;
    std::vector<float> position;
};

// The enemies a level's first step places, as the shipped scene holds them (one file behind
// both gameplay scene names).
std::vector<Placed> PlacedEnemies(int content) {
    std::ifstream in(std::string(IC_SOURCE_DIR) + "/assets/scenes/GamePlay.json");
    const Json scene = Json::parse(in, nullptr, false);
    std::vector<Placed> out;
    for (auto& top : scene["objects"]) {
        if (top["name"] != "Levels") continue;
        for (auto& level : top["children"]) {
            if (level["name"] != "Level" + std::to_string(content)) continue;
            for (auto& step : level["children"]) {
                if (step["name"] != "Step0") continue;
                for (auto& e : step["children"])
                    if (e.value("template", "").find("templates/enemies/") == 0 &&
                        e["template"] != "templates/enemies/enemy_jet.json")
                        out.push_back({"Levels/Level" + std::to_string(content) + "/Step0/" + e["name"].get<std::string>(),
                                       e["position"].get<std::vector<float>>()});
            }
        }
    }
    return out;
}

double Yaw(const GameRun& r, const std::string& path) {
    const Json* o = r.Object(path);
    return o ? (*o)["rotation"][1].get<double>() : NAN;
}

// Degrees between the object's facing (yaw) and the level direction (dx, dz).
double OffCourse(double yawDegrees, double dx, double dz) {
    const double heading = std::atan2(dx, dz) * 180 / M_PI;
    double off = std::fmod(std::fabs(heading - yawDegrees), 360.0);
    return off > 180 ? 360 - off : off;
}

class EnemyLevels : public HeadlessGame {
  protected:
    // Level `content` of group 1 from its button, played `seconds` after the play button.
    GameRun Mission(int content, double seconds, Json more = Json::array()) {
        Seed({{"Tank1", 10}});
        Json script = Json::array({ClickAt(kButton, "Canvas/LevelPanel/Level" + std::to_string(content + 1)),
                                   ClickAt(kPlay, "Canvas/PlayPanel/Play")});
        for (auto& e : more) script.push_back(e);
        return Played("LevelSelection1", seconds, script);
    }
    // Free battle from the mode screen.
    GameRun FreeBattle(double seconds, Json more = Json::array()) {
        Json script = Json::array({ClickAt(kButton, "Canvas/FreeBattle"), ClickAt(kPlay, "Canvas/PlayPanel/Play")});
        for (auto& e : more) script.push_back(e);
        return Played("ModeSelection", seconds, script);
    }
    static int AfterPlay(double seconds) { return kPlay + int(std::lround(seconds * kFps)); }
    static std::string Health(const GameRun& r) {
        Json f = r.Fields("HUDCanvas/HUD/Health/Value", "Text");
        return f.is_null() ? "<no health readout>" : f["text"].get<std::string>();
    }

  private:
    GameRun Played(const std::string& scene, double seconds, const Json& script) {
        GameRun r = Play("--scene " + scene + " --dt 0.05 --frames " + std::to_string(AfterPlay(seconds)), script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
};

// Every level with robots on foot: stand still after play, and they come and shoot.
TEST_F(EnemyLevels, RobotsOfEveryLevelGoForAPlayerWhoStandsStill) {
    struct Case {
        int content;
        double seconds; // of play: the intro, then the robots' approach
    };
    const Case cases[] = {{0, 10}, {1, 12}, {2, 12}, {4, 8}, {5, 10}, {8, 12}, {9, 12}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("content " + std::to_string(c.content));
        GameRun r = c.content == 10 ? FreeBattle(c.seconds) : Mission(c.content, c.seconds);
        ASSERT_TRUE(r.Active("Levels/Level" + std::to_string(c.content))) << r.Scene();
        EXPECT_LT(std::stoi(Health(r)), 4000) << "nobody shot the player";
        const std::vector<Placed> placed = PlacedEnemies(c.content);
        ASSERT_FALSE(placed.empty());
        int moved = 0, shown = 0;
        for (const Placed& p : placed) {
            if (!r.Active(p.path)) continue;
            ++shown;
            moved += ictest::Distance(r.Position(p.path), p.position) > 2.0f;
        }
        EXPECT_EQ(shown, int(placed.size())) << "every robot of the step is out";
        EXPECT_GT(moved, 0) << "no robot walked";
    }
}

// The reactor level (content 1): the mech wanders where its dice send it, so over a
// handful of seeds it must start far enough from the fail volume in front of the
// reactor that a player who has not reached it yet has not already lost.
TEST_F(EnemyLevels, TheReactorsMechStartsFarFromItsFailVolumeWhateverTheSeed) {
    Seed({{"Tank1", 10}});
    const Json script = Json::array({ClickAt(kButton, "Canvas/LevelPanel/Level2"), ClickAt(kPlay, "Canvas/PlayPanel/Play")});
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The intro (3 s) and 15 s of play.
        GameRun r = Play("--scene LevelSelection1 --dt 0.05 --seed " + std::to_string(seed) + " --frames " +
                             std::to_string(AfterPlay(18)), script);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_TRUE(r.Active("Levels/Level1/EnemyMech")) << r.Scene();
        EXPECT_EQ(r.CountLog("EnemyMech"), 0) << "the mech entered the fail volume";
        EXPECT_FALSE(r.Active("Canvas/FailedPanel"));
        const auto mech = r.Position("Levels/Level1/EnemyMech");
        EXPECT_GT(ictest::Distance(mech, {0, 0, 38}), 15.0f) << "the mech is at the reactor";
    }
}

// Level 8 (group 1, level 9): while the player stands at the spawn point, more than
// 100 m away, hunters walk the waypoint circuit with their agents and guards walk it
// in the Patrol state of their controllers; all of them face the way they walk.
TEST_F(EnemyLevels, PatrolsWalkTheirCircuitFacingTheirWay) {
    const std::string step = "Levels/Level8/Step0/";
    const char* const hunters[] = {"Patroller1", "Patroller2", "Patroller3"};
    const char* const guards[] = {"Sentry1", "Sentry2"};
    std::map<double, GameRun> at;
    for (double t : {6.0, 8.0, 8.15, 9.0, 10.0, 12.0, 13.0}) at.emplace(t, Mission(8, t));

    // Distance from the circuit (-30..30 x 50..80) and which side is nearest.
    auto side = [](const std::vector<float>& p) {
        const double d[4] = {std::fabs(p[2] - 50), std::fabs(p[0] - 30), std::fabs(p[2] - 80), std::fabs(p[0] + 30)};
        int k = 0;
        for (int i = 1; i < 4; ++i) k = d[i] < d[k] ? i : k;
        const bool along = k % 2 == 0 ? std::fabs(p[0]) <= 31 : p[2] >= 49 && p[2] <= 81;
        return std::make_pair(along ? d[k] : 1e9, k);
    };
    auto facesItsWay = [&](const std::string& who, double t0, double t1, float least) {
        const auto a = at.at(t0).Position(step + who), b = at.at(t1).Position(step + who);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        const double dx = b[0] - a[0], dz = b[2] - a[2];
        EXPECT_GT(std::hypot(dx, dz), least) << who << " stands";
        EXPECT_LT(OffCourse(Yaw(at.at(t1), step + who), dx, dz), 20) << who << " walks sideways";
    };

    for (const char* g : guards) {
        SCOPED_TRACE(g);
        std::set<int> sides;
        for (auto& [t, r] : at) {
            EXPECT_EQ(r.State(step + g), "Patrol") << t;
            if (t < 8) continue; // by then on the circuit
            auto [off, k] = side(r.Position(step + g));
            EXPECT_LT(off, 1.5) << "off the circuit at " << t;
            sides.insert(k);
        }
        EXPECT_GE(sides.size(), 3u) << "does not go round";
        facesItsWay(g, 8.0, 8.15, 2.0f); // 20 m/s
    }
    for (const char* h : hunters) {
        SCOPED_TRACE(h);
        for (auto& [t, r] : at) EXPECT_EQ(r.State(step + h), "Walk") << t;
        facesItsWay(h, 8.0, 9.0, 2.5f); // 4 m/s
        auto [off, k] = side(at.at(12.0).Position(step + h));
        EXPECT_LT(off, 2.0) << "off the circuit";
    }
    EXPECT_EQ(Health(at.at(6.0)), "4000"); // the robots nearer the spawn point are still on their way
}

// The level's navigation mesh is keyed by its static geometry alone: a second run of
// the gameplay level with another seed, and a first frame long enough for a physics
// step (which switches the hammer in the robot's hand off), loads the mesh the first
// run built instead of building its own.
TEST_F(HeadlessGame, GameplayLevelLoadsItsNavigationMeshFromTheCacheOnTheNextRun) {
    const GameRun first = ictest::RunGame(
        {"--data-dir", data().string(), "--scene", "GamePlay", "--frames", "2", "--seed", "1", "--dt", "0.01"}, dir_, 0);
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(first.CountLog("navigation: scene 'GamePlay'"), 1) << first.output;
    EXPECT_EQ(first.CountLog("polygons from the cache"), 0);
    const GameRun second = ictest::RunGame(
        {"--data-dir", data().string(), "--scene", "GamePlay", "--frames", "2", "--seed", "9", "--dt", "0.05"}, dir_, 1);
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(second.CountLog("navigation: scene 'GamePlay'"), 1) << second.output;
    EXPECT_EQ(second.CountLog("polygons from the cache"), 1) << second.output;
    int files = 0;
    for (const auto& e : fs::directory_iterator(data() / "navcache")) files += e.path().extension() == ".bin";
    EXPECT_EQ(files, 1);
}

// Free battle: the six placed hunters and the first champion fall at once (a call
// stands in for the fight); the spawners bring hunters around a point and around the
// player and wanderers onto the ground, and the champions follow one another.
TEST_F(EnemyLevels, FreeBattleKeepsTheEnemiesComingAfterThePlacedOnesFall) {
    auto kill = [](double at, const std::string& path) {
        return Json{{"frame", AfterPlay(at)},
                    {"call", {{"object", path}, {"component", "DamageManager"}, {"handler", "Dead"}}}};
    };
    Json script = Json::array({kill(12, "Levels/Level10/Champions/Champion2")});
    for (int i = 1; i <= 6; ++i) script.push_back(kill(3.5, "Levels/Level10/Step0/Robot" + std::to_string(i)));
    script.push_back(kill(3.5, "Levels/Level10/Champions/Champion1"));

    struct Seen {
        int hunters = 0, wanderers = 0, offGround = 0, outside = 0;
    };
    auto spawned = [](const GameRun& r) {
        Seen s;
        for (auto& o : r.dump["objects"]) {
            const std::string path = o["path"];
            if (o["tag"] != "Enemy" || !o["active"].get<bool>() || path.rfind("Levels/", 0) == 0) continue;
            bool shot = false;
            for (auto& c : o["components"]) shot |= c["type"] == "Projectile";
            if (shot) continue;
            s.hunters += path == "HuntingRobot";
            s.wanderers += path == "Wanderer";
            s.offGround += std::fabs(o["position"][1].get<double>()) > 0.3;
            s.outside += std::fabs(o["position"][0].get<double>()) > 45 || std::fabs(o["position"][2].get<double>()) > 70;
        }
        return s;
    };

    GameRun cleared = FreeBattle(4, script);
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(cleared.Active("Levels/Level10/Step0/Robot" + std::to_string(i)));
    EXPECT_EQ(cleared.Object("Levels/Level10/Champions/Champion1"), nullptr);
    EXPECT_TRUE(cleared.Active("Levels/Level10/Champions/Champion2"));
    EXPECT_FALSE(cleared.Active("Levels/Level10/Champions/Champion3"));

    GameRun later = FreeBattle(22, script);
    const Seen s = spawned(later);
    EXPECT_GE(s.hunters, 4);
    EXPECT_GE(s.wanderers, 1);
    EXPECT_EQ(s.offGround, 0) << "spawns stand on the ground";
    EXPECT_EQ(s.outside, 0) << "spawns come in the arena";
    EXPECT_LT(std::stoi(Health(later)), std::stoi(Health(cleared)) - 200) << "the newcomers attack";
    EXPECT_EQ(later.Object("Levels/Level10/Champions/Champion2"), nullptr);
    EXPECT_TRUE(later.Active("Levels/Level10/Champions/Champion3"));
}

} // namespace
} // namespace gametest
