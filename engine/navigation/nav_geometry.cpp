#include "engine/navigation/nav_geometry.h"

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"

#include <cmath>

namespace ic {

namespace {

// Adds a triangle facing `outward` (flips the corner order when needed).
void AddFacing(NavMeshInput& out, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, bool floor) {
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0) std::swap(b, c);
    out.AddTriangle(a, b, c, false);
    if (!floor) out.walkable.back() = 0;
}

} // namespace

void AddNavBox(NavMeshInput& out, Vec3 center, Quat rotation, Vec3 size, bool walkableTop, bool solid) {
    const Vec3 h = glm::max(glm::abs(size) * 0.5f, Vec3(0.001f));
    const Vec3 ax = rotation * Vec3(h.x, 0, 0), ay = rotation * Vec3(0, h.y, 0),
               az = rotation * Vec3(0, 0, h.z);
    auto corner = [&](float sx, float sy, float sz) { return center + ax * sx + ay * sy + az * sz; };
    // Six faces: outward axis and the two axes spanning it.
    const Vec3 axes[3] = {ax, ay, az};
    for (int f = 0; f < 3; ++f) {
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 n = axes[f] * side;
            const Vec3 u = axes[(f + 1) % 3], v = axes[(f + 2) % 3];
            const Vec3 c0 = center + n - u - v, c1 = center + n + u - v, c2 = center + n + u + v,
                       c3 = center + n - u + v;
            AddFacing(out, c0, c1, c2, n, walkableTop);
            AddFacing(out, c0, c2, c3, n, walkableTop);
        }
    }
    // Only an upright box has a footprint that is a clean prism.
    const Vec3 up = rotation * Vec3(0, 1, 0);
    if (solid && std::abs(up.y) > 0.999f) {
        NavSolid s;
        s.footprint = {corner(-1, 0, -1), corner(1, 0, -1), corner(1, 0, 1), corner(-1, 0, 1)};
        s.minY = center.y - h.y;
        s.maxY = center.y + h.y;
        out.solids.push_back(std::move(s));
    }
}

void AddNavHeightfield(NavMeshInput& out, const HeightfieldData& field, Vec3 origin, Quat rotation,
                       Vec3 scale) {
    const int cols = field.columns, rows = field.rows;
    if (cols < 2 || rows < 2 || field.heights.size() < size_t(cols) * size_t(rows)) return;
    const Vec3 s = glm::abs(scale);
    const float dx = field.size.x * s.x / float(cols - 1), dz = field.size.z * s.z / float(rows - 1);
    const int base = int(out.vertices.size() / 3);
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < cols; ++x) {
            const Vec3 p = origin + rotation * Vec3(float(x) * dx, field.heights[size_t(z * cols + x)] * s.y,
                                                    float(z) * dz);
            out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
        }
    }
    const Vec3 up = rotation * Vec3(0, 1, 0);
    auto add = [&](int a, int b, int c) {
        const float* va = &out.vertices[size_t(a) * 3];
        const float* vb = &out.vertices[size_t(b) * 3];
        const float* vc = &out.vertices[size_t(c) * 3];
        const Vec3 A(va[0], va[1], va[2]), B(vb[0], vb[1], vb[2]), C(vc[0], vc[1], vc[2]);
        if (glm::dot(glm::cross(B - A, C - A), up) < 0) std::swap(b, c);
        out.triangles.insert(out.triangles.end(), {a, b, c});
        out.walkable.push_back(1);
    };
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < cols; ++x) {
            const int i00 = base + z * cols + x, i10 = i00 + 1, i01 = i00 + cols, i11 = i01 + 1;
            add(i00, i10, i11);
            add(i00, i11, i01);
        }
    }
}

namespace {

// True when `obj` moves with something that moves on its own: a dynamic rigid body,
// a character controller or a navigation agent on it or above it. Such colliders
// (a weapon in a robot's hand, switched on and off as it strikes) are never level
// geometry, and reading them would make the mesh, and its cache key, depend on
// the pose and the moment it is read.
bool Carried(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (o.GetComponent<NavMeshAgent>() || o.GetComponent<CharacterController>()) return true;
        if (const Rigidbody* rb = o.GetComponent<Rigidbody>(); rb && !rb->isKinematic()) return true;
    }
    return false;
}

// Calls fn(object, collider) for every collider the mesh is cut from.
template <class F>
void ForEachStaticCollider(Engine& engine, PhysicsSubsystem& physics, uint32_t layers, F&& fn) {
    physics.Sync();
    for (GameObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy() || obj->layer < 0 || obj->layer >= 32 || !((layers >> obj->layer) & 1u))
            continue;
        for (const auto& comp : obj->components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->enabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
            if (!c->handle().IsValid()) continue;
            if (Carried(*obj)) continue;
            fn(*obj, *c);
        }
    }
}

} // namespace

uint64_t NavGeometrySignature(Engine& engine, PhysicsSubsystem& physics, uint32_t layers) {
    uint64_t h = 1469598103934665603ull; // FNV-1a over the colliders' ids, in scene order
    ForEachStaticCollider(engine, physics, layers, [&](GameObject&, Collider& c) {
        const uint64_t id = (uint64_t(c.id().index) << 32) | c.id().gen;
        for (int b = 0; b < 8; ++b)
            h = (h ^ ((id >> (8 * b)) & 0xffu)) * 1099511628211ull;
    });
    return h;
}

NavGeometryStats CollectNavGeometry(Engine& engine, PhysicsSubsystem& physics, uint32_t layers,
                                    NavMeshInput& out) {
    NavGeometryStats stats;
    const PhysicsWorld& world = physics.world();
    ForEachStaticCollider(engine, physics, layers, [&](GameObject& obj, Collider& c) {
        const ShapeDesc* d = world.ColliderShape(c.handle());
        if (!d) return;
        // The shape is given in its owner's space: the body's object when the collider
        // sits below its body, else the collider's own object.
        const Rigidbody* rb = c.attachedRigidbody();
        const Transform& owner = rb && &rb->gameObject() != &obj ? rb->transform() : c.transform();
        const Vec3 op = owner.position();
        const Quat orot = owner.rotation();
        const Vec3 s = glm::abs(d->scale);
        switch (d->type) {
        case ShapeType::Box:
            AddNavBox(out, op + orot * d->center, orot * d->rotation, d->size * s);
            ++stats.boxes;
            break;
        case ShapeType::Sphere:
        case ShapeType::Capsule: {
            const Aabb b = world.ColliderBounds(c.handle());
            AddNavBox(out, b.Center(), Quat(1, 0, 0, 0), b.Size(), false);
            ++stats.obstacles;
            break;
        }
        case ShapeType::Mesh: {
            const CollisionMesh* m = d->mesh.get();
            if (!m || m->vertices.size() < 3 || m->indices.size() < 3) {
                ++stats.unusable;
                break;
            }
            const Quat r = orot * d->rotation;
            const Vec3 centre = op + orot * d->center;
            const size_t n = m->vertices.size();
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const uint32_t a = m->indices[i], b = m->indices[i + 1], cc = m->indices[i + 2];
                if (a >= n || b >= n || cc >= n) continue;
                out.AddTriangle(centre + r * (m->vertices[a] * d->scale),
                                centre + r * (m->vertices[b] * d->scale),
                                centre + r * (m->vertices[cc] * d->scale), true);
            }
            ++stats.meshes;
            break;
        }
        case ShapeType::Heightfield:
            if (!d->heightfield) {
                ++stats.unusable;
                break;
            }
            AddNavHeightfield(out, *d->heightfield, op + orot * d->center, orot, s);
            ++stats.terrains;
            break;
        }
    });
    return stats;
}

} // namespace ic
