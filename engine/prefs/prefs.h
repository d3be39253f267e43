// Preferences store: small typed entries by key that survive restarts of the app.
//
// Index
//   PrefsValue, PrefsLogSink, SetPrefsLogSink   - value type and where the store's diagnostics go
//   Prefs::Open / Close                          - bind the store to a data folder
//   Prefs::Get* / Set* / HasKey / Delete*        - entries
//   Prefs::Flush / Save                          - getting changes onto the disk
//
// Rules and traps
//   - Keys and text values are arbitrary bytes (NUL, newlines, invalid UTF-8 are all fine).
//   - A read of an absent key, or of a key holding another type, returns the default passed
//     (0, 0.0f or empty text unless given). Types are never converted: SetFloat("k", 1) then
//     GetInt("k") reads the default.
//   - Writing the value a key already holds changes nothing and does not make the store dirty.
//   - Changes live in memory until Flush() or Save(). The engine calls Flush() at the end of
//     every frame and Close() at quit, so a change reaches the disk by the end of its frame.
//     Each write is a full rewrite plus two fsyncs: do not write a key in a tight loop
//     expecting it to be cheap on slow storage.
//   - Writes are crash-safe: the file is written under a temporary name, synced, renamed over
//     the old one and the folder is synced, so a kill or power cut leaves either the old or the
//     new store, never a mix. A checksum catches anything the file system tears anyway.
//   - A store that cannot be read or fails its checks is reported through the log sink, moved
//     aside as "<file>.corrupt-<UTC time>" and the store starts empty. It is never overwritten.
//   - Main thread only: the store has no locks.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace ic {

using PrefsValue = std::variant<int, float, std::string>;
// Sorted by key bytes; std::less<> lets string_view keys look entries up without a copy.
using PrefsEntries = std::map<std::string, PrefsValue, std::less<>>;

// Receives the store's diagnostics. `level` uses the engine log's numbering:
// 0 debug, 1 info, 2 warning, 3 error.
using PrefsLogSink = std::function<void(int level, const std::string& text)>;

// Replaces the sink for every store; an empty function restores the default (stderr).
void SetPrefsLogSink(PrefsLogSink sink);

// What Open found in the data folder.
enum class PrefsOpenResult {
    Loaded,    // an existing store was read
    Created,   // no store yet; the first write creates it
    Recovered, // the store was unreadable or corrupt: moved aside, starting empty
    NoStorage, // the folder cannot be used (or a bad store could not be moved aside):
               // the store works in memory only and never writes
};
const char* ToString(PrefsOpenResult result);

class Prefs {
  public:
    static constexpr const char* kDefaultFileName = "prefs.dat";

    Prefs() = default;
    ~Prefs(); // Close()
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Binds the store to `folder`/`fileName` (the folder is created if missing) and loads it.
    // A store already open is closed first. Entries set before opening are replaced.
    PrefsOpenResult Open(const std::filesystem::path& folder, std::string_view fileName = kDefaultFileName);
    // Flushes and unbinds; the entries stay readable in memory.
    void Close();
    bool IsOpen() const { return !path_.empty(); }
    // False when open failed to NoStorage: changes then stay in memory.
    bool IsWritable() const { return writable_; }
    // Full path of the store's file, empty when not open.
    const std::filesystem::path& filePath() const { return path_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every entry, sorted by key bytes (for dumps and inspectors).
    const PrefsEntries& entries() const { return entries_; }

    // True when memory holds changes the file does not.
    bool IsDirty() const { return dirty_; }
    // Writes the file if the store is dirty. Returns false only when a needed write failed
    // (the store stays dirty and the next Flush tries again).
    bool Flush();
    // Writes the file now, dirty or not. Returns false when not open or the write failed.
    bool Save();

  private:
    void Set(std::string_view key, PrefsValue value);
    bool Write();
    PrefsOpenResult Load();
    PrefsOpenResult MoveAside(const std::string& reason);

    PrefsEntries entries_;
    std::filesystem::path path_;
    bool dirty_ = false;
    bool writable_ = false; // false for NoStorage: nothing may touch the folder
    bool failing_ = false;  // the last write failed (logged once until one succeeds)
};

} // namespace ic
