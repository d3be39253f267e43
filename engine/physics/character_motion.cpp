// Character capsules: kinematic, always upright, moved by sweeps.
//
// A move runs in three phases: lift by the step offset (when moving sideways), slide
// sideways along what is met, then go down by the lift plus any downward part of the
// move. Walls and slopes steeper than the slope limit block sideways motion; walkable
// slopes are climbed. The capsule keeps a small gap to everything it meets, and each
// sweep probes one gap further so that resting on ground still counts as touching it.
#include "engine/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {

struct SweepHit {
    bool hit = false;
    float distance = 0; // along the sweep, metres
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};

bool Blocks(const btCollisionObject* self, const btBroadphaseProxy* proxy, bool fixedOnly) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btBroadphaseProxy* mine = self->getBroadphaseHandle();
    if (obj == self || !mine) return false;
    if (!(proxy->m_collisionFilterGroup & mine->m_collisionFilterMask) ||
        !(mine->m_collisionFilterGroup & proxy->m_collisionFilterMask))
        return false;
    if (!obj->hasContactResponse() || !self->checkCollideWith(obj)) return false;
    if (fixedOnly && !obj->isStaticOrKinematicObject()) return false;
    return true;
}

struct CharacterSweep final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    btVector3 dir;
    SweepHit best;

    CharacterSweep(const btCollisionObject* s, const btVector3& d) : self(s), dir(d) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(self, proxy, false); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        n.safeNormalize();
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction; // surfaces we move along or away from
        m_closestHitFraction = r.m_hitFraction;
        best.hit = true;
        best.normal = n;
        best.point = r.m_hitPointLocal; // world space for sweeps
        return r.m_hitFraction;
    }
};

struct PenetrationProbe final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};

    explicit PenetrationProbe(const btCollisionObject* s) : self(s) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return Blocks(self, proxy, true); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d >= -1e-4f) return 0;
        // The normal points from object 1 towards object 0.
        const btVector3 out = cp.m_normalWorldOnB * -d;
        push += (w0->getCollisionObject() == self) ? out : -out;
        return 0;
    }
};

} // namespace

uint32_t PhysicsWorld::Impl::MoveCharacter(ColliderRec& c, Vec3 displacement, const CharacterMoveSettings& s,
                                           bool allowStep) {
    btCollisionObject* obj = c.object.get();
    auto* shape = dynamic_cast<btConvexShape*>(c.shape.get());
    if (!obj || !shape || !c.inWorld) return kCollidedNone;

    const btVector3 offset = c.local.getOrigin();
    const btVector3 startCentre = c.owner.getOrigin() + offset;
    btVector3 pos = startCentre;
    const float gap = std::clamp(std::min(s.skinWidth, 0.02f), 0.001f, 0.02f);
    const float cosLimit = std::cos(std::clamp(s.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    const btVector3 up(0, 1, 0);

    auto place = [&](const btVector3& centre) {
        obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    };
    // Sweeps by `delta` (plus one gap of probe) and moves `pos` as far as it may go.
    auto moveBy = [&](const btVector3& delta) -> SweepHit {
        const float len = delta.length();
        if (len < 1e-7f) return {};
        const btVector3 dir = delta / len;
        CharacterSweep cb(obj, dir);
        const btTransform from(btQuaternion::getIdentity(), pos);
        const btTransform to(btQuaternion::getIdentity(), pos + dir * (len + gap));
        SweepTest(*shape, from, to, cb, 0.0f);
        SweepHit h = cb.best;
        if (h.hit) {
            h.distance = cb.m_closestHitFraction * (len + gap);
            pos += dir * std::clamp(h.distance - gap, 0.0f, len);
        } else {
            pos += delta;
        }
        return h;
    };

    // Standing on an edge gives a tilted contact normal: the face under the edge decides.
    // Only an edge the capsule went over counts, not one it is wedged against.
    btVector3 shapeMin, shapeMax;
    shape->getAabb(btTransform::getIdentity(), shapeMin, shapeMax);
    auto WalkableUnder = [&](const SweepHit& h, float bottomY) {
        if (h.normal.y() <= 0 || h.point.y() > bottomY + 0.01f) return false;
        btVector3 inward(-h.normal.x(), 0, -h.normal.z());
        if (inward.length2() > 1e-8f) inward.normalize();
        const btVector3 from = h.point + inward * 0.01f + up * 0.05f;
        const btVector3 to = from - up * 0.1f;
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        ray.m_collisionFilterGroup = obj->getBroadphaseHandle()->m_collisionFilterGroup;
        ray.m_collisionFilterMask = obj->getBroadphaseHandle()->m_collisionFilterMask;
        RayTest(from, to, ray);
        return ray.hasHit() && ray.m_collisionObject != obj && ray.m_collisionObject->hasContactResponse() &&
               ray.m_hitNormalWorld.normalized().y() >= cosLimit;
    };

    // Out of anything fixed that moved into the capsule (or that it was placed in).
    for (int i = 0; i < 4; ++i) {
        place(pos);
        PenetrationProbe probe(obj);
        ContactTest(*obj, probe);
        if (probe.push.length2() < 1e-10f) break;
        pos += probe.push;
    }

    uint32_t flags = kCollidedNone;
    const btVector3 disp = ToBt(displacement);
    const bool finite = std::isfinite(disp.x()) && std::isfinite(disp.y()) && std::isfinite(disp.z());
    if (finite && disp.length() >= s.minMoveDistance) {
        const float vertical = disp.y();
        const btVector3 horizontal(disp.x(), 0, disp.z());
        const bool sideways = horizontal.length2() > 1e-12f;

        float lifted = 0;
        if (allowStep && sideways && s.stepOffset > 0) {
            const float y0 = pos.y();
            moveBy(up * s.stepOffset);
            lifted = pos.y() - y0;
        }

        if (sideways) {
            const btVector3 wanted = horizontal.normalized();
            btVector3 remaining = horizontal;
            for (int i = 0; i < 4 && remaining.length2() > 1e-10f; ++i) {
                const btVector3 before = pos;
                const SweepHit h = moveBy(remaining);
                if (!h.hit) break;
                flags |= kCollidedSides;
                btVector3 left = remaining - (pos - before);
                if (h.normal.y() >= cosLimit) {
                    left -= h.normal * left.dot(h.normal); // walkable: follow the slope
                } else {
                    btVector3 wall(h.normal.x(), 0, h.normal.z());
                    if (wall.length2() < 1e-8f) break;
                    wall.normalize();
                    left -= wall * left.dot(wall); // wall: slide along it, no climbing
                }
                if (left.dot(wanted) <= 1e-6f) break; // never turn back in a corner
                remaining = left;
            }
        }

        bool landedSteep = false;
        const float down = lifted - vertical;
        if (down < 0) {
            if (moveBy(up * -down).hit) flags |= kCollidedAbove;
        } else if (down > 0) {
            btVector3 remaining = up * -down;
            const float bottomY = pos.y() + shapeMin.y();
            for (int i = 0; i < 3 && remaining.length2() > 1e-10f; ++i) {
                const btVector3 before = pos;
                const SweepHit h = moveBy(remaining);
                if (!h.hit) break;
                if (h.normal.y() >= cosLimit || WalkableUnder(h, bottomY)) {
                    flags |= kCollidedBelow;
                    landedSteep = false;
                    break;
                }
                flags |= kCollidedSides;
                landedSteep = true;
                btVector3 left = remaining - (pos - before);
                remaining = left - h.normal * left.dot(h.normal); // slip down the steep face
            }
        }

        // A lift that put the capsule onto a slope too steep to walk is undone.
        if (landedSteep && lifted > 0 && pos.y() > startCentre.y() + 1e-3f) {
            c.owner.setOrigin(startCentre - offset);
            place(startCentre);
            return MoveCharacter(c, displacement, s, false);
        }
    }

    c.owner.setOrigin(pos - offset);
    place(pos);
    world->updateSingleAabb(obj);
    return flags;
}

ColliderId PhysicsWorld::CreateCharacter(const CharacterDesc& desc) {
    ColliderDesc cd;
    cd.shape.type = ShapeType::Capsule;
    cd.shape.center = desc.center;
    cd.shape.radius = desc.radius;
    cd.shape.height = desc.height;
    cd.shape.direction = 1;
    cd.position = desc.position;
    cd.character = true;
    cd.layer = desc.layer;
    cd.report = desc.report;
    cd.userData = desc.userData;
    return CreateCollider(cd);
}

void PhysicsWorld::SetCharacterCapsule(ColliderId id, Vec3 center, float radius, float height) {
    const ColliderRec* c = impl_->Get(id);
    if (!c || !c->character) return;
    ShapeDesc shape = c->desc;
    shape.center = center;
    shape.radius = radius;
    shape.height = height;
    SetColliderShape(id, shape);
}

uint32_t PhysicsWorld::MoveCharacter(ColliderId id, Vec3 displacement, const CharacterMoveSettings& settings) {
    ColliderRec* c = impl_->Get(id);
    if (!c || !c->character) return kCollidedNone;
    return impl_->MoveCharacter(*c, displacement, settings, true);
}

Vec3 PhysicsWorld::CharacterPosition(ColliderId id) const {
    const ColliderRec* c = impl_->Get(id);
    return c ? FromBt(c->owner.getOrigin()) : Vec3(0.0f);
}

} // namespace ic
