// Scene queries: rays, sphere casts and overlap tests, and the exact traversal that they
// and the character sweeps use.
//
// Bullet's own ray-versus-convex and sweep tests iterate towards the answer on the whole
// shape, and on a box hundreds of metres wide a query a few centimetres long lies below
// their tolerance: a short ray down onto a 600 m ground misses about half the time, and
// on a 4 km one most of the time. So boxes are handled here: a ray is intersected with
// the box exactly, and a sweep or an overlap test runs against the part of the box that
// the query can reach (the box clipped to the query's bounds and a margin), a box of the
// query's own size. The faces made by the clipping lie outside that reach, so the answer
// is the same as against the whole box. Other shapes go to Bullet as before. (Bullet's GJK
// ray option is no cure: it still misses a 600 m box now and then and a 4 km one often, and
// it reports rays that start inside spheres and hulls, which queries here never do.)
#include "engine/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {

// Longest query distance; "infinite" rays are clamped to it (metres).
constexpr float kMaxQueryDistance = 100000.0f;
// A clipped box reaches this far beyond the bounds of the query (metres).
constexpr float kClipMargin = 1.0f;

// A null return means some other shape type, so callers can test and cast in one if statement.
const btCompoundShape* AsCompound(const btCollisionShape* s) {
    return s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE ? static_cast<const btCompoundShape*>(s) : nullptr;
}
const btBoxShape* AsBox(const btCollisionShape* s) {
    return s->getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(s) : nullptr;
}

// The ray from `a` to `b` against a box of half extents `half` posed at `xf`: the entry
// fraction and the world normal of the face it enters. A ray that starts inside misses.
bool RayBox(const btVector3& half, const btTransform& xf, const btVector3& a, const btVector3& b, btScalar& fraction,
            btVector3& normal) {
    // btTransform::inverse transposes the basis, so the pose must be a pure rotation and offset.
    // Fractions along the segment are the same in box space as in world space, so the result needs
    // no conversion back.
    const btTransform inv = xf.inverse();
    const btVector3 p = inv(a);
    const btVector3 d = inv(b) - p;
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int k = 0; k < 3; ++k) {
        // Along this axis the ray runs parallel to the faces. Dividing by d[k] would give
        // infinities, or NaN for a start exactly on a face, so the axis can only reject the ray,
        // when it lies outside the slab, and otherwise sets no limit.
        if (std::abs(d[k]) < btScalar(1e-12)) {
            if (p[k] < -half[k] || p[k] > half[k]) return false;
            continue;
        }
        const btScalar t0 = (-half[k] - p[k]) / d[k];
        const btScalar t1 = (half[k] - p[k]) / d[k];
        const btScalar near = std::min(t0, t1), far = std::max(t0, t1);
        // The comparison is strict, so when a ray enters through an edge and two axes tie, the
        // lower axis supplies the normal.
        if (near > enter) {
            enter = near;
            axis = k;
            // The entered face looks against the ray: moving towards +k it is the -k face, so the
            // normal is -1 on that axis.
            side = d[k] > 0 ? btScalar(-1) : btScalar(1);
        }
        exit = std::min(exit, far);
    }
    // A negative entry means that the start is inside the box or that the box lies behind it, and
    // an entry above 1 is past the end. The axis stays -1 when no axis had movement, as for a ray
    // of zero length.
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = xf.getBasis() * n;
    return true;
}

// The part of a box (half extents `half`, pose `xf`) within reach of a query whose world
// bounds are [lo, hi]: false when nothing of the box is in reach; otherwise `clipped`
// holds the reachable part and `clippedXf` its pose (`whole` when that is the whole box).
bool ClipBox(const btVector3& half, const btTransform& xf, const btVector3& lo, const btVector3& hi,
             btVector3& clippedHalf, btTransform& clippedXf, bool& whole) {
    const btTransform inv = xf.inverse();
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
    // The world bounds may be rotated relative to the box, so all eight corners go into box space
    // and are enclosed again. Bits 0, 1 and 2 of i choose hi over lo for x, y and z: i = 5 is
    // (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        const btVector3 q = inv(corner);
        mn.setMin(q);
        mx.setMax(q);
    }
    const btVector3 margin(kClipMargin, kClipMargin, kClipMargin);
    mn = mn - margin;
    mx = mx + margin;
    whole = true;
    btVector3 from, to;
    for (int k = 0; k < 3; ++k) {
        // For a half extent of 300 and query bounds of 10 to 10.2 in box space, the margin gives 9
        // to 11.2. The clipped part then has half extent 1.1, centred at 10.1. An axis on which
        // the box is the shorter of the two keeps its own faces.
        from[k] = std::max(mn[k], -half[k]);
        to[k] = std::min(mx[k], half[k]);
        // The interval is empty, so the box is beyond the query even with the margin. The outputs
        // are not complete here and must not be used.
        if (from[k] > to[k]) return false;
        if (from[k] > -half[k] || to[k] < half[k]) whole = false;
    }
    clippedHalf = (to - from) * btScalar(0.5);
    // The part keeps the rotation of the box. Its centre is an offset in box space, so it has to
    // be multiplied on the right of xf.
    clippedXf = xf * btTransform(btQuaternion::getIdentity(), (to + from) * btScalar(0.5));
    return true;
}

// Hands results of one compound child on with that child's index (shape part -1), the
// convention Bullet's own compound queries follow.
struct ChildRay final : btCollisionWorld::RayResultCallback {
    btCollisionWorld::RayResultCallback& user;
    int child;
    ChildRay(btCollisionWorld::RayResultCallback& u, int c) : user(u), child(c) {
        // Starting from the user's fraction lets Bullet discard hits on this child that lie beyond
        // what earlier shapes already gave.
        m_closestHitFraction = u.m_closestHitFraction;
        m_flags = u.m_flags;
        m_collisionFilterGroup = u.m_collisionFilterGroup;
        m_collisionFilterMask = u.m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The info lives on the stack, so the receiver may read it during the call but must not
        // keep the pointer. It replaces what Bullet had set, so triangle indices of a mesh child
        // are not passed on.
        btCollisionWorld::LocalShapeInfo info{-1, child};
        r.m_localShapeInfo = &info;
        const btScalar f = user.addSingleResult(r, normalInWorldSpace);
        // The user callback decides how far the ray still reaches. One that gathers all hits
        // leaves its fraction alone, and the relay has to follow that instead of shrinking by
        // itself.
        m_closestHitFraction = user.m_closestHitFraction;
        return f;
    }
};

// The sweep counterpart of ChildRay. The fraction is copied in at the start and back after a
// result, for the same reasons.
struct ChildSweep final : btCollisionWorld::ConvexResultCallback {
    btCollisionWorld::ConvexResultCallback& user;
    int child;
    ChildSweep(btCollisionWorld::ConvexResultCallback& u, int c) : user(u), child(c) {
        m_closestHitFraction = u.m_closestHitFraction;
        m_collisionFilterGroup = u.m_collisionFilterGroup;
        m_collisionFilterMask = u.m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        r.m_localShapeInfo = &info;
        const btScalar f = user.addSingleResult(r, normalInWorldSpace);
        m_closestHitFraction = user.m_closestHitFraction;
        return f;
    }
};

// Tests one shape and recurses into compounds. A child of -1 means that the shape is the object's
// own and not part of a compound; otherwise it is the index within the nearest enclosing compound,
// which is what the callback receives.
void RayShape(const btVector3& a, const btVector3& b, const btCollisionObject* obj, const btCollisionShape* shape,
              const btTransform& xf, btCollisionWorld::RayResultCallback& cb, int child) {
    if (const btBoxShape* box = AsBox(shape)) {
        btScalar f;
        btVector3 n;
        // The half extents with margin are the full size of the box, as Bullet stores the box
        // shrunk by its margin. A hit beyond the closest one so far is dropped, while one at an
        // equal fraction is still reported.
        if (!RayBox(box->getHalfExtentsWithMargin(), xf, a, b, f, n) || f > cb.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult r(obj, child >= 0 ? &info : nullptr, n, f);
        cb.addSingleResult(r, true);
        return;
    }
    if (const btCompoundShape* compound = AsCompound(shape)) {
        // The fraction can fall while the children are visited. At 0 no child can be nearer, so
        // the rest are skipped.
        for (int i = 0; i < compound->getNumChildShapes() && cb.m_closestHitFraction > 0; ++i)
            RayShape(a, b, obj, compound->getChildShape(i), xf * compound->getChildTransform(i), cb, i);
        return;
    }
    // A ray has no orientation; the transforms are there to carry the two end points in the form
    // rayTestSingle takes.
    const btTransform from(btQuaternion::getIdentity(), a), to(btQuaternion::getIdentity(), b);
    // Without a compound there is no child index to add, so the callback is used directly and
    // keeps the shape info that Bullet supplies.
    if (child < 0) {
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(obj), shape, xf, cb);
        return;
    }
    ChildRay relay(cb, child);
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(obj), shape, xf, relay);
}

// Follows the same pattern as RayShape for a moving convex shape. lo and hi are the world bounds
// of the whole sweep, and they go unchanged to compound children because ClipBox brings them into
// the space of each box.
void SweepShape(const btConvexShape* cast, const btTransform& from, const btTransform& to, const btVector3& lo,
                const btVector3& hi, const btCollisionObject* obj, const btCollisionShape* shape,
                const btTransform& xf, btCollisionWorld::ConvexResultCallback& cb, float allowedPenetration,
                int child) {
    if (const btCompoundShape* compound = AsCompound(shape)) {
        for (int i = 0; i < compound->getNumChildShapes() && cb.m_closestHitFraction > 0; ++i)
            SweepShape(cast, from, to, lo, hi, obj, compound->getChildShape(i), xf * compound->getChildTransform(i), cb,
                       allowedPenetration, i);
        return;
    }
    // Owns the clipped box until the function returns. shape may point into it, so it has to
    // outlive the objectQuerySingle calls below.
    std::unique_ptr<btBoxShape> part;
    btTransform partXf = xf;
    if (const btBoxShape* box = AsBox(shape)) {
        btVector3 half;
        bool whole = false;
        if (!ClipBox(box->getHalfExtentsWithMargin(), xf, lo, hi, half, partXf, whole)) return;
        if (!whole) {
            part = std::make_unique<btBoxShape>(half);
            part->setMargin(std::min(box->getMargin(), half.minAxis() * btScalar(0.5)));
            shape = part.get();
        } else {
            // An unclipped box keeps the original shape and pose, with no rounding added by
            // ClipBox's recomputed transform.
            partXf = xf;
        }
    }
    if (child < 0) {
        btCollisionWorld::objectQuerySingle(cast, from, to, const_cast<btCollisionObject*>(obj), shape, partXf, cb,
                                            allowedPenetration);
        return;
    }
    ChildSweep relay(cb, child);
    btCollisionWorld::objectQuerySingle(cast, from, to, const_cast<btCollisionObject*>(obj), shape, partXf, relay,
                                        allowedPenetration);
}

// Contact points of one pair, handed to a ContactResultCallback in Bullet's order (object 0
// is the manifold's first body).
struct ContactRelay final : btManifoldResult {
    btCollisionWorld::ContactResultCallback& user;
    ContactRelay(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                 btCollisionWorld::ContactResultCallback& u)
        : btManifoldResult(w0, w1), user(u) {}
    // Called by the collision algorithm for a point it finds. The override forwards the point to
    // the user instead of storing it in a manifold. depth is a signed distance, negative when the
    // shapes overlap: at -0.2, point A lies 0.2 from point B against the normal.
    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
        if (depth > m_closestPointDistanceThreshold) return;
        // The algorithm may have built its manifold with the objects in the other order. The
        // wrappers, part ids and indices must then be exchanged together, or a child index would
        // be read against the wrong object.
        const bool swapped = m_manifoldPtr && m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        const btCollisionObjectWrapper* w0 = swapped ? m_body1Wrap : m_body0Wrap;
        const btCollisionObjectWrapper* w1 = swapped ? m_body0Wrap : m_body1Wrap;
        const btVector3 pointOnA = pointOnB + normalOnB * depth;
        // The local points are relative to the wrapper poses. For a clipped box that is the pose
        // of the part and not of the object, so the world positions set below are the ones to use
        // for placing a contact.
        btManifoldPoint pt(w0->getWorldTransform().invXform(pointOnA), w1->getWorldTransform().invXform(pointOnB),
                           normalOnB, depth);
        pt.m_positionWorldOnA = pointOnA;
        pt.m_positionWorldOnB = pointOnB;
        pt.m_partId0 = swapped ? m_partId1 : m_partId0;
        pt.m_partId1 = swapped ? m_partId0 : m_partId1;
        pt.m_index0 = swapped ? m_index1 : m_index0;
        pt.m_index1 = swapped ? m_index0 : m_index1;
        user.addSingleResult(pt, w0, pt.m_partId0, pt.m_index0, w1, pt.m_partId1, pt.m_index1);
    }
};

// Tests one object against what the broadphase finds within [lo, hi]. process filters by object,
// and Pair then takes the object's shape apart and runs Bullet's narrow phase on each piece in
// reach.
struct ContactPass final : btBroadphaseAabbCallback {
    btCollisionWorld& world;
    const btCollisionObject& self;
    btCollisionWorld::ContactResultCallback& cb;
    btVector3 lo, hi;
    ContactPass(btCollisionWorld& w, const btCollisionObject& s, btCollisionWorld::ContactResultCallback& c,
                const btVector3& l, const btVector3& h)
        : world(w), self(s), cb(c), lo(l), hi(h) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The tested object may itself be in the world and would otherwise be reported as touching
        // itself. Returning true carries on with the next proxy.
        if (other == &self) return true;
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        Pair(other, other->getCollisionShape(), other->getWorldTransform(), -1);
        return true;
    }

    // Called with child -1 for an object's own shape and with the child's index inside a compound.
    // Boxes are clipped as in SweepShape, which also drops compound children that the query cannot
    // reach.
    void Pair(const btCollisionObject* other, const btCollisionShape* shape, const btTransform& xf, int child) {
        if (const btCompoundShape* compound = AsCompound(shape)) {
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                Pair(other, compound->getChildShape(i), xf * compound->getChildTransform(i), i);
            return;
        }
        std::unique_ptr<btBoxShape> part;
        btTransform partXf = xf;
        if (const btBoxShape* box = AsBox(shape)) {
            btVector3 half;
            bool whole = false;
            if (!ClipBox(box->getHalfExtentsWithMargin(), xf, lo, hi, half, partXf, whole)) return;
            if (!whole) {
                part = std::make_unique<btBoxShape>(half);
                part->setMargin(std::min(box->getMargin(), half.minAxis() * btScalar(0.5)));
                shape = part.get();
            } else {
                partXf = xf;
            }
        }
        btCollisionObjectWrapper w0(nullptr, self.getCollisionShape(), &self, self.getWorldTransform(), -1, -1);
        // The wrapper pairs the piece's shape and pose with the whole object, so contacts still
        // name the object that the collider lookup needs.
        btCollisionObjectWrapper w1(nullptr, shape, other, partXf, -1, child);
        // No manifold is passed in. The algorithm is a temporary one for this pair and shares no
        // contacts with the simulation step.
        btCollisionAlgorithm* algorithm = world.getDispatcher()->findAlgorithm(&w0, &w1, nullptr,
                                                                                BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm) return;
        ContactRelay result(&w0, &w1, cb);
        result.m_closestPointDistanceThreshold = cb.m_closestDistanceThreshold;
        // Tags side B with the child index, so that the callback can tell which collider of a body
        // was touched.
        result.setShapeIdentifiersB(-1, child);
        algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
        // The dispatcher's free call releases memory without running a destructor, so the
        // destructor has to be called first; it lets the algorithm give back any manifold it made.
        algorithm->~btCollisionAlgorithm();
        world.getDispatcher()->freeCollisionAlgorithm(algorithm);
    }
};

// Broadphase walk along a ray or sweep: every proxy whose bounds the path crosses.
template <class F>
struct PathPass final : btBroadphaseRayCallback {
    F visit;
    PathPass(const btVector3& from, const btVector3& to, F f) : visit(std::move(f)) {
        // These fields are the slab test inputs that the broadphase reads, and the base class does
        // not fill them. The direction is normalised, so m_lambda_max is the path length in
        // metres. A path of zero length skips the division and keeps a zero direction.
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        if (len > 0) dir /= len;
        for (int k = 0; k < 3; ++k) {
            // BT_LARGE_FLOAT stands in for 1 / 0 on an axis without movement, which keeps
            // infinities and the NaNs they lead to out of the bounds test.
            m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0 ? 1u : 0u;
        }
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override { return visit(proxy); }
};

} // namespace

// The broadphase supplies candidates by their bounds, and RayShape decides on the real shapes.
// Candidates need not come in order of distance, so it is the callback's shrinking fraction that
// leaves the nearest hit.
void PhysicsWorld::Impl::RayTest(const btVector3& from, const btVector3& to,
                                 btCollisionWorld::RayResultCallback& cb) const {
    auto visit = [&](const btBroadphaseProxy* proxy) {
        // Nothing can be nearer than fraction 0. The check comes first, so a proxy that is still
        // delivered after this costs no shape test.
        if (cb.m_closestHitFraction == 0) return false;
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        RayShape(from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb, -1);
        return true;
    };
    PathPass<decltype(visit)> pass(from, to, visit);
    broadphase->rayTest(from, to, pass);
}

void PhysicsWorld::Impl::SweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                   btCollisionWorld::ConvexResultCallback& cb, float allowedPenetration) const {
    // The shape's bounds about its origin, turned as it starts (the sweeps here do not turn).
    btVector3 castMin, castMax;
    shape.getAabb(btTransform(from.getBasis()), castMin, castMax);
    // lo and hi enclose the shape at both ends and so the whole straight path: a sphere of radius
    // 0.5 moving from x = 0 to x = 10 gives -0.5 to 10.5. SweepShape clips boxes to these bounds.
    btVector3 lo = from.getOrigin() + castMin, hi = from.getOrigin() + castMax;
    lo.setMin(to.getOrigin() + castMin);
    hi.setMax(to.getOrigin() + castMax);
    auto visit = [&](const btBroadphaseProxy* proxy) {
        if (cb.m_closestHitFraction == 0) return false;
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        SweepShape(&shape, from, to, lo, hi, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb,
                   allowedPenetration, -1);
        return true;
    };
    PathPass<decltype(visit)> pass(from.getOrigin(), to.getOrigin(), visit);
    // The walk follows the path of the origin. castMin and castMax widen the proxy bounds by the
    // size of the shape, so objects that it would only graze are visited too.
    broadphase->rayTest(from.getOrigin(), to.getOrigin(), pass, castMin, castMax);
}

void PhysicsWorld::Impl::ContactTest(const btCollisionObject& obj, btCollisionWorld::ContactResultCallback& cb) const {
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    // Pairs up to the callback's distance threshold apart count as contacts, so the search bounds
    // grow by it. The same enlarged bounds are then used for clipping boxes.
    const btVector3 reach(cb.m_closestDistanceThreshold, cb.m_closestDistanceThreshold, cb.m_closestDistanceThreshold);
    lo -= reach;
    hi += reach;
    ContactPass pass(*world, obj, cb, lo, hi);
    broadphase->aabbTest(lo, hi, pass);
}

namespace {

// Turns Bullet's ray results into PhysicsHit. With all unset it keeps the nearest hit in best;
// with all set it appends every result that maps to a collider and never shortens the ray.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& w;
    uint32_t mask;
    bool triggers;
    btVector3 from, to;
    float length;
    std::vector<PhysicsHit>* all = nullptr;
    PhysicsHit best;

    RayCallback(const PhysicsWorld::Impl& world, uint32_t m, bool t, btVector3 f, btVector3 e, float len)
        : w(world), mask(m), triggers(t), from(f), to(e), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return w.PassesQueryFilter(proxy, mask, triggers); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A shape part of -1 marks a compound child, and the triangle index field then holds the
        // child's number. Results from a plain mesh carry their own part and triangle, which must
        // not be taken for a child.
        const int child = (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
                              ? r.m_localShapeInfo->m_triangleIndex
                              : -1;
        const uint32_t ci = w.ColliderOf(obj, child);
        if (ci == kNoIndex) return m_closestHitFraction;
        PhysicsHit h;
        h.point = FromBt(from.lerp(to, r.m_hitFraction));
        h.normal = FromBt(n.safeNormalize());
        h.distance = r.m_hitFraction * length;
        h.collider = w.IdOf(ci);
        const ColliderRec& c = *w.colliders[ci];
        if (c.body != kNoIndex) h.body = w.BodyIdOf(c.body);
        h.userData = c.userData;
        // hasHit() tests this field, so Raycast depends on it being set.
        m_collisionObject = obj;
        if (all) {
            all->push_back(h);
            // Returning the unchanged fraction keeps the ray at full length, so hits behind this
            // one are still reported.
            return m_closestHitFraction;
        }
        // From here on farther hits are rejected before they arrive, which is why best can be
        // overwritten without comparing distances.
        m_closestHitFraction = r.m_hitFraction;
        best = h;
        return r.m_hitFraction;
    }
};

// Collects the colliders that touch or overlap self, each once, however many contact points a pair
// produces.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& w;
    uint32_t mask;
    bool triggers;
    const btCollisionObject* self;
    std::vector<ColliderId>& out;

    OverlapCallback(const PhysicsWorld::Impl& world, uint32_t m, bool t, const btCollisionObject* s,
                    std::vector<ColliderId>& o)
        : w(world), mask(m), triggers(t), self(s), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return w.PassesQueryFilter(proxy, mask, triggers); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // A positive distance is a gap. Exactly 0, mere touching, counts as an overlap.
        if (cp.getDistance() > 0.0f) return 0;
        // ContactRelay may deliver the two objects in either order, so the other object and its
        // child index have to be taken from the same side.
        const bool selfIs0 = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        const uint32_t ci = w.ColliderOf(other, selfIs0 ? i1 : i0);
        if (ci == kNoIndex) return 0;
        const ColliderId id = w.IdOf(ci);
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        return 0;
    }
};

// Keeps the nearest hit of a sphere cast, leaving out colliders that the sphere already overlapped
// at its start. startOverlaps is held by reference and must stay unchanged during the sweep.
struct SphereSweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& w;
    uint32_t mask;
    bool triggers;
    const std::vector<ColliderId>& startOverlaps;
    float length;
    PhysicsHit best;
    bool found = false;

    SphereSweepCallback(const PhysicsWorld::Impl& world, uint32_t m, bool t, const std::vector<ColliderId>& s,
                        float len)
        : w(world), mask(m), triggers(t), startOverlaps(s), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return w.PassesQueryFilter(proxy, mask, triggers); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_hitCollisionObject;
        const int child = (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
                              ? r.m_localShapeInfo->m_triangleIndex
                              : -1;
        const uint32_t ci = w.ColliderOf(obj, child);
        if (ci == kNoIndex) return m_closestHitFraction;
        const ColliderId id = w.IdOf(ci);
        // The fraction is left as it was. An ignored collider at the start would otherwise give a
        // hit near 0 and hide what lies further along.
        if (std::find(startOverlaps.begin(), startOverlaps.end(), id) != startOverlaps.end())
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_closestHitFraction = r.m_hitFraction;
        // Starting from a fresh hit clears the body of an earlier one, since body is assigned
        // below only for a collider that has one.
        best = PhysicsHit();
        // For sweeps Bullet fills this field with a world space point, despite its name, so no
        // transform is applied.
        best.point = FromBt(r.m_hitPointLocal);
        best.normal = FromBt(n.safeNormalize());
        best.distance = r.m_hitFraction * length;
        best.collider = id;
        const ColliderRec& c = *w.colliders[ci];
        if (c.body != kNoIndex) best.body = w.BodyIdOf(c.body);
        best.userData = c.userData;
        found = true;
        return r.m_hitFraction;
    }
};

} // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, PhysicsHit* hit, uint32_t layerMask,
                           QueryTriggerInteraction triggers) const {
    const Impl& w = *impl_;
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails as well. The direction may have any length
    // above the limit, as it is normalised below. On a false return *hit is left untouched.
    if (!(len > 1e-12f) || !(maxDistance > 0.0f)) return false;
    const float dist = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / len * dist);
    // The callback gets the clamped distance, because the hit distance is fraction times this
    // length: 0.25 of a 100 m ray is 25 m.
    RayCallback cb(w, layerMask, w.HitTriggers(triggers), from, to, dist);
    w.RayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) *hit = cb.best;
    return true;
}

size_t PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<PhysicsHit>& hits,
                                uint32_t layerMask, QueryTriggerInteraction triggers) const {
    const Impl& w = *impl_;
    // Cleared before the argument checks, so a rejected call also leaves no old hits behind.
    hits.clear();
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0.0f)) return 0;
    const float dist = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / len * dist);
    RayCallback cb(w, layerMask, w.HitTriggers(triggers), from, to, dist);
    cb.all = &hits;
    w.RayTest(from, to, cb);
    // Sorting has to come before the duplicates are removed, since the loop below keeps the first
    // hit it meets for a collider.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PhysicsHit& a, const PhysicsHit& b) { return a.distance < b.distance; });
    // One hit per collider (a ray may cross a mesh several times): keep the nearest.
    size_t kept = 0;
    // Compacts in place; kept never passes i, so no unread hit is overwritten. Hits on A, B and A
    // at 2, 3 and 5 m become A at 2 and B at 3. The search is quadratic in the number of hits.
    for (size_t i = 0; i < hits.size(); ++i) {
        bool seen = false;
        for (size_t k = 0; k < kept && !seen; ++k) seen = hits[k].collider == hits[i].collider;
        if (!seen) hits[kept++] = hits[i];
    }
    hits.resize(kept);
    return kept;
}

size_t PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<ColliderId>& out, uint32_t layerMask,
                                   QueryTriggerInteraction triggers) const {
    const Impl& w = *impl_;
    out.clear();
    if (!(radius > 0.0f)) return 0;
    // The world's shared sphere and query object are changed here, even though the method is
    // const, so two overlap queries on one world must not run at the same time. queryObject must
    // have querySphere as its shape for the radius to take effect.
    w.querySphere->setUnscaledRadius(radius);
    w.queryObject->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb(w, layerMask, w.HitTriggers(triggers), w.queryObject.get(), out);
    w.ContactTest(*w.queryObject, cb);
    return out.size();
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, PhysicsHit* hit,
                              uint32_t layerMask, QueryTriggerInteraction triggers) const {
    const Impl& w = *impl_;
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    const float dist = std::min(maxDistance, kMaxQueryDistance);
    // Finds the colliders to ignore, with the same mask and trigger choice as the sweep. It has to
    // run before the sweep, whose callback reads scratchIds.
    OverlapSphere(origin, radius, w.scratchIds, layerMask, triggers);
    // A local sphere serves for the cast. Its rotation does not matter, so both end poses use the
    // identity.
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + direction / len * dist));
    SphereSweepCallback cb(w, layerMask, w.HitTriggers(triggers), w.scratchIds, dist);
    w.SweepTest(sphere, from, to, cb, 0.0f);
    if (!cb.found) return false;
    if (hit) *hit = cb.best;
    return true;
}

} // namespace ic
