// --validate on an assets folder with broken files: every broken file is named
// with its place, the good ones pass, and the exit code says it failed.
#include "tests/support/game_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed before the game is started.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Two good files and three broken ones: a misspelt field, JSON cut off in the middle and an
// unknown component type. These give the 5 files and 3 errors expected at the end.
TEST(Validate, NamesEveryBrokenSceneAndTemplateAndFails) {
    const fs::path dir = fs::temp_directory_path() / ("ic_validate_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path assets = dir / "assets";
    Write(assets / "scenes/Good.json", R"({"objects": [{"name": "Box", "components": [{"type": "Spinner"}]}]})");
    Write(assets / "scenes/Broken.json",
          R"({"objects": [{"name": "Box", "components": [{"type": "Spinner", "fields": {"degreesPerSecnd": 60}}]}]})");
    Write(assets / "scenes/Cut.json", R"({"objects": [{"name": "Box", )");
    Write(assets / "templates/good.json", R"({"name": "T", "components": [{"type": "Spinner"}]})");
    Write(assets / "templates/unknown.json", R"({"name": "T", "components": [{"type": "NoSuchBehaviour"}]})");
    const char* before = std::getenv("IC_ASSETS_DIR");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = before ? before : "";
    setenv("IC_ASSETS_DIR", assets.c_str(), 1);
    ictest::GameRun r = ictest::RunGame({"--validate", "--data-dir", (dir / "data").string()}, dir, 0);
    // Restored before the checks, so later tests in this process see the old value; a variable
    // that was unset is removed, not left empty.
    if (before) setenv("IC_ASSETS_DIR", saved.c_str(), 1);
    else unsetenv("IC_ASSETS_DIR");

    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("scenes/Broken.json: object 'Box': field 'degreesPerSecnd': unknown field"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("scenes/Cut.json: line 1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("templates/unknown.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("NoSuchBehaviour"), std::string::npos) << r.output;
    // The search is case-sensitive, so the good scene and the good template each need their own
    // check.
    EXPECT_EQ(r.output.find("Good.json"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("good.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("checked 5 files"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(": 3 with errors"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

} // namespace
