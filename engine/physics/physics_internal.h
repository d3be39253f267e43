// Private state of PhysicsWorld, shared by its source files. Not a public header.
#pragma once

#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ic {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

inline bool IsIdentity(const btTransform& t) {
    return t.getOrigin().fuzzyZero() && std::abs(t.getRotation().w()) > 0.999999f;
}

// Non-finite values would poison the whole island: calls with them are ignored.
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Bullet damping (fraction of speed lost per second) matching v *= 1 / (1 + drag * dt) each step.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// What a btCollisionObject's user index says it belongs to.
enum ObjectKind : int { kObjectCollider = 1, kObjectBody = 2 };

constexpr uint32_t kNoIndex = 0xffffffffu;

struct ColliderRec {
    uint32_t index = 0; // own slot
    uint32_t generation = 0;
    bool alive = false;
    ShapeDesc desc;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles; // kept alive for mesh shapes
    btTransform local = btTransform::getIdentity(); // shape offset in the owner's space
    btTransform owner = btTransform::getIdentity(); // owner pose when there is no body
    // Own collision object: colliders without a body, and triggers that follow a body.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    uint32_t body = kNoIndex;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    bool kinematic = false;
    bool character = false;
    uint8_t report = 0;
    void* userData = nullptr;
    std::vector<ColliderId> ignored; // IgnoreCollision partners
};

struct BodyRec {
    uint32_t generation = 0;
    bool alive = false;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> colliders; // every attached collider, in attach order
    std::vector<uint32_t> solids;    // enabled solid colliders, in compound child order
    float mass = 1, drag = 0, angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
    uint32_t constraints = 0;
    int layer = 0;
    void* userData = nullptr;
    uint8_t report = 0;       // OR of the colliders' report bits
    btVector3 preStepVelocity{0, 0, 0};
    bool hasTriggers = false; // some attached trigger follows the body
    bool placed = false;      // added to the world (with its first collider, or at the next step)
};

struct PairRec {
    uint64_t key = 0;
    ColliderId a, b; // a.index < b.index
    uint32_t firstPoint = 0, pointCount = 0;
    bool trigger = false;
    uint8_t report = 0;
};

class ColliderFilter;

struct PhysicsWorld::Impl {
    PhysicsSettings settings;
    float dt = 0.02f; // last step length, used to turn drag into damping

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<uint32_t> freeBodies;
    size_t liveColliders = 0, liveBodies = 0;
    size_t reportingColliders = 0; // colliders with report bits: contacts are gathered only then
    size_t followerBodies = 0;     // bodies with trigger colliders that follow them

    std::vector<BodyId> awake;
    std::vector<BodyId> unplaced; // bodies made since the last step and not yet in the world
    std::vector<PairRec> pairs, prevPairs;
    std::vector<ContactEvent> events;
    std::vector<ContactPointData> points;

    // Query scratch, reused to keep queries free of allocations.
    mutable std::unique_ptr<btSphereShape> querySphere;
    mutable std::unique_ptr<btCollisionObject> queryObject;
    mutable std::vector<ColliderId> scratchIds;

    // Lookups; null for dead or stale handles.
    ColliderRec* Get(ColliderId id) const;
    BodyRec* Get(BodyId id) const;
    ColliderId IdOf(uint32_t colliderIndex) const {
        return {colliderIndex, colliders[colliderIndex]->generation};
    }
    BodyId BodyIdOf(uint32_t bodyIndex) const { return {bodyIndex, bodies[bodyIndex]->generation}; }

    int GroupOf(int layer) const { return int(1u << layer); }
    int MaskOf(int layer) const { return int(settings.collisionMatrix[layer]); }

    // The collider a contact or hit on `obj` refers to (childIndex: compound child or -1).
    uint32_t ColliderOf(const btCollisionObject* obj, int childIndex) const;
    uint8_t ReportOf(const btCollisionObject* obj) const;
    btCollisionObject* ObjectOf(const ColliderRec& c) const;
    bool PassesQueryFilter(const btBroadphaseProxy* proxy, uint32_t layerMask, bool hitTriggers) const;
    bool HitTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && settings.queriesHitTriggers);
    }

    void BuildShape(ColliderRec& c);
    void RebuildBody(BodyRec& b);
    void UpdateMassProps(BodyRec& b);
    void ApplyDamping(BodyRec& b);
    void ApplyGravity(BodyRec& b);
    void ApplyConstraints(BodyRec& b);
    void ApplyActivation(BodyRec& b);
    void AddBodyToWorld(BodyRec& b);
    void RemoveBodyFromWorld(BodyRec& b);
    void ReaddBody(BodyRec& b);
    void SyncColliderObject(ColliderRec& c); // create/remove own object as the state asks
    void RemoveColliderObject(ColliderRec& c);
    void PlaceFollowers(const BodyRec& b);
    void ApplyIgnores(ColliderRec& c);
    void SetIgnorePair(ColliderRec& a, ColliderRec& b, bool ignore);
    void RefreshBodyReport(BodyRec& b);
    void DropPairs(btCollisionObject* obj);

    void CollectContacts();
    // Scene queries in the form of btCollisionWorld's, but exact against boxes of any size
    // (see physics_queries.cpp); every query and character move goes through these.
    void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;
    void SweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                   btCollisionWorld::ConvexResultCallback& cb, float allowedPenetration) const;
    void ContactTest(const btCollisionObject& obj, btCollisionWorld::ContactResultCallback& cb) const;
    uint32_t MoveCharacter(ColliderRec& c, Vec3 displacement, const CharacterMoveSettings& s, bool allowStep);
};

} // namespace ic
