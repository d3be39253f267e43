// A rocket's blast in the shipped gameplay scene, fired as a player would: the
// play button, the weapon switch to the rockets, a few steps back and the fire
// button. The blast is made of its pieces: a flash with a point light, a
// fireball, smoke, debris and sparks, each a particle system of its own.
#include "tests/game/frontend/headless_game.h"

#include <string>

namespace gametest {
namespace {

class ExplosionScene : public HeadlessGame {};

TEST_F(ExplosionScene, ARocketsBlastShowsAFlashWithALightFireSmokeDebrisAndSparks) {
    const Json script = Json::array({ClickAt(40, "Canvas/PlayPanel/Play"), ClickAt(60, "HUDCanvas/HUD/SwitchButton"),
                                     Json{{"frame", 70}, {"axis", {{"Vertical", -0.6}}}},
                                     Json{{"frame", 110}, {"axis", {{"Vertical", 0}}}},
                                     ClickAt(120, "HUDCanvas/HUD/FireButton")});
    // The rocket meets the ground ahead of the robots a little over two seconds after the shot.
    GameRun r = Play("--scene GamePlay --seed 3 --frames 250", script);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.Object("Explosion"), nullptr) << "no blast by frame 250";
    const Json light = r.Fields("Explosion/Look/Flash", "Light");
    ASSERT_FALSE(light.is_null()) << "the flash and its light last a fifth of a second";
    EXPECT_GT(light["intensity"].get<float>(), 0);
    for (const char* piece : {"Fire", "Smoke", "Debris", "Sparks"}) {
        const Json ps = r.Fields(std::string("Explosion/Look/") + piece, "ParticleSystem");
        ASSERT_FALSE(ps.is_null()) << piece;
        EXPECT_FALSE(ps["looping"].get<bool>()) << piece << ": a blast's pieces burst once";
        EXPECT_GT(ps["bursts"].size(), 0u) << piece;
    }
    // The launch was heard from the robot's shoulder; the blast, some 90 m off the camera, rumbles
    // with the far explosion from where it is.
    const auto launch = r.OneShots("sounds/rocket_launch.wav");
    ASSERT_EQ(launch.size(), 1u) << r.dump["audio"]["one_shots"];
    EXPECT_EQ(launch[0]["spatial_blend"], 1.0);
    EXPECT_LT(ictest::Distance(launch[0]["position"].get<std::vector<float>>(),
                               r.Position("PlayerRig/Vozododize/WeaponLooks/Rockets/Muzzle")), 0.5f);
    ASSERT_GT(ictest::Distance(r.Position("Explosion"), r.Position("PlayerRig/CameraRig/Pivot/MainCamera")), 60);
    std::string boom;
    for (auto& p : r.dump["audio"]["playing"])
        if (p["object"] == "Explosion") boom = p["clip"];
    EXPECT_EQ(boom, "sounds/explosion_far.wav") << r.dump["audio"]["playing"];
    EXPECT_EQ(r.Fields("Explosion", "AudioSource")["spatialBlend"], 1.0);
}

} // namespace
} // namespace gametest
