// The player robot as a player meets it: headless runs of the game on small
// arenas, driven by scripted sticks and buttons, checked through the dump.
// Frames are 1/60 s of real time; the physics step is 0.02 s of game time.
#include "tests/game/player/headless_run.h"

namespace playertest {
namespace {

// Drives walking, jumping, crouching, the tornado, damage, the hammer, the orbit camera and the
// weapon rack with scripted input, then compares the final state of the run with expected numbers.
// A test builds a list of events, hands it to Play together with a scene and a frame count, and
// reads components, positions and log lines from the returned GameRun. The dump shows the state at
// the end of a run, so a test that follows a timeline replays the same script with several frame
// counts. Such replays start the game afresh with the same seed, and nothing but the path
// constants is shared between tests.
const std::string kRobot = "Player/Robot";
const std::string kRig = "Player/CameraRig";
const std::string kCamera = "Player/CameraRig/Pivot/MainCamera";
// The held hammer is looked up as a child of this path. Once thrown it is found as the root object
// "Hammer", so the path itself tells the two states apart.
const std::string kHand = "Player/Robot/Hips/Torso/ArmR/ForearmR/HandR";

// Takes the action by value, so the caller's object stays untouched while the frame number is
// added. Events timed in seconds carry a "time" key instead and are written out without this
// helper.
Json At(int frame, Json action) {
    action["frame"] = frame;
    return action;
}

class Locomotion : public HeadlessGame {};

TEST_F(Locomotion, StickForwardWithoutSprintWalksAtHalfForwardAndPitchOnePointFive) {
    GameRun r = Play(Fixture("Flat"), 180, {At(5, {{"axis", {{"Vertical", 1}}}})});
    // A failed run ends the test here and prints the game's output, before any field is read from
    // a dump that may not be there.
    ASSERT_EQ(r.code, 0) << r.output;
    Json c = r.Fields(kRobot, "MyThirdPersonCharacter");
    EXPECT_NEAR(c["m_ForwardAmount"].get<float>(), 0.5f, 0.02f);
    EXPECT_TRUE(c["m_IsGrounded"].get<bool>());
    Json audio = r.Fields(kRobot, "AudioSource");
    EXPECT_EQ(audio["clip"], "sounds/robot_move.wav");
    // The pitch expected in these tests is one plus the forward amount: 1.0 standing, 1.5 at a
    // walk of 0.5 and 2.0 at a sprint of 1.0.
    EXPECT_NEAR(audio["pitch"].get<float>(), 1.5f, 1e-4f);
    EXPECT_GT(r.CountLog("robomovements"), 0);
    // Root motion moved it forward, along the camera's facing.
    auto p = r.Position(kRobot);
    EXPECT_GT(p[2], 2.0f);
    EXPECT_NEAR(p[0], 0.0f, 0.1f);
    EXPECT_EQ(r.State(kRobot), "Grounded");
}

TEST_F(Locomotion, StandingStillSilencesTheMovementSound) {
    GameRun r = Play(Fixture("Flat"), 60);
    ASSERT_EQ(r.code, 0) << r.output;
    Json audio = r.Fields(kRobot, "AudioSource");
    EXPECT_TRUE(audio["clip"].is_null());
    EXPECT_NEAR(audio["pitch"].get<float>(), 1.0f, 1e-4f);
    // The component is picked by its position in the dumped list, so adding, removing or
    // reordering the robot's components changes which one this line checks.
    EXPECT_EQ(r.Object(kRobot)->at("components")[4]["enabled"], false);
}

TEST_F(Locomotion, SprintWithTheStickReleasedTurnsToTheCameraFacingAndRunsAtPitchTwo) {
    // The look input turns the follow camera a quarter turn to the right (1.5
    // degrees per frame for 60 frames), then "Sprint" is held with the stick untouched.
    GameRun r = Play(Fixture("Flat"), 330,
                 {At(5, {{"axis", {{"Mouse X", 1}}}}), At(65, {{"axis", {{"Mouse X", 0}}}}),
                  At(70, {{"button_down", "Sprint"}})});
    ASSERT_EQ(r.code, 0) << r.output;
    // Checking the camera first separates a look input that failed to turn it (60 frames of 1.5
    // degrees are 90) from a robot that failed to follow. The robot's yaw gets a wider tolerance,
    // 3 degrees against 0.5.
    EXPECT_NEAR(r.Fields(kCamera, "CameraControll")["x"].get<float>(), 90.0f, 0.5f);
    const float yaw = r.Object(kRobot)->at("rotation")[1].get<float>();
    EXPECT_NEAR(yaw, 90.0f, 3.0f);
    Json c = r.Fields(kRobot, "MyThirdPersonCharacter");
    EXPECT_NEAR(c["m_ForwardAmount"].get<float>(), 1.0f, 0.01f);
    EXPECT_NEAR(r.Fields(kRobot, "AudioSource")["pitch"].get<float>(), 2.0f, 0.01f);
    auto p = r.Position(kRobot);
    EXPECT_GT(p[0], 3.0f); // ran toward +X, where the camera looks
}

TEST_F(Locomotion, SWalksBackTowardsTheCameraAndLeftShiftWithItRunsAlongTheCameraFacing) {
    // The keys of assets/input.json: S is "Vertical" -1, Left Shift "Sprint". The camera looks along +Z.
    GameRun back = Play(Fixture("Flat"), 150, {At(5, {{"key_down", "s"}})});
    ASSERT_EQ(back.code, 0) << back.output;
    EXPECT_LT(back.Position(kRobot)[2], -1.5f) << "S did not walk the robot back towards the camera";
    // The amount is positive although the robot moves towards -Z, so its sign does not give the
    // direction of travel in the world.
    EXPECT_NEAR(back.Fields(kRobot, "MyThirdPersonCharacter")["m_ForwardAmount"].get<float>(), 0.5f, 0.05f)
        << "a walk, at half input";

    // Sprint gives full input straight ahead along the camera's facing, whatever the stick says.
    GameRun sprint = Play(Fixture("Flat"), 150, {At(5, {{"key_down", "s"}}), At(5, {{"key_down", "left shift"}})});
    ASSERT_EQ(sprint.code, 0) << sprint.output;
    EXPECT_GT(sprint.Position(kRobot)[2], 3.0f);
    EXPECT_NEAR(sprint.Fields(kRobot, "MyThirdPersonCharacter")["m_ForwardAmount"].get<float>(), 1.0f, 0.01f);
}

TEST_F(Locomotion, JumpWorksOnlyStandingInGroundedAndIsDroppedOtherwise) {
    // The frame count decides the moment of the check: 42 is 12 frames (0.2 s) after the press,
    // while the robot is still in the air. The crouching case waits until 40 frames after standing
    // up, long enough for a remembered request to show.
    struct Case {
        const char* name;
        std::vector<Json> events;
        int frames;
        bool airborne;
    };
    const Case cases[] = {
        {"standing", {At(30, {{"button_down", "Jump"}}), At(32, {{"button_up", "Jump"}})}, 42, true},
        // Crouched at the press; standing up afterwards does not bring the request back.
        {"crouching",
         {At(5, {{"button_down", "Crouch"}}), At(40, {{"button_down", "Jump"}}), At(42, {{"button_up", "Jump"}}),
          At(50, {{"button_up", "Crouch"}})},
         90, false},
        // During a strike the controller is not in "Grounded".
        {"striking",
         {At(20, {{"button_down", "hit1"}}), At(22, {{"button_up", "hit1"}}), At(35, {{"button_down", "Jump"}}),
          At(37, {{"button_up", "Jump"}})},
         45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r = Play(Fixture("Flat"), c.frames, c.events);
        ASSERT_EQ(r.code, 0) << r.output;
        // Height separates the outcomes with a gap between them: above 0.3 counts as a jump, below
        // 0.05 as staying on the ground.
        const float y = r.Position(kRobot)[1];
        if (c.airborne) {
            EXPECT_GT(y, 0.3f);
            EXPECT_EQ(r.State(kRobot), "Airborne");
        } else {
            EXPECT_LT(y, 0.05f);
        }
        // Holds for all three cases: a request that was carried out and one that was refused must
        // both be cleared, or a stale one could fire later.
        EXPECT_FALSE(r.Fields(kRobot, "MyThirdPersonUserControl")["m_Jump"].get<bool>());
    }
}

TEST_F(Locomotion, CrouchStaysUnderALowCeilingAndStandsUpInTheOpen) {
    // Crouch-walk 7 s, stop, let go of "Crouch", look 1.5 s later.
    const std::vector<Json> events = {At(5, {{"button_down", "Crouch"}}), At(5, {{"axis", {{"Vertical", 1}}}}),
                         At(425, {{"axis", {{"Vertical", 0}}}}), At(450, {{"button_up", "Crouch"}})};
    struct Case {
        const char* fixture;
        bool crouched;
    };
    for (const Case& c : {Case{"LowCeiling", true}, Case{"Flat", false}}) {
        SCOPED_TRACE(c.fixture);
        GameRun r = Play(Fixture(c.fixture), 540, events);
        ASSERT_EQ(r.code, 0) << r.output;
        Json ch = r.Fields(kRobot, "MyThirdPersonCharacter");
        EXPECT_EQ(ch["m_Crouching"].get<bool>(), c.crouched);
        // The collider must follow the flag: crouching halves the height from 1.8 to 0.9, and
        // standing up restores it in full.
        EXPECT_NEAR(r.Fields(kRobot, "CapsuleCollider")["height"].get<float>(), c.crouched ? 0.9f : 1.8f, 1e-4f);
        auto p = r.Position(kRobot);
        EXPECT_LT(p[1], 0.05f);
        if (c.crouched) {
            // Without this check the crouched case could pass for a robot that never got as far as
            // the low ceiling.
            EXPECT_GT(p[2], 1.5f) << "not under the roof";
        }
    }
}

// ---------------------------------------------------------------------------

class Tornado : public HeadlessGame {};

// The rows follow one press at 0.5 s. At 1.0 s the button is already blocked though the attack has
// not begun, at 2.0 s the tornado is out, at 5.0 s it is hidden with the button still blocked, and
// at 6.0 s the button works again.
TEST_F(Tornado, TimelineFromThePressAndTheBlockedButton) {
    const std::string button = "Player/HUD/TornadoButton";
    const Json press = Json{{"time", 0.5}, {"click", button}};
    const Json again = Json{{"time", 2.2}, {"click", button}};
    struct Case {
        double seconds; // after the start; the press is at 0.5 s
        bool attacking, shown, interactable;
    };
    const Case cases[] = {{1.0, false, false, false}, {2.0, true, true, false}, {5.0, false, false, false},
                          {6.0, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::vector<Json> events = {press};
        // The second click falls at 2.2 s, inside the blocked period, so it is added just for the
        // 5.0 and 6.0 s runs. There it must leave exactly one "click ignored" line and must not
        // lengthen the timeline.
        if (c.seconds > 2.2) events.push_back(again); // must change nothing
        // Adding 0.5 before the cast rounds to the nearest frame, so a product that falls just
        // short of a whole number does not lose one: 2.0 s gives 120 frames.
        GameRun r = Play(Fixture("Flat"), int(c.seconds * 60 + 0.5), events);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.Fields(kRobot, "MyThirdPersonCharacter")["isAttacking"].get<bool>(), c.attacking);
        const Json* t = r.Object(kRobot + "/Tornado");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->at("active_self").get<bool>(), c.shown);
        EXPECT_EQ(r.Fields(button, "Button")["interactable"].get<bool>(), c.interactable);
        if (c.shown) {
            EXPECT_GT(Distance(r.Position(kRobot + "/Tornado"), r.Position(kRobot)), 1.0f);
        }
        if (c.seconds > 4.6) {
            // After the attack the hidden tornado must be back on the robot, within a millimetre.
            // The 5.0 and 6.0 s rows reach this check.
            EXPECT_LT(Distance(r.Position(kRobot + "/Tornado"), r.Position(kRobot)), 1e-3f);
        }
        if (c.seconds > 2.2) {
            EXPECT_EQ(r.CountLog("click ignored"), 1);
        }
    }
}

TEST_F(Tornado, TheKeyboardShortcutPressesTheSameButton) {
    // Frame 30 is 0.5 s and frame 120 is 2.0 s, so the expected values match the 2.0 s row of the
    // timeline test, where the button was clicked.
    GameRun r = Play(Fixture("Flat"), 120, {At(30, {{"key_down", "t"}}), At(32, {{"key_up", "t"}})});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(r.Fields(kRobot, "MyThirdPersonCharacter")["isAttacking"].get<bool>());
    EXPECT_FALSE(r.Fields("Player/HUD/TornadoButton", "Button")["interactable"].get<bool>());
}

// ---------------------------------------------------------------------------

class ContactHealth : public HeadlessGame {};

TEST_F(ContactHealth, FourCountedHitsOfTwentyFiveKillTheRobotAndStopItsInput) {
    // Balls drop onto the robot: one 0.5 s after the first (protected), one of
    // another tag carrying hit data (ignored), and three more counted ones.
    const std::vector<Json> stick = {At(276, {{"axis", {{"Vertical", 1}}}})};
    // This run ends at frame 150, before the stick event at 276, and shows the halfway point: two
    // counted hits of 25 leave 50 of 100, and the bar is at 0.5.
    GameRun mid = Play(Fixture("Falling"), 150, stick);
    ASSERT_EQ(mid.code, 0) << mid.output;
    EXPECT_EQ(mid.Fields(kRobot, "HealthManager")["hp"], 50);
    EXPECT_NEAR(mid.Fields("Player/HUD/HealthBar/Fill", "Image")["fillAmount"].get<float>(), 0.5f, 1e-4f);
    EXPECT_EQ(mid.CountLog("player dead"), 0);

    GameRun r = Play(Fixture("Falling"), 330, stick);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.Fields(kRobot, "HealthManager")["hp"], 0);
    EXPECT_NEAR(r.Fields("Player/HUD/HealthBar/Fill", "Image")["fillAmount"].get<float>(), 0.0f, 1e-4f);
    EXPECT_EQ(r.CountLog("player dead"), 1);
    // Input stops because the control component is gone from the robot, not because a flag on it
    // is switched off.
    EXPECT_FALSE(r.HasComponent(kRobot, "MyThirdPersonUserControl"));
    EXPECT_EQ(r.State(kRobot), "Die");
    // The stick pushed after the death moved nothing.
    EXPECT_LT(Distance(r.Position(kRobot), {0, 0, 0}), 0.05f);
}

// ---------------------------------------------------------------------------

class Hammer : public HeadlessGame {
  protected:
    const std::vector<Json> throwPress = {Json{{"time", 0.5}, {"button_down", "hit3"}},
                                          Json{{"time", 0.6}, {"button_up", "hit3"}}};
};

TEST_F(Hammer, ALongAimedThrowSlowsTimeForOnePointTwoGameSecondsWithTheCameraOnTheHammer) {
    // Pressed at 0.5 s, thrown at game time about 1.22 s: slow motion lasts
    // 1.2 s of game time, 6 s of real time.
    struct Case {
        int frame;
        float scale;
        bool cameraOnHammer;
    };
    // The throw at 1.22 s is about frame 73, and 1.2 s of game time at a scale of 0.2 takes 6 s,
    // or 360 frames. Slow motion therefore ends near frame 433, and the rows at 425 and 445 stand
    // on either side of it.
    const Case cases[] = {{90, 0.2f, true}, {240, 0.2f, true}, {425, 0.2f, true}, {445, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        GameRun r = Play(Fixture("Range"), c.frame, throwPress);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NEAR(r.dump["time_scale"].get<float>(), c.scale, 1e-5f);
        EXPECT_EQ(r.Fields(kRig, "FreeLookCam")["target"], c.cameraOnHammer ? "Hammer" : kRobot);
        ASSERT_EQ(r.LogLines("hammer threw: ").size(), 1u);
        // The prefix "hammer threw: " is 14 characters long, so the number starts right after it.
        // Changing the wording of that log line means changing this offset.
        const float thrownAt = std::stof(r.LogLines("hammer threw: ")[0].substr(14));
        EXPECT_NEAR(thrownAt, 1.22f, 0.05f);
        if (c.frame == 240) {
            EXPECT_LT(Distance(r.Position(kRig), r.Position("Hammer")), 3.0f);
        }
    }
}

TEST_F(Hammer, TheThrowLeavesTheHandFromRestAndFliesLevelAlongTheAim) {
    // Thrown at frame 74 (game time 1.22 s) while the arm swings down; the aim
    // is the robot's forward (+z), level. The swing must not carry over.
    GameRun left = Play(Fixture("NearRange"), 74, throwPress);
    // Four frames are 0.067 s, in which 25 m/s covers 1.67 m before drag. NearRange is used
    // because time stays at full speed there; at a fifth of it the hammer would cover only about
    // 0.33 m.
    GameRun later = Play(Fixture("NearRange"), 78, throwPress);
    ASSERT_EQ(left.code, 0) << left.output;
    ASSERT_EQ(later.code, 0) << later.output;
    ASSERT_EQ(left.LogLines("hammer threw: ").size(), 1u);
    const auto a = left.Position("Hammer"), b = later.Position("Hammer");
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    // Over 0.067 s a drift of 0.03 m corresponds to about 0.45 m/s, so any larger vertical or
    // sideways speed kept from the arm fails these two checks.
    EXPECT_NEAR(b[1], a[1], 0.03f) << "the hammer falls";
    EXPECT_NEAR(b[0], a[0], 0.03f) << "the hammer drifts sideways";
    // About 25 m/s (6250 N for one 0.02 s step on 5 kg), less the drag: over 1.3 m in four frames.
    EXPECT_GT(b[2] - a[2], 1.3f);
    EXPECT_GT(b[1], 0.8f);
}

TEST_F(Hammer, TheThrownHammerComesBackIsCaughtAndSitsInTheHand) {
    struct Case {
        const char* fixture;
        bool slowed;
    };
    for (const Case& c : {Case{"Range", true}, Case{"NearRange", false}}) {
        SCOPED_TRACE(c.fixture);
        if (!c.slowed) {
            // By frame 600 time runs at full speed in both fixtures, so the final dump cannot tell
            // whether it was ever slowed. This earlier look, soon after the throw, settles it for
            // the near target.
            GameRun early = Play(Fixture(c.fixture), 90, throwPress);
            ASSERT_EQ(early.code, 0) << early.output;
            EXPECT_EQ(early.LogLines("hammer threw: ").size(), 1u);
            EXPECT_NEAR(early.dump["time_scale"].get<float>(), 1.0f, 1e-6f);
        }
        // In Range the slow motion lasts until about frame 433, which leaves some 167 frames at
        // full speed for the hammer to return.
        GameRun r = Play(Fixture(c.fixture), 600, throwPress);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NEAR(r.dump["time_scale"].get<float>(), 1.0f, 1e-6f);
        EXPECT_EQ(r.Fields(kRig, "FreeLookCam")["target"], kRobot);
        Json m = r.Fields(kRobot, "MeleeWeaponHandler");
        EXPECT_FALSE(m["HammerThrown"].get<bool>());
        EXPECT_FALSE(m["StartPulling"].get<bool>());
        EXPECT_FALSE(m["allowReturn"].get<bool>());
        ASSERT_NE(r.Object(kHand + "/Hammer"), nullptr) << "not back in the hand";
        EXPECT_LT(Distance(r.Position(kHand + "/Hammer"), r.Position(kHand + "/HammerRest")), 1e-3f);
        // Thrown, then pulled, then caught, in that order.
        std::vector<std::string> order;
        // Lines that start with one of the three prefixes are collected in log order. The
        // comparison with the full list then also fails on a repeated throw, pull or catch, not
        // just on a wrong order.
        for (auto& l : r.dump["log"]) {
            const std::string s = l;
            for (const char* p : {"hammer threw: ", "hammer pull: ", "hammer reset: "})
                if (s.rfind(p, 0) == 0) order.push_back(p);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"hammer threw: ", "hammer pull: ", "hammer reset: "}));
        EXPECT_NE(r.State(kRobot), "Hammer Throw 0");
    }
}

TEST_F(Hammer, AHammerBeyondReachWaitsUntilTheRobotWalksUpToIt) {
    GameRun waiting = Play(Fixture("FarHammer"), 400, throwPress);
    ASSERT_EQ(waiting.code, 0) << waiting.output;
    Json m = waiting.Fields(kRobot, "MeleeWeaponHandler");
    EXPECT_TRUE(m["HammerThrown"].get<bool>());
    // The pull has begun, yet no reset is logged and the hammer lies more than 6 m away: the
    // waiting state is both flags set at once.
    EXPECT_TRUE(m["StartPulling"].get<bool>());
    EXPECT_EQ(waiting.CountLog("hammer reset: "), 0);
    EXPECT_GT(Distance(waiting.Position("Hammer"), waiting.Position(kRobot)), 6.0f);
    // Nothing on the slow-motion layer: time never slowed.
    EXPECT_NEAR(waiting.dump["time_scale"].get<float>(), 1.0f, 1e-6f);

    std::vector<Json> walk = throwPress;
    // Walking starts at frame 420, after the moment checked above, and goes on for 780 frames (13
    // s). This is a new run that repeats the throw from the start.
    walk.push_back(At(420, {{"axis", {{"Vertical", 1}}}}));
    GameRun fetched = Play(Fixture("FarHammer"), 1200, walk);
    ASSERT_EQ(fetched.code, 0) << fetched.output;
    EXPECT_EQ(fetched.CountLog("hammer reset: "), 1);
    EXPECT_FALSE(fetched.Fields(kRobot, "MeleeWeaponHandler")["HammerThrown"].get<bool>());
}

// ---------------------------------------------------------------------------

class OrbitCamera : public HeadlessGame {};

TEST_F(OrbitCamera, StartUpPitchClampsProportionalZoomAndLimits) {
    // One frame of scroll 0.1 (inward) at frame 2.
    GameRun r = Play(Fixture("Cameras"), 3,
                 {At(2, {{"axis", {{"Mouse ScrollWheel", 0.1}}}}), At(3, {{"axis", {{"Mouse ScrollWheel", 0}}}})});
    ASSERT_EQ(r.code, 0) << r.output;
    struct Case {
        const char* camera;
        float pitch, distance;
    };
    // One scroll step of 0.1 changes a distance of 10 by 1, giving 9 inward here and 11 outward
    // below. Nearest stays at its limit of 5.
    const Case cases[] = {{"PitchedUp", 80, 9}, {"LowPitch", 20, 9}, {"Nearest", 30, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        Json f = r.Fields(c.camera, "CameraControll");
        EXPECT_NEAR(f["y"].get<float>(), c.pitch, 1e-3f);
        EXPECT_NEAR(f["distance"].get<float>(), c.distance, 1e-3f);
        EXPECT_NEAR(r.Object(c.camera)->at("rotation")[0].get<float>(), c.pitch, 0.01f);
    }
    EXPECT_NEAR(r.Fields("LowPitch", "CameraControll")["x"].get<float>(), 30, 1e-3f);
    // Outward scrolling at the far limit keeps 20.
    GameRun out = Play(Fixture("Cameras"), 3,
                   {At(2, {{"axis", {{"Mouse ScrollWheel", -0.1}}}}), At(3, {{"axis", {{"Mouse ScrollWheel", 0}}}})});
    ASSERT_EQ(out.code, 0) << out.output;
    EXPECT_NEAR(out.Fields("Farthest", "CameraControll")["distance"].get<float>(), 20, 1e-3f);
    EXPECT_NEAR(out.Fields("PitchedUp", "CameraControll")["distance"].get<float>(), 11, 1e-3f);
    // Without a target nothing moves, turns or zooms.
    Json nt = r.Fields("NoTarget", "CameraControll");
    // Read from the inward run, where the same scroll took LowPitch to 9, so an unchanged 10 shows
    // that the input was ignored.
    EXPECT_NEAR(nt["distance"].get<float>(), 10, 1e-6f);
    auto p = r.Position("NoTarget");
    EXPECT_LT(Distance(p, {3, 4, 5}), 1e-4f);
    EXPECT_NEAR(r.Object("NoTarget")->at("rotation")[0].get<float>(), 30, 0.01f);
}

// ---------------------------------------------------------------------------

TEST_F(HeadlessGame, TheSandboxPlaysWithTheRobotAndWeaponRack) {
    // Walk, strike, cycle the weapons once round and one more.
    std::vector<Json> events = {At(5, {{"axis", {{"Vertical", 1}}}}), At(60, {{"button_down", "hit1"}}),
                   At(62, {{"button_up", "hit1"}})};
    // Seven clicks, four frames apart from frame 70 to 94, go once round the six weapons and one
    // further.
    for (int i = 0; i < 7; ++i) events.push_back(At(70 + 4 * i, {{"click", "WeaponCanvas/WeaponButton"}}));
    GameRun r = Play("RobotSandbox", 120, events);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_GT(r.Position(kRobot)[2], 0.5f);
    // The variable shown keeps the last active weapon found, so the count is needed to catch two
    // weapons visible together; with none visible it stays at -1.
    int shown = -1, count = 0;
    for (int i = 0; i < 6; ++i)
        if (r.Object("WeaponRack/Weapon" + std::to_string(i))->at("active_self").get<bool>()) {
            shown = i;
            ++count;
        }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(shown, 1); // 1, 2, 3, 4, 5, 0, 1
    // The switch's index runs one ahead of the weapon on display: 2 while Weapon1 is shown.
    EXPECT_EQ(r.Fields("WeaponRack", "weaponswitch")["i"], 2);
}

} // namespace
} // namespace playertest
