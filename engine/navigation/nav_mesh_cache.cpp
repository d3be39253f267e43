// NavMesh::Save / NavMesh::Load: a built mesh kept in a file, keyed by the hash of
// the input it was built from. The file is a cache: anything unexpected in it
// (another key, another format, a wrong checksum, sizes that do not add up, tiles
// Detour refuses) makes Load fail with the reason, and the caller builds again.
//
// Layout (native byte order; the file never leaves the machine that wrote it):
//   "ICNAVMSH" u32 version u32 reserved u64 key u64 payloadBytes u64 checksum(payload)
//   payload: settings, bounds, dtNavMeshParams, i32 tileCount, i32 polyCount,
//            i32 tiles, then per tile i32 bytes and the tile's Detour data.
#include "engine/navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include <unistd.h>

namespace ic {

namespace {

constexpr char kMagic[8] = {'I', 'C', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kVersion = 1;
// Load compares the file size with this before it allocates a buffer, so an absurdly large file is
// refused without claiming memory for it.
constexpr uint64_t kMaxFileBytes = 512ull << 20;
constexpr int kMaxQueryNodesCached = 4096; // as a built mesh's queries

// Each byte is xored in before the multiply, which wraps modulo 2^64, so the order of the bytes
// matters as well as their values. Changing either constant makes every existing cache file fail
// its checksum.
uint64_t Fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Copies the object's bytes as they lie in memory, padding included. The layout of
// NavMeshBuildSettings and Aabb is therefore part of the file format: change either and kVersion
// must go up, or old files are read at the wrong offsets.
template <class T> void Put(std::vector<uint8_t>& out, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof(T));
}

// A cursor over bytes owned by someone else. A Get that runs short leaves the value, the pointer
// and the count untouched. Calls must follow the order and types of the Puts in Save, since
// nothing in the data marks the fields.
struct Reader {
    const uint8_t* p;
    size_t left;
    template <class T> bool Get(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (left < sizeof(T)) return false;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return true;
    }
};

} // namespace

// The payload is assembled first because the header in front of it carries its size and checksum.
bool NavMesh::Save(const std::string& path, uint64_t key, std::string& error) const {
    if (!mesh_) return error = "no navigation mesh to save", false;
    std::vector<uint8_t> payload;
    Put(payload, settings_);
    Put(payload, bounds_);
    Put(payload, *mesh_->getParams());
    Put(payload, int32_t(tileCount_));
    Put(payload, int32_t(polyCount_));
    const dtNavMesh& m = *mesh_;
    int32_t tiles = 0;
    // Counts slots with the same test as the writing loop below. The two must agree, because Load
    // reads exactly this many tiles and refuses a file with bytes left over.
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header && t->dataSize > 0) ++tiles;
    Put(payload, tiles);
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (!t || !t->header || t->dataSize <= 0) continue;
        Put(payload, int32_t(t->dataSize));
        payload.insert(payload.end(), t->data, t->data + t->dataSize);
    }
    std::vector<uint8_t> head;
    head.insert(head.end(), kMagic, kMagic + 8);
    Put(head, kVersion);
    Put(head, uint32_t(0));
    Put(head, key);
    Put(head, uint64_t(payload.size()));
    Put(head, Fnv1a(payload.data(), payload.size()));

    // Written beside the final name and renamed over it: a reader never sees half a file.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // With process id 345, "navmesh-1.bin" is written as "navmesh-1.bin.345.tmp". It keeps the
    // prefix and ends in .tmp, which is how PruneNavMeshCache recognises an abandoned one. Staying
    // in the same folder keeps the rename within one file system.
    const fs::path temp = target.string() + "." + std::to_string(::getpid()) + ".tmp"; // writers never share one
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
        if (!out) {
            fs::remove(temp, ec);
            return error = "cannot write " + temp.string(), false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return error = "cannot write " + target.string(), false;
    }
    return true;
}

bool NavMesh::Load(const std::string& path, uint64_t key, std::string& error) {
    // Dropping the old mesh first lets the early returns below leave without any cleanup.
    Clear();
    // Opened at the end so that tellg gives the size; the seek back to 0 must come before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return error = path + ": no such file", false;
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > kMaxFileBytes) return error = path + ": unexpected size", false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return error = path + ": cannot be read", false;

    Reader r{bytes.data(), bytes.size()};
    char magic[8];
    uint32_t version = 0, reserved = 0;
    uint64_t fileKey = 0, payloadBytes = 0, checksum = 0;
    // The header takes 40 bytes (8 + 4 + 4 + 8 + 8 + 8), so a 39-byte file fails here at the last
    // Get.
    if (!r.Get(magic) || std::memcmp(magic, kMagic, 8) != 0 || !r.Get(version) || !r.Get(reserved) ||
        !r.Get(fileKey) || !r.Get(payloadBytes) || !r.Get(checksum))
        return error = path + ": not a navigation mesh cache", false;
    if (version != kVersion) return error = path + ": cache format " + std::to_string(version), false;
    if (fileKey != key) return error = path + ": built from other geometry or settings", false;
    // What is left after the header must be exactly the payload, so a file cut short and one with
    // extra bytes both fail, before any hashing.
    if (payloadBytes != r.left || Fnv1a(r.p, r.left) != checksum)
        return error = path + ": damaged (size or checksum does not match)", false;

    // From here on a partly built mesh may exist, so failures go through this to clear it.
    auto fail = [&](const std::string& why) {
        Clear();
        error = path + ": " + why;
        return false;
    };
    NavMeshBuildSettings s;
    Aabb b;
    dtNavMeshParams params{};
    int32_t tiles = 0, polys = 0, count = 0;
    if (!r.Get(s) || !r.Get(b) || !r.Get(params) || !r.Get(tiles) || !r.Get(polys) || !r.Get(count) || count < 0 ||
        params.maxTiles <= 0 || count > params.maxTiles)
        return fail("damaged header");
    mesh_ = dtAllocNavMesh();
    if (!mesh_ || dtStatusFailed(mesh_->init(&params))) return fail("mesh parameters refused");
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = 0;
        if (!r.Get(n) || n <= 0 || size_t(n) > r.left) return fail("damaged tile " + std::to_string(i));
        // The tile needs its own block from dtAlloc: DT_TILE_FREE_DATA hands it to the mesh, which
        // releases it with dtFree, and the file buffer is gone once Load returns.
        auto* data = static_cast<unsigned char*>(dtAlloc(size_t(n), DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, r.p, size_t(n));
        r.p += n;
        r.left -= size_t(n);
        if (dtStatusFailed(mesh_->addTile(data, n, DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile was not taken over by the mesh, so its block is freed here; tiles
            // added earlier belong to the mesh.
            dtFree(data);
            return fail("tile " + std::to_string(i) + " refused");
        }
    }
    if (r.left != 0 || count == 0) return fail("damaged tile list");
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, kMaxQueryNodesCached))) return fail("queries could not be set up");
    // Assigned only after every check has passed, so a failed load takes no settings or counts
    // from the file.
    settings_ = s;
    bounds_ = b;
    tileCount_ = tiles;
    polyCount_ = polys;
    return true;
}

std::vector<std::string> PruneNavMeshCache(const std::string& dir, const std::vector<std::string>& keep,
                                           const NavMeshCacheLimits& limits) {
    namespace fs = std::filesystem;
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        uint64_t bytes;
    };
    std::vector<Entry> entries;
    std::vector<std::string> removed;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // Compares file names alone, so `keep` may hold full paths or bare names.
    auto kept = [&](const fs::path& p) {
        return std::any_of(keep.begin(), keep.end(), [&](const std::string& k) { return fs::path(k).filename() == p.filename(); });
    };
    // A folder that is missing or cannot be read sets ec and ends the loop, leaving an empty or
    // shorter list instead of an exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        const auto used = fs::last_write_time(p, fe);
        if (fe) continue;
        const bool cache = name.rfind("navmesh-", 0) == 0 && p.extension() == ".bin";
        const bool leftover = name.rfind("navmesh-", 0) == 0 && p.extension() == ".tmp";
        if (leftover) {
            // A temporary file 20 minutes old may still be being written and stays; one of 61
            // minutes goes, whatever the limits. Only files really deleted are reported.
            if (now - used > std::chrono::hours(1) && fs::remove(p, fe)) removed.push_back(name);
            continue;
        }
        if (!cache) continue;
        const uint64_t bytes = fs::file_size(p, fe);
        if (!fe) entries.push_back({p, used, bytes});
    }
    // Newest first; what is past the limits goes, the kept files aside.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used > b.used; });
    size_t files = 0;
    uint64_t bytes = 0;
    // Kept files use up the allowance first, wherever they stand in the order. With maxFiles 3 and
    // one kept file, the two newest others may stay; with four kept, all others go.
    for (const Entry& e : entries)
        if (kept(e.path)) {
            ++files;
            bytes += e.bytes;
        }
    for (const Entry& e : entries) {
        if (kept(e.path)) continue;
        // A file that does not fit is removed without ending the walk, so an older, smaller one
        // may still stay. With 60 of 64 MiB used, a 10 MiB file goes and a later 3 MiB file
        // remains.
        if (files + 1 <= limits.maxFiles && bytes + e.bytes <= limits.maxBytes) {
            ++files;
            bytes += e.bytes;
            continue;
        }
        std::error_code fe;
        if (fs::remove(e.path, fe)) removed.push_back(e.path.filename().string());
    }
    return removed;
}

} // namespace ic
