/*
 * Fades one renderer through its material's alpha. SetVisible and SetInvisible only raise a
 * progress flag; Update then moves the alpha each frame and settles isVisible when the fade ends.
 * The Immediately variants bypass this and touch nothing but the renderer's enabled state.
 */
#include "game/culling/ecl_fade_manager.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace game {

namespace {
constexpr const char* kColor = "_Color";

float Alpha(ic::Renderer& r) { return r.material()->GetColor(kColor).a; }
void SetAlpha(ic::Renderer& r, float a) {
    ic::Color c = r.material()->GetColor(kColor);
    c.a = a;
    r.material()->SetColor(kColor, c);
}
} // namespace

void ECL_FadeManager::Awake() { thisRenderer = GetComponent<ic::Renderer>(); }

ic::Renderer* ECL_FadeManager::renderer() {
    if (!thisRenderer) thisRenderer = GetComponent<ic::Renderer>();
    return thisRenderer.get();
}

void ECL_FadeManager::Update() {
    ic::Renderer* r = renderer();
    if (!r || !r->hasMaterial()) return;
    const float dt = ic::Time::deltaTime();
    if (inProgressFI) {
        // Starts from the current alpha: at speed 2 a rise from 0 takes 0.5 s, while a material
        // already at 1 finishes on the first Update.
        const float a = Alpha(*r) + fadingInSpeed * dt;
        SetAlpha(*r, a);
        if (a >= 1) {
            inProgressFI = false;
            isVisible = true;
        }
    }
    // A fade-out makes no progress while something else has the renderer switched off; the flag
    // stays set and it resumes later.
    if (inProgressFO && r->enabled()) {
        const float a = Alpha(*r) - fadingOutSpeed * dt;
        SetAlpha(*r, a);
        if (a <= 0) {
            r->setEnabled(false);
            inProgressFO = false;
            isVisible = false;
        }
    }
}

void ECL_FadeManager::SetVisible() {
    if (isVisible || inProgressFI) return;
    inProgressFI = true;
    if (ic::Renderer* r = renderer()) r->setEnabled(true);
}

void ECL_FadeManager::SetInvisible() {
    // isVisible changes only when a fade completes, so a request against a running fade returns
    // here or in SetVisible and has to be repeated after it ends.
    if (!isVisible || inProgressFO) return;
    inProgressFO = true;
}

void ECL_FadeManager::SetVisibleImmediately() {
    if (ic::Renderer* r = renderer()) r->setEnabled(true);
}

void ECL_FadeManager::SetInvisibleImmediately() {
    if (ic::Renderer* r = renderer()) r->setEnabled(false);
}

void ECL_FadeManager::Register() {
    ic::Registry::Get()
        .Component<ECL_FadeManager>("ECL_FadeManager")
        .Field("isVisible", &ECL_FadeManager::isVisible)
        .Field("fadingInSpeed", &ECL_FadeManager::fadingInSpeed)
        .Field("fadingOutSpeed", &ECL_FadeManager::fadingOutSpeed)
        .Handler("SetVisible", &ECL_FadeManager::SetVisible)
        .Handler("SetInvisible", &ECL_FadeManager::SetInvisible)
        .Handler("SetVisibleImmediately", &ECL_FadeManager::SetVisibleImmediately)
        .Handler("SetInvisibleImmediately", &ECL_FadeManager::SetInvisibleImmediately);
}

} // namespace game
