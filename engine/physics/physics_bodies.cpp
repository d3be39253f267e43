// PhysicsWorld's bodies: creation, poses, mass and drag, velocities, forces, sleep.
#include "engine/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace ic {

// Creates, changes and destroys the Bullet rigid bodies behind BodyId handles. An id pairs a slot
// index with a generation, and a freed slot is used again under a new generation. Methods that
// take an id look its record up first; when no live body is found, setters do nothing and getters
// return a neutral value. Settings are kept in the record and then applied to the Bullet body. A
// new body waits in the unplaced list instead of joining the world here, so code that updates the
// broadphase first checks for a handle there.
BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *impl_;
    uint32_t index;
    if (!w.freeBodies.empty()) {
        index = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        index = uint32_t(w.bodies.size());
        w.bodies.push_back(std::make_unique<BodyRec>());
    }
    BodyRec& b = *w.bodies[index];
    // A count that would wrap to 0 goes to 1, so no body is handed out with generation 0. Read
    // before the reset below, which would lose it.
    const uint32_t gen = b.generation + 1 == 0 ? 1 : b.generation + 1;
    b = BodyRec();
    b.generation = gen;
    b.alive = true;
    // Zero, negative and NaN all fail the test and become 1; Bullet would take a mass of 0 as a
    // static body.
    b.mass = desc.mass > 0.0f ? desc.mass : 1.0f;
    b.drag = std::max(desc.drag, 0.0f);
    b.angularDrag = std::max(desc.angularDrag, 0.0f);
    b.useGravity = desc.useGravity;
    b.kinematic = desc.isKinematic;
    b.constraints = desc.constraints;
    b.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    b.userData = desc.userData;
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, &w.emptyShape);
    info.m_startWorldTransform = ToBt(desc.position, desc.rotation);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setFriction(w.settings.friction);
    // &b stays valid while w.bodies grows, because the vector holds the records by unique_ptr.
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kObjectBody);
    b.rb->setUserIndex2(int(index));
    w.UpdateMassProps(b);
    w.ApplyDamping(b);
    w.ApplyConstraints(b);
    w.ApplyActivation(b);
    w.unplaced.push_back({index, gen});
    ++w.liveBodies;
    return {index, gen};
}

// Attached colliders outlive the body: they are cut loose, keep the body's last pose, and are
// synced again once the body is gone. That sync has to come last, when c.body is already cleared.
void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.Get(id);
    if (!b) return;
    const btTransform pose = b->rb->getWorldTransform();
    std::vector<uint32_t> attached = std::move(b->colliders);
    b->colliders.clear();
    for (uint32_t ci : attached) {
        ColliderRec& c = *w.colliders[ci];
        // Bullet keeps ignored pairs as raw object pointers, so the other objects must drop theirs
        // before the body is deleted.
        for (const ColliderId& p : c.ignored) // the body's object is going away
            if (ColliderRec* other = w.Get(p))
                if (btCollisionObject* o = w.ObjectOf(*other)) o->setIgnoreCollisionCheck(b->rb.get(), false);
        w.RemoveColliderObject(c);
        c.body = kNoIndex;
        c.owner = pose;
    }
    w.RemoveBodyFromWorld(*b);
    if (b->hasTriggers) --w.followerBodies;
    b->hasTriggers = false;
    b->rb.reset();
    b->compound.reset();
    b->alive = false;
    for (uint32_t ci : attached) w.SyncColliderObject(*w.colliders[ci]);
    w.freeBodies.push_back(id.index);
    --w.liveBodies;
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Get(id) != nullptr; }

// Teleports the body. World and interpolation pose are set together, so the jump is not read as
// velocity by the next step. A pose with NaN or infinity is dropped whole.
void PhysicsWorld::SetBodyPose(BodyId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.Get(id);
    if (!b || !Finite(position) || !Finite(rotation)) return;
    const btTransform t = ToBt(position, rotation);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    b->rb->activate();
    if (b->rb->getBroadphaseHandle()) w.world->updateSingleAabb(b->rb.get());
    w.PlaceFollowers(*b);
}

// Unlike SetBodyPose, this leaves the interpolation pose behind for a kinematic body: 0.1 m
// further on in a 0.02 s step gives 5 m/s. A dynamic body is teleported and keeps its velocity.
void PhysicsWorld::MoveKinematic(BodyId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.Get(id);
    if (!b || !Finite(position) || !Finite(rotation)) return;
    if (!b->kinematic) {
        SetBodyPose(id, position, rotation);
        return;
    }
    // The step derives the body's velocity from its previous (interpolation) pose.
    b->rb->setWorldTransform(ToBt(position, rotation));
    if (b->rb->getBroadphaseHandle()) w.world->updateSingleAabb(b->rb.get());
}

Vec3 PhysicsWorld::BodyPosition(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? FromBt(b->rb->getWorldTransform().getOrigin()) : Vec3(0.0f);
}

Quat PhysicsWorld::BodyRotation(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? FromBt(b->rb->getWorldTransform().getRotation()) : Quat(1, 0, 0, 0);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRec* b = impl_->Get(id);
    if (!b || !(mass > 0.0f) || mass == b->mass) return;
    b->mass = mass;
    impl_->UpdateMassProps(*b);
}

float PhysicsWorld::Mass(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BodyRec* b = impl_->Get(id);
    if (!b) return;
    b->drag = std::max(drag, 0.0f);
    impl_->ApplyDamping(*b);
}

float PhysicsWorld::Drag(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? b->drag : 0.0f;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float angularDrag) {
    BodyRec* b = impl_->Get(id);
    if (!b) return;
    b->angularDrag = std::max(angularDrag, 0.0f);
    impl_->ApplyDamping(*b);
}

float PhysicsWorld::AngularDrag(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool use) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->useGravity == use) return;
    b->useGravity = use;
    impl_->ApplyGravity(*b);
    b->rb->activate();
}

bool PhysicsWorld::UseGravity(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b && b->useGravity;
}

// The mode changes while the body is out of the world, because Bullet sorts a body by its kind
// when it is added. It goes back in only if it was placed before.
void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec* b = w.Get(id);
    if (!b || b->kinematic == kinematic) return;
    const bool placed = b->placed;
    w.RemoveBodyFromWorld(*b);
    b->kinematic = kinematic;
    w.UpdateMassProps(*b);
    if (kinematic) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    // With both poses equal, the next step derives no velocity from an older pose.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    w.ApplyActivation(*b);
    if (placed) w.AddBodyToWorld(*b);
    // Forced, because a plain activate() does nothing to a kinematic body.
    b->rb->activate(true);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b && b->kinematic;
}

void PhysicsWorld::SetConstraints(BodyId id, uint32_t constraints) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->constraints == constraints) return;
    b->constraints = constraints;
    impl_->ApplyConstraints(*b);
}

uint32_t PhysicsWorld::Constraints(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? b->constraints : 0u;
}

void PhysicsWorld::SetBodyLayer(BodyId id, int layer) {
    Impl& w = *impl_;
    BodyRec* b = w.Get(id);
    if (!b) return;
    layer = std::clamp(layer, 0, kLayerCount - 1);
    if (b->layer == layer) return;
    b->layer = layer;
    w.ReaddBody(*b);
    // Attached colliders take the body's layer. Those with a Bullet object of their own need a
    // sync, as adding the body again does not reach them.
    for (uint32_t ci : b->colliders) {
        w.colliders[ci]->layer = layer;
        if (w.colliders[ci]->object) w.SyncColliderObject(*w.colliders[ci]);
    }
}

// The linear factor is 0 on a frozen axis: with y frozen, (3, 4, 5) becomes (3, 0, 5). Kinematic
// bodies are refused, since their velocity comes from their moves.
void PhysicsWorld::SetVelocity(BodyId id, Vec3 v) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->kinematic || !Finite(v)) return;
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    b->rb->activate();
}

Vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : Vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 av) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->kinematic || !Finite(av)) return;
    b->rb->setAngularVelocity(ToBt(av) * b->rb->getAngularFactor());
    b->rb->activate();
}

Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? FromBt(b->rb->getAngularVelocity()) : Vec3(0.0f);
}

// Linear velocity plus spin cross lever arm: a body turning at 2 rad/s about y adds (0, 0, -6) m/s
// at a point 3 m along x.
Vec3 PhysicsWorld::PointVelocity(BodyId id, Vec3 worldPoint) const {
    const BodyRec* b = impl_->Get(id);
    if (!b) return Vec3(0.0f);
    return FromBt(b->rb->getVelocityInLocalPoint(ToBt(worldPoint) - b->rb->getWorldTransform().getOrigin()));
}

// With mass 2 and a vector of length 10, Force accelerates by 5 m/s² and Acceleration by 10, both
// gathered until the step. Impulse changes the velocity by 5 m/s and VelocityChange by 10, both at
// once.
void PhysicsWorld::AddForce(BodyId id, Vec3 force, ForceMode mode) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->kinematic || !Finite(force)) return;
    btRigidBody& rb = *b->rb;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
    rb.activate();
}

void PhysicsWorld::AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->kinematic || !Finite(force) || !Finite(worldPoint)) return;
    btRigidBody& rb = *b->rb;
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(worldPoint) - rb.getWorldTransform().getOrigin();
    switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    case ForceMode::Acceleration: rb.applyForce(f * b->mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    // The mass cancels in the linear part, so the centre gains f whatever the body weighs; the
    // spin still depends on the inertia.
    case ForceMode::VelocityChange: rb.applyImpulse(f * b->mass, rel); break;
    }
    rb.activate();
}

void PhysicsWorld::AddTorque(BodyId id, Vec3 torque, ForceMode mode) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->kinematic || !Finite(torque)) return;
    btRigidBody& rb = *b->rb;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: {
        // Torque that gives this angular acceleration: world inertia times it.
        const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
        // Inverse inertia is held per body axis, with 0 for an axis that cannot turn; such an axis
        // gets inertia 0 and so no torque, without a division by zero. An inverse of 0.5 gives
        // inertia 2, so an acceleration of 3 becomes a torque of 6.
        const btVector3 invI = rb.getInvInertiaDiagLocal();
        const btVector3 I(invI.x() > 0 ? 1 / invI.x() : 0, invI.y() > 0 ? 1 / invI.y() : 0,
                          invI.z() > 0 ? 1 / invI.z() : 0);
        // The inertia is diagonal only in body axes, so the vector is turned into them, scaled,
        // and turned back to world axes.
        const btVector3 local = t * basis; // basis^T * t
        rb.applyTorque(basis * (local * I));
        break;
    }
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
        break;
    }
    rb.activate();
}

void PhysicsWorld::AddRelativeTorque(BodyId id, Vec3 torque, ForceMode mode) {
    const BodyRec* b = impl_->Get(id);
    if (!b) return;
    AddTorque(id, FromBt(b->rb->getWorldTransform().getBasis() * ToBt(torque)), mode);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (BodyRec* b = impl_->Get(id)) b->rb->activate(true);
}

// Stops the body first, so that it wakes at rest. Has no effect while sleeping is switched off in
// the settings.
void PhysicsWorld::Sleep(BodyId id) {
    BodyRec* b = impl_->Get(id);
    if (!b || b->kinematic || !impl_->settings.sleeping) return;
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    // The plain setter would be ignored on a body whose deactivation is disabled.
    b->rb->forceActivationState(ISLAND_SLEEPING);
}

void* PhysicsWorld::BodyUserData(BodyId id) const {
    const BodyRec* b = impl_->Get(id);
    return b ? b->userData : nullptr;
}

size_t PhysicsWorld::awakeCount() const { return impl_->awake.size(); }
// i must be below awakeCount(); the index is not checked.
BodyId PhysicsWorld::AwakeBody(size_t i) const { return impl_->awake[i]; }

} // namespace ic
