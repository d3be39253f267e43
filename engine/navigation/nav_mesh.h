// The navigation mesh: a tiled Detour mesh built with Recast from a triangle soup,
// plus the queries behaviours and agents need. It knows nothing of scene objects;
// nav_geometry.h turns a scene's static colliders into a NavMeshInput and
// navigation_subsystem.h runs the agents on top.
//
// Index
//   NavMeshBuildSettings .. cell sizes and the agent the mesh is cut for (radius,
//                           height, climb, slope); metres and degrees.
//   NavMeshInput .......... triangles (world space) with a walkable/obstacle flag each,
//                           and solid footprints whose inside is never walkable.
//   NavMesh::Build ........ rebuilds everything; false with a message when nothing
//                           walkable came out (the old mesh is dropped either way).
//   Queries ............... SamplePosition (nearest point on the mesh within a box),
//                           CalculatePath (corner points from a point to another),
//                           Raycast along the surface.
//   DebugLines ............ polygon outlines for the debug view (outer edges brighter).
//
// Conventions: world metres, same axes as engine/math (+Y up).
#pragma once

#include "engine/math/math.h"
#include "engine/physics/physics_world.h" // DebugLine

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace ic {

struct NavMeshBuildSettings {
    float cellSize = 0.3f;             // horizontal voxel size, metres
    float cellHeight = 0.2f;           // vertical voxel size, metres
    float agentRadius = 0.5f;          // the mesh keeps this far from walls, metres
    float agentHeight = 2.0f;          // clearance needed under overhangs, metres
    float agentMaxClimb = 0.4f;        // highest step walked up or down, metres
    float agentMaxSlope = 45.0f;       // steepest walkable slope, degrees
    int tileSize = 64;                 // cells along a tile's side
    float regionMinSize = 8.0f;        // islands smaller than this squared (cells) are dropped
    float edgeMaxLength = 12.0f;       // longest polygon edge, metres
    float edgeMaxError = 1.3f;         // how far outlines may stray from the voxel border, cells
    float detailSampleDistance = 6.0f; // height detail sampling, cells (0 = none)
    float detailSampleMaxError = 1.0f; // height detail error, cells
    int buildThreads = 0;              // workers cutting tiles; 0 = one per core, at most 8
};

// A solid whose inside must not become walkable (the ground under a building):
// a convex footprint (world XZ corners) between two heights.
struct NavSolid {
    std::vector<Vec3> footprint; // y ignored; 3..8 corners in order
    float minY = 0, maxY = 0;    // metres
};

struct NavMeshInput {
    std::vector<float> vertices;   // x, y, z per vertex, world metres
    std::vector<int> triangles;    // three vertex indices per triangle
    std::vector<uint8_t> walkable; // per triangle: 1 = may be walked on when flat enough, 0 = obstacle only
    std::vector<NavSolid> solids;

    // Adds a triangle; `twoSided` triangles count as floor whichever way they face.
    void AddTriangle(Vec3 a, Vec3 b, Vec3 c, bool twoSided);
    size_t triangleCount() const { return triangles.size() / 3; }
    bool empty() const { return triangles.empty(); }
    void Clear();
};

// Corner points of a path on the mesh.
struct NavMeshPath {
    enum class Status { Complete, Partial, Invalid };
    Status status = Status::Invalid; // Partial: ends at the reachable point nearest the target
    std::vector<Vec3> corners;       // start first, end last
    float length() const;
};

class NavMesh {
  public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Rebuilds from `input`. False with a message in `error` when nothing walkable came
    // out or the input is unusable; `warning` gets notes that did not stop the build
    // (cell size raised for a very large level, tiles that failed).
    bool Build(const NavMeshInput& input, const NavMeshBuildSettings& settings, std::string& error,
               std::string* warning = nullptr);
    void Clear();
    bool valid() const { return mesh_ != nullptr; }

    // The built mesh in a file under `key` (the hash of its input), and back
    // (nav_mesh_cache.cpp). Load fails with the reason, leaving no mesh, when the
    // file is missing, holds another key or format, or is damaged in any way.
    bool Save(const std::string& path, uint64_t key, std::string& error) const;
    bool Load(const std::string& path, uint64_t key, std::string& error);

    // Nearest point of the mesh inside the box of `halfExtents` around `position`.
    bool SamplePosition(Vec3 position, Vec3 halfExtents, Vec3& hit) const;
    // Path from `from` to `to`, both looked up within `halfExtents`.
    NavMeshPath CalculatePath(Vec3 from, Vec3 to, Vec3 halfExtents = Vec3(2, 4, 2)) const;
    // Walks the surface from `from` towards `to`; true and the wall point when blocked.
    bool Raycast(Vec3 from, Vec3 to, Vec3& hit) const;

    // Polygon outlines, lifted a little above the surface; `out` is appended to.
    void DebugLines(std::vector<DebugLine>& out) const;

    // What the last Build made.
    const NavMeshBuildSettings& settings() const { return settings_; }
    Aabb bounds() const { return bounds_; }
    int tileCount() const { return tileCount_; }
    int polygonCount() const { return polyCount_; }

    // Detour objects for the crowd; null while not valid.
    dtNavMesh* detourMesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const;

  private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshBuildSettings settings_;
    Aabb bounds_;
    int tileCount_ = 0;
    int polyCount_ = 0;
};

// A folder of cached meshes ("navmesh-HASH.bin", nav_mesh_cache.cpp) kept bounded:
// beyond `maxFiles` files or `maxBytes` bytes the least recently used go first (a
// load or a save marks a file used); the files named in `keep` (the scene's current
// mesh) are never removed, nor is anything that is not a cache file, except the
// temporary files of writes that never finished, once they are an hour old.
// Returns the names of the files removed.
struct NavMeshCacheLimits {
    size_t maxFiles = 24;          // about 0.5 MB each for a 600 m level
    uint64_t maxBytes = 64ull << 20;
};
std::vector<std::string> PruneNavMeshCache(const std::string& dir, const std::vector<std::string>& keep,
                                           const NavMeshCacheLimits& limits = NavMeshCacheLimits());

} // namespace ic
