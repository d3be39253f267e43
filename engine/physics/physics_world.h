// The physics server: rigid bodies, colliders, triggers, contact tracking and
// scene queries over one Bullet world. It knows nothing of scene objects; the
// components in this folder (rigidbody.h, collider.h, character_controller.h)
// drive it through handles.
//
// Index
//   Handles ............ BodyId, ColliderId: {index, generation}; a handle of a
//                        destroyed object resolves to nothing (calls on it are no-ops
//                        returning safe defaults).
//   Layers ............. 32 layers; a collision table says which layers touch.
//                        Layer 2 is "Ignore Raycast": the default query mask skips it.
//   Bodies ............. CreateBody(BodyDesc); colliders attached to a body move with it
//                        and form its shape. Forces in the four ForceModes.
//   Colliders .......... box, sphere, capsule, triangle mesh (static or convex),
//                        heightfield. A collider with no body is static (or kinematic,
//                        moved by SetColliderPose). A trigger collider reports overlaps
//                        and never pushes.
//   Contacts ........... after each Step, events() lists Enter/Stay/Exit of every pair in
//                        which at least one collider asked for reports (ColliderDesc::report).
//   Queries ............ Raycast, RaycastAll, SphereCast, OverlapSphere, each with a layer
//                        mask and a trigger choice.
//   Characters ......... CreateCharacter gives a kinematic upright capsule moved by
//                        MoveCharacter (sweep and slide, step offset, slope limit).
//   Debug .............. DebugLines() gives every collider's wireframe as a line list.
//
// Conventions: metres, seconds, kilograms, degrees for angles in settings, radians per
// second for angular velocity. Same axes as engine/math (left-handed, +Y up).
#pragma once

#include "engine/math/math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ic {

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 = none
    bool IsValid() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 = none
    bool IsValid() const { return generation != 0; }
    bool operator==(const ColliderId&) const = default;
};

constexpr int kLayerCount = 32;
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = 0xffffffffu;
// Default mask of queries: every layer except "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

enum class ForceMode : uint8_t {
    Force,          // newtons, continuous over the next step (change = F * dt / mass)
    Acceleration,   // metres per second squared, continuous, ignores mass
    Impulse,        // newton-seconds, at once (change = J / mass)
    VelocityChange, // metres per second, at once, ignores mass
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : uint8_t {
    UseGlobal, // the world's queriesHitTriggers setting
    Ignore,
    Collide,
};

// Bits of BodyDesc::constraints (same values the scene files use).
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

// Bits returned by MoveCharacter.
enum CollisionFlags : uint32_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh, Heightfield };

struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

struct CollisionMesh {
    std::vector<Vec3> vertices;   // local space, metres
    std::vector<uint32_t> indices; // three per triangle
};

struct HeightfieldData {
    int columns = 0;            // samples along X (>= 2)
    int rows = 0;               // samples along Z (>= 2)
    std::vector<float> heights; // rows * columns, row-major (index = z * columns + x), metres
    Vec3 size{1.0f};            // x: width along X, z: length along Z, metres; y unused
};

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vec3 center{0.0f};            // offset in the owner's space, metres (scale already applied)
    Quat rotation{1, 0, 0, 0};    // rotation in the owner's local space (boxes, meshes)
    Vec3 size{1.0f};              // box: full extents, metres
    float radius = 0.5f;          // sphere, capsule, metres
    float height = 2.0f;          // capsule: total height including the caps, metres
    int direction = 1;            // capsule axis: 0 = X, 1 = Y, 2 = Z
    bool convex = false;          // mesh: use the convex hull (needed on dynamic bodies)
    Vec3 scale{1.0f};             // the owner's scale, applied to sizes and mesh vertices
    std::shared_ptr<const CollisionMesh> mesh;               // ShapeType::Mesh
    std::shared_ptr<const HeightfieldData> heightfield; // ShapeType::Heightfield, origin at the (0, 0) corner
};

// Bits of ColliderDesc::report.
enum ContactReport : uint8_t {
    kReportNone = 0,
    kReportEnterExit = 1, // Enter and Exit events of pairs with this collider
    kReportStay = 2,      // also a Stay event every step while touching
};

struct ColliderDesc {
    ShapeDesc shape;
    BodyId body;                  // attach to this body; none = a collider of its own
    Vec3 position{0.0f};          // owner's world pose when there is no body
    Quat rotation{1, 0, 0, 0};
    int layer = 0;                // 0..31; a collider on a body uses the body's layer for filtering
    bool isTrigger = false;
    bool enabled = true;
    bool kinematic = false;       // no body, but moved by the game (SetColliderPose)
    bool character = false;       // an upright capsule moved by MoveCharacter (implies kinematic)
    uint8_t report = kReportNone; // ContactReport bits
    void* userData = nullptr;     // handed back by queries and events
};

struct BodyDesc {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float mass = 1.0f;            // kilograms (> 0)
    float drag = 0.0f;            // linear drag, 1/s: each step v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;    // angular drag, 1/s, same law
    bool useGravity = true;
    bool isKinematic = false;     // moved by the game only; pushes dynamic bodies
    uint32_t constraints = kFreezeNone; // RigidbodyConstraints bits, world axes
    int layer = 0;
    void* userData = nullptr;
};

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};       // metres per second squared
    bool queriesHitTriggers = true;         // QueryTriggerInteraction::UseGlobal
    bool sleeping = true;                   // bodies at rest stop being simulated
    float sleepLinearThreshold = 0.8f;      // metres per second (Bullet's default)
    float sleepAngularThreshold = 1.0f;     // radians per second (Bullet's default)
    float friction = 0.5f;                  // of every collider and body (Bullet's default; pairs multiply)
    // Names the settings file may use for layers; the physics subsystem copies the
    // engine's layer table (assets/layers.json) here. Empty: layers by number only.
    std::array<std::string, kLayerCount> layerNames{};
    std::array<uint32_t, kLayerCount> collisionMatrix; // bit j of [i]: layers i and j collide

    PhysicsSettings();
    // -1 when no layer has this name.
    int LayerFromName(const std::string& name) const;
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
};

// Reads settings from a JSON file; on a problem fills `error` with the file and the place,
// leaves `out` with what was read before it, and returns false.
//   { "gravity": [0, -9.81, 0], "queriesHitTriggers": true, "sleeping": true,
//     "ignoreLayerCollisions": [["Player", "Enemy"], [9, 9]] }
// Layers are numbers or names of `out.layerNames`; the names themselves live in layers.json.
bool LoadPhysicsSettings(const std::string& path, PhysicsSettings& out, std::string& error);
bool ParsePhysicsSettings(const std::string& json, const std::string& sourceName, PhysicsSettings& out,
                          std::string& error);

struct PhysicsHit {
    Vec3 point{0.0f};    // world point
    Vec3 normal{0.0f};   // surface normal at the point, unit length
    float distance = 0;  // from the query origin along its direction, metres
    ColliderId collider;
    BodyId body;         // body the collider belongs to, if any
    void* userData = nullptr; // the collider's
};

enum class ContactEventType : uint8_t { Enter, Stay, Exit };

struct ContactPointData {
    Vec3 point{0.0f};   // world point, midway between the two surfaces
    Vec3 normal{0.0f};  // points from collider b towards collider a
    float separation = 0; // negative when penetrating, metres
};

struct ContactEvent {
    ContactEventType type = ContactEventType::Enter;
    bool trigger = false;          // one of the two is a trigger
    ColliderId a, b;
    void* userDataA = nullptr;
    void* userDataB = nullptr;
    uint32_t firstPoint = 0;       // into contactPoints(); none for Exit
    uint32_t pointCount = 0;
    Vec3 relativeVelocity{0.0f};   // velocity of a's body minus b's body before the step, m/s
};

struct DebugLine {
    Vec3 from, to;
    Color color;
};

struct CharacterDesc {
    Vec3 position{0.0f};       // owner's world position
    Vec3 center{0.0f};         // capsule centre relative to the owner, metres
    float radius = 0.5f;
    float height = 2.0f;       // total, including caps
    int layer = 0;
    uint8_t report = kReportNone;
    void* userData = nullptr;
};

struct CharacterMoveSettings {
    float stepOffset = 0.3f;       // highest step climbed, metres
    float slopeLimit = 45.0f;      // steepest walkable slope, degrees
    float skinWidth = 0.08f;       // gap kept to other colliders is min(skinWidth, 0.02), metres
    float minMoveDistance = 0.001f; // smaller moves are ignored, metres
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = PhysicsSettings());
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- World ---
    // Advances by dt seconds (one fixed step) and rebuilds events().
    void Step(float dt);
    const PhysicsSettings& settings() const;
    void SetGravity(Vec3 gravity);
    Vec3 Gravity() const;
    void SetSleeping(bool enabled);
    void SetQueriesHitTriggers(bool hit);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // Stops (or restarts) contacts between two colliders, whatever their layers.
    void IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool IsCollisionIgnored(ColliderId a, ColliderId b) const;

    // --- Bodies ---
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId id); // its colliders become colliders of their own (static)
    bool IsAlive(BodyId id) const;
    void SetBodyPose(BodyId id, Vec3 position, Quat rotation); // teleports
    // Kinematic bodies: the pose to reach by the end of the next step; the body moves
    // there with the matching velocity, pushing dynamic bodies on its way.
    void MoveKinematic(BodyId id, Vec3 position, Quat rotation);
    Vec3 BodyPosition(BodyId id) const;
    Quat BodyRotation(BodyId id) const;
    void SetMass(BodyId id, float mass);
    float Mass(BodyId id) const;
    void SetDrag(BodyId id, float drag);
    float Drag(BodyId id) const;
    void SetAngularDrag(BodyId id, float angularDrag);
    float AngularDrag(BodyId id) const;
    void SetUseGravity(BodyId id, bool use);
    bool UseGravity(BodyId id) const;
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetConstraints(BodyId id, uint32_t constraints);
    uint32_t Constraints(BodyId id) const;
    void SetBodyLayer(BodyId id, int layer);
    void SetVelocity(BodyId id, Vec3 v);
    Vec3 Velocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, Vec3 w); // radians per second, world axes
    Vec3 AngularVelocity(BodyId id) const;
    Vec3 PointVelocity(BodyId id, Vec3 worldPoint) const;
    void AddForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);        // world axes
    void AddRelativeTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force); // body's local axes
    bool IsSleeping(BodyId id) const;
    void WakeUp(BodyId id);
    void Sleep(BodyId id);
    void* BodyUserData(BodyId id) const;
    // Dynamic, awake bodies, i.e. those whose pose the last Step may have changed.
    // Valid until the next Step or body change.
    template <class F>
    void ForEachAwakeBody(F&& f) const {
        for (size_t i = 0, n = awakeCount(); i < n; ++i) f(AwakeBody(i));
    }

    // --- Colliders ---
    ColliderId CreateCollider(const ColliderDesc& desc);
    void DestroyCollider(ColliderId id);
    bool IsAlive(ColliderId id) const;
    void SetColliderShape(ColliderId id, const ShapeDesc& shape);
    const ShapeDesc* ColliderShape(ColliderId id) const;
    void SetColliderEnabled(ColliderId id, bool enabled);
    bool ColliderEnabled(ColliderId id) const;
    void SetColliderTrigger(ColliderId id, bool trigger);
    bool ColliderIsTrigger(ColliderId id) const;
    void SetColliderLayer(ColliderId id, int layer);
    int ColliderLayer(ColliderId id) const;
    void SetColliderReport(ColliderId id, uint8_t report);
    // Owner pose of a collider without a body (static or kinematic ones and characters).
    void SetColliderPose(ColliderId id, Vec3 position, Quat rotation);
    void AttachCollider(ColliderId id, BodyId body); // none = detach (stays where it is)
    BodyId ColliderBody(ColliderId id) const;
    void* ColliderUserData(ColliderId id) const;
    // World bounding box; empty (min = max = 0) for dead or disabled colliders.
    Aabb ColliderBounds(ColliderId id) const;

    // --- Contacts (rebuilt by Step) ---
    const std::vector<ContactEvent>& events() const;
    const std::vector<ContactPointData>& contactPoints() const;

    // --- Queries ---
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, PhysicsHit* hit = nullptr,
                 uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Every hit along the ray, nearest first (one per collider). Returns the count.
    size_t RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<PhysicsHit>& hits,
                      uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // A sphere swept from origin; colliders it overlaps at the start are not reported.
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, PhysicsHit* hit = nullptr,
                    uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Colliders touching or inside the sphere, each once. Returns the count.
    size_t OverlapSphere(Vec3 center, float radius, std::vector<ColliderId>& out, uint32_t layerMask = kAllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // --- Characters ---
    ColliderId CreateCharacter(const CharacterDesc& desc);
    // Capsule of a character: centre offset, radius and total height.
    void SetCharacterCapsule(ColliderId id, Vec3 center, float radius, float height);
    // Moves by `displacement`, sliding along what it meets. Returns CollisionFlags.
    uint32_t MoveCharacter(ColliderId id, Vec3 displacement, const CharacterMoveSettings& settings);
    Vec3 CharacterPosition(ColliderId id) const;

    // --- Debug ---
    // Wireframes of every enabled collider (triggers in another colour); `out` is cleared first.
    void DebugLines(std::vector<DebugLine>& out) const;

    // Counts, for overlays and tests.
    size_t bodyCount() const;
    size_t colliderCount() const;

    struct Impl;

private:
    size_t awakeCount() const;
    BodyId AwakeBody(size_t i) const;
    std::unique_ptr<Impl> impl_;
};

} // namespace ic
