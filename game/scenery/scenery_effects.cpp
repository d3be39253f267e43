/*
 * Small independent scenery behaviours. Two act once in Start, setting an emissive colour or
 * placing a template copy, and two poll in Update, watching a particle count or a key. They share
 * no state.
 */
#include "game/scenery/scenery_effects.h"

#include "engine/input/input.h"
#include "engine/render/global_illumination.h"

namespace game {

void HDRColorChange::Start() {
    rend = GetComponent<ic::Renderer>();
    ic::Renderer* r = rend.get();
    if (!r) return;
    ic::Material* m = r->material();
    if (!m) return;
    m->EnableKeyword("_EMISSION");
    m->SetColor("_EmissionColor", colorStart);
    // The renderer's colour is handed over before the refresh, so that the refresh can include it.
    ic::GlobalIllumination::SetRendererEmissive(*r, colorStart);
    ic::GlobalIllumination::UpdateEnvironment();
}

void HDRColorChange::Register() {
    ic::Registry::Get()
        .Component<HDRColorChange>("HDRColorChange")
        .Field("colorStart", &HDRColorChange::colorStart)
        .Field("rend", &HDRColorChange::rend, ic::StateOnly());
}

void ParticleSound::Update() {
    ic::ParticleSystem* e = emitter.get();
    if (!e) return;
    const int count = e->particleCount();
    // Compares totals, not births: going from 5 to 7 plays once, while births matched by deaths
    // within one frame play nothing.
    if (count > particleNum) {
        if (auto* source = GetComponent<ic::AudioSource>()) {
            source->setClip(OnBirthSound);
            source->Play();
        }
    }
    // Stored after a fall as well, so 7, 4, 5 plays on the last step.
    particleNum = count;
}

void ParticleSound::Register() {
    ic::Registry::Get()
        .Component<ParticleSound>("ParticleSound")
        .Field("OnBirthSound", &ParticleSound::OnBirthSound)
        .Field("emitter", &ParticleSound::emitter)
        .Field("particleNum", &ParticleSound::particleNum, ic::StateOnly());
}

void env::Start() {
    if (environment) ic::Instantiate(environment, transform().position(), transform().rotation());
}

void env::Register() { ic::Registry::Get().Component<env>("env").Field("environment", &env::environment); }

void AS_basicSceneKeys::Update() {
    if (ic::Input::Get().GetKeyDown("left alt")) ic::SceneManager::LoadScene(0);
}

void AS_basicSceneKeys::Register() { ic::Registry::Get().Component<AS_basicSceneKeys>("AS_basicSceneKeys"); }

} // namespace game
