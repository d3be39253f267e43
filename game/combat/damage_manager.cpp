#include "game/combat/damage_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/combat/combat_hooks.h"
#include "game/combat/death_hooks.h"

namespace game {

bool DamageManager::IsPlayerBody() const {
    const std::string& n = gameObject().name;
    return n == "Vozododize" || n == "TruckModel";
}

void DamageManager::Start() {
    HPmax = HP;
    if (OnFireParticle) OnFireParticle->Stop();
    if (IsPlayerBody()) PlayerHP = kPlayerStartHP;
}

void DamageManager::StartFire() {
    if (OnFireParticle && !OnFireParticle->isPlaying()) OnFireParticle->Play();
}

void DamageManager::CallDeathHook(ic::GameObject* killer) {
    if (auto* hook = GetComponent<FlightOnDead>()) hook->OnDead(killer);
}

void DamageManager::ApplyDamage(int damage, ic::GameObject* killer) {
    ic::Log::Debug("ApplyDamage on '" + gameObject().name + "' by '" + (killer ? killer->name : std::string("none")) +
                   "'");
    if (HP < 0) return;
    // A receiver that died is inactive (or gone, or going at the end of this
    // frame, for jets) and takes no more hits, even at exactly 0 (the
    // tornado's late hits or a second shot in the same frame would kill it again).
    if (!gameObject().activeInHierarchy() || gameObject().destroyRequested()) return;
    const bool player = IsPlayerBody();
    if (player && PlayerHP < 0) return;
    // The killer may be removed by what follows; keep a handle, not the pointer.
    ic::Ref<ic::GameObject> killerRef(killer);

    if (!HitSound.empty())
        ic::AudioSource::PlayClipAtPoint(HitSound[size_t(ic::Random::Range(0, int(HitSound.size())))],
                                         transform().position());
    HP -= damage;
    if (!player) {
        ReportHit({&gameObject(), transform().position(), damage, HP, HPmax});
        HitFlash();
    }
    const int half = int(float(HPmax) * 0.5f);
    if (player) {
        AddImageFill(healthbar.get(), -float(damage) * 0.00025f);
        PlayerHP -= damage;
        // A heavy hit (a rocket's, a cannon's) jolts the camera; rifle fire does not.
        if (damage >= kHeavyHit) ShakeCamera(transform().position(), std::min(1.0f, float(damage) / 400), 30);
        if (PlayerHP < half) StartFire();
        if (PlayerHP <= 0) {
            CallDeathHook(killerRef.get());
            Dead();
            // The body is dead: its own hit points must not run the death a
            // second time on the same hit (a second effect and hook call).
            return;
        }
    }
    if (gameObject().CompareTag("Base") && healthbar) {
        ic::Transform& bar = healthbar->transform();
        ic::Vec3 s = bar.localScale();
        s.x -= float(damage) * 0.0003f;
        bar.setLocalScale(s);
    }
    if (HP < half) StartFire();
    if (HP <= 0) {
        CallDeathHook(killerRef.get());
        Dead();
    }
}

void DamageManager::Dead() {
    ic::Transform& t = transform();
    if (Effect) {
        if (ic::GameObject* fx = ic::Instantiate(Effect, t.position(), t.rotation())) {
            auto* mine = GetComponent<ic::Rigidbody>();
            auto* theirs = fx->GetComponent<ic::Rigidbody>();
            if (mine && theirs) {
                theirs->setVelocity(mine->velocity());
                theirs->AddTorque(ic::QuatToEuler(ic::Random::Rotation()) * float(ic::Random::Range(100, 2000)));
            }
        }
    }
    if (gameObject().CompareTag("Jet")) {
        ic::Destroy(&gameObject());
        return;
    }
    gameObject().SetActive(false);
    Invoke("distroy", 3);
}

void DamageManager::HitFlash() {
    if (flashed_.empty())
        for (ic::MeshRenderer* r : gameObject().GetComponentsInChildren<ic::MeshRenderer>()) {
            ic::Material* m = r->material();
            if (!m) continue;
            flashed_.push_back({ic::Ref<ic::Renderer>(r), m->GetColor("_EmissionColor"), m->IsKeywordEnabled("_EMISSION")});
            m->SetColor("_EmissionColor", {0.9f, 0.85f, 0.8f, 1});
            m->EnableKeyword("_EMISSION");
        }
    CancelInvoke("EndHitFlash");
    Invoke("EndHitFlash", kHitFlashSeconds);
}

void DamageManager::EndHitFlash() {
    for (const Flashed& f : flashed_) {
        ic::Renderer* r = f.renderer.get();
        ic::Material* m = r ? r->material() : nullptr;
        if (!m) continue;
        m->SetColor("_EmissionColor", f.emission);
        if (!f.emissionOn) m->DisableKeyword("_EMISSION");
    }
    flashed_.clear();
}

void DamageManager::distroy() {
    if (alive() && !gameObject().destroyRequested()) ic::Destroy(&gameObject());
}

} // namespace game
