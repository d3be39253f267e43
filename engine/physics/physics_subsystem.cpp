// The physics subsystem: keeps the server in step with the scene's components,
// steps it, writes moved bodies back and calls the behaviours' contact hooks.
#include "engine/core/log.h"
#include "engine/physics/physics.h"

#include <algorithm>

namespace ic {

namespace {

// The subsystem in use; each one remembers in previous_ what was here before it.
PhysicsSubsystem* gCurrent = nullptr;

// A kinematic body whose transform moves farther than this in one step is teleported.
constexpr float kTeleportDistance = 2.0f; // metres
constexpr float kTeleportDegrees = 90.0f;

// Layer names go in before the file is read, because ParsePhysicsSettings resolves the names in
// ignoreLayerCollisions through the object it fills. The file is parsed into a copy that replaces
// s only on success, so a file that fails halfway changes nothing.
PhysicsSettings SettingsFromAssets() {
    PhysicsSettings s;
    for (int i = 0; i < kLayerCount; ++i) {
        std::string name = Layers::LayerToName(i);
        if (!name.empty()) s.layerNames[size_t(i)] = name;
    }
    if (Assets::Exists("physics.json")) {
        std::string error;
        PhysicsSettings loaded = s;
        if (LoadPhysicsSettings(Assets::Resolve("physics.json"), loaded, error)) s = loaded;
        else Log::Error("physics settings: " + error + " (using the defaults)");
    }
    return s;
}

// Whether some behaviour of the object listens to contacts or triggers. A type
// that was never registered may listen: it is asked too.
bool HasBehaviour(const GameObject& obj) {
    for (const auto& c : obj.components()) {
        if (!dynamic_cast<const Behaviour*>(c.get())) continue;
        if (!c->type() || (c->type()->hooks & (kHookCollision | kHookTrigger))) return true;
    }
    return false;
}

// Removes `item` from `list` in O(1); `slot` is the item's index there, -1 after.
template <class T> void SwapRemove(std::vector<T*>& list, T& item, int& slot, int& (*slotOf)(T&)) {
    // A slot of -1 does nothing, so callers may pass items that are not in the list.
    if (slot < 0 || size_t(slot) >= list.size() || list[size_t(slot)] != &item) return;
    const int at = slot;
    list[size_t(at)] = list.back();
    // The moved item gets its new index before slot is cleared. When the item is itself the last
    // one, both writes hit the same field, and the -1 has to be the one that stays. Removing A
    // from [A, B, C] gives [C, B] with C at 0.
    slotOf(*list[size_t(at)]) = at;
    list.pop_back();
    slot = -1;
}

enum class Hook { Enter, Stay, Exit };

// Contact hooks go to every behaviour of the object, enabled or not.
void CallCollision(GameObject& obj, Hook hook, const Collision& c) {
    if (!obj.activeInHierarchy()) return;
    const auto& comps = obj.components();
    // Goes by index and reads the size again each round, since a hook may add components and so
    // move the array.
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (!b) continue;
        if (hook == Hook::Enter) b->OnCollisionEnter(c);
        else if (hook == Hook::Stay) b->OnCollisionStay(c);
        else b->OnCollisionExit(c);
    }
}

// The same walk as CallCollision, but a trigger hook gets only the other collider, without points
// or velocity.
void CallTrigger(GameObject& obj, Hook hook, Collider& other) {
    if (!obj.activeInHierarchy()) return;
    const auto& comps = obj.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (!b) continue;
        if (hook == Hook::Enter) b->OnTriggerEnter(other);
        else if (hook == Hook::Stay) b->OnTriggerStay(other);
        else b->OnTriggerExit(other);
    }
}

} // namespace

PhysicsSubsystem::PhysicsSubsystem() : PhysicsSubsystem(SettingsFromAssets()) {}

// Becomes the current one at once; the one it replaces is kept for the destructor to restore.
PhysicsSubsystem::PhysicsSubsystem(const PhysicsSettings& settings) : world_(settings), previous_(gCurrent) {
    gCurrent = this;
}

// Clears the handles, slots and queue flags of the components still listed, so that one which
// unregisters later does not act on lists and ids that are gone.
PhysicsSubsystem::~PhysicsSubsystem() {
    // Components outlive the subsystem in some shutdown orders: leave them inert.
    for (Component* p : pending_) {
        if (auto* rb = dynamic_cast<Rigidbody*>(p)) rb->pending_ = false;
        else if (auto* c = dynamic_cast<Collider*>(p)) c->pending_ = false;
    }
    for (Rigidbody* rb : bodies_) {
        // Owned colliders are not in colliders_, so they have to be reached through their body.
        for (Collider* c : rb->owned_) {
            c->handle_ = {};
            c->owner_ = nullptr;
        }
        rb->owned_.clear();
        rb->handle_ = {};
        rb->slot_ = -1;
    }
    for (Collider* c : dirty_) c->dirtyQueued_ = false;
    for (Collider* c : colliders_) {
        c->handle_ = {};
        c->slot_ = -1;
    }
    // A subsystem that is no longer the current one leaves gCurrent alone.
    if (gCurrent == this) gCurrent = previous_;
}

PhysicsSubsystem* PhysicsSubsystem::TryGet() { return gCurrent; }

// Only queues the body; SyncPending makes the one in the world. The pending flag and the slot
// together make a second call do nothing.
void PhysicsSubsystem::Register(Rigidbody& rb) {
    if (rb.pending_ || rb.slot_ >= 0) return;
    rb.pending_ = true;
    pending_.push_back(&rb);
    // A new version makes colliders look up their body again in SyncCollider, and bodies go over
    // their owned colliders in SyncBody.
    ++bodySetVersion_;
}

// Hands the owned colliders back to the collider pass, then destroys the body in the world. The
// version change at the end makes those colliders look for another body further up, or stand alone
// if there is none.
void PhysicsSubsystem::Unregister(Rigidbody& rb) {
    if (rb.pending_) std::erase(pending_, static_cast<Component*>(&rb));
    rb.pending_ = false;
    while (!rb.owned_.empty()) Disown(*rb.owned_.back());
    SwapRemove<Rigidbody>(bodies_, rb, rb.slot_, [](Rigidbody& r) -> int& { return r.slot_; });
    if (rb.handle_.IsValid()) world_.DestroyBody(rb.handle_);
    rb.handle_ = {};
    ++bodySetVersion_;
}

void PhysicsSubsystem::Register(Collider& c) {
    if (c.pending_ || c.slot_ >= 0) return;
    c.pending_ = true;
    pending_.push_back(&c);
}

// Takes the collider out of each list that can hold it. Disown is not used here, because it would
// put the collider back into colliders_.
void PhysicsSubsystem::Unregister(Collider& c) {
    if (c.pending_) std::erase(pending_, static_cast<Component*>(&c));
    c.pending_ = false;
    if (c.dirtyQueued_) std::erase(dirty_, &c);
    c.dirtyQueued_ = false;
    if (c.owner_) {
        std::erase(c.owner_->owned_, &c);
        c.owner_ = nullptr;
    }
    SwapRemove<Collider>(colliders_, c, c.slot_, [](Collider& x) -> int& { return x.slot_; });
    if (c.handle_.IsValid()) world_.DestroyCollider(c.handle_);
    c.handle_ = {};
}

// Queues the collider for the next SyncPending. Owned colliders depend on this, as their body
// looks at them only when a version or a component count changes. A pending collider is not
// queued, since its shape in the world is built from the current values anyway.
void PhysicsSubsystem::MarkShapeDirty(Collider& c) {
    c.shapeDirty_ = true;
    if (!c.dirtyQueued_ && (c.slot_ >= 0 || c.owner_)) {
        c.dirtyQueued_ = true;
        dirty_.push_back(&c);
    }
}

// A collider on the same object as its body is synced by the body: it leaves the
// collider pass, which then only visits static, character and child colliders.
void PhysicsSubsystem::Own(Rigidbody& rb, Collider& c) {
    if (c.owner_ == &rb) return;
    // Leaving a former body puts the collider into colliders_, so the removal from that list has
    // to come second.
    Disown(c);
    SwapRemove<Collider>(colliders_, c, c.slot_, [](Collider& x) -> int& { return x.slot_; });
    c.owner_ = &rb;
    rb.owned_.push_back(&c);
}

// Keeps a registered collider in one place: waiting in pending_, in colliders_, or in the owned_
// list of its body. The slot test prevents a second entry in colliders_.
void PhysicsSubsystem::Disown(Collider& c) {
    if (c.owner_) {
        std::erase(c.owner_->owned_, &c);
        c.owner_ = nullptr;
    }
    if (c.slot_ < 0 && !c.pending_) {
        c.slot_ = int(colliders_.size());
        colliders_.push_back(&c);
    }
}

// Gives the shape relative to the object that carries it: the collider's own object, or the body's
// when the collider sits on a child. The centre is scaled here, so BuildShape takes it as it is. A
// centre of (0, 1, 0) at scale 2 becomes (0, 2, 0); on an unrotated child 1 m along x from its
// body it becomes (1, 2, 0).
ShapeDesc PhysicsSubsystem::WorldShape(Collider& c) const {
    ShapeDesc d = c.shape();
    const Transform& t = c.transform();
    d.scale = t.lossyScale();
    Vec3 centre = d.center * d.scale;
    const Rigidbody* rb = c.body_.get();
    if (rb && &rb->gameObject() != &c.gameObject()) {
        // A collider on a child of the body: its pose relative to the body.
        const Transform& bt = rb->transform();
        const Quat inv = glm::inverse(bt.rotation());
        const Quat rel = inv * t.rotation();
        // The child's offset comes from world positions, which already contain the scale of the
        // parents; only the body's rotation has to be undone.
        centre = inv * (t.position() - bt.position()) + rel * centre;
        d.rotation = rel * d.rotation;
    }
    d.center = centre;
    return d;
}

// Brings one body in line with its object: removed when inactive, created when missing, otherwise
// moved or put on another layer if those changed. Sync runs this before the collider pass, so that
// colliders find a valid handle to attach to.
void PhysicsSubsystem::SyncBody(Rigidbody& rb) {
    const GameObject& go = rb.gameObject();
    if (!go.activeInHierarchy()) {
        if (rb.handle_.IsValid()) {
            world_.DestroyBody(rb.handle_);
            rb.handle_ = {};
            // The new version makes colliders on child objects let go of this body too, not only
            // the owned ones.
            ++bodySetVersion_;
            // Its colliders go back to the collider pass, which takes them out of the world.
            while (!rb.owned_.empty()) Disown(*rb.owned_.back());
        }
        return;
    }
    // Owned colliders need a look only when bodies came or went or the object's
    // components changed (contact reports depend on its behaviours).
    const size_t comps = go.components().size();
    if (rb.ownedVersion_ != bodySetVersion_ || rb.componentCount_ != comps) {
        rb.componentCount_ = comps;
        for (size_t i = 0; i < rb.owned_.size();) {
            Collider* c = rb.owned_[i];
            SyncCollider(*c);
            // SyncCollider may disown the collider, which shifts the next one into place i; the
            // index then stays where it is.
            if (i < rb.owned_.size() && rb.owned_[i] == c) ++i;
        }
        rb.ownedVersion_ = bodySetVersion_;
    }
    const Transform& t = go.transform();
    if (!rb.handle_.IsValid()) {
        BodyDesc d;
        d.position = t.position();
        d.rotation = t.rotation();
        d.mass = rb.mass_;
        d.drag = rb.drag_;
        d.angularDrag = rb.angularDrag_;
        d.useGravity = rb.useGravity_;
        d.isKinematic = rb.isKinematic_;
        d.constraints = rb.constraints_;
        d.layer = go.layer;
        d.userData = &rb;
        rb.handle_ = world_.CreateBody(d);
        // Noted so that the next Sync does not take the pose used for creation as a move.
        rb.poseVersion_ = t.version();
        rb.syncedLayer_ = go.layer;
        // Colliders that were synced before this body existed look again and attach to it.
        ++bodySetVersion_;
        return;
    }
    // Poses written by FixedStep do not come through here, since it stores the version after
    // writing.
    if (t.version() != rb.poseVersion_) {
        // A kinematic body follows its transform with the matching velocity, so it
        // pushes what it moves into; a jump (re-parenting, a reset) is a teleport.
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        // Either limit is enough for a jump. At a step of 0.02 s, a kinematic body that went 1.5 m
        // is moved with 75 m/s, while one that went 3 m is teleported.
        const bool jump = glm::length(p - world_.BodyPosition(rb.handle_)) > kTeleportDistance ||
                          QuatAngle(q, world_.BodyRotation(rb.handle_)) > kTeleportDegrees;
        if (rb.isKinematic_ && !jump) world_.MoveKinematic(rb.handle_, p, q);
        else world_.SetBodyPose(rb.handle_, p, q);
        rb.poseVersion_ = t.version();
    }
    if (go.layer != rb.syncedLayer_) {
        world_.SetBodyLayer(rb.handle_, go.layer);
        rb.syncedLayer_ = go.layer;
    }
}

// Brings one collider in line with its object in three stages: find its body, create it in the
// world if it is wanted and missing, or else pass on what changed. The order in the last stage
// matters: the world ignores a pose or layer given to a collider on a body, so attaching or
// detaching comes before them.
void PhysicsSubsystem::SyncCollider(Collider& c) {
    GameObject& go = c.gameObject();
    const bool want = go.activeInHierarchy() && c.enabled_;
    bool reattach = false;
    if (c.attachVersion_ != bodySetVersion_) {
        Rigidbody* rb = c.character_ ? nullptr : go.GetComponentInParent<Rigidbody>();
        if (rb && !rb->handle_.IsValid()) rb = nullptr; // inactive or not yet made
        // Compared with the body found at the last look, so that a version change caused by some
        // unrelated body does not re-attach this collider.
        reattach = !(c.body_ == rb);
        c.body_ = rb;
        c.attachVersion_ = bodySetVersion_;
        // This may move the collider between lists while a caller loops over them; the loops in
        // Sync and SyncBody allow for it.
        if (rb && &rb->gameObject() == &go) Own(*rb, c);
        else if (c.owner_) Disown(c);
    }
    if (!c.handle_.IsValid() && !want) return; // made once it is first wanted
    Rigidbody* rb = c.body_.get();
    if (rb && !rb->handle_.IsValid()) rb = nullptr;
    const BodyId body = rb ? rb->handle_ : BodyId{};
    GameObject* bodyObject = rb ? &rb->gameObject() : nullptr;
    // Packs both component counts into one number to notice a change on either object: 3 on the
    // child and 2 on the body give 3 + 2 * 65536 = 131075.
    const size_t comps = go.components().size() + (bodyObject && bodyObject != &go ? bodyObject->components().size() << 16 : 0);
    const bool reportChanged = comps != c.componentCount_;
    uint8_t report = 0;
    if (reportChanged || !c.handle_.IsValid()) {
        c.componentCount_ = comps;
        // Dispatch also calls the body's object for a contact on a child collider, so behaviours
        // there count as listeners too.
        if (HasBehaviour(go) || (bodyObject && bodyObject != &go && HasBehaviour(*bodyObject)))
            report = kReportEnterExit | kReportStay;
    }
    const Transform& t = go.transform();
    if (!c.handle_.IsValid()) {
        ColliderDesc d;
        d.shape = WorldShape(c);
        d.body = body;
        d.position = t.position();
        d.rotation = c.character_ ? Quat(1, 0, 0, 0) : t.rotation();
        d.layer = go.layer;
        d.isTrigger = c.isTrigger_;
        d.character = c.character_;
        d.report = report;
        d.userData = &c;
        c.handle_ = world_.CreateCollider(d);
        c.poseVersion_ = t.version();
        c.shapeDirty_ = false;
        c.inWorld_ = true;
        return;
    }
    if (c.inWorld_ != want) {
        // A disabled collider keeps its handle, and with it its ignored pairs, until it is
        // unregistered.
        world_.SetColliderEnabled(c.handle_, want);
        c.inWorld_ = want;
    }
    if (reattach) world_.AttachCollider(c.handle_, body);
    if (reportChanged) world_.SetColliderReport(c.handle_, report);
    if (t.version() != c.poseVersion_ || c.shapeDirty_ || reattach) {
        // For a collider on a child, the shape holds its pose relative to the body, so a moved
        // transform means a new shape. SetColliderShape drops the call when the difference is only
        // float noise.
        const bool sameObjectAsBody = bodyObject == &go;
        if (!body.IsValid()) {
            world_.SetColliderPose(c.handle_, t.position(), t.rotation());
            world_.SetColliderLayer(c.handle_, go.layer);
        }
        // Colliders on the body's own object only change shape when asked to.
        if (c.shapeDirty_ || reattach || !sameObjectAsBody) world_.SetColliderShape(c.handle_, WorldShape(c));
        world_.SetColliderTrigger(c.handle_, c.isTrigger_);
        c.poseVersion_ = t.version();
        c.shapeDirty_ = false;
    }
}

// Moves queued components into the running lists and builds their objects in the world, then works
// off the dirty queue. New components come first, so a dirty collider can already find a body made
// in the same call.
void PhysicsSubsystem::SyncPending() {
    // New components in scene order, so the world is built in the order of the file.
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (auto* rb = dynamic_cast<Rigidbody*>(pending_[i])) {
            rb->pending_ = false;
            rb->slot_ = int(bodies_.size());
            bodies_.push_back(rb);
            SyncBody(*rb);
        } else if (auto* c = dynamic_cast<Collider*>(pending_[i])) {
            c->pending_ = false;
            // The collider starts in colliders_ even when it belongs to a body on its object;
            // SyncCollider then moves it through Own.
            c->slot_ = int(colliders_.size());
            colliders_.push_back(c);
            SyncCollider(*c);
        }
    }
    pending_.clear();
    for (size_t i = 0; i < dirty_.size(); ++i) {
        Collider* c = dirty_[i];
        c->dirtyQueued_ = false;
        SyncCollider(*c);
    }
    dirty_.clear();
}

// The body pass comes first: it makes and removes bodies and may hand colliders back, and the
// collider pass then picks all of that up in the same call.
void PhysicsSubsystem::Sync() {
    SyncPending();
    for (Rigidbody* rb : bodies_) SyncBody(*rb);
    for (size_t i = 0; i < colliders_.size();) {
        Collider* c = colliders_[i];
        SyncCollider(*c);
        if (i < colliders_.size() && colliders_[i] == c) ++i; // it may have moved to its body's list
    }
}

// Takes the scene into the world, simulates, writes the result back and then calls the contact
// hooks. The hooks come last, so they see transforms that already hold the outcome of the step.
void PhysicsSubsystem::FixedStep(float dt) {
    Sync();
    world_.Step(dt);
    world_.ForEachAwakeBody([this](BodyId id) {
        auto* rb = static_cast<Rigidbody*>(world_.BodyUserData(id));
        if (!rb) return;
        Transform& t = rb->transform();
        t.SetPositionAndRotation(world_.BodyPosition(id), world_.BodyRotation(id));
        // Marks the pose as known; without this the next Sync would send it back through
        // SetBodyPose as if the scene had moved the body.
        rb->poseVersion_ = t.version();
    });
    Dispatch();
}

// Tells both sides of a contact event, a first and then b. On each side the collider's own object
// is called and, if its body is on another object, that one as well.
void PhysicsSubsystem::Dispatch() {
    const std::vector<ContactEvent>& events = world_.events();
    for (size_t i = 0; i < events.size(); ++i) {
        const ContactEvent e = events[i]; // hooks may change the world, never the event list
        const Hook hook = e.type == ContactEventType::Enter  ? Hook::Enter
                          : e.type == ContactEventType::Stay ? Hook::Stay
                                                             : Hook::Exit;
        for (int side = 0; side < 2; ++side) {
            const ColliderId selfId = side == 0 ? e.a : e.b;
            const ColliderId otherId = side == 0 ? e.b : e.a;
            if (!world_.IsAlive(selfId) || !world_.IsAlive(otherId)) break; // a hook removed one
            auto* self = static_cast<Collider*>(world_.ColliderUserData(selfId));
            auto* other = static_cast<Collider*>(world_.ColliderUserData(otherId));
            if (!self || !other) break;
            GameObject* receivers[2] = {&self->gameObject(), nullptr};
            if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != receivers[0])
                receivers[1] = &rb->gameObject();
            if (e.trigger) {
                for (GameObject* r : receivers)
                    if (r && world_.IsAlive(otherId)) CallTrigger(*r, hook, *other);
                continue;
            }
            Collision c;
            c.collider = other;
            c.gameObject = &other->gameObject();
            c.transform = &other->transform();
            c.rigidbody = other->attachedRigidbody();
            const float sign = side == 0 ? 1.0f : -1.0f; // event normals point from b to a
            // Each side gets the velocity of the other as seen from itself. With a at 3 m/s and b
            // at rest the event holds 3; a is given -3 and b is given 3.
            c.relativeVelocity = -sign * e.relativeVelocity;
            contactScratch_.clear();
            for (uint32_t k = 0; k < e.pointCount; ++k) {
                const ContactPointData& p = world_.contactPoints()[e.firstPoint + k];
                // The sign turns the normal so that it points towards the collider being told.
                contactScratch_.push_back({p.point, p.normal * sign, p.separation, self, other});
            }
            // The span points into contactScratch_, which is cleared for the next side, so a hook
            // that wants the points later has to copy them.
            c.contacts = std::span<const ContactPoint>(contactScratch_.data(), contactScratch_.size());
            // The hook of the first receiver may destroy the other collider, hence the test before
            // each call.
            for (GameObject* r : receivers)
                if (r && world_.IsAlive(otherId)) CallCollision(*r, hook, c);
        }
    }
}

void PhysicsSubsystem::Dump(Json& out) {
    Json& p = out["physics"];
    p["bodies"] = world_.bodyCount();
    p["colliders"] = world_.colliderCount();
    const Vec3 g = world_.Gravity();
    p["gravity"] = Json::array({g.x, g.y, g.z});
}

// ---------------------------------------------------------------------------------------------
// Queries

Transform* RaycastHit::transform() const {
    // The body comes first, so a hit on a child collider leads to the object that moves as a
    // whole.
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

namespace {

// Lets queries see components registered and shapes changed since the last step. It does not go
// over the existing bodies and colliders, so a transform that merely moved is taken over at the
// next Sync.
PhysicsSubsystem* Ready() {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    if (s) s->SyncPending();
    return s;
}

RaycastHit ToHit(const PhysicsHit& h) {
    RaycastHit r;
    r.point = h.point;
    r.normal = h.normal;
    r.distance = h.distance;
    r.collider = static_cast<Collider*>(h.userData);
    r.rigidbody = r.collider ? r.collider->attachedRigidbody() : nullptr;
    return r;
}

} // namespace

namespace Physics {

// The casts and overlaps in this namespace treat a missing subsystem as an empty world.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsSubsystem* s = Ready();
    return s && s->world().Raycast(origin, direction, maxDistance, nullptr, layerMask, triggers);
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
    PhysicsSubsystem* s = Ready();
    PhysicsHit h;
    // hit is written only on success, so a miss leaves the caller's value as it was.
    if (!s || !s->world().Raycast(origin, direction, maxDistance, &h, layerMask, triggers)) return false;
    hit = ToHit(h);
    return true;
}

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                   QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    PhysicsSubsystem* s = Ready();
    if (!s) return out;
    std::vector<PhysicsHit> hits;
    s->world().RaycastAll(origin, direction, maxDistance, hits, layerMask, triggers);
    out.reserve(hits.size());
    for (const PhysicsHit& h : hits) out.push_back(ToHit(h));
    return out;
}

bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                QueryTriggerInteraction triggers) {
    PhysicsSubsystem* s = Ready();
    PhysicsHit h;
    if (!s || !s->world().SphereCast(origin, radius, direction, maxDistance, &h, layerMask, triggers)) return false;
    hit = ToHit(h);
    return true;
}

std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    PhysicsSubsystem* s = Ready();
    if (!s) return out;
    std::vector<ColliderId> ids;
    s->world().OverlapSphere(center, radius, ids, layerMask, triggers);
    for (ColliderId id : ids)
        if (auto* c = static_cast<Collider*>(s->world().ColliderUserData(id))) out.push_back(c);
    return out;
}

// Newly added colliders get their handles from SyncPending first, since the world ignores an id it
// cannot resolve.
void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    if (!s) return;
    s->SyncPending();
    s->world().IgnoreCollision(a.handle(), b.handle(), ignore);
}

// Does not sync, so a collider that has no handle yet gives false.
bool GetIgnoreCollision(Collider& a, Collider& b) {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    return s && s->world().IsCollisionIgnored(a.handle(), b.handle());
}

// The flag is turned round, because the world's table says which layers do collide.
void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->world().SetLayerCollision(a, b, !ignore);
}

// A layer out of range counts as ignored, as LayersCollide answers false for it.
bool GetIgnoreLayerCollision(int a, int b) {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    return s && !s->world().LayersCollide(a, b);
}

Vec3 gravity() {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    return s ? s->world().Gravity() : Vec3(0, -9.81f, 0);
}

void setGravity(Vec3 g) {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->world().SetGravity(g);
}

bool queriesHitTriggers() {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    return !s || s->world().settings().queriesHitTriggers;
}

void setQueriesHitTriggers(bool hit) {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->world().SetQueriesHitTriggers(hit);
}

} // namespace Physics

// ---------------------------------------------------------------------------------------------
// Registration

namespace {
// The accessors belong to Collider, so one template serves the builders of the derived types.
template <class T> void ColliderFields(TypeBuilder<T>& b) {
    b.Property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
        .Property("enabled", &Collider::enabled, &Collider::setEnabled);
}
} // namespace

// Registers the component types with the limits of their properties. Mass has to be above zero,
// because Bullet takes a mass of zero as an immovable object, whereas drag may well be zero.
void RegisterPhysicsTypes() {
    Registry& r = Registry::Get();
    r.Component<Rigidbody>("Rigidbody")
        .Property("mass", &Rigidbody::mass, &Rigidbody::setMass, Above(0).Unit("kg"))
        .Property("drag", &Rigidbody::drag, &Rigidbody::setDrag, AtLeast(0).Unit("1/s"))
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag, AtLeast(0).Unit("1/s"))
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);

    auto box = r.Component<BoxCollider>("BoxCollider");
    ColliderFields(box);
    box.Property("center", &BoxCollider::center, &BoxCollider::setCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::setSize, AtLeast(0).Unit("m"));

    auto sphere = r.Component<SphereCollider>("SphereCollider");
    ColliderFields(sphere);
    sphere.Property("center", &SphereCollider::center, &SphereCollider::setCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::setRadius, AtLeast(0).Unit("m"));

    auto capsule = r.Component<CapsuleCollider>("CapsuleCollider");
    ColliderFields(capsule);
    capsule.Property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius, AtLeast(0).Unit("m"))
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight, AtLeast(0).Unit("m"))
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection, OneOf({"X", "Y", "Z"}));

    auto mesh = r.Component<MeshCollider>("MeshCollider");
    ColliderFields(mesh);
    mesh.Property("convex", &MeshCollider::convex, &MeshCollider::setConvex);
    mesh.Property("mesh", &MeshCollider::mesh, &MeshCollider::setMesh);

    auto terrain = r.Component<TerrainCollider>("TerrainCollider");
    ColliderFields(terrain);
    terrain.Property("terrainData", &TerrainCollider::terrainData, &TerrainCollider::setTerrainData);

    auto cc = r.Component<CharacterController>("CharacterController");
    ColliderFields(cc);
    cc.Property("center", &CharacterController::center, &CharacterController::setCenter)
        .Property("radius", &CharacterController::radius, &CharacterController::setRadius, Above(0).Unit("m"))
        .Property("height", &CharacterController::height, &CharacterController::setHeight, AtLeast(0).Unit("m"))
        .Property("slopeLimit", &CharacterController::slopeLimit, &CharacterController::setSlopeLimit,
                  InRange(0, 180).Unit("degrees"))
        .Property("stepOffset", &CharacterController::stepOffset, &CharacterController::setStepOffset, AtLeast(0).Unit("m"))
        .Property("skinWidth", &CharacterController::skinWidth, &CharacterController::setSkinWidth, AtLeast(0).Unit("m"))
        .Property("minMoveDistance", &CharacterController::minMoveDistance, &CharacterController::setMinMoveDistance,
                  AtLeast(0).Unit("m"));
}

} // namespace ic
