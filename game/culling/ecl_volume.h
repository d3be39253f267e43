// What the three culling volumes share: the registry of renderers, the list of
// renderers found visible, registration by tag, layer and "_Color", the fade
// settings handed to each renderer's ECL_FadeManager, and the pass's
// visible/hidden steps. The volumes (ecl_culling_sphere.h, ecl_culling_2d.h)
// add their camera and their visible test.
#pragma once

#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "game/culling/ecl_fade_manager.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace game {

class ECL_VolumeBase : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> m_parentRootTransform;
    std::vector<std::string> m_tagsToCull;
    static int m_defaultMask;
    ic::LayerMask m_layerMask{static_cast<uint32_t>(m_defaultMask)};
    float m_cullingCheckRateInSeconds = 0.03f;
    bool m_enableFading = false;
    float m_fadingInSpeed = 2;
    float m_fadingOutSpeed = 5;
    bool m_disableGameObject = false;

    // Adds r when its object carries one of m_tagsToCull, sits on a layer of
    // m_layerMask and its material has "_Color"; fits it with a fade manager.
    void RegisterObject(ic::Renderer* r);
    // Removes r from the registry (the visible list keeps it).
    void UnregisterObject(ic::Renderer* r);
    // The renderers the last passes found visible (destroyed ones left out).
    std::vector<ic::Renderer*> VisibleRenderers() const;
    bool IsVisibleRenderer(const ic::Renderer* r) const;
    bool IsRegistered(const ic::Renderer* r) const;
    size_t registeredCount() const { return m_renderObjects.size(); }
    // Quits the application (stored progress is written first).
    void ForceQuit();

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // Whether a renderer of this kind can be registered (sprites for the 2D volumes).
    virtual bool Accepts(const ic::Renderer& r) const = 0;
    // One culling pass.
    virtual void CullingPass() = 0;
    // Logs the message, writes stored progress and quits.
    void Fail(const char* message);
    // Registers the renderers under the root (the root included, active objects only).
    void RegisterUnderRoot();
    // Runs the pass after `firstDelay` game seconds, then every m_cullingCheckRateInSeconds.
    void StartPasses(float firstDelay);

    struct Entry {
        ic::Ref<ic::Renderer> renderer;
        ic::Ref<ECL_FadeManager> fade;
    };
    // The visible and hidden steps of the pass for one registry entry.
    void ShowEntry(Entry& e);
    void HideEntry(Entry& e, bool twoDimensional);
    // Drops the entries of destroyed renderers.
    void PruneRegistry();

    std::vector<Entry> m_renderObjects;                // the registry
    std::vector<ic::Ref<ic::Renderer>> m_activeRenderers; // visible list
    std::unordered_set<uint64_t> m_activeIds;
    std::unordered_set<uint64_t> m_registeredIds;

  private:
    ic::Routine PassLoop(float firstDelay);
    uint64_t passRoutine_ = 0;
    bool passesStarted_ = false;
    bool passRunning_ = false;
};

uint64_t RendererKey(const ic::Renderer* r);

} // namespace game
