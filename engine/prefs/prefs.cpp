/*
 * Keeps typed entries in a sorted map and mirrors them to one file. Open binds the path and Load
 * reads and decodes the file; a damaged one goes to MoveAside, so that defaults never overwrite
 * it. Setters and deletes change only the map and mark it dirty. Flush and Save both end in Write,
 * which encodes the whole map and replaces the file in one rename. The writable flag guards that
 * path: it is set only once Load knows that the file may be replaced.
 */
#include "engine/prefs/prefs.h"

#include "engine/prefs/prefs_codec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ic {

namespace {

constexpr int kDebug = 0, kInfo = 1, kError = 3;
// A preferences file this large is not ours; refuse it rather than fill memory.
constexpr size_t kMaxFileBytes = size_t(1) << 30;

PrefsLogSink& Sink() {
    static PrefsLogSink sink;
    return sink;
}

void Log(int level, const std::string& text) {
    // An empty sink is the default state and falls through to stderr.
    if (const PrefsLogSink& sink = Sink()) {
        sink(level, text);
        return;
    }
    static const char* const kNames[] = {"debug", "info", "warning", "error"};
    std::fprintf(stderr, "[%s] %s\n", kNames[level < 0 ? 0 : level > 3 ? 3 : level], text.c_str());
}

std::string ErrorText(int err) {
    return std::generic_category().message(err);
}

std::string Quote(const std::filesystem::path& p) {
    return "\"" + p.string() + "\"";
}

// Repeats an open that a signal interrupted. O_CLOEXEC keeps the descriptor from leaking into
// programs started with exec.
int OpenRetry(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

enum class ReadStatus { Ok, Missing, Failed };

// Missing is kept apart from Failed because the caller treats it as a normal first start, while
// Failed gets the file moved aside. After Failed, `out` may hold part of the file and must not be
// decoded.
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    out.clear();
    // Anything but a regular file (a FIFO, a device, a folder) is a damaged store: checked
    // before opening, and opened without blocking, so that a FIFO cannot hold the start-up.
    struct stat before {};
    // A stat that fails is not judged here; the open below fails too and its errno tells a missing
    // file from other trouble.
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        error = "is not a regular file";
        return ReadStatus::Failed;
    }
    const int fd = OpenRetry(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error = "cannot be opened (" + ErrorText(errno) + ")";
        return ReadStatus::Failed;
    }
    struct stat st {};
    // Checked again on the descriptor, since the path may have come to name something else between
    // stat and open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        ::close(fd);
        return ReadStatus::Failed;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is built before close, which may change errno.
            error = "cannot be read (" + ErrorText(errno) + " at byte " + std::to_string(out.size()) + ")";
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        // Tested before appending, so `out` never grows past the limit; a file of exactly
        // kMaxFileBytes is still accepted.
        if (out.size() + size_t(n) > kMaxFileBytes) {
            error = "is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            ::close(fd);
            return ReadStatus::Failed;
        }
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

// Makes a rename or a new file in `folder` durable.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
    const int fd = OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        error = "cannot open folder " + Quote(folder) + " (" + ErrorText(errno) + ")";
        return false;
    }
    // Some file systems cannot sync a directory; on those the rename is all we get.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    if (!ok) error = "cannot sync folder " + Quote(folder) + " (" + ErrorText(errno) + ")";
    ::close(fd);
    return ok;
}

// Write to `temp`, sync it, rename it over `target`, sync the folder. At every moment the
// target is either the old complete file or the new complete file.
bool WriteAtomically(const std::filesystem::path& target, const std::filesystem::path& temp,
                     std::string_view data, std::string& error) {
    // O_TRUNC drops whatever an earlier unfinished write left under this name.
    const int fd = OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        error = "cannot create " + Quote(temp) + " (" + ErrorText(errno) + ")";
        return false;
    }
    // Builds the message first, because close and unlink may overwrite the errno it reports.
    auto fail = [&](const std::string& what) {
        error = what + " " + Quote(temp) + " (" + ErrorText(errno) + ")";
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    // One write may take only part of the data: if 60 of 100 bytes go out, the next round starts
    // at offset 60 with 40 left.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot write");
        done += size_t(n);
    }
    // Must come before the rename; otherwise a power cut could leave the new name pointing at
    // contents that never reached the disk.
    if (::fsync(fd) != 0) return fail("cannot sync");
    if (::close(fd) != 0) {
        error = "cannot close " + Quote(temp) + " (" + ErrorText(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot rename " + Quote(temp) + " to " + Quote(target) + " (" + ErrorText(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    // If only this step fails, the new file is already in place, but the result is still false and
    // the caller keeps its changes marked as unsaved.
    return SyncFolder(target.parent_path(), error);
}

// The temporary file sits next to the target ("prefs.dat.tmp" for "prefs.dat") because rename
// cannot cross file systems.
std::filesystem::path TempPathFor(const std::filesystem::path& file) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    return temp;
}

bool PathExists(const std::filesystem::path& p) {
    struct stat st {};
    // lstat does not follow links, so a dangling symlink also counts as a taken name.
    return ::lstat(p.c_str(), &st) == 0;
}

std::filesystem::path AsidePathFor(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%SZ", &utc);
    std::filesystem::path base = file;
    base += ".corrupt-";
    base += stamp;
    std::filesystem::path candidate = base;
    // A second damaged store within the same second gets "-2" appended, the next "-3", so that the
    // rename does not replace the earlier one.
    for (int n = 2; PathExists(candidate) && n < 1000; ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

bool SameValue(const PrefsValue& a, const PrefsValue& b) {
    // Different types are never equal, so int 1 and float 1 differ. It also makes the
    // std::get<float> on `b` below certain to succeed.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        // Bitwise, so NaN equals itself and -0 differs from 0.
        return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
    }
    return a == b;
}

} // namespace

void SetPrefsLogSink(PrefsLogSink sink) {
    Sink() = std::move(sink);
}

const char* ToString(PrefsOpenResult result) {
    switch (result) {
    case PrefsOpenResult::Loaded:
        return "Loaded";
    case PrefsOpenResult::Created:
        return "Created";
    case PrefsOpenResult::Recovered:
        return "Recovered";
    case PrefsOpenResult::NoStorage:
        return "NoStorage";
    }
    return "?";
}

Prefs::~Prefs() {
    Close();
}

PrefsOpenResult Prefs::Open(const std::filesystem::path& folder, std::string_view fileName) {
    // Comes before the resets below, since it writes the old store's pending changes to the old
    // path.
    Close();
    entries_.clear();
    dirty_ = false;
    failing_ = false;
    // Stays false on every early return, which is what keeps a store without usable storage in
    // memory only.
    writable_ = false;
    // Set before the checks, so IsOpen() is true even after NoStorage; IsWritable() tells the two
    // cases apart.
    path_ = folder / std::string(fileName);

    // The name must be a single path component, so that the file and its temporary and moved-aside
    // names stay directly in `folder`.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find('/') != std::string_view::npos || fileName.find('\0') != std::string_view::npos) {
        Log(kError, "prefs: invalid store file name \"" + std::string(fileName) +
                        "\"; keeping preferences in memory only");
        return PrefsOpenResult::NoStorage;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        Log(kError, "prefs: cannot use data folder " + Quote(folder) + " (" +
                        (ec ? ec.message() : std::string("not a folder")) +
                        "); keeping preferences in memory only");
        return PrefsOpenResult::NoStorage;
    }
    return Load();
}

PrefsOpenResult Prefs::Load() {
    // A temporary file is only ever a write that did not finish; the store itself is intact.
    ::unlink(TempPathFor(path_).c_str());

    std::string bytes, error;
    switch (ReadWholeFile(path_, bytes, error)) {
    case ReadStatus::Missing:
        Log(kInfo, "prefs: no store at " + Quote(path_) + " yet; starting with defaults");
        // Nothing is created here; the file appears with the first write.
        writable_ = true;
        return PrefsOpenResult::Created;
    case ReadStatus::Failed:
        return MoveAside(error);
    case ReadStatus::Ok:
        break;
    }
    // A failed decode leaves entries_ empty, so no half-read store is used.
    if (!DecodePrefs(bytes, entries_, error)) return MoveAside("is corrupt: " + error);
    Log(kDebug, "prefs: loaded " + std::to_string(entries_.size()) + " entries from " + Quote(path_));
    writable_ = true;
    return PrefsOpenResult::Loaded;
}

PrefsOpenResult Prefs::MoveAside(const std::string& reason) {
    entries_.clear();
    const std::filesystem::path aside = AsidePathFor(path_);
    // Renaming keeps the damaged bytes for inspection. If it fails, writable_ is still false from
    // Open, and no later Flush or Save can replace the file.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        Log(kError, "prefs: store " + Quote(path_) + " " + reason + "; it cannot be moved aside (" +
                        ErrorText(errno) +
                        "), so preferences stay in memory only and the file is left untouched");
        return PrefsOpenResult::NoStorage;
    }
    std::string syncError;
    // The result is ignored on purpose: the rename has already happened and the store can go on
    // either way.
    SyncFolder(path_.parent_path(), syncError);
    Log(kError, "prefs: store " + Quote(path_) + " " + reason + "; moved it aside to " + Quote(aside) +
                    " and starting with defaults");
    writable_ = true;
    return PrefsOpenResult::Recovered;
}

void Prefs::Close() {
    if (!IsOpen()) return;
    // Needs path_ and writable_, so it runs before both are reset. If this write fails it is not
    // tried again, and the changes remain only in memory.
    Flush();
    path_.clear();
    writable_ = false;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    // The pointer is null when the key holds another type; nothing is converted.
    return v ? *v : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        // A stored empty text is returned as it is; the default is only for an absent key or
        // another type.
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    }
    return std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void Prefs::Set(std::string_view key, PrefsValue value) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        // The key is copied only here, when it is new; lookups work on the view.
        entries_.emplace(std::string(key), std::move(value));
    } else if (SameValue(it->second, value)) {
        // Leaves dirty_ as it was, so setting the same value every frame causes no disk write.
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

bool Prefs::HasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

void Prefs::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    // Deleting an absent key is no change and must not cause a rewrite.
    if (it == entries_.end()) return;
    entries_.erase(it);
    dirty_ = true;
}

void Prefs::DeleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    // The file is not removed; the next write replaces it with a store of zero entries.
    dirty_ = true;
}

bool Prefs::Flush() {
    return dirty_ ? Write() : true;
}

bool Prefs::Save() {
    return Write();
}

bool Prefs::Write() {
    // Covers both a store that is not open and NoStorage. It returns without logging, so a dirty
    // store in memory does not fill the log every frame.
    if (!writable_) return false;
    std::string bytes, error;
    const bool ok =
        EncodePrefs(entries_, bytes, error) && WriteAtomically(path_, TempPathFor(path_), bytes, error);
    if (!ok) {
        // Flush retries every frame; say it once per run of failures.
        if (!failing_) Log(kError, "prefs: cannot save " + Quote(path_) + ": " + error + "; will retry");
        failing_ = true;
        return false;
    }
    if (failing_) Log(kInfo, "prefs: saved " + Quote(path_) + " again");
    failing_ = false;
    // Cleared only after a successful write, so a failed one is tried again by the next Flush.
    dirty_ = false;
    return true;
}

} // namespace ic
