/*
 * Keeps the registry of cullable renderers and runs the repeating pass for the derived volumes.
 * RegisterObject fills the registry; PassLoop calls the derived CullingPass, for which ShowEntry
 * and HideEntry apply the result to one entry. Registry and visible list are each a vector paired
 * with a set of keys, and both halves must change together. OnDisable stops the loop and OnEnable
 * resumes it.
 */
#include "game/culling/ecl_volume.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/prefs/player_prefs.h"

#include <algorithm>

namespace game {

// Copied into m_layerMask when a volume is constructed, so a change affects only volumes made
// afterwards.
int ECL_VolumeBase::m_defaultMask = 1;

uint64_t RendererKey(const ic::Renderer* r) {
    // Packs both id parts into one number: index 3 with gen 2 gives 3 * 2^32 + 2 = 12884901890.
    // Keys stay distinct as long as gen fits in the low 32 bits.
    const ic::ObjectId id = r->id();
    return (uint64_t(id.index) << 32) | id.gen;
}

void ECL_VolumeBase::RegisterObject(ic::Renderer* r) {
    if (!r || !Accepts(*r)) return;
    const ic::GameObject& go = r->gameObject();
    for (const std::string& tag : m_tagsToCull) {
        if (!go.CompareTag(tag) || !m_layerMask.has(go.layer)) continue;
        const ic::Material* m = r->drawMaterial();
        if (!m || !m->HasProperty("_Color")) continue;
        // The set decides whether an entry is added, so registering again, or listing a tag twice,
        // only refreshes the fade set-up. The search below is dereferenced unchecked and relies on
        // every key having its entry.
        if (m_registeredIds.insert(RendererKey(r)).second) m_renderObjects.push_back({r, nullptr});
        Entry& e = *std::find_if(m_renderObjects.begin(), m_renderObjects.end(),
                                 [&](const Entry& x) { return x.renderer.get() == r; });
        ECL_FadeManager* fm = go.GetComponent<ECL_FadeManager>();
        if (!fm) fm = r->gameObject().AddComponent<ECL_FadeManager>();
        e.fade = fm;
        // The entry stays registered without a fade manager; ShowEntry and HideEntry look for one
        // again and otherwise switch the renderer directly.
        if (!fm) continue;
        fm->fadingInSpeed = m_fadingInSpeed;
        fm->fadingOutSpeed = m_fadingOutSpeed;
        if (m_enableFading) fm->SetVisible();
        else r->setEnabled(false);
    }
}

void ECL_VolumeBase::UnregisterObject(ic::Renderer* r) {
    if (!r) return;
    if (!m_registeredIds.erase(RendererKey(r))) return;
    std::erase_if(m_renderObjects, [&](const Entry& e) { return e.renderer.get() == r; });
}

bool ECL_VolumeBase::IsRegistered(const ic::Renderer* r) const {
    return r && m_registeredIds.count(RendererKey(r)) > 0;
}

std::vector<ic::Renderer*> ECL_VolumeBase::VisibleRenderers() const {
    std::vector<ic::Renderer*> out;
    for (const auto& ref : m_activeRenderers)
        if (ic::Renderer* r = ref.get()) out.push_back(r);
    return out;
}

bool ECL_VolumeBase::IsVisibleRenderer(const ic::Renderer* r) const {
    return r && r->alive() && m_activeIds.count(RendererKey(r)) > 0;
}

void ECL_VolumeBase::ForceQuit() {
    // Progress already stored must survive the quit.
    ic::PlayerPrefs::Save();
    ic::Application::Quit();
}

void ECL_VolumeBase::Fail(const char* message) {
    ic::Log::Error(message);
    ForceQuit();
}

void ECL_VolumeBase::RegisterUnderRoot() {
    ic::Transform* root = m_parentRootTransform.get();
    if (!root) return;
    // Every renderer under the root is offered once; the registry holds each once in any case.
    for (ic::Renderer* r : root->gameObject().GetComponentsInChildren<ic::Renderer>()) RegisterObject(r);
}

void ECL_VolumeBase::PruneRegistry() {
    std::erase_if(m_renderObjects, [&](const Entry& e) {
        if (e.renderer) return false;
        return true;
    });
    // A destroyed renderer no longer yields a key to erase, so a size difference reveals the loss:
    // 5 keys against 4 entries means a rebuild. The null entries must be gone first, since
    // RendererKey dereferences its argument.
    if (m_registeredIds.size() != m_renderObjects.size()) {
        m_registeredIds.clear();
        for (const Entry& e : m_renderObjects) m_registeredIds.insert(RendererKey(e.renderer.get()));
    }
    // The visible list never holds a renderer that is gone.
    std::erase_if(m_activeRenderers, [&](const ic::Ref<ic::Renderer>& r) { return !r; });
    if (m_activeIds.size() != m_activeRenderers.size()) {
        m_activeIds.clear();
        for (const auto& r : m_activeRenderers) m_activeIds.insert(RendererKey(r.get()));
    }
}

void ECL_VolumeBase::ShowEntry(Entry& e) {
    ic::Renderer* r = e.renderer.get();
    if (!r) return;
    // Undoes the deactivation HideEntry may have made, before the renderer is shown.
    if (m_disableGameObject) r->gameObject().SetActive(true);
    ECL_FadeManager* fm = e.fade.get();
    if (!fm) e.fade = fm = r->gameObject().GetComponent<ECL_FadeManager>();
    if (fm) {
        if (m_enableFading) {
            // Copied on every pass, so a speed changed at run time reaches fade managers set up
            // earlier.
            fm->fadingInSpeed = m_fadingInSpeed;
            fm->SetVisible();
        } else {
            fm->SetVisibleImmediately();
        }
    } else {
        r->setEnabled(true);
    }
    // Passes repeat for renderers already visible; the set keeps them from being listed twice.
    if (m_activeIds.insert(RendererKey(r)).second) m_activeRenderers.push_back(r);
}

void ECL_VolumeBase::HideEntry(Entry& e, bool twoDimensional) {
    ic::Renderer* r = e.renderer.get();
    if (!r) return;
    ECL_FadeManager* fm = e.fade.get();
    if (!fm) e.fade = fm = r->gameObject().GetComponent<ECL_FadeManager>();
    if (fm) {
        if (m_enableFading) {
            fm->fadingOutSpeed = m_fadingOutSpeed;
            fm->SetInvisible();
        } else {
            fm->SetInvisibleImmediately();
        }
    } else {
        r->setEnabled(false);
    }
    if (m_disableGameObject) {
        if (twoDimensional) {
            // isVisible stays true until the alpha reaches 0, so the object is kept active through
            // its fade-out and a later pass deactivates it. At speed 5 from alpha 1 that is about
            // 0.2 s.
            if (!m_enableFading || !fm || !fm->isVisible) r->gameObject().SetActive(false);
        } else if (m_enableFading && fm) {
            // Stays on until its fade-out has finished; a later pass switches it off.
            r->gameObject().SetActive(fm->isVisible);
        }
    }
    // The list is scanned only if the renderer was visible, which spares the search for those
    // already hidden.
    if (m_activeIds.erase(RendererKey(r)))
        std::erase_if(m_activeRenderers, [&](const ic::Ref<ic::Renderer>& x) { return x.get() == r; });
}

ic::Routine ECL_VolumeBase::PassLoop(float firstDelay) {
    passRunning_ = true;
    if (firstDelay > 0) co_await ic::WaitForSeconds{firstDelay};
    // The loop has no exit of its own; OnDisable ends it by stopping the coroutine.
    for (;;) {
        CullingPass();
        // A rate of 0 (or less) passes once a frame.
        if (m_cullingCheckRateInSeconds > 0) co_await ic::WaitForSeconds{m_cullingCheckRateInSeconds};
        else co_await ic::NextFrame{};
    }
}

void ECL_VolumeBase::StartPasses(float firstDelay) {
    // Lets OnEnable tell a resumption from the first enabling, when no pass may start yet. Call
    // this once: it does not check for a running loop, and only one routine id is kept.
    passesStarted_ = true;
    passRoutine_ = StartCoroutine(PassLoop(firstDelay));
}

void ECL_VolumeBase::OnEnable() {
    // Back on after being switched off: the passes go on where they stopped.
    if (passesStarted_ && !passRunning_) passRoutine_ = StartCoroutine(PassLoop(m_cullingCheckRateInSeconds));
}

void ECL_VolumeBase::OnDisable() {
    if (passRoutine_) StopCoroutine(passRoutine_);
    passRoutine_ = 0;
    // Must be cleared here, because a stopped loop cannot do it and OnEnable would then never
    // restart the passes.
    passRunning_ = false;
}

} // namespace game
