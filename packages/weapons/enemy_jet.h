// EnemyJet: an enemy fighter. It flies at a steady `speed`, yawing and
// pitching at most `turnRate` degrees per second each (banking into turns),
// and outside a low run never goes lower than `minClearance` over the ground,
// buildings, rocks and robots on foot under the path it will fly (probed a few
// seconds ahead across its wingspan), climbing and diving no steeper than
// `maxClimb` / `maxDive` and coming out of a dive in time to level off.
//
// Phases:
//   Circuit  circles of `circuitRadius` around a point beside where it started,
//            at its starting height (or higher, where the ground demands)
//   Setup    the target (the nearest object tagged `targetTag` that is not a
//            shot) is within `engageDistance`, no other jet is lining up on
//            it or still running in from beyond `fireDistance`, and no free
//            jet is nearer the start of the run: fly out to the entry of a run,
//            `runLength` in front of the target (or, when buildings or cliffs
//            block that approach, the nearest clear bearing to its front), so
//            the pass comes into its view; on the way it comes down from the
//            circuit to an approach height (25 m over the target's feet, never
//            below `minClearance` over what lies ahead)
//   Run      follow the line from the entry to the target, coming down to
//            `passHeight` over the target's feet where the ground is level
//            with them (hopping over rocks and the like);
//            fire the weapon, its launcher swivelled onto the target, while
//            the target is within `fireDistance` and `fireAngle` degrees of
//            the nose and no other jet is in the line of fire
//   PullUp   `pullUpDistance` short of the target: climb away straight ahead
//            to the circuit height, then come round (back to Circuit) and
//            leave the next pass to another jet for `passInterval` seconds
// Other jets closer than `separation` push it away. With a Rigidbody (no
// gravity) it flies by velocity, so crashes still collide; collisions with the
// target's own body are switched off, so a pass that brushes the player does
// not throw him about.
#pragma once

#include "engine/physics/physics.h"
#include "packages/weapons/weapon_controller.h"

#include <string>
#include <vector>

namespace kit {

class EnemyJet : public ic::Behaviour {
  public:
    enum class Phase { Circuit, Setup, Run, PullUp };

    float speed = 40;            // metres per second
    float turnRate = 60;         // degrees per second
    float circuitRadius = 150;   // metres
    float engageDistance = 600;  // metres (horizontal) within which the target is attacked
    float fireDistance = 150;    // metres
    float fireAngle = 15;        // degrees
    float minClearance = 15;     // metres over the ground and obstacles outside the low run
    float passHeight = 2;        // metres over the target's feet at the bottom of a pass
    float runLength = 200;       // metres of the straight run toward the target
    float pullUpDistance = 35;   // metres (horizontal) short of the target where the pass ends
    float maxClimb = 45;         // degrees
    float maxDive = 40;          // degrees
    float separation = 30;       // metres kept from other jets
    float passInterval = 8;      // seconds before this jet makes another pass
    std::string targetTag = "Player";
    ic::LayerMask groundLayers{ic::kDefaultRaycastLayers}; // what counts as ground and obstacles
    ic::Ref<WeaponController> weapon; // found on the jet or its children when unset

    void Start() override;
    void Update() override;

    Phase phase() const { return phase_; }
    ic::Vec3 circuitCenter() const { return center_; }
    ic::GameObject* target() const { return target_.get(); }

    // Height of the highest obstacle within `halfSpan` of the vertical line
    // through `point`; nothing hit gives `fallback`. Jets, shots, triggers and
    // `ignore`'s hierarchy are not obstacles.
    static float GroundHeight(ic::Vec3 point, float halfSpan, uint32_t layers, const ic::GameObject* ignore,
                              float fallback);
    // Clear length (up to `length`) of a low corridor from `from` along `dir`,
    // `halfSpan` wide to either side.
    static float ClearLength(ic::Vec3 from, ic::Vec3 dir, float length, float halfSpan, uint32_t layers,
                             const ic::GameObject* ignore);

  private:
    void LookAround();
    bool Attacked() const; // another jet is in a pass at the same target
    void BeginPass(ic::GameObject& target);
    bool LineOfFireClear(ic::Vec3 from, ic::Vec3 to) const;
    float FloorAhead(ic::Vec3 pos, ic::Vec3 flat, ic::Vec3 heading, float reach) const;

    Phase phase_ = Phase::Circuit;
    ic::Vec3 center_{0.0f};
    float cruise_ = 0;            // circuit height
    ic::Vec3 runDir_{0, 0, 1};    // from the target out to the entry of the run
    ic::Vec3 runTarget_{0.0f};    // where the target stood when the pass began
    double phaseStart_ = 0;
    double nextPass_ = 0;
    float lastFloor_ = 0;
    float floor_ = 0;             // the highest ground ahead, from the last look
    bool floorLimited_ = false;
    double nextFloor_ = 0;
    ic::Ref<ic::GameObject> target_;
    std::vector<ic::Ref<EnemyJet>> others_;
    std::vector<ic::Ref<ic::CharacterController>> walkers_;
    std::vector<ic::Ref<ic::GameObject>> untouchable_; // bodies whose collisions with this jet are off
    double nextLook_ = 0;
};

} // namespace kit
