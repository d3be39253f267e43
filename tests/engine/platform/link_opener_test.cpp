#include "engine/platform/link_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace ic {
namespace {

namespace fs = std::filesystem;

class RefusedLinks : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedLinks, AreNeitherOpenedNorPassedOn) {
    UrlRecorder recorder;
    std::string reason;
    EXPECT_FALSE(IsOpenableUrl(GetParam(), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(OpenURL(GetParam()));
    // Catches a link that OpenURL handed on even though it returned false.
    EXPECT_TRUE(recorder.urls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedLinks,
    ::testing::Values(
        // other schemes
        "file:///etc/passwd", "FILE:///etc/passwd", "javascript:alert(1)", "JavaScript://example.com/%0aalert(1)",
        "data:text/html,<b>x</b>", "ftp://example.com/", "mailto:someone@example.com", "example.com",
        "//example.com/path", "",
        // shell and launcher characters
        "https://example.com/$(touch /tmp/x)", "https://example.com/`id`", "https://example.com/;ls",
        "https://example.com/a|b", "https://example.com/a>b", "https://example.com/'q'", "https://example.com/\"q\"",
        "https://example.com/a\\b", "https://example.com/{a}", "https://example.com/!x", "https://example.com/a*",
        // whitespace, control and non-ASCII characters
        " https://example.com", "https://example.com/a b", "https://example.com/\n", "https://example.com/\t",
        std::string("https://example.com/\0x", 21), "https://example.com/\x7f", "https://ex\xc3\xa4mple.com/",
        // malformed
        "https://", "https:///path", "https://user@example.com/", "https://good.com@evil.com/",
        "https://-bad.example.com/", "https://a..b/", "https://example.com:99999/", "https://example.com:/",
        "https://example.com:8x/", "https://example.com/%zz", "https://example.com/%4", "https://example.com/a#b#c",
        "https://example.com/[x]", "https://[::1/", std::string("https://example.com/") + std::string(3000, 'a')),
    [](const ::testing::TestParamInfo<std::string>& p) { return "Link" + std::to_string(p.index); });

TEST(LinkOpener, AcceptsWellFormedHttpAndHttpsLinks) {
    UrlRecorder recorder;
    const std::vector<std::string> good = {
        "https://example.com",
        "http://example.com/",
        "HTTPS://Example.COM/Path",
        "https://play.example.com/store/apps/details?id=com.quillfern.ironclash&hl=en",
        "http://example.com:8080/a/b.html?x=1&y=2,3+4#top",
        "https://[::1]:8443/",
        "https://192.168.1.10/",
        "https://example.com/%20%24encoded",
        "https://xn--bcher-kva.example/~user/_page-1.html",
    };
    for (const auto& url : good) {
        std::string reason;
        EXPECT_TRUE(IsOpenableUrl(url, &reason)) << url << ": " << reason;
        EXPECT_TRUE(OpenURL(url)) << url;
    }
    EXPECT_EQ(recorder.urls(), good);
}

TEST(LinkOpener, RecordersNestAndRestoreTheOuterOpener) {
    UrlRecorder outer;
    {
        UrlRecorder inner;
        OpenURL("https://example.com/inner");
        EXPECT_EQ(inner.urls().size(), 1u);
    }
    OpenURL("https://example.com/outer");
    // A count of one also proves that the inner link did not reach the outer recorder. The
    // assertion stops the test before urls()[0] could read an empty list.
    ASSERT_EQ(outer.urls().size(), 1u);
    EXPECT_EQ(outer.urls()[0], "https://example.com/outer");
}

TEST(LinkOpener, ReasonNamesTheOffendingCharacter) {
    std::string reason;
    EXPECT_FALSE(IsOpenableUrl("https://example.com/a;b", &reason));
    EXPECT_EQ(reason, "link contains ';' at offset 21");
    EXPECT_FALSE(IsOpenableUrl("https://example.com/\x01", &reason));
    EXPECT_EQ(reason, "link contains byte 0x01 at offset 20");
    // This link has a wrong scheme as well, yet the reason must name '(', so characters are
    // checked before the scheme. The file link below has no refused character and therefore gets
    // as far as the scheme message.
    EXPECT_FALSE(IsOpenableUrl("javascript:alert(1)", &reason));
    EXPECT_NE(reason.find("'('"), std::string::npos) << reason;
    EXPECT_FALSE(IsOpenableUrl("file:///etc/passwd", &reason));
    EXPECT_EQ(reason, "scheme 'file' is not http or https");
}

// Environment changes for one test, undone afterwards.
class EnvGuard {
  public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive a change to the environment. nullopt records that the variable was unset, which
        // differs from being set to empty text.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvGuard() {
        // Going backwards matters when one name was set twice: for A, then B, then C the list
        // holds A and B, and undoing B first leaves A as the final value.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DesktopOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("ic_opener_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
    }
    void TearDown() override { fs::remove_all(dir); }
    // A stand-in xdg-open that writes its argument count and arguments to a file.
    void InstallFakeOpener() {
        fs::path script = dir / "bin" / "xdg-open";
        // The script writes to out.tmp and then renames it, so a reader that sees "out" finds it
        // complete. mv needs its full path because PATH holds nothing but the test's bin folder.
        // The temporary stream closes at the end of this statement; a script still open for
        // writing could not be executed.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "out.tmp").string()
                              << "\"\n/bin/mv \"" << (dir / "out.tmp").string() << "\" \"" << (dir / "out").string()
                              << "\"\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    std::string WaitForOutput() {
        // The opener is not waited for; poll for its output (bounded, not a timing check).
        for (int i = 0; i < 500 && !fs::exists(dir / "out"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After 500 waits of 10 ms, about 5 seconds, a missing file gives an empty string, so the
        // caller's comparison fails instead of hanging.
        std::ifstream in(dir / "out");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    EnvGuard env;
};

TEST_F(DesktopOpener, PassesTheLinkAsOneArgumentWithoutAShell) {
    InstallFakeOpener();
    env.Set("PATH", (dir / "bin").c_str());
    env.Set("DISPLAY", ":99");
    // '&' would split the command in a shell; here it must arrive untouched.
    const std::string url = "https://example.com/a?x=1&y=2";
    ASSERT_TRUE(OpenWithDesktop(url));
    EXPECT_EQ(WaitForOutput(), "1\n" + url + "\n");
}

TEST_F(DesktopOpener, ReportsAMissingOpener) {
    env.Set("PATH", (dir / "bin").c_str()); // empty folder
    // With a display set, the failure can be put down to the missing program and not to a missing
    // session.
    env.Set("DISPLAY", ":99");
    EXPECT_FALSE(OpenWithDesktop("https://example.com/"));
}

TEST_F(DesktopOpener, StartsNothingWithoutADesktopSession) {
    // The opener is installed and on PATH, so the unset session variables are what makes OpenURL
    // refuse.
    InstallFakeOpener();
    env.Set("PATH", (dir / "bin").c_str());
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(OpenURL("https://example.com/"));
    EXPECT_FALSE(fs::exists(dir / "out"));
}

} // namespace
} // namespace ic
