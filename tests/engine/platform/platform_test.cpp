/*
 * Tests where the program keeps its data and finds its assets, and the flag that asks it to quit.
 * The folder tests steer the lookups through environment variables and setter calls, all of which
 * act on the whole process. The Folders fixture therefore saves the variables before a test
 * touches them, and afterwards restores them and resets both folder settings.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace ic {
namespace {

namespace fs = std::filesystem;

class Folders : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("ic_platform_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        Save("XDG_DATA_HOME");
        Save("HOME");
        Save("IC_ASSETS_DIR");
    }
    void TearDown() override {
        // A variable that was unset before the test is removed again rather than left as empty
        // text.
        for (auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        SetDataDir("");
        SetAssetsDir("");
        fs::remove_all(root);
    }
    void Save(const char* name) {
        // The text is copied at once, since a later setenv may invalidate the pointer that getenv
        // returned.
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    fs::path root;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(Folders, DataFolderFollowsXdgThenHomeAndIsCreatedOnDemand) {
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    EXPECT_EQ(DataDirPath(), (root / "xdg/ironclash").string());
    // DataDirPath merely works out the path; creating the folder is left to DataDir, as the next
    // two checks show.
    EXPECT_FALSE(fs::exists(root / "xdg/ironclash"));
    EXPECT_EQ(DataDir(), (root / "xdg/ironclash").string());
    EXPECT_TRUE(fs::is_directory(root / "xdg/ironclash"));

    setenv("XDG_DATA_HOME", "relative/path", 1); // not absolute: ignored
    EXPECT_EQ(DataDir(), (root / "home/.local/share/ironclash").string());
    EXPECT_TRUE(fs::is_directory(root / "home/.local/share/ironclash"));
}

TEST_F(Folders, DataDirArgumentOverridesTheDefault) {
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    std::string dir = (root / "chosen").string();
    const char* args[] = {"ironclash", "--headless", "--data-dir", dir.c_str()};
    EXPECT_TRUE(ApplyDataDirArgument(4, args));
    // The argument is used as it stands, without the "ironclash" subfolder that the default path
    // gets.
    EXPECT_EQ(DataDir(), dir);
    std::string eq = "--data-dir=" + (root / "other").string();
    const char* args2[] = {"ironclash", eq.c_str()};
    EXPECT_TRUE(ApplyDataDirArgument(2, args2));
    EXPECT_EQ(DataDirPath(), (root / "other").string());

    // The option comes last with no value after it, so the call fails and the folder chosen by the
    // previous call stays in force.
    const char* missing[] = {"ironclash", "--data-dir"};
    EXPECT_FALSE(ApplyDataDirArgument(2, missing));
    EXPECT_EQ(DataDirPath(), (root / "other").string()) << "a bad argument changes nothing";
}

TEST_F(Folders, DataFolderThatCannotBeCreatedIsEmpty) {
    // A regular file as the parent makes folder creation fail whatever the user's rights, which a
    // permission-based test could not promise.
    std::ofstream(root / "file") << "x";
    SetDataDir((root / "file/sub").string());
    EXPECT_EQ(DataDir(), "");
    EXPECT_TRUE(fs::is_regular_file(root / "file")) << "nothing is destroyed on the way";
}

TEST_F(Folders, AssetsFolderFromTheEnvironmentFirst) {
    fs::create_directories(root / "assets");
    // The variable ends in a slash, while the expected result does not: AssetsDir drops it.
    setenv("IC_ASSETS_DIR", (root / "assets/").c_str(), 1);
    SetAssetsDir(""); // look again
    EXPECT_EQ(AssetsDir(), (root / "assets").string());

    setenv("IC_ASSETS_DIR", (root / "missing").c_str(), 1);
    SetAssetsDir("");
    EXPECT_NE(AssetsDir(), (root / "missing").string());
    // The fallback depends on the machine running the test, so just two outcomes are accepted: no
    // folder, or one that exists.
    EXPECT_TRUE(AssetsDir().empty() || fs::is_directory(AssetsDir())) << "falls back to a folder that exists";
}

TEST(Quit, RequestIsAFlagUntilCleared) {
    // The flag is shared by the whole process, so the test clears it first and leaves it cleared
    // for whatever runs next.
    ClearQuitRequest();
    EXPECT_FALSE(IsQuitRequested());
    RequestQuit();
    EXPECT_TRUE(IsQuitRequested());
    ClearQuitRequest();
    EXPECT_FALSE(IsQuitRequested());
}

} // namespace
} // namespace ic
