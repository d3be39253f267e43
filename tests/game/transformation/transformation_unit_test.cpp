// In-process cases the dump cannot show: the order of the steps inside the
// final call of each direction, a model whose clip lacks its final event, a
// game manager without a model, the wheel spin table and the minimap's stored
// height. Scenes are built from JSON text and ticked at 1/60 s.
#include "engine/animation/animation_subsystem.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/render_subsystem.h"
#include "engine/ui/ui.h"
#include "game/core/global_scripts.h"
#include "game/player/tire_rotation.h"
#include "game/player/transformation.h"
#include "packages/minimap/minimap_canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace game {
// Declared by hand, so the name and the empty parameter list must match the definition or the test
// does not link.
void RegisterTransformationTypes();
}

namespace {

using namespace ic;
using game::GlobalScripts;

// Both probes write to this one list. It outlives each test, so SetUp clears it, and a test clears
// it again before each action whose steps it compares.
std::vector<std::string>& Steps() {
    static std::vector<std::string> s;
    return s;
}
// Read at the moment of the call, so an expected text also fixes when the flags changed. "Model
// hidden bike=0 robot=1" followed by "hud bike bike=1 robot=0" puts the change between those two
// steps.
std::string Flags() {
    return std::string(" bike=") + (GlobalScripts::bike ? "1" : "0") + " robot=" + (GlobalScripts::robot ? "1" : "0");
}

// Notes when its object is shown or hidden, with the global flags of that moment.
struct OrderProbe : Behaviour {
    void OnEnable() override { Steps().push_back(gameObject().name + " shown" + Flags()); }
    void OnDisable() override { Steps().push_back(gameObject().name + " hidden" + Flags()); }
};
// Stands in for the HUD: notes which body it was switched to.
struct HudProbe : Behaviour {
    // Both methods are reached by name, through the handlers that SetUp registers. The strings
    // there must keep this spelling.
    void Changeintobike() { Steps().push_back("hud bike" + Flags()); }
    void Changeintorobot() { Steps().push_back("hud robot" + Flags()); }
};

// Each test gets its own engine, but the asset root, the asset cache, the log and GlobalScripts
// belong to the whole process. SetUp and TearDown therefore put them into a known state by hand.
class TransformationUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        Log::ClearLines();
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        // The cache goes whenever the root is set here, because one test points the root at a
        // temporary directory and its files must not answer for those of the real one.
        Assets::ClearCache();
        RegisterAnimationTypes();
        ui::RegisterUITypes();
        RegisterRenderTypes();
        // Scenes name their components as text, so the types have to be registered before the
        // first Load.
        game::RegisterTransformationTypes();
        Registry::Get().Component<OrderProbe>("OrderProbe");
        Registry::Get().Component<HudProbe>("HudProbe")
            .Handler("Changeintobike", &HudProbe::Changeintobike)
            .Handler("Changeintorobot", &HudProbe::Changeintorobot);
        engine_ = std::make_unique<Engine>();
        engine_->AddSubsystem(std::make_unique<AnimationSubsystem>());
        // Both flags start as the opposite of the robot form. A later check that robot is true can
        // then pass only if start-up wrote it.
        GlobalScripts::robot = false; // start-up must set them
        GlobalScripts::bike = true;
        Steps().clear();
    }
    void TearDown() override {
        // The engine goes first, so its scene is gone before the cache is emptied and the root is
        // put back.
        engine_.reset();
        Assets::ClearCache();
        Assets::SetRoot(std::string(IC_SOURCE_DIR) + "/assets");
        GlobalScripts::speed = 0;
        GlobalScripts::gear = 0;
    }
    void Load(const std::string& objects) {
        std::string error;
        ASSERT_TRUE(engine_->LoadSceneFromText("{\"objects\": [" + objects + "]}", "Test", error)) << error;
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Tick(1.0f / 60);
    }
    // Compares the full path, not the name: "Bike/Spot" and "Model/Spot" are both called "Spot".
    // Gives null when nothing matches, and the tests use the result unchecked, so a path must
    // exist in the loaded scene.
    GameObject* Obj(const char* path) const {
        for (GameObject* o : engine_->allObjects())
            if (o->transform().path() == path) return o;
        return nullptr;
    }
    game::Transformation* T() { return engine_->FindObjectOfType<game::Transformation>(true); }
    bool Interactable() { return Obj("B1")->GetComponent<ui::Button>()->interactable; }
    // A plain substring search over the whole log. SetUp clears the log, so a match comes from the
    // running test.
    static bool LogHas(const std::string& needle) {
        for (auto& l : Log::Lines())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

    // Without a model only the "TransformationObject" field is left out. The object "Model" stays
    // in the scene, so that case is about an unset reference, not a missing object.
    static std::string Scene(const std::string& controller, bool withModel = true) {
        std::string model = withModel ? R"("TransformationObject": "Model",)" : "";
        // The numbers are picked apart on purpose: the robot faces 40 degrees, the bike's point
        // lies 1 along Z and the model's 0.5 along X. A mixed-up point or a lost rotation then
        // gives a different pose.
        return R"({"name": "GameManager", "tag": "GameManger", "components": [{"type": "Transformation", "fields": {
                     "robocamchild": "Hud", "Player": "Robot", "Robot": "Robot", "Bike": "Bike", )" +
               model + R"( "playerPosition": "Robot", "transformobjectPosition": "Model/Spot",
                     "bikePosition": "Bike/Spot", "buttons": ["B1"]}}]},
                 {"name": "Hud", "components": [{"type": "HudProbe"}]},
                 {"name": "Robot", "position": [2, 0, 3], "rotation": [0, 40, 0], "components": [{"type": "OrderProbe"}]},
                 {"name": "Bike", "components": [{"type": "OrderProbe"}], "children": [{"name": "Spot", "position": [0, 0, 1]}]},
                 {"name": "Model", "components": [
                     {"type": "Animator", "fields": {"controller": ")" +
               controller + R"("}}, {"type": "AnimeRobooff"}, {"type": "OrderProbe"}],
                  "children": [{"name": "Spot", "position": [0.5, 0, 0]}]},
                 {"name": "B1", "components": [{"type": "Button"}]})";
    }

    std::unique_ptr<Engine> engine_;
};

// Each direction is checked in two halves: what the call does at once, and what follows while the
// clip plays.
TEST_F(TransformationUnit, FinalCallsRunTheirStepsInTheOrderOfEachDirection) {
    Load(Scene("animation/transformation.controller.json"));
    Tick(2);
    EXPECT_TRUE(GlobalScripts::robot);
    EXPECT_FALSE(GlobalScripts::bike);
    // Drops whatever loading and start-up noted, so the next list holds only the steps of the
    // call.
    Steps().clear();

    // The call itself only swaps the body for the model and locks the button. The flags still say
    // robot until the clip gets to its final call.
    T()->TransformIntoBike();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Robot hidden bike=0 robot=1", "Model shown bike=0 robot=1"}));
    EXPECT_FALSE(Interactable());
    Steps().clear();
    // 70 % of 2.4 s is 1.68 s, or about 101 frames. 110 frames leave a small margin.
    Tick(110); // 70 % of the 2.4 s clip
    // Into the bike: the model goes, the flags and the HUD change, then the bike comes.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Model hidden bike=0 robot=1", "hud bike bike=1 robot=0",
                                                 "Bike shown bike=1 robot=0"}));
    EXPECT_TRUE(Interactable());
    // The bike stands at the model's point.
    EXPECT_LT(glm::distance(Obj("Bike")->transform().position(), Obj("Model/Spot")->transform().position()), 1e-4f);

    // Moves and turns the bike away from the start pose. Its point lies 1 along the bike's own Z,
    // which a turn of 90 degrees points along world X: (10, 0, 20) becomes (11, 0, 20), the place
    // expected of the robot below.
    Obj("Bike")->transform().SetPositionAndRotation({10, 0, 20}, EulerToQuat({0, 90, 0}));
    Steps().clear();
    T()->TransformBackIntoRobot();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Bike hidden bike=1 robot=0", "Model shown bike=1 robot=0"}));
    Steps().clear();
    // 1.3 times 2.4 s is 3.12 s, or about 187 frames, so 200 go just past the end.
    Tick(200); // 130 % of the clip: "IntoRobot" from -0.3
    // Into the robot: the robot comes first, then the model goes, then flags and HUD.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Robot shown bike=1 robot=0", "Model hidden bike=1 robot=0",
                                                 "hud robot bike=0 robot=1"}));
    EXPECT_TRUE(LogHas("after"));
    // Where the model stood (at the bike's point), facing as before the first switch.
    const Transform& robot = Obj("Robot")->transform();
    EXPECT_LT(glm::distance(robot.position(), Vec3(11, 0, 20)), 1e-3f);
    // The bike was turned to 90 degrees in between, so 40 can only come from the facing the robot
    // had before it was hidden.
    EXPECT_LT(QuatAngle(robot.rotation(), EulerToQuat({0, 40, 0})), 0.01f);
}

TEST_F(TransformationUnit, AClipWithoutItsFinalEventLeavesTheSwitchUnfinishedAndIsReportedAtStartUp) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("ic_bike_assets_" + std::to_string(::getpid()));
    // The stream below is a temporary that closes at the end of its statement, so the file is
    // complete before Load reads it. "IntoRobot" does have its last event, so just one of the two
    // states may be reported.
    fs::create_directories(root / "animation");
    // The fold is there, the final event is not.
    std::ofstream(root / "animation" / "nofinal.controller.json") << R"({"layers": [{"name": "Base", "states": [
        {"name": "Idle"},
        {"name": "IntoBike", "clip": {"name": "IntoBike", "length": 1, "loop": false, "bones": {},
                                      "events": [{"time": 0.5, "function": "OffAnimeRobo"}]}},
        {"name": "IntoRobot", "clip": {"name": "IntoRobot", "length": 1, "loop": false, "bones": {},
                                       "events": [{"time": 1.0, "function": "RobotTransforfation"}]}}]}]})";
    Assets::SetRoot(root.string());
    Load(Scene("animation/nofinal.controller.json"));
    Tick(2);
    // No switch has been asked for yet: the check runs at start-up, not when the clip is played.
    EXPECT_TRUE(LogHas("animation/nofinal.controller.json: state 'IntoBike' has no final event 'biketransformation'"));
    EXPECT_FALSE(LogHas("state 'IntoRobot' has no final event"));

    T()->TransformIntoBike();
    // 300 frames are 5 s, five times the length of the clip, so an event that was merely late
    // would have fired.
    Tick(300);
    // The switch stays halfway: the robot is hidden, the bike has not come, the button is locked
    // and the flags still name the robot.
    EXPECT_FALSE(Obj("Robot")->activeSelf());
    EXPECT_FALSE(Obj("Bike")->activeSelf());
    EXPECT_FALSE(Interactable());
    EXPECT_TRUE(GlobalScripts::robot);
    EXPECT_FALSE(GlobalScripts::bike);
    fs::remove_all(root);
}

TEST_F(TransformationUnit, WithoutAModelTheButtonsRefuseAndTheRobotStays) {
    Load(Scene("animation/transformation.controller.json", false));
    Tick(2);
    EXPECT_TRUE(LogHas("'TransformationObject' is not set"));
    // A refusal must come before any change, so the robot stays visible and the button usable.
    T()->TransformIntoBike();
    Tick(5);
    EXPECT_TRUE(Obj("Robot")->activeSelf());
    EXPECT_TRUE(Interactable());
    EXPECT_TRUE(LogHas("TransformIntoBike refused"));
    // SetUp left this false, so start-up sets the flags even without a model.
    EXPECT_TRUE(GlobalScripts::robot);
}

TEST_F(TransformationUnit, WheelSpinFollowsSpeedPlusOneHundredTimesGear) {
    struct Case {
        int gear;
        float speed;
        float degreesPerSecond;
    };
    // The rate is (speed + 100) * gear: gear 1 at speed 30 gives 130, gear -1 at speed 20 gives
    // -120, and gear 0 holds the wheel still even at speed 80.
    const Case cases[] = {{1, 0, 100}, {0, 80, 0}, {1, 30, 130}, {-1, 20, -120}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gear " + std::to_string(c.gear) + " speed " + std::to_string(c.speed));
        Load(R"({"name": "Wheel", "rotation": [0, 30, 0], "components": [{"type": "TireRotation"}]})");
        GlobalScripts::gear = c.gear;
        GlobalScripts::speed = c.speed;
        Transform& wheel = Obj("Wheel")->transform();
        const Quat start = wheel.localRotation();
        Tick(30); // 0.5 s: 25 fixed steps
        // Taken from the fixed steps that really ran. 25 steps of 0.02 s make 0.5 s, so a rate of
        // 130 turns the wheel by 65 degrees.
        const float seconds = float(engine_->fixedStepCount()) * engine_->fixedDeltaTime();
        // The turn is multiplied on the right, so it is about the wheel's own X axis. The starting
        // yaw of 30 degrees makes a turn about the world's axis come out differently.
        const Quat expected = start * AngleAxis(c.degreesPerSecond * seconds, axis::kRight);
        EXPECT_LT(QuatAngle(wheel.localRotation(), expected), 0.05f);
        // The component's field leaves the gear out: at gear 0 and speed 80 it reads 180 while the
        // wheel stands still.
        EXPECT_FLOAT_EQ(wheel.gameObject().GetComponent<game::TireRotation>()->speed, c.speed + 100);
        // The step count must cover this case alone, since the expected angle is worked out from
        // all of it. The reference wheel ends with the old engine.
        engine_.reset(); // a fresh clock for the next case
        engine_ = std::make_unique<Engine>();
        engine_->AddSubsystem(std::make_unique<AnimationSubsystem>());
    }
}

TEST_F(TransformationUnit, MinimapFollowsWhatItIsGivenAndRepairsItsStoredHeight) {
    // Stored preferences outlast a test, so they are emptied both before and after.
    PlayerPrefs::DeleteAll();
    // Must be stored before the scene loads, so that the map finds it when it starts.
    PlayerPrefs::SetFloat(minimap::MinimapCanvas::kHeightKey, 900);
    Load(R"({"name": "Map", "components": [{"type": "Camera"}, {"type": "MinimapCanvas", "fields": {"mapCamera": "Map", "maxHeight": 120, "zoomStep": 10}}]},
            {"name": "A", "position": [5, 0, 7]}, {"name": "B", "position": [-3, 2, 1]})");
    Tick(1);
    auto* map = Obj("Map")->GetComponent<minimap::MinimapCanvas>();
    // A stored 900 m is above the map's highest view: it is cut back to 120 m, and stored so.
    EXPECT_FLOAT_EQ(map->height, 120);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(minimap::MinimapCanvas::kHeightKey), 120);
    map->SetTarget(&Obj("A")->transform());
    EXPECT_EQ(map->Target(), &Obj("A")->transform());
    // No tick lies between SetTarget and this check: the camera moves over its new target at once.
    EXPECT_LT(glm::distance(Obj("Map")->transform().position(), Vec3(5, 120, 7)), 1e-3f);
    map->SetTarget(&Obj("B")->transform());
    Tick(1);
    // The height counts from the target, not from the ground: B stands at 2, so the camera is at
    // 122.
    EXPECT_LT(glm::distance(Obj("Map")->transform().position(), Vec3(-3, 2 + 120, 1)), 1e-3f);
    map->ZoomIn();
    // One step of 10 down from 120, stored by ZoomIn itself without waiting for a tick.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(minimap::MinimapCanvas::kHeightKey), 110);
    PlayerPrefs::DeleteAll();
}

} // namespace
