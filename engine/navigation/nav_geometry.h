// The level geometry the navigation mesh is cut from: the world shapes of the scene's
// static colliders, read through the physics layer.
//
// Counted: enabled, non-trigger colliders on active objects in `layers`, with no rigid
// body or a kinematic one. Left out: triggers, and every collider on or under an
// object with a dynamic body, a character controller or a NavMeshAgent, since those
// move (a kinematic weapon in a robot's hand too): the geometry, and the cache key
// hashed from it, is the level's static geometry alone, whenever it is read. Boxes
// are solid (their tops are floor when flat); spheres and capsules are obstacles by
// their bounds; meshes are two-sided floor where flat; terrain heightfields are floor.
#pragma once

#include "engine/navigation/nav_mesh.h"

#include <cstdint>

namespace ic {

class Engine;
class PhysicsSubsystem;

struct NavGeometryStats {
    int boxes = 0;
    int obstacles = 0; // spheres and capsules
    int meshes = 0;
    int terrains = 0;
    int unusable = 0; // mesh or terrain colliders without usable data
    int total() const { return boxes + obstacles + meshes + terrains; }
};

// Appends the static geometry of the engine's scene to `out`. Brings the physics world
// up to date with the scene first.
NavGeometryStats CollectNavGeometry(Engine& engine, PhysicsSubsystem& physics, uint32_t layers,
                                    NavMeshInput& out);

// A value that changes when the set of colliders CollectNavGeometry would read
// changes (colliders added, removed, switched on or off); not their poses.
uint64_t NavGeometrySignature(Engine& engine, PhysicsSubsystem& physics, uint32_t layers);

// Shape helpers (world space), also used by tools and benchmarks.
// A box of full size `size` at `center` turned by `rotation`; `solid` adds its footprint
// so that the ground inside it is not walkable.
void AddNavBox(NavMeshInput& out, Vec3 center, Quat rotation, Vec3 size, bool walkableTop = true,
               bool solid = true);
// A heightfield whose (0, 0) corner sits at `origin`.
void AddNavHeightfield(NavMeshInput& out, const HeightfieldData& field, Vec3 origin, Quat rotation,
                       Vec3 scale = Vec3(1.0f));

} // namespace ic
