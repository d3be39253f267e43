/*
 * Runs the robot's hammer from the physics step: FixedUpdate reads the animator's state once and
 * hands it to the steps that switch the hammer's collider, deal damage and take presses, then
 * brings a thrown hammer back. Update adds only the presses of frames without a physics step.
 * HammerThrown, allowReturn and StartPulling carry a flight from one step to the next: ThrowHammer
 * sets the first, a delayed call the second, ReturnCheck the third, and ResetHammer clears them.
 * Start has to run first, as it caches the body, collider and head the steps work on.
 */
#include "game/player/melee_weapon_handler.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/combat/health_manager.h"
#include "game/hud/music_player.h"
#include "packages/joystick/virtual_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

using ic::Vec3;

namespace {

constexpr float kAimRadius = 0.3f; // metres: about half the hammer head's length, the width of its flight

// In the order the fighting step tests them: the first one down counts.
const char* const kHitButtons[3] = {"hit2", "hit1", "hit3"};

// Gate for both the hammer's collider and its damage. The names must match the controller's
// states; an attack state missing from this list plays with the collider off and hurts nobody.
bool IsStrikeState(const ic::AnimatorStateInfo& s) {
    for (const char* n : {"Melee 1", "Melee 2", "Melee 3", "Hammer Throw", "Hammer Throw 0", "Hammer Throw 1"})
        if (s.IsName(n)) return true;
    return false;
}

// %g keeps six significant digits, so 1234.567 s is logged as 1234.57.
std::string GameTime() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", ic::Time::time());
    return buf;
}

} // namespace

void MeleeWeaponHandler::Start() {
    StartPulling = false;
    allowReturn = false;
    m_Animator = GetComponent<ic::Animator>();
    // Remembered before a throw can move the camera, because ResetSlowMo hands the camera back to
    // this target.
    if (camera_rig::FreeLookCam* cam = PlayerCam.get()) PlayerIniTarget = cam->Target();
    if (ic::Transform* h = Hammer.get()) {
        hammerBody_ = h->GetComponent<ic::Rigidbody>();
        hammerCollider_ = h->GetComponent<ic::Collider>();
        ic::Transform* head = h->Find("Head");
        hammerHead_ = head ? head : h;
        // The hammer never strikes its own robot.
        if (ic::Collider* hc = hammerCollider_.get())
            for (ic::Collider* own : gameObject().GetComponents<ic::Collider>()) ic::Physics::IgnoreCollision(*hc, *own);
    } else {
        ic::Log::Warning("MeleeWeaponHandler on '" + transform().path() + "': field 'Hammer' is not set");
    }
}

// True for a press latched by Update, or for one down in this frame and not yet used. A frame may
// hold several physics steps: once FightingStep has stored frame 100 in consumedFrame_, a second
// step in frame 100 no longer counts the button that is still down. The latch is cleared even if
// the press then goes unused.
bool MeleeWeaponHandler::ConsumeDown(int button) {
    const bool down = latched_[button] ||
                      (consumedFrame_ != ic::Time::frameCount() && joystick::VirtualInput::GetButtonDown(kHitButtons[button]));
    latched_[button] = false;
    return down;
}

// Counts on physics steps running before Update within a frame. If frame 10 has no step,
// lastFixedFrame_ is still below 10 and the press is latched; the next step, perhaps in frame 11,
// takes it.
void MeleeWeaponHandler::Update() {
    // A frame without a physics step would lose a strike press: keep it for the next step.
    if (lastFixedFrame_ == ic::Time::frameCount()) return;
    for (int i = 0; i < 3; ++i)
        if (joystick::VirtualInput::GetButtonDown(kHitButtons[i])) latched_[i] = true;
}

void MeleeWeaponHandler::FixedUpdate() {
    lastFixedFrame_ = ic::Time::frameCount();
    bool down[3];
    // All three are read although one wins, so a latched press that loses, or that falls into a
    // state of HitStateNames, is dropped instead of striking later.
    for (int i = 0; i < 3; ++i) down[i] = ConsumeDown(i);

    ic::Animator* anim = m_Animator.get();
    const ic::AnimatorStateInfo state = anim ? anim->GetCurrentAnimatorStateInfo(0) : ic::AnimatorStateInfo{};
    // The collider goes first because StrikeStep gives up when it is off.
    ColliderStep(state);
    StrikeStep(state);
    FightingStep(state, down);
    // ReturnCheck may set StartPulling, and the pull then begins in the same step.
    if (allowReturn) ReturnCheck();
    if (StartPulling) PullStep();
}

void MeleeWeaponHandler::ColliderStep(const ic::AnimatorStateInfo& state) {
    if (ic::Collider* c = hammerCollider_.get()) c->setEnabled(IsStrikeState(state));
}

void MeleeWeaponHandler::StrikeStep(const ic::AnimatorStateInfo& state) {
    ic::Collider* hc = hammerCollider_.get();
    // Leaving the strike states forgets the targets, so the next strike can hurt them again.
    if (!hc || !hc->enabled() || !IsStrikeState(state)) {
        struck_.clear();
        strikeState_ = -1;
        return;
    }
    // The same state played again shows as time running backwards: 0.9 at the last step and 0.1
    // now is a new strike.
    if (state.state != strikeState_ || state.normalizedTime < strikeTime_) struck_.clear();
    strikeState_ = state.state;
    strikeTime_ = state.normalizedTime;

    ic::Transform* head = hammerHead_.get();
    ic::Transform* h = Hammer.get();
    const damageGiver* giver = h ? h->GetComponent<damageGiver>() : nullptr;
    if (!head || !giver) return;
    // The hammer from grip to head, covered by three spheres as wide as the head.
    const Vec3 s = head->lossyScale();
    // Half the diagonal of the head's world scale plus 5 cm, taking the scale as its size in
    // metres: a scale of (0.2, 0.2, 0.1) has a diagonal of 0.3 and gives a reach of 0.2.
    const float reach = 0.5f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) + 0.05f;
    const Vec3 grip = h->position(), end = head->position();
    const ic::Transform& me = transform();
    std::vector<DamageManager*> hit; // gathered first: a hit may end its target
    std::vector<std::pair<Vec3, Vec3>> sparks; // where each hit lands, and the way back toward the hammer
    // The head comes first, so a target touched by several spheres gets its sparks at the one
    // nearest the head.
    for (const Vec3& at : {end, (grip + end) * 0.5f, grip}) {
        for (ic::Collider* c : ic::Physics::OverlapSphere(at, reach, ic::kAllLayers, ic::QueryTriggerInteraction::Ignore)) {
            if (c->transform().IsChildOf(me)) continue; // the robot and the hammer in its hand
            DamageManager* receiver = c->GetComponentInParent<DamageManager>();
            if (!receiver || receiver->IsPlayerBody() || !receiver->isActiveAndEnabled()) continue;
            // The list hit covers a target with several colliders or under several spheres in this
            // step, struck_ the earlier steps of the same strike.
            if (std::find(hit.begin(), hit.end(), receiver) != hit.end() ||
                std::any_of(struck_.begin(), struck_.end(),
                            [&](const ic::Ref<DamageManager>& r) { return r.get() == receiver; }))
                continue;
            hit.push_back(receiver);
            Vec3 back = at - c->transform().position();
            back.y = 0;
            // Within 1 mm horizontally of the collider's position there is no usable direction and
            // normalizing could divide by zero, so the robot's backward direction is used.
            sparks.emplace_back(at, glm::dot(back, back) > 1e-6f ? glm::normalize(back) : -me.forward());
        }
    }
    // Sound and sparks come before the damage, while the targets gathered above are still there.
    // One sound serves the step, however many are hit.
    if (!hit.empty() && ImpactSound) ic::AudioSource::PlayClipAtPoint(ImpactSound, hit.front()->transform().position());
    // Sparks where the hammer meets each target, thrown back toward the hammer.
    if (giver->HitFx)
        for (const auto& [at, back] : sparks) ic::Instantiate(giver->HitFx, at, ic::LookRotation(back));
    for (DamageManager* receiver : hit) {
        struck_.push_back(receiver);
        receiver->ApplyDamage(giver->DamageToGive, &gameObject());
    }
}

void MeleeWeaponHandler::FightingStep(const ic::AnimatorStateInfo& state, const bool down[3]) {
    // These states hold back the throw and the punch effect as well as new presses.
    for (const std::string& n : HitStateNames)
        if (state.IsName(n)) return;

    // The hammer leaves about two thirds through the state. HammerThrown keeps later steps in the
    // same state from throwing it again.
    if (!HammerThrown && state.IsName("Hammer Throw") && state.normalizedTime > 0.67f) ThrowHammer();

    // Without the HPAFx test each step past the delay would make another effect.
    if (!HPAFx && HammerPunchFx && Hammer && state.IsName(HammerPunchAnimationName) &&
        state.normalizedTime > HPAnimDelay) {
        const ic::Transform& me = transform();
        const Vec3 at = Hammer->position() + me.forward() * PositionOffset.z + me.up() * PositionOffset.y +
                        me.right() * PositionOffset.x;
        if (ic::GameObject* fx = ic::Engine::Get().Instantiate(HammerPunchFx)) {
            fx->transform().setPosition(at);
            HPAFx = fx;
            ic::Destroy(fx, 1);
        }
    }

    ic::Animator* anim = m_Animator.get();
    // With TotalHitType 3, hit2 draws from Range(1, 4), hit1 gives 4 and hit3 gives 6. As 6 means
    // the throw, TotalHitType has to stay below 5, or another button could ask for 6 too.
    int attack;
    if (down[0])
        attack = TotalHitType > 0 ? ic::Random::Range(1, TotalHitType + 1) : 1;
    else if (down[1])
        attack = TotalHitType + 1;
    else if (down[2])
        attack = 6;
    else
        return;
    consumedFrame_ = ic::Time::frameCount();
    if (attack != 6) PlaySound(WhooshSound); // the throw sounds as the hammer leaves
    MusicPlayer::NoteFight();
    if (anim) anim->SetInteger("Attack", attack);
    Invoke("resetHit", 0.2f);
}

void MeleeWeaponHandler::ThrowHammer() {
    ic::Log::Info("hammer threw: " + GameTime());
    ic::Transform* h = Hammer.get();
    if (!h) return;
    // Taken off the hand before it gets its velocity, or the arm would go on carrying it.
    h->SetParent(nullptr, true);
    if (ic::Transform* ref = HammerRefOnThrow.get()) h->setRotation(ref->rotation());
    const Vec3 dir = InDirectionOf ? InDirectionOf->forward() : transform().forward();
    if (ic::Rigidbody* rb = hammerBody_.get()) {
        // This comes before the force, since a kinematic body does not respond to forces.
        rb->setIsKinematic(false);
        // From rest in the hand: the swing of the arm that carried it is not passed on.
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
        // The force acts for one step: 1000 N over 0.02 s gives a 2 kg hammer 10 m/s.
        rb->AddForce(dir * HammerThrowForce, ic::ForceMode::Force);
    }
    HammerThrown = true;
    PlaySound(ThrowSound);

    // The aim test sweeps the hammer's own width along the throw, not a thin line from the grip: the hand
    // is half a metre beside the robot's middle, so a line from it misses the enemy the hammer will strike.
    ic::RaycastHit hit;
    if (ic::Physics::SphereCast(h->position(), kAimRadius, dir, hit, 100, SlowMolayer.bits)) {
        // For a closer target time keeps its pace, though ResetSlowMo is still scheduled. The time
        // scale is global, so that call is what gives the whole game its normal speed back.
        if (hit.distance > 4) {
            ic::Time::setTimeScale(0.2f);
            if (EnableCamMove && PlayerCam && PlayerIniTarget) PlayerCam->SetTarget(h);
        }
        Invoke("ResetSlowMo", 1.2f);
    }
    // The wait matters: the velocity was just zeroed and the force has yet to act, so ReturnCheck
    // in this step would take the hammer for one that has slowed down.
    Invoke("AllowReturning", 0.5f);
}

// One source serves whoosh, throw, pull and catch, so a new sound takes the place of the last. A
// missing source or clip means silence.
void MeleeWeaponHandler::PlaySound(const ic::AudioClipRef& clip) {
    ic::AudioSource* a = HammerAudio.get();
    if (!a || !clip) return;
    a->setClip(clip);
    a->Play();
}

void MeleeWeaponHandler::AllowReturning() { allowReturn = true; }

void MeleeWeaponHandler::ResetSlowMo() {
    ic::Time::setTimeScale(1);
    if (EnableCamMove && PlayerCam && PlayerIniTarget) PlayerCam->SetTarget(PlayerIniTarget.get());
}

void MeleeWeaponHandler::resetHit() {
    if (ic::Animator* anim = m_Animator.get()) anim->SetInteger("Attack", 0);
}

void MeleeWeaponHandler::ReturnCheck() {
    // A delayed AllowReturning can arrive after ResetHammer has put the hammer back in the hand;
    // there is nothing to pull then.
    if (!HammerThrown) return;
    ic::Rigidbody* rb = hammerBody_.get();
    // A hammer without a body counts as standing still, so its return starts at once.
    const float s = rb ? glm::length(rb->velocity()) : 0.0f;
    if (s > pullMagnitude) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", s);
        ic::Log::Debug(buf);
        return;
    }
    if (StartPulling) return;
    ic::Log::Info("hammer pull: " + GameTime());
    allowReturn = false;
    StartPulling = true;
    PlaySound(PullSound);
}

// Speeds the hammer toward the hand a little more at each step until it is close enough to catch.
// MinDistToPull has to be above 0: at 0 no distance is short enough for the catch. The test
// against it also keeps d = 0 out of the division.
void MeleeWeaponHandler::PullStep() {
    ic::Transform* h = Hammer.get();
    ic::Transform* rest = HammerRefOnRest.get();
    if (!h || !rest) return;
    const Vec3 v = rest->position() - h->position();
    const float d = glm::length(v);
    if (d > MaxDistToPull) return; // out of reach; pulling stays on
    if (d > MinDistToPull) {
        const Vec3 u = v / d;
        // The pull grows with distance up to 20 above pullForce, reached at 43 m, and drops below
        // pullForce under 3 m. At 13 m with pullForce 10 it is 15, which adds 15 * 0.02 * 1.2 =
        // 0.36 m/s in a 0.02 s step.
        const float pull = std::min((d - 3) * 0.5f, 20.0f) + pullForce;
        if (ic::Rigidbody* rb = hammerBody_.get())
            rb->setVelocity(rb->velocity() + u * pull * (ic::Time::deltaTime() * 1.2f));
    }
    if (d < MinDistToPull) {
        ResetHammer();
        PlaySound(CatchSound);
        if (ic::Animator* anim = m_Animator.get()) anim->SetTrigger("Catch");
    }
}

void MeleeWeaponHandler::ResetHammer() {
    ic::Log::Info("hammer reset: " + GameTime());
    // Physics has to let go first, or it would move the hammer away from the hand again.
    if (ic::Rigidbody* rb = hammerBody_.get()) rb->setIsKinematic(true);
    if (ic::Transform* h = Hammer.get()) {
        h->SetParent(HammerParent.get(), true);
        if (ic::Transform* rest = HammerRefOnRest.get()) h->SetPositionAndRotation(rest->position(), rest->rotation());
    }
    HammerThrown = false;
    allowReturn = false;
    StartPulling = false;
}

// The handler names must stay equal to the strings passed to Invoke above, or the delayed stages
// lose their targets.
void MeleeWeaponHandler::Register() {
    using M = MeleeWeaponHandler;
    ic::Registry::Get()
        .Component<M>("MeleeWeaponHandler")
        .Field("Hammer", &M::Hammer)
        .Field("HammerParent", &M::HammerParent)
        .Field("HammerRefOnThrow", &M::HammerRefOnThrow)
        .Field("HammerRefOnRest", &M::HammerRefOnRest)
        .Field("HammerThrowForce", &M::HammerThrowForce)
        .Field("InDirectionOf", &M::InDirectionOf)
        .Field("pullForce", &M::pullForce)
        .Field("pullMagnitude", &M::pullMagnitude)
        .Field("MinDistToPull", &M::MinDistToPull)
        .Field("MaxDistToPull", &M::MaxDistToPull)
        .Field("allowReturn", &M::allowReturn, ic::StateOnly())
        .Field("StartPulling", &M::StartPulling, ic::StateOnly())
        .Field("HammerThrown", &M::HammerThrown, ic::StateOnly())
        .Field("SlowMolayer", &M::SlowMolayer)
        .Field("EnableCamMove", &M::EnableCamMove)
        .Field("PlayerCam", &M::PlayerCam)
        .Field("PlayerIniTarget", &M::PlayerIniTarget, ic::StateOnly())
        .Field("HammerPunchFx", &M::HammerPunchFx)
        .Field("HammerPunchAnimationName", &M::HammerPunchAnimationName)
        .Field("PositionOffset", &M::PositionOffset)
        .Field("HPAnimDelay", &M::HPAnimDelay)
        .Field("HPAFx", &M::HPAFx, ic::StateOnly())
        .Field("m_Animator", &M::m_Animator, ic::StateOnly())
        .Field("TotalHitType", &M::TotalHitType)
        .Field("HitStateNames", &M::HitStateNames)
        .Field("HammerAudio", &M::HammerAudio)
        .Field("WhooshSound", &M::WhooshSound)
        .Field("ImpactSound", &M::ImpactSound)
        .Field("ThrowSound", &M::ThrowSound)
        .Field("PullSound", &M::PullSound)
        .Field("CatchSound", &M::CatchSound)
        .Handler("ThrowHammer", &M::ThrowHammer)
        .Handler("AllowReturning", &M::AllowReturning)
        .Handler("ResetSlowMo", &M::ResetSlowMo)
        .Handler("resetHit", &M::resetHit)
        .Handler("ResetHammer", &M::ResetHammer);
}

} // namespace game
