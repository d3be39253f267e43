// Tiled build: the level's bounds are cut into square tiles of tileSize cells; each
// tile is voxelised from the triangles that touch it (plus a border so that the
// erosion by the agent radius matches across tile edges) and becomes one Detour tile.
#include "engine/navigation/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace ic {

namespace {

constexpr int kMaxTiles = 4096;      // 12 tile bits of the 32-bit polygon reference
constexpr int kMaxQueryNodes = 4096; // search nodes of one path query
// A route through more polygons is cut off here; its last polygon is then not the goal's, and
// CalculatePath reports it as partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
constexpr int kVertsPerPoly = 6;
// The default dtQueryFilter accepts a polygon only when it has at least one flag set, so flag 0
// hides a polygon from queries.
constexpr unsigned short kWalkFlag = 1;

// Collects Recast's error messages into a string and drops progress and warning messages. Each
// worker owns one, so logging from several threads needs no lock.
struct RecastLog final : rcContext {
    std::string* errors = nullptr;
    RecastLog() : rcContext(true) { enableTimer(false); }
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR || !errors) return;
        // The limit is tested before appending, so the last message is kept whole even if it runs
        // past 400 characters.
        if (errors->size() < 400) {
            if (!errors->empty()) *errors += "; ";
            errors->append(msg, size_t(std::max(len, 0)));
        }
    }
};

// Recast objects must go back through Recast's own free functions. With these deleters in
// unique_ptr, each early return in buildTile releases whatever was allocated so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// One worker's scratch space and Recast context.
struct Worker {
    RecastLog ctx;
    std::string errors;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    std::vector<float> solidVerts;
    // The context points at this object's own string. That is why copying is deleted: a copy would
    // log into the string of the original.
    Worker() { ctx.errors = &errors; }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
};

// A finished tile: Detour data (owned until it joins the mesh) or nothing.
struct TileOut {
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
    // Tells an error from an empty tile: null data with failed false just means that nothing
    // walkable lies there.
    bool failed = false;
};

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// NaN and infinity give the fallback, finite values are clamped: a radius of -5 becomes 0, a NaN
// radius becomes the default.
float Sane(float v, float fallback, float lo, float hi) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

NavMeshBuildSettings Sanitised(const NavMeshBuildSettings& s) {
    const NavMeshBuildSettings d;
    NavMeshBuildSettings o;
    o.cellSize = Sane(s.cellSize, d.cellSize, 0.05f, 10.0f);
    o.cellHeight = Sane(s.cellHeight, d.cellHeight, 0.02f, 10.0f);
    o.agentRadius = Sane(s.agentRadius, d.agentRadius, 0.0f, 50.0f);
    // The lower limit is the cell height already cleaned above, so the agent is at least one cell
    // tall; keep this line after that one.
    o.agentHeight = Sane(s.agentHeight, d.agentHeight, o.cellHeight, 100.0f);
    o.agentMaxClimb = Sane(s.agentMaxClimb, d.agentMaxClimb, 0.0f, 50.0f);
    o.agentMaxSlope = Sane(s.agentMaxSlope, d.agentMaxSlope, 0.0f, 89.0f);
    o.tileSize = std::clamp(s.tileSize, 16, 1024);
    o.regionMinSize = Sane(s.regionMinSize, d.regionMinSize, 0.0f, 150.0f);
    o.edgeMaxLength = Sane(s.edgeMaxLength, d.edgeMaxLength, 0.0f, 1000.0f);
    o.edgeMaxError = Sane(s.edgeMaxError, d.edgeMaxError, 0.1f, 10.0f);
    o.detailSampleDistance = Sane(s.detailSampleDistance, d.detailSampleDistance, 0.0f, 100.0f);
    o.detailSampleMaxError = Sane(s.detailSampleMaxError, d.detailSampleMaxError, 0.0f, 100.0f);
    o.buildThreads = std::clamp(s.buildThreads, 0, 64);
    return o;
}

int NextPow2(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Rounds up: Log2(8) = 3 and Log2(5) = 3.
int Log2(int v) {
    int r = 0;
    while ((1 << r) < v)
        ++r;
    return r;
}

Vec3 At(const float* v) {
    return {v[0], v[1], v[2]};
}

} // namespace

// ---------------------------------------------------------------------------

void NavMeshInput::AddTriangle(Vec3 a, Vec3 b, Vec3 c, bool twoSided) {
    // Corners are not shared between triangles: each call adds three vertices of its own, and base
    // is the index of the first.
    const int base = int(vertices.size() / 3);
    for (const Vec3& v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
    // 1 counts as floor only when the normal points up, 2 when either side does. Callers may
    // overwrite the entry with 0 to make the triangle a plain obstacle.
    walkable.push_back(twoSided ? 2 : 1);
}

// The arrays must be emptied together: triangles index into vertices, and walkable runs parallel
// to triangles.
void NavMeshInput::Clear() {
    vertices.clear();
    triangles.clear();
    walkable.clear();
    solids.clear();
}

float NavMeshPath::length() const {
    float len = 0;
    // Starting at 1 makes a path with no corner or a single one 0 long.
    for (size_t i = 1; i < corners.size(); ++i)
        len += glm::length(corners[i] - corners[i - 1]);
    return len;
}

// ---------------------------------------------------------------------------

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {}

NavMesh::~NavMesh() {
    Clear();
}

const dtQueryFilter& NavMesh::filter() const {
    return *filter_;
}

void NavMesh::Clear() {
    // The query holds a pointer to the mesh, so it goes first. Nulling both pointers makes
    // repeated calls harmless, which Build and the destructor rely on.
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    tileCount_ = 0;
    polyCount_ = 0;
    bounds_ = {};
}

// Works in stages: filter and classify triangles, choose the tile grid, cut tiles in parallel, add
// them in order, then create the query object. On false, error is set and the mesh is empty. A
// true result can still come with warnings, for example about tiles that failed.
bool NavMesh::Build(const NavMeshInput& input, const NavMeshBuildSettings& requested, std::string& error,
                    std::string* warning) {
    Clear();
    NavMeshBuildSettings s = Sanitised(requested);
    auto warn = [&](const std::string& w) {
        if (!warning) return;
        if (!warning->empty()) *warning += "; ";
        *warning += w;
    };

    // Usable triangles: indices in range, finite corners. Their area: walkable when
    // flat enough, else obstacle only.
    const int nv = int(input.vertices.size() / 3);
    const size_t ntIn = input.triangles.size() / 3;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    std::vector<float> triBounds; // minx, minz, maxx, maxz per kept triangle
    tris.reserve(ntIn * 3);
    // A normal's y over its length is the cosine of the slope, so comparing cosines avoids an acos
    // per triangle. A limit of 45 degrees gives 0.707; a flat floor has 1 and passes, a wall has 0
    // and does not.
    const float cosSlope = std::cos(s.agentMaxSlope * kDeg2Rad);
    Vec3 bmin(FLT_MAX), bmax(-FLT_MAX);
    size_t dropped = 0;
    for (size_t t = 0; t < ntIn; ++t) {
        const int* idx = &input.triangles[t * 3];
        if (idx[0] < 0 || idx[1] < 0 || idx[2] < 0 || idx[0] >= nv || idx[1] >= nv || idx[2] >= nv) {
            ++dropped;
            continue;
        }
        const Vec3 a = At(&input.vertices[size_t(idx[0]) * 3]);
        const Vec3 b = At(&input.vertices[size_t(idx[1]) * 3]);
        const Vec3 c = At(&input.vertices[size_t(idx[2]) * 3]);
        if (!Finite(a) || !Finite(b) || !Finite(c)) {
            ++dropped;
            continue;
        }
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // Written as a negated comparison so that a NaN length is rejected too. Degenerate
        // triangles are not counted as dropped and cause no warning.
        if (!(len > 1e-12f)) continue; // degenerate: covers nothing
        // A triangle without an entry in walkable is treated as an obstacle.
        const uint8_t kind = t < input.walkable.size() ? input.walkable[t] : 0;
        const float up = kind == 2 ? std::abs(n.y) / len : n.y / len;
        // Steep and obstacle triangles are kept as well, since they must block the floor they
        // stand on. tris, areas and triBounds each gain one record per kept triangle and must stay
        // in step.
        tris.insert(tris.end(), idx, idx + 3);
        areas.push_back(kind != 0 && up >= cosSlope ? RC_WALKABLE_AREA : RC_NULL_AREA);
        const Vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        triBounds.insert(triBounds.end(), {lo.x, lo.z, hi.x, hi.z});
        bmin = glm::min(bmin, lo);
        bmax = glm::max(bmax, hi);
    }
    if (dropped) warn(std::to_string(dropped) + " triangles with bad corners or indices were left out");
    const int nt = int(tris.size() / 3);
    if (nt == 0) {
        error = "no usable triangles to build a navigation mesh from";
        return false;
    }
    if (std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) == areas.end()) {
        error = "no surface flat enough to walk on (steepest walkable slope " +
                std::to_string(int(s.agentMaxSlope)) + " degrees)";
        return false;
    }
    // Room above the highest floor for the agent, below the lowest for the voxeliser.
    // Surfaces are rounded up to whole cells: with the grid's floor a hair above a
    // cell boundary, floors at multiples of the cell height stay where they are.
    bmax.y += s.agentHeight;
    // With a lowest point of 0 and cells of 0.2 this gives -0.2 + 0.002 = -0.198. A floor at 0 is
    // then 0.99 cells up and rounds to one cell, at 0.002.
    bmin.y = std::floor(bmin.y / s.cellHeight) * s.cellHeight - s.cellHeight + 0.01f * s.cellHeight;

    // Tile grid; a huge level gets coarser cells rather than more tiles than a polygon
    // reference can count.
    int gw = 0, gh = 0, tw = 0, th = 0;
    // Tile size in cells stays fixed, so coarser cells mean wider tiles. With 128 x 128 tiles,
    // four times the limit, cells grow by 2 * 1.05 = 2.1 and leave 61 x 61 = 3721. The extra 5
    // percent and the retries absorb the rounding up to whole tiles.
    for (int attempt = 0; attempt < 8; ++attempt) {
        rcCalcGridSize(&bmin.x, &bmax.x, s.cellSize, &gw, &gh);
        // Rounds up so that a partly filled tile still counts: 100 cells at 64 per tile make 2
        // tiles.
        tw = (gw + s.tileSize - 1) / s.tileSize;
        th = (gh + s.tileSize - 1) / s.tileSize;
        if (double(tw) * double(th) <= kMaxTiles) break;
        const float grow = std::sqrt(float(double(tw) * double(th) / kMaxTiles)) * 1.05f;
        s.cellSize *= grow;
        warn("level of " + std::to_string(int(bmax.x - bmin.x)) + " x " +
             std::to_string(int(bmax.z - bmin.z)) + " m: cell size raised to " + std::to_string(s.cellSize) +
             " m");
    }
    if (double(tw) * double(th) > kMaxTiles || tw <= 0 || th <= 0) {
        error = "level too large for a navigation mesh";
        return false;
    }
    // Stores the values really used, after clamping and any raised cell size, not the ones
    // requested.
    settings_ = s;

    // Detour needs at least 10 of the reference's 32 bits for its salt, which leaves 22 for tile
    // and polygon. 300 tiles round up to 512, or 9 bits, leaving 13 bits and 8192 polygons per
    // tile; the full 4096 tiles leave 1024.
    const int tileBits = std::max(Log2(NextPow2(tw * th)), 0);
    const int polyBits = 22 - tileBits;
    dtNavMeshParams params{};
    // Origin and tile width must match the grid that buildTile uses, because Detour finds the tile
    // under a position from these numbers.
    params.orig[0] = bmin.x;
    params.orig[1] = bmin.y;
    params.orig[2] = bmin.z;
    params.tileWidth = float(s.tileSize) * s.cellSize;
    params.tileHeight = float(s.tileSize) * s.cellSize;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    mesh_ = dtAllocNavMesh();
    if (!mesh_ || dtStatusFailed(mesh_->init(&params))) {
        Clear();
        error = "could not set up the navigation mesh";
        return false;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the grid never credits the agent with
    // more than it can do. A radius of 0.5 in cells of 0.3 becomes 2 cells; a climb of 0.5 in
    // cells of 0.2 also becomes 2, which is 0.4.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // regionMinSize is the side of a square in cells: 8 drops isolated regions under 64 cells.
    cfg.minRegionArea = int(s.regionMinSize * s.regionMinSize);
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    // The border lies on both sides: 64 cells with a radius of 2 have a border of 5 and a grid 74
    // wide.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // The setting is in cells and Recast wants world units. Zero turns off the extra height
    // samples.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    const float tileWorld = float(cfg.tileSize) * cfg.cs;
    const float borderWorld = float(cfg.borderSize) * cfg.cs;

    // Solids' XZ bounds, for the per-tile overlap test.
    std::vector<Vec4> solidBounds;
    solidBounds.reserve(input.solids.size());
    for (const NavSolid& sd : input.solids) {
        // Packed as min x, min z, max x, max z. An empty footprint keeps these inverted limits and
        // so fails the overlap test of each tile.
        Vec4 b(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const Vec3& p : sd.footprint)
            b = Vec4(std::min(b.x, p.x), std::min(b.y, p.z), std::max(b.z, p.x), std::max(b.w, p.z));
        solidBounds.push_back(b);
    }

    // Tiles are independent until they join the mesh: a few workers cut them, and they
    // are added in grid order so that the result does not depend on the timing.
    const int tileTotal = tw * th;
    // Sized before the threads start and never resized while they run. Each index is written by
    // exactly one worker, so no lock is needed.
    std::vector<TileOut> built(static_cast<size_t>(tileTotal));
    // Runs on several threads at once: it may only read the captured data and write to its own
    // Worker and result.
    auto buildTile = [&](int index, Worker& w) {
        TileOut out;
        const int tx = index % tw, ty = index / tw;
        // The tile's own square, over the full height of the level; the border is added on all
        // four sides just below.
        Vec3 tmin(bmin.x + float(tx) * tileWorld, bmin.y, bmin.z + float(ty) * tileWorld);
        Vec3 tmax(tmin.x + tileWorld, bmax.y, tmin.z + tileWorld);
        tmin.x -= borderWorld;
        tmin.z -= borderWorld;
        tmax.x += borderWorld;
        tmax.z += borderWorld;

        w.tris.clear();
        w.areas.clear();
        bool anyWalkable = false;
        // Each tile scans all triangles, so the cheap bounds test comes first. Triangles near an
        // edge go to several tiles, which is what makes neighbouring borders agree.
        for (int t = 0; t < nt; ++t) {
            const float* b = &triBounds[size_t(t) * 4];
            if (b[0] > tmax.x || b[2] < tmin.x || b[1] > tmax.z || b[3] < tmin.z) continue;
            w.tris.insert(w.tris.end(), &tris[size_t(t) * 3], &tris[size_t(t) * 3] + 3);
            w.areas.push_back(areas[size_t(t)]);
            anyWalkable |= areas[size_t(t)] == RC_WALKABLE_AREA;
        }
        // Obstacles alone can yield no mesh, so such a tile ends as empty before any grid is
        // allocated.
        if (!anyWalkable) return out;

        std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
        if (!solid ||
            !rcCreateHeightfield(&w.ctx, *solid, cfg.width, cfg.height, &tmin.x, &tmax.x, cfg.cs, cfg.ch)) {
            out.failed = true;
            return out;
        }
        // The copied indices still refer to the full vertex array, so vertices need no per-tile
        // copy.
        if (!rcRasterizeTriangles(&w.ctx, input.vertices.data(), nv, w.tris.data(), w.areas.data(),
                                  int(w.areas.size()), *solid, cfg.walkableClimb)) {
            out.failed = true;
            return out;
        }
        // Order matters: this pass makes low obstacles such as kerbs walkable again and would undo
        // the ledge filter if it ran later. The last pass removes floor without headroom for the
        // agent.
        rcFilterLowHangingWalkableObstacles(&w.ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&w.ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&w.ctx, cfg.walkableHeight, *solid);

        std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&w.ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
            out.failed = true;
            return out;
        }
        // The compact form replaces the voxel grid from here on; freeing it now lowers peak memory
        // while several workers run.
        solid.reset();
        // Pulls the walkable area back from walls and drops by the agent's radius, so that paths
        // can treat the agent as a point.
        if (!rcErodeWalkableArea(&w.ctx, cfg.walkableRadius, *chf)) {
            out.failed = true;
            return out;
        }
        // The ground inside a solid is cut off from the outside by its walls, but it
        // would still be an island of mesh that agents could be snapped onto.
        for (size_t i = 0; i < input.solids.size(); ++i) {
            const Vec4& b = solidBounds[i];
            if (b.x > tmax.x || b.z < tmin.x || b.y > tmax.z || b.w < tmin.z) continue;
            const NavSolid& sd = input.solids[i];
            if (sd.footprint.size() < 3) continue;
            w.solidVerts.clear();
            for (const Vec3& p : sd.footprint)
                w.solidVerts.insert(w.solidVerts.end(), {p.x, 0.0f, p.z});
            // Runs after the erosion, so the marked area does not eat into the floor around it.
            // The range reaches below the base but stops two cells under the top, which stays
            // walkable: for a crate from 0 to 1, a climb of 0.4 and cells of 0.2, it is -0.6 to
            // 0.6.
            rcMarkConvexPolyArea(&w.ctx, w.solidVerts.data(), int(sd.footprint.size()),
                                 sd.minY - s.agentMaxClimb - cfg.ch, sd.maxY - 2 * cfg.ch, RC_NULL_AREA,
                                 *chf);
        }
        // Layer partitioning: a quarter faster than watershed over the same level, with
        // no overlapping regions and tidier polygons than the monotone split.
        if (!rcBuildLayerRegions(&w.ctx, *chf, cfg.borderSize, cfg.minRegionArea)) {
            out.failed = true;
            return out;
        }
        std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&w.ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
            out.failed = true;
            return out;
        }
        // Floor that was eroded away or too small leaves no contour; that is an empty tile, not a
        // failure.
        if (cset->nconts == 0) return out;
        std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&w.ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
            out.failed = true;
            return out;
        }
        std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&w.ctx, *pmesh, *chf, cfg.detailSampleDist,
                                             cfg.detailSampleMaxError, *dmesh)) {
            out.failed = true;
            return out;
        }
        if (pmesh->npolys == 0) return out;
        // Recast meshes index vertices with 16 bits, 0xffff being reserved, and the polygon count
        // must fit the bits set aside in params.maxPolys.
        if (pmesh->nverts >= 0xffff || pmesh->npolys > params.maxPolys) {
            out.failed = true;
            return out;
        }
        // Recast leaves the flags for the caller to fill. Without this step the query filter would
        // reject the whole mesh.
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

        // These pointers only borrow from pmesh and dmesh. dtCreateNavMeshData copies everything
        // into one block, so both can be freed when the function returns.
        dtNavMeshCreateParams cp{};
        cp.verts = pmesh->verts;
        cp.vertCount = pmesh->nverts;
        cp.polys = pmesh->polys;
        cp.polyAreas = pmesh->areas;
        cp.polyFlags = pmesh->flags;
        cp.polyCount = pmesh->npolys;
        cp.nvp = pmesh->nvp;
        cp.detailMeshes = dmesh->meshes;
        cp.detailVerts = dmesh->verts;
        cp.detailVertsCount = dmesh->nverts;
        cp.detailTris = dmesh->tris;
        cp.detailTriCount = dmesh->ntris;
        // Agent sizes are in world units here, unlike the cell counts in cfg.
        cp.walkableHeight = s.agentHeight;
        cp.walkableRadius = s.agentRadius;
        cp.walkableClimb = s.agentMaxClimb;
        // Detour looks up neighbours by these grid coordinates to link polygons across tile edges.
        cp.tileX = tx;
        cp.tileY = ty;
        cp.tileLayer = 0;
        rcVcopy(cp.bmin, pmesh->bmin);
        rcVcopy(cp.bmax, pmesh->bmax);
        cp.cs = cfg.cs;
        cp.ch = cfg.ch;
        cp.buildBvTree = true;
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (!dtCreateNavMeshData(&cp, &data, &dataSize)) {
            out.failed = true;
            return out;
        }
        // The block now belongs to the TileOut until addTile takes it or the loop below frees it.
        out.data = data;
        out.size = dataSize;
        out.polys = pmesh->npolys;
        return out;
    };
    const int wanted =
        s.buildThreads > 0 ? s.buildThreads : std::min(8, int(std::thread::hardware_concurrency()));
    // hardware_concurrency may return 0, which the lower limit turns into 1. More workers than
    // tiles would have nothing to do.
    const int workers = std::clamp(wanted, 1, tileTotal);
    std::atomic<int> next{0};
    auto work = [&](Worker& w) {
        // The atomic counter hands each index to one worker. Tiles differ in cost, so taking the
        // next free one balances better than fixed shares.
        for (int i = next++; i < tileTotal; i = next++)
            built[size_t(i)] = buildTile(i, w);
    };
    std::unique_ptr<Worker[]> pool(new Worker[static_cast<size_t>(workers)]);
    {
        std::vector<std::thread> threads;
        // Starts at 1 because the calling thread works as worker 0; a single worker creates no
        // thread.
        for (int i = 1; i < workers; ++i)
            threads.emplace_back(work, std::ref(pool[size_t(i)]));
        work(pool[0]);
        // The threads refer to locals of this function, and their results may be read only after
        // the join.
        for (std::thread& t : threads)
            t.join();
    }
    std::string recastErrors;
    for (int i = 0; i < workers; ++i) {
        const Worker& w = pool[size_t(i)];
        if (w.errors.empty() || recastErrors.size() > 400) continue;
        if (!recastErrors.empty()) recastErrors += "; ";
        recastErrors += w.errors;
    }
    int failedTiles = 0;
    for (int i = 0; i < tileTotal; ++i) {
        TileOut& t = built[size_t(i)];
        failedTiles += t.failed;
        if (!t.data) continue;
        // With DT_TILE_FREE_DATA the mesh owns the block once the call succeeds. On failure it is
        // still ours, hence the dtFree. This loop stays on one thread because addTile changes
        // links shared between tiles.
        if (dtStatusFailed(mesh_->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(t.data);
            ++failedTiles;
            continue;
        }
        ++tileCount_;
        polyCount_ += t.polys;
    }
    // Failed tiles leave holes but do not fail the build as long as one tile was added.
    if (failedTiles)
        warn(std::to_string(failedTiles) + " tiles could not be built" +
             (recastErrors.empty() ? std::string() : " (" + recastErrors + ")"));
    if (tileCount_ == 0) {
        Clear();
        error = "nothing walkable came out of the level (agent radius " + std::to_string(s.agentRadius) +
                " m, height " + std::to_string(s.agentHeight) + " m)";
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, kMaxQueryNodes))) {
        Clear();
        error = "could not set up navigation queries";
        return false;
    }
    // Includes the headroom added above the highest floor and the lowered base, so it is taller
    // than the geometry itself.
    bounds_ = {bmin, bmax};
    return true;
}

// ---------------------------------------------------------------------------

bool NavMesh::SamplePosition(Vec3 position, Vec3 halfExtents, Vec3& hit) const {
    if (!query_ || !Finite(position) || !Finite(halfExtents)) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when no polygon lies in the search box, so the reference must be
    // tested too. hit is left unchanged on false.
    if (dtStatusFailed(query_->findNearestPoly(&position.x, &halfExtents.x, filter_.get(), &ref, nearest)) ||
        !ref)
        return false;
    hit = At(nearest);
    return true;
}

NavMeshPath NavMesh::CalculatePath(Vec3 from, Vec3 to, Vec3 halfExtents) const {
    NavMeshPath path;
    if (!query_ || !Finite(from) || !Finite(to) || !Finite(halfExtents)) return path;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    // Snaps both ends onto the mesh within halfExtents. start and end hold usable points only when
    // their references are non-zero, which is checked before they are read.
    query_->findNearestPoly(&from.x, &halfExtents.x, filter_.get(), &startRef, start);
    query_->findNearestPoly(&to.x, &halfExtents.x, filter_.get(), &endRef, end);
    if (!startRef || !endRef) return path;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    const dtStatus st =
        query_->findPath(startRef, endRef, start, end, filter_.get(), polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return path;
    float goal[3] = {end[0], end[1], end[2]};
    const bool reached = polys[size_t(npolys - 1)] == endRef;
    // When the goal cannot be reached, findPath leads to the polygon nearest to it. The end point
    // is moved onto that polygon so that the corners finish on the mesh.
    if (!reached) query_->closestPointOnPoly(polys[size_t(npolys - 1)], end, goal, nullptr);
    std::vector<float> straight(size_t(kMaxCorners) * 3);
    int ncorners = 0;
    // Pulls the polygon corridor tight into the corner points where the route bends, from start to
    // goal.
    query_->findStraightPath(start, goal, polys.data(), npolys, straight.data(), nullptr, nullptr, &ncorners,
                             kMaxCorners, 0);
    for (int i = 0; i < ncorners; ++i)
        path.corners.push_back(At(&straight[size_t(i) * 3]));
    if (path.corners.empty()) return path;
    // Complete needs both the goal's polygon at the end and no partial flag from the search.
    path.status = reached && !dtStatusDetail(st, DT_PARTIAL_RESULT) ? NavMeshPath::Status::Complete
                                                                    : NavMeshPath::Status::Partial;
    return path;
}

// True means that an edge of the mesh blocks the line and hit is set. False covers a free line as
// well as a start with no mesh nearby.
bool NavMesh::Raycast(Vec3 from, Vec3 to, Vec3& hit) const {
    if (!query_ || !Finite(from) || !Finite(to)) return false;
    const float ext[3] = {1, 2, 1};
    dtPolyRef ref = 0;
    float start[3];
    query_->findNearestPoly(&from.x, ext, filter_.get(), &ref, start);
    if (!ref) return false;
    float t = 0, normal[3];
    dtPolyRef visited[256];
    int nvisited = 0;
    if (dtStatusFailed(
            query_->raycast(ref, start, &to.x, filter_.get(), &t, normal, visited, &nvisited, 256)))
        return false;
    if (t > 1.0f) return false; // FLT_MAX: reached `to` without meeting an edge
    const Vec3 s = At(start);
    // t is a fraction of the way from the snapped start, not from `from`: with `to` 8 m away, 0.25
    // puts the hit at 2 m.
    hit = s + (to - s) * t;
    return true;
}

void NavMesh::DebugLines(std::vector<DebugLine>& out) const {
    if (!mesh_) return;
    const dtNavMesh& nav = *mesh_;
    const Color outer(0.1f, 0.9f, 1.0f, 1.0f);
    const Color inner(0.1f, 0.5f, 0.6f, 0.6f);
    // Raises the lines slightly so that they do not flicker against the floor they lie on.
    const Vec3 lift(0, 0.05f, 0);
    for (int i = 0; i < nav.getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav.getTile(i);
        // getMaxTiles counts slots, a power of two, so some may hold no tile.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            for (int j = 0; j < poly.vertCount; ++j) {
                // 0 marks an outer edge, DT_EXT_LINK an edge on the tile border, and other values
                // the neighbour's index plus one. For polygons 3 and 7, polygon 3 reads 8 and
                // draws the edge, while polygon 7 reads 4 and skips it.
                const unsigned short nei = poly.neis[j];
                // Inner edges are shared by two polygons of the tile: draw them once.
                if (nei != 0 && !(nei & DT_EXT_LINK) && int(nei - 1) < p) continue;
                const Vec3 a = At(&tile->verts[poly.verts[j] * 3]);
                const Vec3 b = At(&tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3]);
                // Edges on a tile border have a non-zero value, so they get the inner colour.
                out.push_back({a + lift, b + lift, nei == 0 ? outer : inner});
            }
        }
    }
}

} // namespace ic
