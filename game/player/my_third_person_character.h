// The robot on foot: a rigid-body character moved by its animations' root
// motion. Turns toward the move vector, probes for ground and head room on
// chosen layers, jumps, crouches, feeds the animation controller, plays the
// movement sound, and carries the tornado attack and the robot's death.
//
// Hooks: Start (components, standing capsule), Update (tornado step),
// OnAnimatorMove (root motion). Move is called once per physics step by
// MyThirdPersonUserControl. Handlers: TornedoAttack (UI button, passes
// itself), the delayed stages AnimOff / AttackOff / TornadoBtnOn, and the
// named message OnDeath (sent by HealthManager).
#pragma once

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/ui/selectable.h"

namespace game {

class MyThirdPersonCharacter : public ic::Behaviour {
  public:
    static constexpr float k_Half = 0.5f;

    float m_MovingTurnSpeed = 360;     // degrees per second at full forward amount
    float m_StationaryTurnSpeed = 180; // degrees per second at zero forward amount
    float m_JumpPower = 12;            // upward speed set by a jump, m/s
    float m_GravityMultiplier = 2;     // gravity factor while airborne
    float m_RunCycleLegOffset = 0.2f;  // run-cycle phase offset for the jump leg
    float m_MoveSpeedMultiplier = 1;   // scale of root-motion speed
    float m_AnimSpeedMultiplier = 1;   // animation speed while moving on ground
    float m_GroundCheckDistance = 0.1f; // current ground probe length, m
    ic::Ref<ic::Rigidbody> m_Rigidbody;
    ic::Ref<ic::Animator> m_Animator;
    ic::LayerMask HeadLayer;   // layers that block standing up
    ic::LayerMask GroundLayer; // layers that count as ground
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    ic::AudioClipRef robomovement; // movement sound
    // A footstep at each change of the leading leg while walking, at the
    // robot's feet: the ground's FootstepSurface sound, else this one.
    ic::AudioClipRef footstep;
    float footstepVolume = 0.7f;
    float m_TurnAmount = 0;        // radians toward the move vector
    float m_ForwardAmount = 0;     // -1..1
    ic::Vec3 m_GroundNormal{0};
    float m_CapsuleHeight = 0;
    ic::Vec3 m_CapsuleCenter{0};
    ic::Ref<ic::CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    bool isAttacking = false; // the tornado is out
    ic::Ref<ic::GameObject> tornado;
    ic::Ref<ic::ui::Button> tornadoButton;

    void Start() override;
    void Update() override;
    void OnAnimatorMove() override;

    // One locomotion step (called once per physics step).
    void Move(ic::Vec3 move, bool crouch, bool jump);

    void TornedoAttack(ic::ui::Button* btn);
    void AnimOff();
    void AttackOff();
    void TornadoBtnOn();
    void OnDeath();

    static void Register();

  private:
    void UpdateFootsteps(float runCycle);
    ic::Ref<ic::Collider> ground_; // the ground the probe found last
    int lastLeg_ = 0;             // +1 / -1 leading leg, 0 before the first step
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    bool HeadroomBlocked() const;
    void UpdateAnimator(ic::Vec3 move);
    void UpdateMovementSound();

    ic::Ref<ic::AudioSource> audio_;
    ic::Ref<ic::Collider> tornadoCollider_;
    bool warnedNoTornado_ = false;
};

} // namespace game
