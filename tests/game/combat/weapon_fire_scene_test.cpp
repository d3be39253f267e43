// The player's weapons fired by key in the shipped gameplay scene: the robot
// walks off diagonally (so it no longer faces the camera's way), stops, fires
// the gun (Left Ctrl), switches to the rockets (Tab) and fires again. Every
// shot leaves along the robot's facing from the launcher, and each fire shows
// a brief muzzle flash with a light at the launcher.
#include "tests/game/frontend/headless_game.h"

#include <cmath>
#include <string>

namespace gametest {
namespace {

class WeaponFireScene : public HeadlessGame {};

// Heading in degrees (0 along +Z, 90 along +X) of the way from `a` to `b` on the ground.
float Heading(const std::vector<float>& a, const std::vector<float>& b) {
    return std::atan2(b[0] - a[0], b[2] - a[2]) * 57.29578f;
}
float AngleBetween(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

TEST_F(WeaponFireScene, ShotsLeaveAlongTheRobotsFacingWithAMuzzleFlash) {
    const Json script = Json::array({ClickAt(40, "Canvas/PlayPanel/Play"),
                                     Json{{"frame", 45}, {"axis", {{"Vertical", 1}, {"Horizontal", 1}}}},
                                     Json{{"frame", 75}, {"axis", {{"Vertical", 0}, {"Horizontal", 0}}}},
                                     Json{{"frame", 80}, {"key_down", "left ctrl"}},
                                     Json{{"frame", 81}, {"key_up", "left ctrl"}},
                                     Json{{"frame", 84}, {"key_down", "tab"}},
                                     Json{{"frame", 85}, {"key_up", "tab"}},
                                     Json{{"frame", 88}, {"key_down", "left ctrl"}},
                                     Json{{"frame", 89}, {"key_up", "left ctrl"}}});
    GameRun r = Play("--scene GamePlay --seed 3 --frames 93", script);
    ASSERT_EQ(r.code, 0) << r.output;

    const std::string body = "PlayerRig/Vozododize";
    const Json* robot = r.Object(body);
    ASSERT_NE(robot, nullptr);
    const float facing = (*robot)["rotation"][1].get<float>();
    const Json* cam = r.Object("PlayerRig/CameraRig/Pivot/MainCamera");
    ASSERT_NE(cam, nullptr);
    EXPECT_GT(AngleBetween(facing, (*cam)["rotation"][1].get<float>()), 20)
        << "the diagonal walk turns the robot away from the camera's heading";
    EXPECT_EQ(r.Fields(body + "/Weapons", "WeaponController")["currentWeapon"], 1) << "Tab selects the rockets";
    EXPECT_EQ(r.Fields(body + "/Weapons/Rockets", "WeaponLauncher")["ammo"], 5) << "one rocket fired";

    const std::vector<float> launcher = r.Position(body + "/Weapons/Rockets");
    for (const char* shot : {"Bullet", "Rocket"}) {
        const Json* s = r.Object(shot);
        ASSERT_NE(s, nullptr) << shot << " still in flight";
        EXPECT_LT(AngleBetween(Heading(launcher, r.Position(shot)), facing), 3) << shot << " flew off the facing";
        EXPECT_LT(AngleBetween((*s)["rotation"][1].get<float>(), facing), 3) << shot;
        EXPECT_NEAR(r.Position(shot)[1], launcher[1], 0.2) << shot << " leaves level from the launcher";
    }
    // The rocket's flash (a tenth of a second) is still up four frames after the fire; its light goes first.
    const Json* flash = r.Object("MuzzleFlash");
    ASSERT_NE(flash, nullptr) << "no muzzle flash";
    EXPECT_LT(ictest::Distance(r.Position("MuzzleFlash"), launcher), 0.5);
    const Json sparks = r.Fields("MuzzleFlash/Look/Sparks", "ParticleSystem");
    ASSERT_FALSE(sparks.is_null());
    EXPECT_FALSE(sparks["looping"].get<bool>());
}

} // namespace
} // namespace gametest
