/*
 * Works out how many pixels a canvas unit covers and keeps one shared list of enabled canvases.
 * OnEnable adds to the list and OnDisable removes from it, while allEnabled returns the usable
 * entries. Both OnDisable and allEnabled also drop handles whose canvas is gone.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace ic::ui {

namespace {
// Canvases between OnEnable and OnDisable; handles, so a canvas freed without
// OnDisable (an engine torn down) reads as gone.
std::vector<Ref<Canvas>>& Live() {
    static std::vector<Ref<Canvas>> list;
    return list;
}
} // namespace

float Canvas::ScaleFor(int screenWidth, int screenHeight) const {
    float s = 1;
    if (scaleWithScreenSize) {
        if (referenceResolution.x > 0 && referenceResolution.y > 0 && screenWidth > 0 && screenHeight > 0) {
            float match = std::clamp(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f, 0.0f, 1.0f);
            // Blending logarithms makes opposite ratios cancel: for a 1280x720 reference, a
            // 2560x360 screen and match 0.5, 1 and -1 blend to 0, so the scale is 1.
            float logW = std::log2(float(screenWidth) / referenceResolution.x);
            float logH = std::log2(float(screenHeight) / referenceResolution.y);
            s = std::exp2(logW + (logH - logW) * match);
        }
    } else {
        s = scaleFactor;
    }
    return std::isfinite(s) && s > 1e-4f ? s : 1.0f;
}

void Canvas::OnEnable() {
    auto& list = Live();
    if (std::find(list.begin(), list.end(), Ref<Canvas>(this)) == list.end()) list.emplace_back(this);
}

void Canvas::OnDisable() {
    auto& list = Live();
    Ref<Canvas> me(this);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Canvas>& r) { return r == me || !r; }),
               list.end());
}

std::vector<Canvas*> Canvas::allEnabled() {
    auto& list = Live();
    std::vector<Canvas*> out;
    out.reserve(list.size());
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Canvas* c = list[i].get();
        if (!c) continue;
        // Compacts in place: w never passes i, so no unread entry is overwritten.
        list[w++] = list[i];
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    list.resize(w);
    return out;
}

} // namespace ic::ui
