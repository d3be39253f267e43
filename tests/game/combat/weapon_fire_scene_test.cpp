// The player's weapons fired by key in the shipped gameplay scene: the robot
// walks off diagonally (so it no longer faces the camera's way), stops, fires
// the gun (Left Ctrl), switches to the rockets (Tab) and fires again. Every
// shot leaves from the barrel of the look on the robot's shoulder along the
// robot's facing, toward the point 30 m ahead where it meets the rack's axis;
// each fire shows a brief muzzle flash with a light at the barrel and sounds
// its launcher's fire there. The bullet draws a bright tracer, the rocket a
// smoke trail.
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

    const std::vector<float> rack = r.Position(body + "/Weapons");
    const float yaw = facing * 0.01745329f;
    const std::vector<float> aim = {rack[0] + 30 * std::sin(yaw), rack[1], rack[2] + 30 * std::cos(yaw)};
    struct Shot {
        const char* name;
        const char* look;
        const char* sound;
    };
    for (const Shot shot : {Shot{"Bullet", "Gun", "sounds/gun_minigun.wav"},
                            Shot{"Rocket", "Rockets", "sounds/rocket_launch.wav"}}) {
        SCOPED_TRACE(shot.name);
        const std::string look = body + "/WeaponLooks/" + shot.look;
        const std::vector<float> muzzle = r.Position(look + "/Muzzle");
        ASSERT_EQ(muzzle.size(), 3u) << "no muzzle on the look";
        EXPECT_GT(ictest::Distance(muzzle, rack), 0.5f) << "the muzzle is the barrel's, not the chest mount's";
        const Json* s = r.Object(shot.name);
        ASSERT_NE(s, nullptr) << "still in flight";
        const std::vector<float> at = r.Position(shot.name);
        EXPECT_LT(AngleBetween(Heading(muzzle, at), facing), 3) << "flew off the facing";
        EXPECT_LT(AngleBetween((*s)["rotation"][1].get<float>(), facing), 3);
        // On the line from the muzzle to the aim point.
        float dir[3], off[3], len = 0, along = 0, miss = 0;
        for (int i = 0; i < 3; ++i) len += (dir[i] = aim[size_t(i)] - muzzle[size_t(i)]) * dir[i];
        len = std::sqrt(len);
        for (int i = 0; i < 3; ++i) along += (off[i] = at[size_t(i)] - muzzle[size_t(i)]) * dir[i] / len;
        for (int i = 0; i < 3; ++i) miss += std::pow(off[i] - along * dir[i] / len, 2.0f);
        EXPECT_GT(along, 1.0f);
        EXPECT_LT(std::sqrt(miss), 0.15f) << "not on the way from the barrel to the aim point";
        // Its fire sound, once, from the barrel, positioned.
        const auto sounds = r.OneShots(shot.sound);
        ASSERT_EQ(sounds.size(), 1u) << r.dump["audio"]["one_shots"];
        EXPECT_LT(ictest::Distance(sounds[0]["position"].get<std::vector<float>>(), muzzle), 0.05f);
        EXPECT_EQ(sounds[0]["spatial_blend"], 1.0);
    }
    const Json tracer = r.Fields("Bullet/Look/Tracer", "MeshRenderer");
    ASSERT_FALSE(tracer.is_null()) << "the bullet has no tracer";
    EXPECT_TRUE(tracer["emissionEnabled"].get<bool>());
    const Json trail = r.Fields("Rocket/Look/Trail", "ParticleSystem");
    ASSERT_FALSE(trail.is_null()) << "the rocket has no smoke trail";
    EXPECT_GT(trail["rateOverTime"].get<float>(), 0);

    // The rocket's flash (a tenth of a second) is still up four frames after the fire, carried by the
    // barrel; its light goes first.
    const std::string flash = body + "/WeaponLooks/Rockets/Muzzle/MuzzleFlash";
    ASSERT_NE(r.Object(flash), nullptr) << "no muzzle flash on the barrel";
    EXPECT_LT(ictest::Distance(r.Position(flash), r.Position(body + "/WeaponLooks/Rockets/Muzzle")), 0.05f);
    const Json sparks = r.Fields(flash + "/Look/Sparks", "ParticleSystem");
    ASSERT_FALSE(sparks.is_null());
    EXPECT_FALSE(sparks["looping"].get<bool>());
}

} // namespace
} // namespace gametest
