/*
 * Moves the robot on foot in two halves. Move turns the wanted direction into turn and forward
 * amounts, probes the ground, handles jump, gravity and crouching, and feeds the animator;
 * OnAnimatorMove turns the resulting animation's displacement into the body's velocity.
 * m_IsGrounded decides between them: on the ground the animation drives the body, in the air
 * physics does. The tornado runs beside this as a chain of delayed calls, with Update moving it
 * while isAttacking is set. Start has to come first, since it stores the components and the
 * standing capsule.
 */
#include "game/player/my_third_person_character.h"

#include "engine/core/log.h"
#include "game/player/footstep_surface.h"
#include "game/player/my_third_person_user_control.h"

#include <cmath>

namespace game {

using ic::Vec3;

void MyThirdPersonCharacter::Start() {
    m_Animator = GetComponent<ic::Animator>();
    m_Rigidbody = GetComponent<ic::Rigidbody>();
    m_Capsule = GetComponent<ic::CapsuleCollider>();
    audio_ = GetComponent<ic::AudioSource>();
    // The standing size has to be taken before the first crouch, because standing up and the
    // headroom test both go back to it.
    if (ic::CapsuleCollider* capsule = m_Capsule.get()) {
        m_CapsuleHeight = capsule->height();
        m_CapsuleCenter = capsule->center();
    }
    // Added to the constraints already set, so contacts cannot tip the robot over; its turning is
    // written to the transform instead.
    if (ic::Rigidbody* rb = m_Rigidbody.get()) rb->setConstraints(rb->constraints() | ic::kFreezeRotation);
    // Kept because jumping and rising shorten the probe, and falling needs the full length back.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

// ---------------------------------------------------------------------------
// Locomotion

void MyThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump) {
    // Longer vectors are cut to 1 and shorter ones kept, so a half-pushed stick still means a
    // slower walk.
    if (glm::length(move) > 1) move = glm::normalize(move);
    move = transform().InverseTransformDirection(move);
    // Has to run before the projection, which needs this step's ground normal.
    CheckGroundStatus();
    move = ic::ProjectOnPlane(move, m_GroundNormal);
    // In the robot's own axes: (1, 0, 1) gives 0.785 rad to the right, straight ahead gives 0, and
    // so does no input at all.
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;

    ApplyExtraTurnRotation();

    // A jump clears m_IsGrounded in here, so the capsule and the animator below already treat the
    // robot as airborne in this step.
    if (m_IsGrounded)
        HandleGroundedMovement(crouch, jump);
    else
        HandleAirborneMovement();

    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();
    UpdateAnimator(move);
}

void MyThirdPersonCharacter::CheckGroundStatus() {
    ic::RaycastHit hit;
    // The probe starts 0.1 m above the feet, so it does not begin inside the ground, and its
    // length counts from there: 0.3 reaches 0.2 m below the feet, while the 0.01 used when rising
    // ends 0.09 m above them and cannot end a jump early.
    const Vec3 origin = transform().position() + ic::axis::kUp * 0.1f;
    ic::Animator* anim = m_Animator.get();
    if (ic::Physics::Raycast(origin, -ic::axis::kUp, hit, m_GroundCheckDistance, GroundLayer.bits)) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        ground_ = hit.collider;
        if (anim) anim->applyRootMotion = true;
    } else {
        m_IsGrounded = false;
        m_GroundNormal = ic::axis::kUp;
        if (anim) anim->applyRootMotion = false;
    }
}

// Turns the robot on top of the animation's own turning. At forward amount 1 and 360 degrees per
// second, a turn amount of 1.5 rad gives 360 * 1.5 / 3 = 180 degrees per second, or 3.6 degrees in
// a 0.02 s step.
void MyThirdPersonCharacter::ApplyExtraTurnRotation() {
    const float turnSpeed = ic::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    transform().Rotate(Vec3(0, ic::Time::deltaTime() * turnSpeed * (m_TurnAmount / 3.0f), 0));
}

void MyThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    ic::Animator* anim = m_Animator.get();
    // The state test keeps a held jump button from firing again before the animator is back in
    // "Grounded".
    if (!jump || crouch || !anim || !anim->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) return;
    if (ic::Rigidbody* rb = m_Rigidbody.get()) {
        const Vec3 v = rb->velocity();
        // The upward speed is set, not added, so a jump starts equally fast uphill and downhill;
        // the sideways speed is kept.
        rb->setVelocity(Vec3(v.x, m_JumpPower, v.z));
    }
    m_IsGrounded = false;
    anim->applyRootMotion = false;
    m_GroundCheckDistance = 0.1f;
}

void MyThirdPersonCharacter::HandleAirborneMovement() {
    ic::Rigidbody* rb = m_Rigidbody.get();
    if (!rb) return;
    const Vec3 g = ic::Physics::gravity();
    // Physics already applies gravity once, so just the difference is added: nothing at a
    // multiplier of 1, a further g at 2.
    rb->AddForce(g * m_GravityMultiplier - g);
    // While rising the probe is too short to find the ground; once falling it gets its full length
    // back so that the landing is seen.
    m_GroundCheckDistance = rb->velocity().y < 0 ? m_OrigGroundCheckDistance : 0.01f;
}

bool MyThirdPersonCharacter::HeadroomBlocked() const {
    const ic::CapsuleCollider* capsule = m_Capsule.get();
    const ic::Rigidbody* rb = m_Rigidbody.get();
    if (!capsule || !rb) return false;
    const float r = capsule->radius() * k_Half;
    ic::RaycastHit hit;
    return ic::Physics::SphereCast(rb->position() + ic::axis::kUp * r, r, ic::axis::kUp, hit, m_CapsuleHeight - r,
                                   HeadLayer.bits, ic::QueryTriggerInteraction::Ignore);
}

void MyThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
    ic::CapsuleCollider* capsule = m_Capsule.get();
    if (!capsule) return;
    if (m_IsGrounded && crouch) {
        // Without this return the capsule would be halved again at each step the button is held.
        if (m_Crouching) return;
        capsule->setHeight(capsule->height() / 2.0f);
        // The centre is halved with the height so the bottom stays on the floor: height 1.8 with
        // centre 0.9 becomes 0.9 with 0.45, and both start at 0.
        capsule->setCenter(capsule->center() / 2.0f);
        m_Crouching = true;
        return;
    }
    if (HeadroomBlocked()) {
        m_Crouching = true; // no room to stand: stay down
        return;
    }
    capsule->setHeight(m_CapsuleHeight);
    capsule->setCenter(m_CapsuleCenter);
    m_Crouching = false;
}

void MyThirdPersonCharacter::PreventStandingInLowHeadroom() {
    if (!m_Crouching && HeadroomBlocked()) m_Crouching = true;
}

void MyThirdPersonCharacter::UpdateAnimator(Vec3 move) {
    ic::Animator* anim = m_Animator.get();
    if (!anim) return;
    const float dt = ic::Time::deltaTime();
    anim->SetFloat("Forward", m_ForwardAmount, 0.1f, dt);
    anim->SetFloat("Turn", m_TurnAmount, 0.1f, dt);
    anim->SetBool("Crouch", m_Crouching);
    anim->SetBool("OnGround", m_IsGrounded);
    if (!m_IsGrounded)
        if (ic::Rigidbody* rb = m_Rigidbody.get()) anim->SetFloat("Jump", rb->velocity().y);

    // Wraps the state's running time to one cycle: 3.9 with an offset of 0.2 becomes 0.1, the
    // first half, so the leg sign is +1.
    const float runCycle = ic::Repeat(anim->GetCurrentAnimatorStateInfo(0).normalizedTime + m_RunCycleLegOffset, 1);
    const float jumpLeg = (runCycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    // Left alone in the air, so a jump keeps the leg it took off with.
    if (m_IsGrounded) anim->SetFloat("JumpLeg", jumpLeg);
    UpdateFootsteps(runCycle);

    anim->speed = (m_IsGrounded && glm::length(move) > 0) ? m_AnimSpeedMultiplier : 1.0f;
    UpdateMovementSound();
}

// A change of half in the run cycle is a footfall, so one cycle gives two. Standing, walking
// backwards or being airborne resets lastLeg_ to 0, and the first leg after that is noted without
// a sound.
void MyThirdPersonCharacter::UpdateFootsteps(float runCycle) {
    if (!m_IsGrounded || m_ForwardAmount < 0.1f) {
        lastLeg_ = 0;
        return;
    }
    const int leg = runCycle < k_Half ? 1 : -1;
    if (leg != lastLeg_ && lastLeg_ != 0) {
        // The ground's own sound, looked up only when a foot lands.
        const ic::Collider* ground = ground_.get();
        const FootstepSurface* surface = ground ? ground->GetComponentInParent<FootstepSurface>() : nullptr;
        const ic::AudioClipRef& step = surface && surface->footstep ? surface->footstep : footstep;
        if (step) ic::AudioSource::PlayClipAtPoint(step, transform().position(), footstepVolume);
    }
    lastLeg_ = leg;
}

// The motor sound follows the forward amount: a fixed pitch of 1.5 when walking slowly, then from
// 1.6 at 0.6 up to 2.0 at full speed. Standing, backing up and flying switch the source off.
void MyThirdPersonCharacter::UpdateMovementSound() {
    ic::AudioSource* source = audio_.get();
    if (!source) return;
    if (m_IsGrounded && m_ForwardAmount >= 0.1f && m_ForwardAmount <= 0.59f) {
        ic::Log::Debug("robomovements");
        source->setClip(robomovement);
        source->setEnabled(true);
        source->setPitch(1.5f);
    } else if (m_IsGrounded && m_ForwardAmount >= 0.6f && m_ForwardAmount <= 1.0f) {
        source->setClip(robomovement);
        source->setEnabled(true);
        source->setPitch(m_ForwardAmount + 1);
    } else {
        source->setEnabled(false);
        source->setClip({});
        source->setPitch(1);
    }
}

void MyThirdPersonCharacter::OnAnimatorMove() {
    ic::Animator* anim = m_Animator.get();
    ic::Rigidbody* rb = m_Rigidbody.get();
    const float dt = ic::Time::deltaTime();
    // In the air the animation must not steer the body. A frame of zero length, as when time is
    // stopped, would divide by zero below.
    if (!anim || !rb || !m_IsGrounded || dt <= 0) return;
    // Displacement over time: 0.05 m in a 0.02 s frame becomes 2.5 m/s.
    Vec3 v = anim->deltaPosition() * m_MoveSpeedMultiplier / dt;
    // The vertical speed stays with physics, or the animation would cancel gravity at each frame.
    v.y = rb->velocity().y;
    rb->setVelocity(v);
    // The animation's own turning; the extra turn of each physics step comes on top.
    transform().setRotation(transform().rotation() * anim->deltaRotation());
}

// ---------------------------------------------------------------------------
// Tornado attack: 0 s "Attack" 6; 1 s the tornado leaves; 4 s it is back; 5 s
// the button works again.

void MyThirdPersonCharacter::TornedoAttack(ic::ui::Button* btn) {
    // Stays off until TornadoBtnOn, the end of the chain, so a second press cannot start an
    // overlapping attack. A null button is accepted and later skipped.
    if (btn) btn->interactable = false;
    tornadoButton = btn;
    if (ic::Animator* anim = m_Animator.get()) anim->SetInteger("Attack", 6);
    Invoke("AnimOff", 1);
}

void MyThirdPersonCharacter::AnimOff() {
    if (ic::Animator* anim = m_Animator.get()) anim->SetInteger("Attack", 0);
    // From here Update shows the tornado and moves it, until AttackOff.
    isAttacking = true;
    Invoke("AttackOff", 3);
}

void MyThirdPersonCharacter::AttackOff() {
    isAttacking = false;
    if (ic::GameObject* t = tornado.get()) {
        t->SetActive(false);
        // Back to its parent's origin, so the next attack does not start where this one ended.
        t->transform().setLocalPosition(Vec3(0));
    }
    Invoke("TornadoBtnOn", 1);
}

void MyThirdPersonCharacter::TornadoBtnOn() {
    if (ic::ui::Button* btn = tornadoButton.get()) btn->interactable = true;
}

void MyThirdPersonCharacter::Update() {
    ic::GameObject* t = tornado.get();
    if (!t) {
        // Update runs each frame, so the warning is given once.
        if (!warnedNoTornado_) {
            ic::Log::Warning("MyThirdPersonCharacter on '" + transform().path() + "': field 'tornado' is not set");
            warnedNoTornado_ = true;
        }
        return;
    }
    if (!tornadoCollider_) tornadoCollider_ = t->GetComponent<ic::BoxCollider>();
    ic::Collider* own = m_Capsule.get();
    // Set before the tornado is switched on below, so it does not push the robot as it leaves.
    if (ic::Collider* box = tornadoCollider_.get(); box && own) ic::Physics::IgnoreCollision(*box, *own);
    if (!isAttacking) return;
    t->SetActive(true);
    ic::Transform& tt = t->transform();
    // Each frame covers a dt share of the way left to 50 ahead: with dt 0.02 it goes to 1, then
    // 1.98, slowing as it nears. After the 3 s of the attack it is at about 47.5.
    tt.setLocalPosition(ic::Lerp(tt.localPosition(), Vec3(0, 0, 50), ic::Time::deltaTime()));
}

// ---------------------------------------------------------------------------

void MyThirdPersonCharacter::OnDeath() {
    ic::Log::Info("player dead");
    // A later second OnDeath finds no control component any more and just sets this trigger again.
    if (ic::Animator* anim = m_Animator.get()) anim->SetTrigger("die");
    // Switched off now so that no later physics step of this frame reads input;
    // the component itself goes at the end of the frame.
    if (auto* control = GetComponent<MyThirdPersonUserControl>()) {
        control->setEnabled(false);
        ic::Destroy(control);
    }
}

// The handler names have to match the strings given to Invoke and the OnDeath message, so rename
// both sides together.
void MyThirdPersonCharacter::Register() {
    using C = MyThirdPersonCharacter;
    ic::Registry::Get()
        .Component<C>("MyThirdPersonCharacter")
        .Field("m_MovingTurnSpeed", &C::m_MovingTurnSpeed)
        .Field("m_StationaryTurnSpeed", &C::m_StationaryTurnSpeed)
        .Field("m_JumpPower", &C::m_JumpPower)
        .Field("m_GravityMultiplier", &C::m_GravityMultiplier)
        .Field("m_RunCycleLegOffset", &C::m_RunCycleLegOffset)
        .Field("m_MoveSpeedMultiplier", &C::m_MoveSpeedMultiplier)
        .Field("m_AnimSpeedMultiplier", &C::m_AnimSpeedMultiplier)
        .Field("m_GroundCheckDistance", &C::m_GroundCheckDistance)
        .Field("m_Rigidbody", &C::m_Rigidbody, ic::StateOnly())
        .Field("m_Animator", &C::m_Animator, ic::StateOnly())
        .Field("HeadLayer", &C::HeadLayer)
        .Field("GroundLayer", &C::GroundLayer)
        .Field("m_IsGrounded", &C::m_IsGrounded, ic::StateOnly())
        .Field("m_OrigGroundCheckDistance", &C::m_OrigGroundCheckDistance, ic::StateOnly())
        .Field("robomovement", &C::robomovement)
        .Field("footstep", &C::footstep)
        .Field("footstepVolume", &C::footstepVolume, ic::InRange(0, 1))
        .Field("m_TurnAmount", &C::m_TurnAmount, ic::StateOnly())
        .Field("m_ForwardAmount", &C::m_ForwardAmount, ic::StateOnly())
        .Field("m_GroundNormal", &C::m_GroundNormal, ic::StateOnly())
        .Field("m_CapsuleHeight", &C::m_CapsuleHeight, ic::StateOnly())
        .Field("m_CapsuleCenter", &C::m_CapsuleCenter, ic::StateOnly())
        .Field("m_Capsule", &C::m_Capsule, ic::StateOnly())
        .Field("m_Crouching", &C::m_Crouching, ic::StateOnly())
        .Field("isAttacking", &C::isAttacking, ic::StateOnly())
        .Field("tornado", &C::tornado)
        .Field("tornadoButton", &C::tornadoButton)
        .Handler("TornedoAttack", &C::TornedoAttack)
        .Handler("AnimOff", &C::AnimOff)
        .Handler("AttackOff", &C::AttackOff)
        .Handler("TornadoBtnOn", &C::TornadoBtnOn)
        .Handler("OnDeath", &C::OnDeath);
}

} // namespace game
