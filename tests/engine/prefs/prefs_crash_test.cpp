// A child process writes the store in a loop and is killed with SIGKILL at a random moment,
// over and over. Every reload must succeed and hold a complete value the child wrote.
#include "engine/prefs/prefs.h"

#include "prefs_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ic {
namespace {

// Varying length and odd bytes, so a torn or mixed write could not pass for a good one.
std::string Blob(int n) {
    std::string s(static_cast<size_t>((n * 7919) % 3000), '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>((n + int(i) * 31) & 0xFF);
    return s + std::to_string(n);
}

// What the child tells the parent through a pipe (8 bytes, so each message is written whole).
struct Report {
    int32_t n;
    int32_t saved; // 0: about to write n, 1: n is on disk
};

[[noreturn]] void ChildLoop(const std::filesystem::path& dir, int out) {
    SetPrefsLogSink([](int level, const std::string& text) {
        if (level >= 2) (void)!::write(2, (text + "\n").data(), text.size() + 1);
    });
    Prefs p;
    const PrefsOpenResult opened = p.Open(dir);
    if (opened != PrefsOpenResult::Loaded && opened != PrefsOpenResult::Created) ::_exit(3);
    int n = p.GetInt("n");
    for (;;) {
        ++n;
        Report r{n, 0};
        if (::write(out, &r, sizeof r) != sizeof r) ::_exit(4);
        p.SetInt("n", n);
        p.SetString("blob", Blob(n));
        if (!p.Flush()) ::_exit(5);
        r.saved = 1;
        if (::write(out, &r, sizeof r) != sizeof r) ::_exit(4);
    }
}

bool ReadReport(int fd, Report& r, int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&pfd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    return ::read(fd, &r, sizeof r) == sizeof r;
}

class PrefsCrash : public test::PrefsFolderTest {};

TEST_F(PrefsCrash, KilledWriterAlwaysLeavesALoadableStoreWithAWrittenValue) {
    constexpr int kKills = 200;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 1500);

    int lastOnDisk = 0; // value the store held before the current child started
    int killedMidWrite = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            ChildLoop(dir_, fds[1]);
        }
        ::close(fds[1]);

        // Let the child finish one write so every kill lands inside the write loop.
        Report r{};
        bool started = false;
        while (!started && ReadReport(fds[0], r, 10000))
            started = r.saved == 1;
        if (started) ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "child did not complete a first write; exit status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself with status " << WEXITSTATUS(status);

        int attempted = r.n, saved = r.n;
        while (ReadReport(fds[0], r, 0)) {
            if (r.saved)
                saved = r.n;
            else
                attempted = r.n;
        }
        ::close(fds[0]);
        killedMidWrite += attempted != saved;

        Prefs p;
        ASSERT_EQ(p.Open(dir_), PrefsOpenResult::Loaded);
        const int n = p.GetInt("n");
        // Either the last completed write or the one in progress, never anything older.
        if (attempted != saved) {
            EXPECT_TRUE(n == saved || n == attempted)
                << n << " not in {" << saved << ", " << attempted << "}";
        } else {
            EXPECT_EQ(n, saved);
        }
        EXPECT_GT(n, lastOnDisk);
        EXPECT_EQ(p.GetString("blob"), Blob(n));
        EXPECT_EQ(p.entries().size(), 2u);
        EXPECT_TRUE(FilesStartingWith("prefs.dat.corrupt-").empty());
        lastOnDisk = n;
        p.Close();
        if (HasFailure()) break;
    }
    RecordProperty("killed_during_write", killedMidWrite);
}

} // namespace
} // namespace ic
