// Physics for behaviours: the contact data handed to collision hooks, scene queries
// (Physics::Raycast and friends) and the subsystem that runs the world each fixed step.
//
// Hooks: OnCollisionEnter/Stay/Exit(const Collision&) go to every behaviour (enabled or
// not) on the object of each touching collider and on the object of its rigid body;
// OnTriggerEnter/Stay/Exit(Collider& other) likewise for pairs with a trigger. Only
// objects that carry a behaviour ask the world for contact reports.
//
// Layers: 32, 2 = "Ignore Raycast" (left out of the default query mask), named by the
// engine's layer table (assets/layers.json). The layer collision table and gravity come
// from assets/physics.json (see LoadPhysicsSettings), which names layers through that table.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

#include <limits>
#include <span>
#include <vector>

namespace ic {

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};      // unit, pointing from the other collider towards this one
    float separation = 0;   // negative while penetrating, metres
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision hook receives. Valid only during the call.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // its object
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;   // its rigid body, if any
    Vec3 relativeVelocity{0.0f};      // the other's velocity minus ours at impact, m/s (zero on Exit)
    std::span<const ContactPoint> contacts; // empty on Exit
    size_t contactCount() const { return contacts.size(); }
    const ContactPoint& GetContact(size_t i) const { return contacts[i]; }
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform() const; // the rigid body's transform, else the collider's
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

namespace Physics {
// Every query returns false / nothing when no physics subsystem is running.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Nearest first.
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                   uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(Collider& a, Collider& b);
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
Vec3 gravity();
void setGravity(Vec3 g);
bool queriesHitTriggers();
void setQueriesHitTriggers(bool hit);
} // namespace Physics

class PhysicsSubsystem final : public Subsystem {
  public:
    // Reads assets/physics.json when it exists (a broken file is logged and the defaults kept).
    PhysicsSubsystem();
    explicit PhysicsSubsystem(const PhysicsSettings& settings);
    ~PhysicsSubsystem() override;
    // The newest living system; components and Physics:: use it.
    static PhysicsSubsystem* TryGet();

    const char* name() const override { return "physics"; }
    void FixedStep(float dt) override;
    void Dump(Json& out) override;

    PhysicsWorld& world() { return world_; }
    // Applies every change of the scene to the world: new and removed components,
    // activation, transforms. Runs before each step.
    void Sync();
    // Only components added or changed through their setters since the last Sync;
    // queries call this (transform moves reach the world at the next step).
    void SyncPending();
    // Collider wireframes for the debug view (drawn by the renderer behind a key).
    bool debugDraw = false;
    void DebugLines(std::vector<DebugLine>& out) { world_.DebugLines(out); }

    // Components call these.
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Collider& c);
    void Unregister(Collider& c);
    void MarkShapeDirty(Collider& c);

  private:
    void SyncBody(Rigidbody& rb);
    void SyncCollider(Collider& c);
    void Own(Rigidbody& rb, Collider& c);
    void Disown(Collider& c);
    ShapeDesc WorldShape(Collider& c) const;
    void Dispatch();

    PhysicsWorld world_;
    PhysicsSubsystem* previous_ = nullptr; // the current system before this one
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Component*> pending_; // bodies and colliders not yet made, in attach (scene) order
    std::vector<Collider*> dirty_;    // colliders whose setters changed them
    uint32_t bodySetVersion_ = 0; // bumped when rigid bodies come or go
    std::vector<ContactPoint> contactScratch_;
};

// Registers the physics component types with the registry (call once at start-up).
void RegisterPhysicsTypes();

} // namespace ic
