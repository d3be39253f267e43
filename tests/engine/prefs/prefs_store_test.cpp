/*
 * Tests the life of a Prefs store on disk: opening, changing, flushing, closing and reopening,
 * along with recovery from damage and failed writes. Changes stay in memory until Flush, Save,
 * Close, destruction or another Open writes them, so the tests often read the file through a
 * second Prefs object. Open's result tells a new store, a loaded one, a recovered one and one
 * without storage apart. Damaged stores are built with the codec or by hand and must end up under
 * a "prefs.dat.corrupt-" name.
 */
#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_codec.h"

#include "prefs_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ic {
namespace {

using namespace std::string_literals;
using test::OddBytes;
using test::ReadFile;
using test::WriteFile;

// Gives these tests their own suite name; the data folder, the captured log and the file helpers
// come from the shared fixture.
class PrefsStore : public test::PrefsFolderTest {};

TEST_F(PrefsStore, AbsentAndMistypedKeysReadAsTheDefault) {
    Prefs p;
    EXPECT_EQ(p.Open(dir_), PrefsOpenResult::Created);
    EXPECT_EQ(p.GetInt("Tank1"), 0);
    EXPECT_EQ(p.GetInt("Tank1", 5), 5);
    EXPECT_EQ(p.GetFloat("volume"), 0.0f);
    EXPECT_EQ(p.GetString("GameId"), "");
    EXPECT_EQ(p.GetString("GameId", "none"), "none");
    EXPECT_FALSE(p.HasKey("Tank1"));

    // Getters do not convert between types: the text "2" read as an int, or 3.0f read as an int,
    // gives the caller's default, although HasKey reports the key.
    p.SetString("Mode", "2");
    p.SetFloat("Enviroment", 3.0f);
    EXPECT_TRUE(p.HasKey("Mode"));
    EXPECT_EQ(p.GetInt("Mode", -1), -1);
    EXPECT_EQ(p.GetInt("Enviroment", -1), -1);
    EXPECT_EQ(p.GetString("Enviroment", "x"), "x");
    EXPECT_EQ(p.GetFloat("Mode", 1.5f), 1.5f);

    // Writing another type replaces the entry.
    p.SetInt("Mode", 2);
    EXPECT_EQ(p.GetInt("Mode"), 2);
    EXPECT_EQ(p.GetString("Mode", "gone"), "gone");
}

TEST_F(PrefsStore, DeleteKeyAndDeleteAllReachTheDisk) {
    {
        Prefs p;
        p.Open(dir_);
        p.SetInt("Tank1", 4);
        p.SetInt("Tank2", 2);
        p.SetString("GameId", "abc");
        ASSERT_TRUE(p.Flush());
        // The first Flush has already put Tank2 in the file, so the second one must write again
        // for the deletion to last. Deleting an unknown key is harmless.
        p.DeleteKey("Tank2");
        p.DeleteKey("never there");
        EXPECT_TRUE(p.Flush());
    }
    Prefs p;
    ASSERT_EQ(p.Open(dir_), PrefsOpenResult::Loaded);
    EXPECT_EQ(p.GetInt("Tank1"), 4);
    EXPECT_FALSE(p.HasKey("Tank2"));
    p.DeleteAll();
    EXPECT_TRUE(p.entries().empty());
    // No Flush comes before this, so Close has to write the cleared store.
    p.Close();
    // A store without entries is still a valid file, hence Loaded and not Created.
    ASSERT_EQ(p.Open(dir_), PrefsOpenResult::Loaded);
    EXPECT_TRUE(p.entries().empty());
}

TEST_F(PrefsStore, OddBytesRoundTripThroughTheFile) {
    const std::string longText = std::string(100000, '\n') + OddBytes();
    {
        Prefs p;
        p.Open(dir_);
        p.SetString(OddBytes(), OddBytes());
        p.SetString("", "empty key");
        // A key of one NUL byte must stay separate from the empty key, and its empty text must
        // count as a stored value.
        p.SetString("\0"s, ""s);
        p.SetString("long", longText);
        p.SetInt("\xff", -123456789);
        p.SetFloat("volume", 0.25f);
        ASSERT_TRUE(p.Flush());
    }
    Prefs p;
    ASSERT_EQ(p.Open(dir_), PrefsOpenResult::Loaded);
    const PrefsEntries want{{OddBytes(), OddBytes()}, {"", "empty key"s},   {"\0"s, ""s},
                            {"long", longText},       {"\xff", -123456789}, {"volume", 0.25f}};
    // Plain equality is enough because no value here is NaN. EXPECT_TRUE also keeps a failure from
    // printing the text of more than 100000 bytes.
    EXPECT_TRUE(p.entries() == want);
    EXPECT_EQ(p.GetString(OddBytes()), OddBytes());
}

// Flush writes only when something changed: remove the file behind the store's back and see
// whether Flush puts it back.
TEST_F(PrefsStore, FlushWritesOnlyWhenAValueChanged) {
    Prefs p;
    p.Open(dir_);
    // True means that nothing is left unsaved, not that a file was written.
    EXPECT_TRUE(p.Flush());
    EXPECT_FALSE(std::filesystem::exists(StorePath())) << "an unchanged fresh store needs no file";

    p.SetInt("Tank1", 3);
    EXPECT_TRUE(p.IsDirty());
    ASSERT_TRUE(p.Flush());
    EXPECT_FALSE(p.IsDirty());
    ASSERT_TRUE(std::filesystem::exists(StorePath()));

    std::filesystem::remove(StorePath());
    p.SetInt("Tank1", 3); // the value it already holds
    p.DeleteKey("absent");
    EXPECT_FALSE(p.IsDirty());
    EXPECT_TRUE(p.Flush());
    EXPECT_FALSE(std::filesystem::exists(StorePath()));

    // A real change makes the store dirty again, and the file comes back with the next Flush.
    p.SetInt("Tank1", 4);
    ASSERT_TRUE(p.Flush());
    EXPECT_TRUE(std::filesystem::exists(StorePath()));

    // Save writes even when nothing changed.
    std::filesystem::remove(StorePath());
    EXPECT_TRUE(p.Save());
    EXPECT_TRUE(std::filesystem::exists(StorePath()));
}

TEST_F(PrefsStore, FloatChangesAreComparedByBits) {
    Prefs p;
    p.Open(dir_);
    p.SetFloat("f", 0.0f);
    ASSERT_TRUE(p.Flush());
    // 0.0f == -0.0f holds, so comparing by value would miss this change. NaN has the opposite
    // problem: it never equals itself and would make the store dirty on each repeated set.
    p.SetFloat("f", -0.0f);
    EXPECT_TRUE(p.IsDirty()) << "-0 is a different value";
    p.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(p.Flush());
    p.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(p.IsDirty()) << "the same NaN again is no change";
}

TEST_F(PrefsStore, CloseAndDestructionWriteUnsavedChanges) {
    {
        Prefs p;
        p.Open(dir_);
        p.SetInt("InventoryStoredToLoad", 1);
    }
    Prefs p;
    ASSERT_EQ(p.Open(dir_), PrefsOpenResult::Loaded);
    EXPECT_EQ(p.GetInt("InventoryStoredToLoad"), 1);
    p.SetInt("InventoryStoredToLoad", 0);
    p.Close();
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(p.GetInt("InventoryStoredToLoad"), 0) << "entries stay readable after Close";
    // p still exists here, so its destructor cannot have written the 0; Close did. A file left as
    // it was would give 1.
    Prefs q;
    q.Open(dir_);
    EXPECT_EQ(q.GetInt("InventoryStoredToLoad"), 0);
}

TEST_F(PrefsStore, CreatesAMissingDataFolder) {
    // Neither folder exists yet, so Open must create the parent as well.
    const std::filesystem::path nested = dir_ / "a" / "b";
    Prefs p;
    EXPECT_EQ(p.Open(nested), PrefsOpenResult::Created);
    p.SetInt("Rated", 1);
    ASSERT_TRUE(p.Flush());
    EXPECT_TRUE(std::filesystem::exists(nested / Prefs::kDefaultFileName));
}

// Provides a good store for the tests below to damage, cut or put in place as it is.
std::string ValidStoreBytes() {
    std::string bytes, error;
    EncodePrefs({{"Tank1", 7}, {"GameId", "studio"s}}, bytes, error);
    return bytes;
}

// A damaged store is reported with its path, kept byte for byte under another name, and the
// store starts empty; the next save does not touch the kept copy.
TEST_F(PrefsStore, CorruptStoreIsKeptAsideAndDefaultsAreUsed) {
    const std::string valid = ValidStoreBytes();
    std::string flipped = valid;
    // Byte 14 follows the 10-byte header and the 4-byte count, so the flipped bit is in the first
    // entry's type byte.
    flipped[14] = static_cast<char>(flipped[14] ^ 0x04);
    // Cutting 3 bytes leaves one byte of the 4-byte checksum. The future version swaps the 10-byte
    // header for another of equal length and keeps the rest.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"garbage", "\x89PNG\r\n\x1a\n not a store"},
        {"cut short", valid.substr(0, valid.size() - 3)},
        {"bit flip", flipped},
        {"future version", "ICPREFS 9\n" + valid.substr(10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder and log, since exactly one kept copy and one error line
        // are expected below.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        log_.clear();
        WriteFile(StorePath(), c.bytes);

        Prefs p;
        EXPECT_EQ(p.Open(dir_), PrefsOpenResult::Recovered);
        EXPECT_TRUE(p.entries().empty());
        EXPECT_EQ(p.GetInt("Tank1"), 0);

        const auto aside = FilesStartingWith("prefs.dat.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.bytes);
        ASSERT_EQ(CountLog(3), 1);
        // This refers to an element inside log_, so it is read before later store calls could add
        // lines and move it.
        const std::string& line = log_.back().text;
        EXPECT_NE(line.find(StorePath().string()), std::string::npos) << line;
        EXPECT_NE(line.find(aside[0].filename().string()), std::string::npos) << line;

        p.SetInt("Tank1", 1);
        ASSERT_TRUE(p.Flush());
        // The copy is compared again after the flush, to show that writing the new store left it
        // alone.
        EXPECT_EQ(ReadFile(aside[0]), c.bytes);
        Prefs q;
        EXPECT_EQ(q.Open(dir_), PrefsOpenResult::Loaded);
        EXPECT_EQ(q.GetInt("Tank1"), 1);
    }
}

TEST_F(PrefsStore, RepeatedCorruptionKeepsEveryCopy) {
    // The damage recurs in quick succession, so the names of the kept copies must differ even
    // then, or a later one would replace an earlier one.
    for (int i = 0; i < 3; ++i) {
        WriteFile(StorePath(), "broken " + std::to_string(i));
        Prefs p;
        EXPECT_EQ(p.Open(dir_), PrefsOpenResult::Recovered);
    }
    EXPECT_EQ(FilesStartingWith("prefs.dat.corrupt-").size(), 3u);
}

TEST_F(PrefsStore, UnreadableStoreIsMovedAside) {
    // Creating "inside" turns the store path itself into a folder that is not empty. The move must
    // keep its contents and free the path for the Flush at the end.
    std::filesystem::create_directories(StorePath() / "inside");
    Prefs p;
    EXPECT_EQ(p.Open(dir_), PrefsOpenResult::Recovered);
    ASSERT_EQ(FilesStartingWith("prefs.dat.corrupt-").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(FilesStartingWith("prefs.dat.corrupt-")[0] / "inside"));
    EXPECT_NE(log_.back().text.find("not a regular file"), std::string::npos) << log_.back().text;
    p.SetInt("Tank1", 2);
    EXPECT_TRUE(p.Flush());
}

// A FIFO (or a link to one) in place of the store would block a read forever: it is a
// damaged store, kept aside, and the game starts with defaults at once.
TEST_F(PrefsStore, FifoInPlaceOfTheStoreIsMovedAsideWithoutWaiting) {
    for (bool viaLink : {false, true}) {
        SCOPED_TRACE(viaLink ? "link to a FIFO" : "FIFO");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // In the link case the FIFO has another name and the store path is a symbolic link to it,
        // so looking at the link alone would not reveal the pipe.
        const std::filesystem::path fifo = viaLink ? dir_ / "pipe" : StorePath();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (viaLink) std::filesystem::create_symlink(fifo, StorePath());
        Prefs p;
        EXPECT_EQ(p.Open(dir_), PrefsOpenResult::Recovered);
        ASSERT_EQ(FilesStartingWith("prefs.dat.corrupt-").size(), 1u);
        EXPECT_NE(log_.back().text.find("not a regular file"), std::string::npos) << log_.back().text;
        p.SetInt("Tank1", 3);
        ASSERT_TRUE(p.Flush());
        // Loaded shows that Flush put a regular file at the store path instead of writing into the
        // pipe.
        Prefs q;
        EXPECT_EQ(q.Open(dir_), PrefsOpenResult::Loaded);
        EXPECT_EQ(q.GetInt("Tank1"), 3);
    }
}

// A write killed before its rename leaves only a temporary file; the store is the old one.
TEST_F(PrefsStore, LeftoverTemporaryFileIsIgnoredAndRemoved) {
    WriteFile(StorePath(), ValidStoreBytes());
    const std::filesystem::path temp = dir_ / "prefs.dat.tmp";
    // Nine bytes end just before the newline of the 10-byte header, so this file could not be
    // loaded even if it were tried.
    WriteFile(temp, ValidStoreBytes().substr(0, 9));
    Prefs p;
    EXPECT_EQ(p.Open(dir_), PrefsOpenResult::Loaded);
    EXPECT_EQ(p.GetInt("Tank1"), 7);
    // Open itself clears the leftover away; nothing has been written through p.
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(PrefsStore, UnusableFolderKeepsValuesInMemoryOnly) {
    const std::filesystem::path notAFolder = dir_ / "file";
    WriteFile(notAFolder, "user data");
    Prefs p;
    EXPECT_EQ(p.Open(notAFolder), PrefsOpenResult::NoStorage);
    EXPECT_FALSE(p.IsWritable());
    EXPECT_EQ(CountLog(3), 1);
    p.SetInt("Tank1", 2);
    EXPECT_EQ(p.GetInt("Tank1"), 2);
    // The value is readable in memory, but false tells the caller that it was not saved.
    EXPECT_FALSE(p.Flush());
    EXPECT_EQ(ReadFile(notAFolder), "user data");
}

// A failing write is logged once, the change is kept and the next Flush tries again.
TEST_F(PrefsStore, FailedWriteIsLoggedOnceAndRetried) {
    Prefs p;
    p.Open(dir_);
    // A folder in the way of the temporary file makes every write fail.
    const std::filesystem::path blocker = dir_ / "prefs.dat.tmp";
    // The blocker is made after Open, which removes a leftover temporary file. The folder "x"
    // inside keeps a plain remove from clearing it.
    std::filesystem::create_directories(blocker / "x");

    p.SetInt("Tank3", 5);
    EXPECT_FALSE(p.Flush());
    EXPECT_FALSE(p.Flush());
    // Staying dirty after a failure is what makes the later Flush try again without another
    // SetInt.
    EXPECT_TRUE(p.IsDirty());
    ASSERT_EQ(CountLog(3), 1);
    EXPECT_NE(log_.back().text.find("prefs.dat.tmp"), std::string::npos) << log_.back().text;
    EXPECT_FALSE(std::filesystem::exists(StorePath()));

    std::filesystem::remove_all(blocker);
    EXPECT_TRUE(p.Flush());
    EXPECT_FALSE(p.IsDirty());
    // The successful retry adds no error line, so the count is still the one from the first
    // failure.
    EXPECT_EQ(CountLog(3), 1);
    Prefs q;
    q.Open(dir_);
    EXPECT_EQ(q.GetInt("Tank3"), 5);
}

TEST_F(PrefsStore, ReopeningReplacesEntriesAndFlushesTheOldStore) {
    const std::filesystem::path other = dir_ / "other";
    Prefs p;
    p.Open(dir_);
    p.SetInt("first", 1);
    // Opening another folder first writes the pending change to the old store, then drops its
    // entries. The third Open reads that value back from disk.
    p.Open(other);
    EXPECT_FALSE(p.HasKey("first"));
    p.Open(dir_);
    EXPECT_EQ(p.GetInt("first"), 1);
}

TEST(PrefsStoreFileName, RejectsNamesThatLeaveTheFolder) {
    std::vector<std::string> lines;
    // There is no fixture here, so the test installs its own sink. It captures lines by reference
    // and must be removed before that vector goes out of scope.
    SetPrefsLogSink([&](int, const std::string& t) { lines.push_back(t); });
    for (const char* name : {"", ".", "..", "../prefs.dat", "a/b"}) {
        Prefs p;
        EXPECT_EQ(p.Open(::testing::TempDir(), name), PrefsOpenResult::NoStorage) << name;
        p.SetInt("k", 1);
        // Save writes even without changes, so false shows that a refused name leaves the store
        // with nowhere to write.
        EXPECT_FALSE(p.Save()) << name;
    }
    SetPrefsLogSink({});
    // Five names give five lines: the failed Save and the destructor must not log the same problem
    // again.
    EXPECT_EQ(lines.size(), 5u);
}

} // namespace
} // namespace ic
