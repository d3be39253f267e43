// EnemyJet: an enemy plane. It flies circuits of `circuitRadius` around where
// it started at a steady `speed`, turning at most `turnRate` degrees per
// second; when an object tagged `targetTag` comes within `engageDistance` it
// turns toward it, and while the target is within `fireDistance` and less than
// `fireAngle` degrees off its nose it fires through its weapon controller.
// With a Rigidbody (no gravity) it flies by velocity, so crashes collide.
#pragma once

#include "packages/weapons/weapon_controller.h"

#include <string>

namespace kit {

class EnemyJet : public ic::Behaviour {
  public:
    float speed = 40;            // metres per second
    float turnRate = 60;         // degrees per second
    float circuitRadius = 150;   // metres
    float engageDistance = 250;  // metres
    float fireDistance = 150;    // metres
    float fireAngle = 15;        // degrees
    std::string targetTag = "Player";
    ic::Ref<WeaponController> weapon; // found on the jet or its children when unset

    void Start() override;
    void Update() override;

    ic::Vec3 circuitCenter() const { return center_; }

  private:
    ic::Vec3 center_{0.0f};
    ic::Ref<ic::GameObject> target_;
    double nextLook_ = 0;
};

} // namespace kit
