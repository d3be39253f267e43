// Shared helpers for the preferences store tests: a scratch folder and a captured log.
#pragma once

#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace ic {
inline void PrintTo(PrefsOpenResult r, std::ostream* os) {
    *os << ToString(r);
}
} // namespace ic

namespace ic::test {

// Keys and values no text format would survive without care.
inline std::string OddBytes() {
    using namespace std::string_literals;
    return "a\0b\nc\r\n\xff\xfe\xc3(\x80 \"quoted\" \\ \t end"s;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct LogLine {
    int level;
    std::string text;
};

// Each test gets an empty folder of its own and the store's log lines.
class PrefsFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "ic-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        SetPrefsLogSink([this](int level, const std::string& text) { log_.push_back({level, text}); });
    }
    void TearDown() override {
        SetPrefsLogSink({});
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path StorePath() const { return dir_ / Prefs::kDefaultFileName; }

    // Files in the folder whose name starts with `prefix`.
    std::vector<std::filesystem::path> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
        }
        return found;
    }

    int CountLog(int level) const {
        int n = 0;
        for (const LogLine& l : log_)
            n += l.level == level;
        return n;
    }

    std::filesystem::path dir_;
    std::vector<LogLine> log_;
};

} // namespace ic::test
