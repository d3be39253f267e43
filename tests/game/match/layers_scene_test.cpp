// What a player sees of the gameplay scenes' layers, played headless: a
// dialog covers the game (no touch control and no minimap overlay draws while
// one is up, and they come back with play), the panels of the start and of the
// dialogs do not overlap each other or the touch controls, the success dialog
// shows what the match counted, and the health text and bar read the shared
// hit points, through a death and a ride on the bike.
#include "tests/game/frontend/headless_game.h"

#include "engine/ui/ui_rect.h"

#include <cmath>
#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr double kDt = 0.05;
constexpr int kPlay = 14; // the game froze behind the play button at 0.5 s (frame 10)
constexpr float kW = 1280, kH = 720; // the headless screen, the canvases' reference size
constexpr const char* kRobotControls = "PlayerRig/Controls";
constexpr const char* kMinimap = "GameManager/Minimap";
constexpr const char* kHud = "PlayerRig/CameraRig/Pivot/MainCamera";

class Layers : public HeadlessGame {
  protected:
    GameRun Run(int frames, Json script, const std::string& scene = "GamePlay") {
        script.insert(script.begin(), ClickAt(kPlay, "Canvas/PlayPanel/Play"));
        GameRun r = Play("--scene " + scene + " --dt " + std::to_string(kDt) + " --frames " + std::to_string(frames),
                         script);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    static Json Call(int frame, const std::string& object, const std::string& component, const std::string& handler,
                     Json arg = nullptr) {
        Json call = {{"object", object}, {"component", component}, {"handler", handler}};
        if (!arg.is_null()) call["arg"] = arg;
        return {{"frame", frame}, {"call", call}};
    }
    static std::string Label(const GameRun& r, const std::string& path) {
        Json f = r.Fields(path, "Text");
        return f.is_null() ? "<missing " + path + ">" : f["text"].get<std::string>();
    }

    // Every on-screen control of an object, by component: did it draw in the last GUI pass?
    static std::vector<std::string> Drawn(const GameRun& r, const std::string& path) {
        std::vector<std::string> out;
        if (const Json* o = r.Object(path))
            for (auto& c : (*o)["components"])
                if (c["fields"].contains("drawn") && c["fields"]["drawn"].get<bool>())
                    out.push_back(c["type"].get<std::string>() + " " + c["fields"].value("buttonName", ""));
        return out;
    }
    static bool MinimapDrawn(const GameRun& r) {
        Json f = r.Fields(kMinimap, "MinimapCanvas");
        return !f.is_null() && f["drawn"].get<bool>();
    }

    // The canvases' size in their units on a screen of w x h pixels: 1280x720 matched halfway
    // between the width and the height.
    static ic::Vec2 CanvasSize(float w, float h) {
        const float scale = std::sqrt((w / kW) * (h / kH));
        return {w / scale, h / scale};
    }
    // A UI element's rectangle in canvas units, placed as the layout places it from the scene's
    // anchors, walking up to its canvas of that size.
    static ic::Rect UiRect(const GameRun& r, const std::string& path, ic::Vec2 canvas) {
        Json f = r.Fields(path, "UIRect");
        const size_t slash = path.rfind('/');
        if (f.is_null() || slash == std::string::npos) return {0, 0, canvas.x, canvas.y}; // the canvas
        auto v = [&](const char* k) { return ic::Vec2(f[k][0].get<float>(), f[k][1].get<float>()); };
        return ic::ui::UIRect::Place(UiRect(r, path.substr(0, slash), canvas), v("anchorMin"), v("anchorMax"),
                                     v("pivot"), v("anchoredPosition"), v("sizeDelta"));
    }
    // The area of the touch button of that name (screen fractions), in the same units.
    static ic::Rect ControlRect(const GameRun& r, const std::string& button, ic::Vec2 canvas) {
        if (const Json* o = r.Object(kRobotControls))
            for (auto& c : (*o)["components"])
                if (c["type"] == "TouchButton" && c["fields"]["buttonName"] == button) {
                    const Json& a = c["fields"]["area"];
                    return {a[0].get<float>() * canvas.x, a[1].get<float>() * canvas.y, a[2].get<float>() * canvas.x,
                            a[3].get<float>() * canvas.y};
                }
        ADD_FAILURE() << "no touch button " << button;
        return {};
    }
    static bool Overlap(const ic::Rect& a, const ic::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    static bool Inside(const ic::Rect& in, const ic::Rect& out) {
        return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
               in.y + in.height <= out.y + out.height;
    }
};

TEST_F(Layers, EveryDialogCoversTheTouchControlsAndTheMinimapAndPlayBringsThemBack) {
    // Level index 4: three robots after a 1.5 s intro (frame 44); a kill is the score keeper's and the tracker's.
    Json kills = Json::array();
    for (int k = 0; k < 3; ++k) {
        kills.push_back(Call(50 + k, "GameManager", "GameManager", "AddScore", 250));
        kills.push_back(Call(50 + k, "Objectives", "ObjectiveHandler", "EnemyKilled"));
    }
    struct Case {
        const char* what;
        Json script;
        int frames;
        const char* panel;
    };
    const Case cases[] = {
        {"paused", Json::array({ClickAt(30, "Canvas/PauseBtn")}), 40, "Canvas/PausedPanel"},
        {"won", kills, 165, "Canvas/SuccessPanel"},       // five seconds after the last kill
        {"died", Json::array({Call(30, "GameManager", "GameManager", "GameOver")}), 80, "Canvas/FailedPanel"},
        {"time's up", Json::array({Call(20, "Timer", "TimeController", "starton_failtime"),
                                   ClickAt(225, "Canvas/TimeUp/Dialog")}), 235, "Canvas/FailedPanel"},
        {"break", Json::array({Call(30, "Dialogs", "GameDialogs_GC02", "Dia_CommercialBreak")}), 40,
         "Canvas/CommercialPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun r = Run(c.frames, c.script);
        ASSERT_TRUE(r.Active(c.panel));
        EXPECT_EQ(Drawn(r, kRobotControls), std::vector<std::string>{});
        EXPECT_FALSE(MinimapDrawn(r));
    }

    // Before the first PLAY the briefing covers them too; after a pause and RESUME they are back.
    GameRun briefing = Play("--scene GamePlay --dt 0.05 --frames 12");
    EXPECT_TRUE(briefing.Active("Canvas/PlayPanel"));
    EXPECT_EQ(Drawn(briefing, kRobotControls), std::vector<std::string>{});
    GameRun resumed = Run(50, Json::array({ClickAt(30, "Canvas/PauseBtn"), ClickAt(40, "Canvas/PausedPanel/Box/Resume")}));
    EXPECT_FALSE(resumed.Active("Canvas/PausedPanel"));
    EXPECT_EQ(resumed.dump["time_scale"], 1.0);
    EXPECT_EQ(Drawn(resumed, kRobotControls),
              (std::vector<std::string>{"Joystick ", "TouchPad ", "TouchButton hit1", "TouchButton hit2",
                                        "TouchButton hit3", "TouchButton Jump", "TouchButton Crouch",
                                        "TouchButton Sprint"}));
    EXPECT_TRUE(MinimapDrawn(resumed));
}

TEST_F(Layers, PanelsOfTheStartAndTheDialogsLeaveEachOtherAndTheTouchButtonsClear) {
    struct Case {
        const char* scene;
        int w, h; // the screen: the reference size and a wide phone
    };
    for (const Case& c : {Case{"GamePlay", 1280, 720}, Case{"GamePlay_GC02", 1280, 720}, Case{"GamePlay", 2400, 1080}}) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        GameRun r = Play(std::string("--scene ") + c.scene + " --dt 0.05 --frames 2 --size " + std::to_string(c.w) +
                         "x" + std::to_string(c.h));
        const ic::Vec2 canvas = CanvasSize(float(c.w), float(c.h));
        struct Pair {
            std::string a, b;
        };
        std::vector<Pair> apart = {
            {"Canvas/PlayPanel/Play", "touch Crouch"},
            {"Canvas/PlayPanel/Play", "touch Jump"},
            {"Canvas/PlayPanel/Play", "Canvas/Intel/Close"},
            {"Canvas/PlayPanel/Play", "Canvas/Intel"},
            {"Canvas/PlayPanel/Briefing", "Canvas/Intel"},
            {"Canvas/PlayPanel/Briefing", "Canvas/Attempts"},
            {"Canvas/TimeUp", "Canvas/FailedPanel/Box/TitleBar"},
            {"Canvas/SuccessPanel/Box/Result", "Canvas/SuccessPanel/Box/TitleBar"},
            {"Canvas/SuccessPanel/Box/Result", "Canvas/SuccessPanel/Box/Next"},
        };
        auto rectOf = [&](const std::string& what) {
            return what.rfind("touch ", 0) == 0 ? ControlRect(r, what.substr(6), canvas) : UiRect(r, what, canvas);
        };
        // The HUD and the robot's touch buttons do not sit on each other.
        for (const char* button : {"hit1", "hit2", "hit3", "Jump", "Crouch", "Sprint"})
            for (const char* hud : {"Kills", "Health", "HealthBar", "Timer", "Weapons", "Ammo", "FireButton", "SwitchButton"})
                apart.push_back({std::string("touch ") + button, std::string("HUDCanvas/HUD/") + hud});
        for (const Pair& p : apart) EXPECT_FALSE(Overlap(rectOf(p.a), rectOf(p.b))) << p.a << " overlaps " << p.b;
        // The time's-up message stays up under the failed dialog it opens: the box hides all of it.
        EXPECT_TRUE(Inside(rectOf("Canvas/TimeUp"), rectOf("Canvas/FailedPanel/Box")));
        for (const char* box : {"Canvas/PlayPanel/Briefing", "Canvas/Intel", "Canvas/PlayPanel/Play"})
            EXPECT_TRUE(Inside(rectOf(box), {0, 0, canvas.x, canvas.y})) << box << " leaves the screen";
        for (const char* t : {"Kills", "Time", "Score"}) {
            const std::string path = std::string("Canvas/SuccessPanel/Box/Result/") + t;
            EXPECT_TRUE(Inside(rectOf(path), rectOf("Canvas/SuccessPanel/Box"))) << path;
        }
    }
}

TEST_F(Layers, TheSuccessDialogShowsTheKillsTheScoreAndTheTimeLeftOfTheMatch) {
    Json script = Json::array();
    for (int k = 0; k < 3; ++k) {
        script.push_back(Call(50 + k, "GameManager", "GameManager", "AddScore", 250));
        script.push_back(Call(50 + k, "Objectives", "ObjectiveHandler", "EnemyKilled"));
    }
    GameRun won = Run(165, script);
    ASSERT_TRUE(won.Active("Canvas/SuccessPanel"));
    EXPECT_EQ(Label(won, "Canvas/SuccessPanel/Box/Result/Kills"), "KILLS 3");
    EXPECT_EQ(Label(won, "Canvas/SuccessPanel/Box/Result/Score"), "SCORE 750");
    // The timer stopped with the dialog: its readout and the dialog's agree.
    EXPECT_EQ(Label(won, "Canvas/SuccessPanel/Box/Result/Time"), "TIME LEFT " + Label(won, "HUDCanvas/HUD/Timer/Text"));
    EXPECT_NE(Label(won, "HUDCanvas/HUD/Timer/Text"), "00:00");
}

TEST_F(Layers, TheHealthTextAndBarReadTheSharedHitPointsThroughADeathAndARideOnTheBike) {
    auto hp = [](const GameRun& r) { return r.dump["statics"]["DamageManager"]["PlayerHP"].get<int>(); };
    auto fill = [](const GameRun& r) { return r.Fields("HUDCanvas/HUD/HealthBar/Fill", "Image")["fillAmount"].get<float>(); };
    auto agree = [&](const GameRun& r) {
        SCOPED_TRACE("at frame " + std::to_string(r.dump["frames"].get<int>()));
        EXPECT_EQ(Label(r, "HUDCanvas/HUD/Health/Value"), std::to_string(std::max(0, hp(r))));
        EXPECT_NEAR(fill(r), std::clamp(hp(r) / 4000.0f, 0.0f, 1.0f), 1e-3f);
    };
    // The level's robots shoot the player who stands still; he rides the bike a while and comes back.
    const Json ride = Json::array({ClickAt(120, "GameManager/TransformHUD/ToBikeButton"),
                                   ClickAt(220, "GameManager/TransformHUD/BikeHUD/ToRobotButton")});
    GameRun onBike = Run(200, ride);
    EXPECT_TRUE(onBike.Active("GameManager/Bike"));
    EXPECT_LT(hp(onBike), 4000);
    agree(onBike);
    GameRun back = Run(300, ride);
    EXPECT_FALSE(back.Active("GameManager/TransformHUD/BikeHUD"));
    agree(back);

    // Standing still until he falls: the text reads 0 however far the last hit went below.
    GameRun dead = Run(1100, Json::array());
    ASSERT_EQ(dead.Fields(kHud, "GameUI")["Mode"], 1);
    EXPECT_LE(hp(dead), 0);
    EXPECT_EQ(Label(dead, "HUDCanvas/HUD/Health/Value"), "0");
    EXPECT_EQ(fill(dead), 0.0f);
}

} // namespace
} // namespace gametest
