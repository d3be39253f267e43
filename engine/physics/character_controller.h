// CharacterController: an upright capsule moved by Move (sweep and slide, steps up to
// stepOffset, slopes up to slopeLimit). It is a collider: rigid bodies bump into it and
// it enters triggers. It has no gravity of its own; SimpleMove adds it.
//
// Scene fields: "center", "radius", "height", "slopeLimit" (degrees), "stepOffset",
// "skinWidth", "minMoveDistance" (metres), "isTrigger", "enabled".
#pragma once

#include "engine/physics/collider.h"

namespace ic {

class CharacterController final : public Collider {
  public:
    CharacterController() { character_ = true; }

    // Moves by `motion` metres; returns CollisionFlags of this move and sets isGrounded.
    uint32_t Move(Vec3 motion);
    // Moves at `speed` m/s on the ground plane for this frame's time, with gravity; returns isGrounded.
    bool SimpleMove(Vec3 speed);
    // Touched ground below during the last move.
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    uint32_t collisionFlags() const { return flags_; }
    // Speed of the last move, m/s.
    Vec3 velocity() const { return velocity_; }

    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    float slopeLimit() const { return move_.slopeLimit; }
    void setSlopeLimit(float degrees);
    float stepOffset() const { return move_.stepOffset; }
    void setStepOffset(float m);
    float skinWidth() const { return move_.skinWidth; }
    void setSkinWidth(float m);
    float minMoveDistance() const { return move_.minMoveDistance; }
    void setMinMoveDistance(float m);

  protected:
    ShapeDesc shape() const override;

  private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CharacterMoveSettings move_;
    uint32_t flags_ = kCollidedNone;
    Vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f; // SimpleMove's accumulated gravity, m/s
};

} // namespace ic
