// The combat sandbox through the game executable: the player holds the fire
// button, the three robots in the line of fire die one after the other and
// score, the blast throws the crate, and the spawner keeps wanderers coming.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json RunSandbox(const std::string& args, std::string& output) {
    const fs::path dir = fs::temp_directory_path() / ("ic_combat_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path dump = dir / "dump.json";
    const std::string cmd = std::string(IC_GAME_BINARY) + " --headless --scene CombatSandbox --seed 5 --data-dir '" +
                            (dir / "data").string() + "' --dump '" + dump.string() + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    ::pclose(p);
    Json out;
    if (std::ifstream in(dump); in) out = Json::parse(in, nullptr, false);
    fs::remove_all(dir);
    return out;
}

const Json* Object(const Json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const Json* Fields(const Json* obj, const std::string& type) {
    if (!obj) return nullptr;
    for (auto& c : obj->at("components"))
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST(CombatSandbox, HeldFireKillsTheRobotsInLineAndScoresEachKill) {
    std::string out;
    const Json dump = RunSandbox("--frames 300 --input '" IC_SOURCE_DIR "/tests/game/combat/fixtures/hold_fire.json'", out);
    ASSERT_TRUE(dump.is_object()) << out;

    const Json* keeper = Fields(Object(dump, "GameManager"), "GameManager");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->at("Killed"), 3);
    EXPECT_EQ(keeper->at("Score"), 750);
    // The dead robots were removed 3 s after they died; the player is untouched.
    for (const char* robot : {"Robot1", "Robot2", "Robot3"}) EXPECT_EQ(Object(dump, robot), nullptr) << robot;
    EXPECT_EQ(dump["statics"]["DamageManager"]["PlayerHP"], 4000);
    // Each kill left a wreck, and each wreck is still there (they last 6 s).
    int wrecks = 0;
    for (auto& o : dump["objects"]) wrecks += o["path"] == "Wreck";
    EXPECT_EQ(wrecks, 3);

    // The blast threw the crate away from it and up.
    const Json* crate = Object(dump, "Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_GT(crate->at("position")[0].get<double>(), 44);
    const auto& log = dump["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "explosion: Crate Crate"), log.end());

    // The radius spawner's first wanderer came one interval (2 s) in; never more than 6.
    int wanderers = 0;
    for (auto& o : dump["objects"]) wanderers += o["path"] == "Wanderer";
    EXPECT_GE(wanderers, 1);
    EXPECT_LE(wanderers, 6);
}

TEST(CombatSandbox, WithoutFiringNothingDies) {
    std::string out;
    const Json dump = RunSandbox("--frames 120", out);
    ASSERT_TRUE(dump.is_object()) << out;
    EXPECT_EQ(Fields(Object(dump, "GameManager"), "GameManager")->at("Killed"), 0);
    for (const char* robot : {"Robot1", "Robot2", "Robot3"}) {
        const Json* r = Object(dump, robot);
        ASSERT_NE(r, nullptr) << robot;
        EXPECT_TRUE(r->at("active").get<bool>());
        EXPECT_EQ(Fields(r, "DamageManager")->at("HP"), 100);
    }
    // Before the first interval of 2 s, nothing has spawned.
    for (auto& o : dump["objects"]) EXPECT_NE(o["path"], "Wanderer");
}

} // namespace
