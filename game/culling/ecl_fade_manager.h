// ECL_FadeManager: sits on every renderer a culling volume registers and fades
// it in and out through the alpha of its material colour "_Color" (this
// renderer's own material, so renderers that share one are not touched).
// A fade-in switches the renderer on and raises the alpha by fadingInSpeed per
// game second until it reaches 1 (isVisible is set then); a fade-out lowers it
// by fadingOutSpeed per second while the renderer is on and switches the
// renderer off at 0 (isVisible is cleared). The alpha is not clamped: it may
// pass 1 or 0 by one step.
#pragma once

#include "engine/core/object.h"
#include "engine/render/renderer.h"

namespace game {

class ECL_FadeManager : public ic::Behaviour {
  public:
    bool isVisible = false;
    float fadingInSpeed = 2;
    float fadingOutSpeed = 5;

    void Awake() override;
    void Update() override;

    void SetVisible();
    void SetInvisible();
    void SetVisibleImmediately();
    void SetInvisibleImmediately();
    bool IsObjectVisible() const { return isVisible; }

    bool fadingIn() const { return inProgressFI; }
    bool fadingOut() const { return inProgressFO; }

    static void Register();

  private:
    ic::Renderer* renderer();
    ic::Ref<ic::Renderer> thisRenderer;
    bool inProgressFI = false;
    bool inProgressFO = false;
};

} // namespace game
