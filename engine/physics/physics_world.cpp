/*
 * Runs the simulation on Bullet behind ids made of a slot index and a generation, so that an id
 * kept after its object was destroyed resolves to nothing. The enabled solid colliders of a body
 * form the one shape of its rigid body, while loose colliders and triggers get collision objects
 * of their own. Step simulates and then turns Bullet's manifolds into sorted pairs, which are
 * compared with those of the previous step to give the contact events. Setters change the record
 * first and then refresh what depends on it: object, body shape, bounds and cached contacts.
 */
#include "engine/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {

// Manifold points farther apart than this do not count as touching (metres).
constexpr float kTouchDistance = 0.01f;

// Pairs are made only between layers that collide (group/mask carry the layer table),
// never between two fixed objects unless one is a trigger, never between a body and
// the triggers that follow it.
class ColliderFilterImpl final : public btOverlapFilterCallback {
public:
    // Group and mask have to agree both ways. Two static objects are refused outright; with a
    // kinematic one involved, a fixed pair stays only if one of the two is a trigger. User index 2
    // holds the body's slot, both on a body and on the triggers attached to it, and -1 on loose
    // colliders, so equal values of 0 or more mean the same body.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) {
            if (a->isStaticObject() && b->isStaticObject()) return false;
            if (a->hasContactResponse() && b->hasContactResponse()) return false;
        }
        if (a->getUserIndex2() >= 0 && a->getUserIndex2() == b->getUserIndex2()) return false;
        return true;
    }
};

// Sorting by this key sorts by a, then by b: (2, 5) comes before (2, 7), and both before (3, 1).
// CollectContacts passes the smaller slot first, so a pair has one key.
uint64_t PairKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings

PhysicsSettings::PhysicsSettings() {
    collisionMatrix.fill(kAllLayers);
}

int PhysicsSettings::LayerFromName(const std::string& name) const {
    // Without this test an empty name would match the first layer that has no name.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames[i] == name) return i;
    return -1;
}

// Writes both rows, so that LayersCollide can read either one. For layers 1 and 3 these are bit 3
// (value 8) in row 1 and bit 1 (value 2) in row 3.
void PhysicsSettings::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    if (collide) {
        collisionMatrix[a] |= 1u << b;
        collisionMatrix[b] |= 1u << a;
    } else {
        collisionMatrix[a] &= ~(1u << b);
        collisionMatrix[b] &= ~(1u << a);
    }
}

bool PhysicsSettings::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (collisionMatrix[a] >> b) & 1u;
}

// ---------------------------------------------------------------------------------------------
// Impl helpers

ColliderRec* PhysicsWorld::Impl::Get(ColliderId id) const {
    if (!id.IsValid() || id.index >= colliders.size()) return nullptr;
    ColliderRec* c = colliders[id.index].get();
    // Slots are used again, and the generation tells the id of the former collider from that of
    // the present one.
    return (c->alive && c->generation == id.generation) ? c : nullptr;
}

BodyRec* PhysicsWorld::Impl::Get(BodyId id) const {
    if (!id.IsValid() || id.index >= bodies.size()) return nullptr;
    BodyRec* b = bodies[id.index].get();
    return (b->alive && b->generation == id.generation) ? b : nullptr;
}

// A loose collider or a trigger has its own object, while a solid on a body is represented by the
// rigid body, which it shares with the body's other solids. The result is null for a disabled
// loose collider.
btCollisionObject* PhysicsWorld::Impl::ObjectOf(const ColliderRec& c) const {
    if (c.object) return c.object.get();
    if (c.body != kNoIndex) return bodies[c.body]->rb.get();
    return nullptr;
}

// Turns one side of a manifold back into a collider slot. For a compound the child index counts
// along solids, because RebuildBody adds the children in that order: with solids {4, 9}, child 1
// is slot 9. An index outside the list falls back to the first solid.
uint32_t PhysicsWorld::Impl::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    const int kind = obj->getUserIndex();
    if (kind == kObjectCollider) return static_cast<const ColliderRec*>(obj->getUserPointer())->index;
    if (kind == kObjectBody) {
        const BodyRec& b = *bodies[uint32_t(obj->getUserIndex2())];
        if (b.solids.empty()) return kNoIndex;
        if (b.solids.size() == 1) return b.solids[0];
        if (childIndex >= 0 && size_t(childIndex) < b.solids.size()) return b.solids[size_t(childIndex)];
        return b.solids[0];
    }
    return kNoIndex;
}

// A body answers with the combined flags of its colliders, which RefreshBodyReport keeps up to
// date.
uint8_t PhysicsWorld::Impl::ReportOf(const btCollisionObject* obj) const {
    if (obj->getUserIndex() == kObjectCollider) return static_cast<const ColliderRec*>(obj->getUserPointer())->report;
    if (obj->getUserIndex() == kObjectBody) return static_cast<const BodyRec*>(obj->getUserPointer())->report;
    return 0;
}

// The mask is tested against the object's group alone, so a query does not depend on which layers
// collide with each other. queryObject is this world's own probe and must not be found as a hit.
bool PhysicsWorld::Impl::PassesQueryFilter(const btBroadphaseProxy* proxy, uint32_t layerMask,
                                           bool hitTriggers) const {
    if (!(uint32_t(proxy->m_collisionFilterGroup) & layerMask)) return false;
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == queryObject.get()) return false;
    return hitTriggers || obj->hasContactResponse();
}

// Frees the cached contacts of the pairs this object is in. The next step then works them out
// again from the current shape. An object that is not in the broadphase has none.
void PhysicsWorld::Impl::DropPairs(btCollisionObject* obj) {
    if (obj && obj->getBroadphaseHandle())
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(obj->getBroadphaseHandle(), dispatcher.get());
}

// Makes the Bullet shape from c.desc, together with its offset from the owner's pose. Box, sphere
// and capsule sizes are made positive and kept above a small minimum, so that a mirrored or zero
// scale still gives a valid shape. Mesh vertices take the scale with its sign, so a mirrored mesh
// really is mirrored.
void PhysicsWorld::Impl::BuildShape(ColliderRec& c) {
    const ShapeDesc& d = c.desc;
    const Vec3 s = glm::abs(d.scale);
    c.triangles.reset();
    Vec3 offset = d.center;
    Quat rot = d.rotation;
    std::unique_ptr<btCollisionShape> shape;
    switch (d.type) {
    case ShapeType::Box: {
        // Bullet takes half extents: a size of 2 at scale 3 gives 3.
        const Vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(0.001f));
        shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
    }
    case ShapeType::Sphere: {
        // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1,
        // 3, 2) gives 1.5.
        const float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), 0.001f);
        shape = std::make_unique<btSphereShape>(r);
        // Turning a sphere changes nothing, and without a rotation a centred one can be used by
        // RebuildBody directly, with no compound.
        rot = Quat(1, 0, 0, 0);
        break;
    }
    case ShapeType::Capsule: {
        const int axis = std::clamp(d.direction, 0, 2);
        const float axisScale = s[axis];
        // The radius follows the larger scale of the two axes across the capsule; for axis 1 these
        // are 2 and 0.
        const float radiusScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(std::abs(d.radius) * radiusScale, 0.001f);
        // height spans the whole capsule, whereas Bullet wants the part between the centres of the
        // caps: height 2 and radius 0.5 at scale 1 give 1. A height below the diameter gives 0,
        // which leaves a sphere.
        const float cyl = std::max(std::abs(d.height) * axisScale - 2.0f * r, 0.0f);
        if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
        else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        rot = Quat(1, 0, 0, 0);
        break;
    }
    case ShapeType::Mesh: {
        const CollisionMesh* m = d.mesh.get();
        const bool usable = m && m->vertices.size() >= 3 && m->indices.size() >= 3;
        if (!usable) break;
        if (d.convex) {
            auto hull = std::make_unique<btConvexHullShape>();
            // The false puts off the bounds, which are then computed once for all points.
            for (const Vec3& v : m->vertices) hull->addPoint(ToBt(v * d.scale), false);
            hull->recalcLocalAabb();
            shape = std::move(hull);
        } else {
            auto tris = std::make_unique<btTriangleMesh>(true, false);
            const size_t n = m->vertices.size();
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const uint32_t i0 = m->indices[i], i1 = m->indices[i + 1], i2 = m->indices[i + 2];
                // A triangle that points outside the vertex array is left out, and the others are
                // kept.
                if (i0 >= n || i1 >= n || i2 >= n) continue;
                tris->addTriangle(ToBt(m->vertices[i0] * d.scale), ToBt(m->vertices[i1] * d.scale),
                                  ToBt(m->vertices[i2] * d.scale), false);
            }
            if (tris->getNumTriangles() == 0) break;
            shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
            // Bullet's shape reads the triangles from this object without copying them, so the
            // record has to hold it as long as the shape.
            c.triangles = std::move(tris);
        }
        break;
    }
    case ShapeType::Heightfield: {
        const HeightfieldData* h = d.heightfield.get();
        // A field needs at least one cell each way. Bullet reads columns * rows heights through
        // the raw pointer, so a shorter array is refused.
        if (!h || h->columns < 2 || h->rows < 2 || h->heights.size() < size_t(h->columns) * size_t(h->rows)) break;
        const auto [lo, hi] = std::minmax_element(h->heights.begin(), h->heights.begin() + h->columns * h->rows);
        float minH = *lo, maxH = *hi;
        // A flat field would have bounds without thickness, so they are opened by 0.1 mm.
        if (maxH - minH < 1e-4f) maxH = minH + 1e-4f;
        auto field = std::make_unique<btHeightfieldTerrainShape>(h->columns, h->rows, h->heights.data(), minH, maxH,
                                                                 1, false);
        const Vec3 size = h->size * s;
        // Bullet places the samples one unit apart, so the scale is the spacing: 129 columns over
        // 128 m give 1 m. With heights from 0 to 10 at scale 1, the offset below is 64 m along x
        // and 5 m up.
        field->setLocalScaling(btVector3(size.x / float(h->columns - 1), s.y, size.z / float(h->rows - 1)));
        // Bullet centres the field on its bounds; ours starts at the (0, 0) corner.
        offset += Vec3(size.x * 0.5f, (minH + maxH) * 0.5f * s.y, size.z * 0.5f);
        rot = Quat(1, 0, 0, 0);
        shape = std::move(field);
        break;
    }
    }
    if (!shape) shape = std::make_unique<btEmptyShape>(); // unusable data: collides with nothing
    shape->setUserIndex(-1);
    c.shape = std::move(shape);
    c.local = ToBt(offset, rot);
}

// Has to run after the collision shape is set, since the inertia is computed from it.
void PhysicsWorld::Impl::UpdateMassProps(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // setMassProps with a mass of 0 marks the object static, so that flag has to come off
        // afterwards, and the kinematic one is set instead.
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = rb.getCollisionShape();
        if (b.solids.empty() || shape == &emptyShape) {
            // There is no shape to take the inertia from, so the body turns like a solid sphere of
            // radius 0.5, by 2/5 * mass * radius squared. A mass of 10 gives 0.4 * 10 * 0.25 = 1.
            const float i = 0.4f * b.mass * 0.25f;
            inertia = btVector3(i, i, i);
        } else {
            shape->calculateLocalInertia(b.mass, inertia);
        }
        rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                        btCollisionObject::CF_KINEMATIC_OBJECT));
        rb.setMassProps(b.mass, inertia);
    }
    // setMassProps changes the inertia in the body's own axes; the one in world axes has to
    // follow.
    rb.updateInertiaTensor();
}

// The damping depends on the step length, so Step calls this again for the live bodies when dt
// changes.
void PhysicsWorld::Impl::ApplyDamping(BodyRec& b) {
    b.rb->setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
}

// The flag keeps Bullet from giving the body the world's gravity when it is added. The vector is
// cleared as well, since the earlier value would go on acting.
void PhysicsWorld::Impl::ApplyGravity(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(settings.gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

// A factor of 0 holds back forces and impulses along a frozen axis, but not the speed the body
// already has, so that is removed too. With position Y frozen, (3, -2, 0) becomes (3, 0, 0).
void PhysicsWorld::Impl::ApplyConstraints(BodyRec& b) {
    const uint32_t c = b.constraints;
    const btVector3 lin(c & kFreezePositionX ? 0.f : 1.f, c & kFreezePositionY ? 0.f : 1.f,
                        c & kFreezePositionZ ? 0.f : 1.f);
    const btVector3 ang(c & kFreezeRotationX ? 0.f : 1.f, c & kFreezeRotationY ? 0.f : 1.f,
                        c & kFreezeRotationZ ? 0.f : 1.f);
    b.rb->setLinearFactor(lin);
    b.rb->setAngularFactor(ang);
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() * lin);
    b.rb->setAngularVelocity(b.rb->getAngularVelocity() * ang);
}

// forceActivationState is needed because Bullet's ordinary setter refuses to leave
// DISABLE_DEACTIVATION. When sleeping is allowed again the timer restarts, so the body does not
// drop off on time counted earlier.
void PhysicsWorld::Impl::ApplyActivation(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    rb.setSleepingThresholds(settings.sleepLinearThreshold, settings.sleepAngularThreshold);
    if (b.kinematic || !settings.sleeping) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRec& b) {
    world->addRigidBody(b.rb.get(), GroupOf(b.layer), MaskOf(b.layer));
    b.placed = true;
    ApplyGravity(b); // addRigidBody resets the gravity of bodies that use the world's
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRec& b) {
    if (b.rb->getBroadphaseHandle()) world->removeRigidBody(b.rb.get());
}

// Bullet takes group and mask when a body is added, so a change to either needs the body taken out
// and put back.
void PhysicsWorld::Impl::ReaddBody(BodyRec& b) {
    if (!b.placed) return; // goes in later, with what it is then
    RemoveBodyFromWorld(b);
    AddBodyToWorld(b);
}

// A manifold names only the rigid body, so the body carries the flags of all its colliders joined
// together.
void PhysicsWorld::Impl::RefreshBodyReport(BodyRec& b) {
    uint8_t r = 0;
    for (uint32_t ci : b.colliders) r |= colliders[ci]->report;
    b.report = r;
}

// Divides the body's enabled colliders into solids, which form its shape, and triggers, which only
// follow it. A single solid without an offset is used directly; otherwise a compound holds the
// shapes in the order of solids, which ColliderOf relies on. Has to be called whenever a collider
// of the body is added, removed, switched or, if solid, reshaped.
void PhysicsWorld::Impl::RebuildBody(BodyRec& b) {
    b.solids.clear();
    // The body leaves the count here and joins it again after the loop, so followerBodies stays
    // right however often this runs.
    if (b.hasTriggers) --followerBodies;
    b.hasTriggers = false;
    for (uint32_t ci : b.colliders) {
        const ColliderRec& c = *colliders[ci];
        if (!c.enabled) continue;
        if (c.trigger) b.hasTriggers = true;
        else b.solids.push_back(ci);
    }
    if (b.hasTriggers) ++followerBodies;
    // Keeps the old compound alive to the end of the function, because the rigid body points at it
    // until setCollisionShape.
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    btCollisionShape* shape = &emptyShape;
    if (b.solids.size() == 1 && IsIdentity(colliders[b.solids[0]]->local)) {
        shape = colliders[b.solids[0]]->shape.get();
    } else if (!b.solids.empty()) {
        // The first argument gives the compound a bounding tree once it has more than eight
        // children.
        b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
        for (uint32_t ci : b.solids) b.compound->addChildShape(colliders[ci]->local, colliders[ci]->shape.get());
        shape = b.compound.get();
    }
    b.rb->setCollisionShape(shape);
    UpdateMassProps(b);
    // A new shape makes the cached contacts and the bounds stale, and the step does not refresh
    // the bounds of a sleeping body.
    if (b.rb->getBroadphaseHandle()) {
        DropPairs(b.rb.get());
        world->updateSingleAabb(b.rb.get());
    } else if (!b.placed && !b.solids.empty()) {
        AddBodyToWorld(b); // inserted once, with its shape
    }
}

// Partners hold a pointer to this object in their Bullet ignore lists, so it is taken out of them
// before the object is deleted. The pairs themselves stay in c.ignored, from which ApplyIgnores
// sets them again on the next object.
void PhysicsWorld::Impl::RemoveColliderObject(ColliderRec& c) {
    if (!c.object) return;
    for (const ColliderId& p : c.ignored)
        if (ColliderRec* other = Get(p))
            if (btCollisionObject* o = ObjectOf(*other)) o->setIgnoreCollisionCheck(c.object.get(), false);
    if (c.inWorld) world->removeCollisionObject(c.object.get());
    c.inWorld = false;
    c.object.reset();
}

// Builds the collision object anew from the record, so it also serves when layer, trigger state or
// body changed. A disabled collider gets no object, nor does a solid on a body, which is part of
// the body's shape.
void PhysicsWorld::Impl::SyncColliderObject(ColliderRec& c) {
    RemoveColliderObject(c);
    const bool follower = c.body != kNoIndex;
    if (!c.alive || !c.enabled || (follower && !c.trigger)) {
        // A solid on a body still has ignored pairs, and these are set on the rigid body.
        ApplyIgnores(c);
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape.get());
    obj->setFriction(settings.friction);
    int flags = 0;
    // A trigger on a body is kinematic because it moves along with the body; a loose collider is
    // static unless it was created as kinematic or as a character.
    if (follower || c.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    // Fixed objects sleep, so pairs of them with sleeping bodies skip the narrow phase.
    obj->forceActivationState((flags & btCollisionObject::CF_KINEMATIC_OBJECT) ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    obj->setUserPointer(&c);
    obj->setUserIndex(kObjectCollider);
    obj->setUserIndex2(follower ? int(c.body) : -1);
    obj->setUserIndex3(int(c.index));
    const btTransform ownerPose = follower ? bodies[c.body]->rb->getWorldTransform() : c.owner;
    obj->setWorldTransform(ownerPose * c.local);
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    c.object = std::move(obj);
    const int layer = follower ? bodies[c.body]->layer : c.layer;
    world->addCollisionObject(c.object.get(), GroupOf(layer), MaskOf(layer));
    c.inWorld = true;
    ApplyIgnores(c);
}

// Step calls this before the simulation, so the triggers are tested where the body is at the
// start, and again afterwards, so they end up where the body went.
void PhysicsWorld::Impl::PlaceFollowers(const BodyRec& b) {
    if (!b.hasTriggers) return;
    const btTransform& t = b.rb->getWorldTransform();
    for (uint32_t ci : b.colliders) {
        ColliderRec& c = *colliders[ci];
        if (c.object) c.object->setWorldTransform(t * c.local);
    }
}

// Sets the flag on both Bullet objects. Two solids of one body share an object, so there is
// nothing to set between them. A pair already in the cache may still own contacts, and these are
// freed so that they stop acting at once.
void PhysicsWorld::Impl::SetIgnorePair(ColliderRec& a, ColliderRec& b, bool ignore) {
    btCollisionObject* oa = ObjectOf(a);
    btCollisionObject* ob = ObjectOf(b);
    if (!oa || !ob || oa == ob) return;
    oa->setIgnoreCollisionCheck(ob, ignore);
    ob->setIgnoreCollisionCheck(oa, ignore);
    if (ignore && oa->getBroadphaseHandle() && ob->getBroadphaseHandle()) {
        btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
        if (btBroadphasePair* pair = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
            cache->cleanOverlappingPair(*pair, dispatcher.get());
    }
}

void PhysicsWorld::Impl::ApplyIgnores(ColliderRec& c) {
    for (const ColliderId& p : c.ignored)
        if (ColliderRec* other = Get(p)) SetIgnorePair(c, *other, true);
}

// ---------------------------------------------------------------------------------------------
// Contacts

void PhysicsWorld::Impl::CollectContacts() {
    pairs.clear();
    points.clear();
    // With no listeners there is nothing new to collect, but pairs left from the last step need
    // one more pass to give their Exit events.
    if (reportingColliders == 0 && prevPairs.empty()) {
        events.clear();
        return;
    }
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // One listening side is enough for the pair to be recorded.
        const uint8_t report = ReportOf(o0) | ReportOf(o1);
        if (!report) continue;
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        const size_t firstPair = pairs.size();
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // The distance is negative where the shapes overlap, so those points pass as well.
            if (pt.getDistance() > kTouchDistance) continue;
            uint32_t ca = ColliderOf(o0, pt.m_index0);
            uint32_t cb = ColliderOf(o1, pt.m_index1);
            if (ca == kNoIndex || cb == kNoIndex || ca == cb) continue;
            Vec3 normal = FromBt(pt.m_normalWorldOnB); // from 1 towards 0
            // The lower slot becomes a, whatever order Bullet gives, so that a pair has the same
            // key in each step. The normal turns with the swap and therefore runs from b to a in
            // either case.
            if (ca > cb) {
                std::swap(ca, cb);
                normal = -normal;
            }
            const uint64_t key = PairKey(ca, cb);
            PairRec* rec = nullptr;
            // A manifold of a compound can hold points of several colliders. The search covers the
            // records made from this manifold.
            for (size_t k = firstPair; k < pairs.size(); ++k)
                if (pairs[k].key == key) rec = &pairs[k];
            if (!rec) {
                PairRec& r = pairs.emplace_back();
                r.key = key;
                r.a = IdOf(ca);
                r.b = IdOf(cb);
                r.trigger = trigger;
                r.report = report;
                r.firstPoint = uint32_t(points.size());
                rec = &r;
            }
            // Points of one pair stay contiguous: compound pairs are rare, so move the
            // pair's block to the end when another pair's points were appended after it.
            if (rec->pointCount > 0 && rec->firstPoint + rec->pointCount != points.size()) {
                // Say X has a point at 0, Y one at 1, and X gets another: X's block is copied to 2
                // and the new point lands at 3. The copy at 0 is left unused.
                const uint32_t start = uint32_t(points.size());
                for (uint32_t k = 0; k < rec->pointCount; ++k) points.push_back(points[rec->firstPoint + k]);
                rec->firstPoint = start;
            }
            ContactPointData& cp = points.emplace_back();
            cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = normal;
            cp.separation = pt.getDistance();
            ++rec->pointCount;
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const PairRec& x, const PairRec& y) { return x.key < y.key; });

    events.clear();
    auto bodyVel = [&](ColliderId id) {
        // Uses the velocity from before the step, because the solver has already taken the impact
        // out of the current one. A loose collider counts as being at rest.
        const ColliderRec& c = *colliders[id.index];
        return c.body != kNoIndex ? FromBt(bodies[c.body]->preStepVelocity) : Vec3(0.0f);
    };
    auto emit = [&](ContactEventType type, const PairRec& p, bool withPoints) {
        const ColliderRec* a = Get(p.a);
        const ColliderRec* b = Get(p.b);
        if (!a || !b) return; // one side is gone: nobody left to tell
        ContactEvent& e = events.emplace_back();
        e.type = type;
        e.trigger = p.trigger;
        e.a = p.a;
        e.b = p.b;
        e.userDataA = a->userData;
        e.userDataB = b->userData;
        // An Exit carries no points, as those of its pair belonged to the previous step and are
        // already cleared.
        if (withPoints) {
            e.firstPoint = p.firstPoint;
            e.pointCount = p.pointCount;
            e.relativeVelocity = bodyVel(p.a) - bodyVel(p.b);
        }
    };
    size_t i = 0, j = 0;
    // Walks the two sorted lists side by side. With keys {3, 5} from the last step and {5, 7} from
    // this one, 3 gives Exit, 5 gives Stay and 7 gives Enter.
    while (i < prevPairs.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < prevPairs.size() && prevPairs[i].key < pairs[j].key)) {
            emit(ContactEventType::Exit, prevPairs[i++], false);
        } else if (i == prevPairs.size() || pairs[j].key < prevPairs[i].key) {
            emit(ContactEventType::Enter, pairs[j++], true);
        } else {
            const PairRec& old = prevPairs[i++];
            const PairRec& now = pairs[j++];
            if (old.a == now.a && old.b == now.b) {
                if (now.report & kReportStay) emit(ContactEventType::Stay, now, true);
            } else { // a slot was reused by another collider
                emit(ContactEventType::Exit, old, false);
                emit(ContactEventType::Enter, now, true);
            }
        }
    }
    // This step's pairs become the previous ones, and the older vector is cleared and filled next
    // time, so its memory is used again.
    std::swap(pairs, prevPairs);
}

// ---------------------------------------------------------------------------------------------
// World

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.settings = settings;
    w.config = std::make_unique<btDefaultCollisionConfiguration>();
    w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
    w.broadphase = std::make_unique<btDbvtBroadphase>();
    w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                        w.config.get());
    w.filter = std::make_unique<ColliderFilterImpl>();
    // Set before the first object is added, so that no pair is made without the filter.
    w.world->getPairCache()->setOverlapFilterCallback(w.filter.get());
    // Bounds of sleeping and fixed objects are refreshed where they move (here and in
    // the setters), not every step.
    w.world->setForceUpdateAllAabbs(false);
    w.world->setGravity(ToBt(settings.gravity));
    w.querySphere = std::make_unique<btSphereShape>(1.0f);
    w.queryObject = std::make_unique<btCollisionObject>();
    w.queryObject->setCollisionShape(w.querySphere.get());
}

// Objects leave the Bullet world while it is still whole; the records and their shapes are freed
// afterwards, with impl_.
PhysicsWorld::~PhysicsWorld() {
    Impl& w = *impl_;
    for (auto& c : w.colliders)
        if (c->object && c->inWorld) w.world->removeCollisionObject(c->object.get());
    for (auto& b : w.bodies)
        if (b->rb && b->rb->getBroadphaseHandle()) w.world->removeRigidBody(b->rb.get());
}

// Places waiting bodies, notes velocities and moves followers, simulates, lists the bodies that
// moved, moves the followers again and collects the contacts. Contacts come last because they
// depend on the manifolds of this step. The negated test on dt also turns away NaN.
void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    if (!(dt > 0.0f)) return;
    if (dt != w.dt) {
        w.dt = dt;
        for (auto& b : w.bodies)
            if (b->alive) w.ApplyDamping(*b);
    }
    // A body that got a solid in the meantime was already added by RebuildBody; what is still
    // waiting goes in now, with whatever shape it has.
    for (BodyId id : w.unplaced)
        if (BodyRec* b = w.Get(id); b && !b->placed) w.AddBodyToWorld(*b);
    w.unplaced.clear();
    if (w.reportingColliders > 0 || w.followerBodies > 0)
        for (auto& b : w.bodies) {
            if (!b->alive) continue;
            b->preStepVelocity = b->rb->getLinearVelocity();
            w.PlaceFollowers(*b);
        }
    // With no substeps allowed, Bullet advances once by dt and leaves out its own time
    // accumulator.
    w.world->stepSimulation(dt, 0, dt);
    // Bodies awake now or at the start of the step (the step that put them to sleep
    // still moved them). User index 3 of a body keeps "was awake".
    w.awake.clear();
    const btAlignedObjectArray<btRigidBody*>& movers = w.world->getNonStaticRigidBodies();
    for (int i = 0; i < movers.size(); ++i) {
        btRigidBody* rb = movers[i];
        // Kinematic bodies are led by the scene, so they are not listed as moved.
        if (rb->isKinematicObject()) continue;
        const bool active = rb->isActive();
        if (active || rb->getUserIndex3()) {
            const uint32_t index = uint32_t(rb->getUserIndex2());
            w.awake.push_back({index, w.bodies[index]->generation});
            if (!active) w.world->updateSingleAabb(rb); // moved in the step that put it to sleep
        }
        // A body awake after step 1 that falls asleep in step 2 is still listed in step 2, and no
        // longer in step 3.
        rb->setUserIndex3(active ? 1 : 0);
    }
    if (w.followerBodies > 0)
        for (auto& b : w.bodies)
            if (b->alive) w.PlaceFollowers(*b);
    w.CollectContacts();
}

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

// A vector with NaN or infinity is refused. Bodies that use gravity are woken, since a sleeping
// one would not react to the change.
void PhysicsWorld::SetGravity(Vec3 gravity) {
    Impl& w = *impl_;
    if (!Finite(gravity)) return;
    w.settings.gravity = gravity;
    w.world->setGravity(ToBt(gravity));
    for (auto& b : w.bodies)
        if (b->alive && b->useGravity) {
            b->rb->setGravity(ToBt(gravity));
            b->rb->activate();
        }
}

Vec3 PhysicsWorld::Gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::SetSleeping(bool enabled) {
    Impl& w = *impl_;
    // Stored first, because ApplyActivation reads the setting.
    w.settings.sleeping = enabled;
    for (auto& b : w.bodies)
        if (b->alive) w.ApplyActivation(*b);
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->settings.queriesHitTriggers = hit; }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    Impl& w = *impl_;
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    // An unchanged value stops here, as the work below goes over all bodies and colliders.
    if (w.settings.LayersCollide(a, b) == collide) return;
    w.settings.SetLayerCollision(a, b, collide);
    // Re-insert every object on the two layers so pairs follow the new table.
    for (auto& body : w.bodies)
        if (body->alive && (body->layer == a || body->layer == b)) {
            w.ReaddBody(*body);
            // Triggers on the body have objects of their own, added with the body's layer, and
            // need the same treatment.
            for (uint32_t ci : body->colliders)
                if (w.colliders[ci]->object) w.SyncColliderObject(*w.colliders[ci]);
        }
    for (auto& c : w.colliders)
        if (c->alive && c->body == kNoIndex && (c->layer == a || c->layer == b)) w.SyncColliderObject(*c);
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->settings.LayersCollide(a, b); }

// Each collider lists the other, so either can be asked and either can clean up when it is
// destroyed. The lists hold ids, so they outlast the Bullet objects, which are rebuilt now and
// then.
void PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    ColliderRec* ca = w.Get(a);
    ColliderRec* cb = w.Get(b);
    if (!ca || !cb || ca == cb) return;
    auto it = std::find(ca->ignored.begin(), ca->ignored.end(), b);
    if (ignore) {
        if (it != ca->ignored.end()) return; // already ignored: cheap when called every frame
        ca->ignored.push_back(b);
        cb->ignored.push_back(a);
        w.SetIgnorePair(*ca, *cb, true);
    } else {
        if (it == ca->ignored.end()) return;
        ca->ignored.erase(it);
        std::erase(cb->ignored, a);
        w.SetIgnorePair(*ca, *cb, false);
        if (btCollisionObject* o = w.ObjectOf(*ca)) w.DropPairs(o); // let the broadphase pair them again
    }
}

bool PhysicsWorld::IsCollisionIgnored(ColliderId a, ColliderId b) const {
    const ColliderRec* ca = impl_->Get(a);
    return ca && std::find(ca->ignored.begin(), ca->ignored.end(), b) != ca->ignored.end();
}

// ---------------------------------------------------------------------------------------------
// Colliders

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    Impl& w = *impl_;
    uint32_t index;
    // Free slots are used before the vector grows. The records are held by pointer, so growth does
    // not move them, and the pointer in a Bullet object's user data stays good.
    if (!w.freeColliders.empty()) {
        index = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        index = uint32_t(w.colliders.size());
        w.colliders.push_back(std::make_unique<ColliderRec>());
    }
    ColliderRec& c = *w.colliders[index];
    // Each use of the slot raises the generation, so ids of the former collider no longer match.
    // When the number wraps it goes on at 1 and leaves out 0.
    const uint32_t gen = c.generation + 1 == 0 ? 1 : c.generation + 1;
    c = ColliderRec();
    c.generation = gen;
    c.alive = true;
    c.index = index;
    c.desc = desc.shape;
    c.owner = ToBt(desc.position, desc.character ? Quat(1, 0, 0, 0) : desc.rotation);
    c.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    c.trigger = desc.isTrigger;
    c.enabled = desc.enabled;
    c.kinematic = desc.kinematic || desc.character;
    // Only a capsule without a body counts as a character. A loose collider of another shape that
    // asks for it is still kinematic and upright.
    c.character = desc.character && desc.shape.type == ShapeType::Capsule && !desc.body.IsValid();
    c.report = desc.report;
    c.userData = desc.userData;
    w.BuildShape(c);
    ++w.liveColliders;
    if (c.report) ++w.reportingColliders;
    const ColliderId id{index, gen};
    // The shape has to exist by now, because RebuildBody hands it to the rigid body. A body id
    // that does not resolve leaves the collider loose.
    if (BodyRec* b = w.Get(desc.body)) {
        c.body = desc.body.index;
        c.layer = b->layer;
        b->colliders.push_back(index);
        w.RefreshBodyReport(*b);
        w.RebuildBody(*b);
    }
    w.SyncColliderObject(c);
    return id;
}

// Takes things apart in the order in which they point at each other: the partners' ignore lists,
// the collision object, the body's shape, and last the collider's own shape and triangles. The
// pair may still be in prevPairs, but emit drops it, as the id no longer resolves.
void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c) return;
    for (const ColliderId& p : c->ignored)
        if (ColliderRec* other = w.Get(p)) {
            w.SetIgnorePair(*c, *other, false);
            std::erase(other->ignored, id);
        }
    c->ignored.clear();
    w.RemoveColliderObject(*c);
    c->alive = false;
    if (c->report) --w.reportingColliders;
    if (c->body != kNoIndex) {
        BodyRec& b = *w.bodies[c->body];
        std::erase(b.colliders, id.index);
        c->body = kNoIndex;
        w.RefreshBodyReport(b);
        w.RebuildBody(b); // before the shape goes: the compound points at it
    }
    c->shape.reset();
    c->triangles.reset();
    c->desc = ShapeDesc();
    w.freeColliders.push_back(id.index);
    --w.liveColliders;
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return impl_->Get(id) != nullptr; }

namespace {
// Offsets of colliders on children of a body are recomputed from transforms the step
// itself wrote; float noise there must not rebuild the body.
bool Near(Vec3 a, Vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-5f))); }
// q and -q are the same rotation, hence the absolute value.
bool Near(Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-7f; }

// Centre and rotation are compared with a tolerance, the rest exactly. Mesh and height field are
// compared by pointer, so new data has to come in a new object to count as a change.
bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
    return a.type == b.type && Near(a.center, b.center) && Near(a.rotation, b.rotation) && a.size == b.size &&
           a.radius == b.radius && a.height == b.height && a.direction == b.direction && a.convex == b.convex &&
           a.scale == b.scale && a.mesh == b.mesh && a.heightfield == b.heightfield;
}
} // namespace

void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c || SameShape(c->desc, shape)) return; // often set every step with the same values
    // The old shape and triangles live to the end of the function, because the collision object or
    // the body's shape points at them until the new ones are set.
    std::unique_ptr<btCollisionShape> oldShape = std::move(c->shape);
    std::unique_ptr<btTriangleMesh> oldTriangles = std::move(c->triangles);
    c->desc = shape;
    w.BuildShape(*c);
    if (c->object) {
        c->object->setCollisionShape(c->shape.get());
        const btTransform ownerPose = c->body != kNoIndex ? w.bodies[c->body]->rb->getWorldTransform() : c->owner;
        // The offset in c->local comes from the shape as well, so the object has to be placed
        // again.
        c->object->setWorldTransform(ownerPose * c->local);
        if (c->inWorld) {
            w.DropPairs(c->object.get());
            w.world->updateSingleAabb(c->object.get());
        }
    }
    // A trigger is not part of the body's shape, so the body can stay as it is.
    if (c->body != kNoIndex && !c->trigger) w.RebuildBody(*w.bodies[c->body]);
}

const ShapeDesc* PhysicsWorld::ColliderShape(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    return c ? &c->desc : nullptr;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    w.SyncColliderObject(*c);
    // A solid changes the body's shape and a trigger its follower state, so the body is rebuilt in
    // both cases.
    if (c->body != kNoIndex) w.RebuildBody(*w.bodies[c->body]);
}

bool PhysicsWorld::ColliderEnabled(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    return c && c->enabled;
}

// On a body the switch changes where the collider lives: as a solid it is part of the body's
// shape, as a trigger it has an object of its own. Both are therefore brought up to date.
void PhysicsWorld::SetColliderTrigger(ColliderId id, bool trigger) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c || c->trigger == trigger) return;
    c->trigger = trigger;
    w.SyncColliderObject(*c);
    if (c->body != kNoIndex) w.RebuildBody(*w.bodies[c->body]);
}

bool PhysicsWorld::ColliderIsTrigger(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    return c && c->trigger;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c) return;
    layer = std::clamp(layer, 0, kLayerCount - 1);
    if (c->layer == layer || c->body != kNoIndex) return; // colliders on a body use its layer
    c->layer = layer;
    w.SyncColliderObject(*c);
}

int PhysicsWorld::ColliderLayer(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    return c ? c->layer : 0;
}

// Keeps reportingColliders equal to the number of live colliders with a report. Only a change
// between zero and non-zero counts; going from one set of flags to another leaves the number
// alone.
void PhysicsWorld::SetColliderReport(ColliderId id, uint8_t report) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c) return;
    if (c->report && !report) --w.reportingColliders;
    if (!c->report && report) ++w.reportingColliders;
    c->report = report;
    if (c->body != kNoIndex) w.RefreshBodyReport(*w.bodies[c->body]);
}

// Has no effect on a collider that is on a body, since its pose follows from the body and the
// shape's offset.
void PhysicsWorld::SetColliderPose(ColliderId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c || c->body != kNoIndex || !Finite(position) || !Finite(rotation)) return;
    c->owner = ToBt(position, c->character ? Quat(1, 0, 0, 0) : rotation); // characters stay upright
    if (c->object) {
        c->object->setWorldTransform(c->owner * c->local);
        // Static objects sleep and the step does not refresh their bounds, so it is done here.
        if (c->inWorld) w.world->updateSingleAabb(c->object.get());
    }
}

// Moves the collider to another body, or makes it loose when the id resolves to none. Ignored
// pairs are lifted first, while ObjectOf still gives the old object; SyncColliderObject sets them
// again on the new one.
void PhysicsWorld::AttachCollider(ColliderId id, BodyId body) {
    Impl& w = *impl_;
    ColliderRec* c = w.Get(id);
    if (!c) return;
    BodyRec* nb = w.Get(body);
    const uint32_t newIndex = nb ? body.index : kNoIndex;
    if (c->body == newIndex) return;
    for (const ColliderId& p : c->ignored)
        if (ColliderRec* other = w.Get(p)) w.SetIgnorePair(*c, *other, false);
    w.RemoveColliderObject(*c);
    if (c->body != kNoIndex) {
        BodyRec& ob = *w.bodies[c->body];
        // A detached collider stays where it was: the body's pose becomes its owner pose, and
        // c->local is still the offset from it.
        c->owner = ob.rb->getWorldTransform();
        std::erase(ob.colliders, id.index);
        c->body = kNoIndex;
        w.RefreshBodyReport(ob);
        w.RebuildBody(ob);
    }
    if (nb) {
        c->body = newIndex;
        c->layer = nb->layer;
        nb->colliders.push_back(id.index);
        w.RefreshBodyReport(*nb);
        w.RebuildBody(*nb);
    }
    w.SyncColliderObject(*c);
}

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    if (!c || c->body == kNoIndex) return {};
    return impl_->BodyIdOf(c->body);
}

void* PhysicsWorld::ColliderUserData(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    return c ? c->userData : nullptr;
}

// Computed from the shape and not read from the broadphase, so it also works for one solid inside
// a body's compound. An unknown or disabled collider gives a default Aabb.
Aabb PhysicsWorld::ColliderBounds(ColliderId id) const {
    const Impl& w = *impl_;
    const ColliderRec* c = w.Get(id);
    if (!c || !c->enabled || !c->shape) return {};
    const btTransform owner = c->body != kNoIndex ? w.bodies[c->body]->rb->getWorldTransform() : c->owner;
    btVector3 lo, hi;
    c->shape->getAabb(owner * c->local, lo, hi);
    return {FromBt(lo), FromBt(hi)};
}

// The next step clears and refills both vectors, so references to their elements do not last
// beyond it. firstPoint in an event is an index into contactPoints.
const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->events; }
const std::vector<ContactPointData>& PhysicsWorld::contactPoints() const { return impl_->points; }

size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }
size_t PhysicsWorld::colliderCount() const { return impl_->liveColliders; }

// ---------------------------------------------------------------------------------------------
// Debug lines

namespace {
// Collects the lines of Bullet's wireframe drawing. The colour Bullet passes is ignored in favour
// of color, which DebugLines sets before each object.
class LineCollector final : public btIDebugDraw {
public:
    explicit LineCollector(std::vector<DebugLine>& out) : out_(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        out_.push_back({FromBt(from), FromBt(to), color});
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe; }
    Color color;

private:
    std::vector<DebugLine>& out_;
};
} // namespace

void PhysicsWorld::DebugLines(std::vector<DebugLine>& out) const {
    const Impl& w = *impl_;
    out.clear();
    LineCollector lines(out);
    btIDebugDraw* previous = w.world->getDebugDrawer();
    w.world->setDebugDrawer(&lines);
    const btCollisionObjectArray& objects = w.world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* obj = objects[i];
        // The order of these tests matters: triggers are static or kinematic as well, and static
        // objects are asleep, so the later tests would claim them too.
        if (!obj->hasContactResponse()) lines.color = Color(0.2f, 1.0f, 0.3f);      // trigger
        else if (obj->isStaticObject()) lines.color = Color(0.6f, 0.6f, 0.6f);      // static
        else if (obj->isKinematicObject()) lines.color = Color(0.3f, 0.6f, 1.0f);   // kinematic, characters
        else if (!obj->isActive()) lines.color = Color(0.8f, 0.5f, 0.2f);           // sleeping
        else lines.color = Color(1.0f, 1.0f, 1.0f);
        w.world->debugDrawObject(obj->getWorldTransform(), obj->getCollisionShape(), btVector3(1, 1, 1));
    }
    // lines ends with this function, so the world must not keep a pointer to it.
    w.world->setDebugDrawer(previous);
}

} // namespace ic
