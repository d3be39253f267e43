// Rigidbody: puts its object (and the colliders on it and its children) under
// physics. The physics step writes the pose of awake bodies back to the transform;
// moving the transform of a dynamic body teleports it. A kinematic body follows its
// transform at the next step with the matching velocity, pushing dynamic bodies on its
// way; a jump of more than 2 m or 90 degrees in one step is a teleport instead.
//
// Scene fields: "mass" (kg), "drag", "angularDrag" (1/s), "useGravity", "isKinematic",
// "constraints" (RigidbodyConstraints bits: 2/4/8 freeze position X/Y/Z,
// 16/32/64 freeze rotation X/Y/Z).
#pragma once

#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

#include <vector>

namespace ic {

class PhysicsSubsystem;
class Collider;

class Rigidbody final : public Component {
  public:
    ~Rigidbody() override;
    void OnAttach() override;

    float mass() const { return mass_; }
    void setMass(float kg); // values <= 0 are refused (logged)
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool k);
    int constraints() const { return int(constraints_); }
    void setConstraints(int bits);
    bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
    void setFreezeRotation(bool f);

    Vec3 velocity() const;        // m/s
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const; // rad/s, world axes
    void setAngularVelocity(Vec3 w);
    Vec3 position() const;
    Quat rotation() const;
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force); // body's local axes
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);       // world axes
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force); // body's local axes
    // Kinematic bodies: where to be at the end of the next step.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    BodyId handle() const { return handle_; }

  private:
    friend class PhysicsSubsystem;
    // The server body, created on first use once the object is in the scene.
    BodyId body() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    uint32_t constraints_ = kFreezeNone;

    BodyId handle_;
    uint32_t poseVersion_ = ~0u;
    // Colliders on this object: synced with the body instead of in the collider pass.
    std::vector<Collider*> owned_;
    uint32_t ownedVersion_ = ~0u; // body-set version the owned list was checked against
    size_t componentCount_ = 0;
    int syncedLayer_ = -1;
    int slot_ = -1;
    bool pending_ = false;
};

} // namespace ic
