// The robot's hammer: three strike buttons ("hit1", "hit2", "hit3"), the throw
// out of the "Hammer Throw" state, slow motion for a long aimed throw with the
// camera riding along, the pull back to the hand and the catch.
//
// Hooks: Start, Update (keeps a strike press for the next physics step when a
// frame has none), FixedUpdate (collider, fighting, return and pull steps).
// Delayed stages: AllowReturning, ResetSlowMo, resetHit. The hammer hurts only
// by touching: through the HealthManager of what it bumps into, and, while its
// collider is on (a strike or a throw state), through the damage receiver of
// whatever its head touches, once per target and strike, for the amount of the
// hammer's damageGiver, with the robot as the killer (so the kill scores), and
// the damageGiver's HitFx (sparks) where the hammer meets each of them.
// The throw starts from rest: the hand's swing is not passed on to the hammer.
//
// Hammer states: in hand (kinematic, under HammerParent) -> flying -> waiting
// to slow down (allowReturn) -> pulled back (StartPulling) -> in hand.
#pragma once

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/combat/damage_manager.h"
#include "packages/camera_rig/free_look_cam.h"

#include <string>
#include <vector>

namespace game {

class MeleeWeaponHandler : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> Hammer;
    ic::Ref<ic::Transform> HammerParent;     // what the hammer hangs from in hand
    ic::Ref<ic::Transform> HammerRefOnThrow; // rotation given to the hammer as it leaves
    ic::Ref<ic::Transform> HammerRefOnRest;  // the hammer's place in the hand
    float HammerThrowForce = 0;              // newtons, for one physics step
    ic::Ref<ic::Transform> InDirectionOf;    // its forward axis is the throw direction
    float pullForce = 0;                     // base pull, m/s per second
    float pullMagnitude = 0;                 // m/s at or below which the hammer comes back
    float MinDistToPull = 0;                 // catch distance, m
    float MaxDistToPull = 0;                 // no pull beyond this distance, m
    bool allowReturn = false;
    bool StartPulling = false;
    bool HammerThrown = false;
    ic::LayerMask SlowMolayer;               // targets that slow time when aimed at
    bool EnableCamMove = false;              // the camera rides with the hammer in slow motion
    ic::Ref<camera_rig::FreeLookCam> PlayerCam;
    ic::Ref<ic::Transform> PlayerIniTarget;  // the camera's own target
    ic::TemplateRef HammerPunchFx;           // effect made during the punch animation
    std::string HammerPunchAnimationName;
    ic::Vec3 PositionOffset{0};              // x right, y up, z forward of the robot
    float HPAnimDelay = 0;                   // normalised time of the punch state
    ic::Ref<ic::GameObject> HPAFx;           // the effect alive now
    ic::Ref<ic::Animator> m_Animator;
    int TotalHitType = 0;                    // number of random melee hits
    std::vector<std::string> HitStateNames;  // states that take no new input
    // Sounds: whoosh of a strike, impact where a strike lands (at the target),
    // throw, pull and catch, played by HammerAudio (on the hammer, positioned).
    ic::Ref<ic::AudioSource> HammerAudio;
    ic::AudioClipRef WhooshSound, ImpactSound, ThrowSound, PullSound, CatchSound;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void ThrowHammer();
    void AllowReturning();
    void ResetSlowMo();
    void resetHit();
    void ResetHammer();

    static void Register();

  private:
    void PlaySound(const ic::AudioClipRef& clip);
    void ColliderStep(const ic::AnimatorStateInfo& state);
    void FightingStep(const ic::AnimatorStateInfo& state, const bool down[3]);
    void StrikeStep(const ic::AnimatorStateInfo& state);
    void ReturnCheck();
    void PullStep();
    bool ConsumeDown(int button);

    ic::Ref<ic::Rigidbody> hammerBody_;
    ic::Ref<ic::Collider> hammerCollider_;
    ic::Ref<ic::Transform> hammerHead_; // where strikes land; the hammer itself when it has no "Head"
    // Receivers already struck in the current strike state (cleared when the state changes).
    std::vector<ic::Ref<DamageManager>> struck_;
    int strikeState_ = -1;       // layer-0 state struck_ belongs to
    float strikeTime_ = 0;       // its normalised time at the last step (a restart starts a new strike)
    // Strike presses seen by Update in frames that had no physics step.
    bool latched_[3] = {false, false, false};
    int64_t consumedFrame_ = -1;  // frame whose press was used
    int64_t lastFixedFrame_ = -1; // frame of the last physics step
};

} // namespace game
