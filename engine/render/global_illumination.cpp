/*
 * Keeps a list of renderers with emissive colours and turns it into point lights on request.
 * UpdateEnvironment rebuilds the lights from the registrations, and EmissiveLights then hands out
 * copies of those whose renderer is still alive and drawn. Both lists sit in one static State.
 */
#include "engine/render/global_illumination.h"

#include "engine/render/renderer.h"

#include <algorithm>

namespace ic::GlobalIllumination {
namespace {

struct Emissive {
    Ref<Renderer> renderer;
    Color color;
};
struct Shed {
    Ref<Renderer> renderer;
    PointLight light;
};

struct State {
    std::vector<Emissive> registered;
    std::vector<Shed> lights;
};

State& S() {
    static State s;
    return s;
}

bool IsBlack(Color c) { return c.r <= 0 && c.g <= 0 && c.b <= 0; }

} // namespace

void SetRendererEmissive(Renderer& renderer, Color color) {
    auto& reg = S().registered;
    // Dropping the old entry first keeps one entry per renderer, and destroyed renderers are swept
    // out on the way.
    std::erase_if(reg, [&](const Emissive& e) { return !e.renderer || e.renderer.get() == &renderer; });
    if (!IsBlack(color)) reg.push_back({Ref<Renderer>(&renderer), color});
}

Color RendererEmissive(const Renderer& renderer) {
    for (auto& e : S().registered)
        if (e.renderer.get() == &renderer) return e.color;
    return {0, 0, 0, 1};
}

void UpdateEnvironment() {
    State& s = S();
    std::erase_if(s.registered, [](const Emissive& e) { return !e.renderer; });
    s.lights.clear();
    for (auto& e : s.registered) {
        const Bounds b = e.renderer->bounds();
        if (!b.valid()) continue;
        const Vec3 ext = b.Extents();
        PointLight l;
        l.position = b.Center();
        l.color = {e.color.r, e.color.g, e.color.b, 1};
        l.intensity = 1;
        // Extents of 1, 3 and 2 give 4 + 3 = 7; a largest extent of 12 or more is held at 16.
        l.range = std::min(kReachPastSize + std::max({ext.x, ext.y, ext.z}), kMaxRange);
        s.lights.push_back({e.renderer, l});
    }
}

std::vector<PointLight> EmissiveLights() {
    std::vector<PointLight> out;
    // Drawn state is tested at each call, so hiding a renderer takes effect without a refresh.
    for (auto& l : S().lights)
        if (Renderer* r = l.renderer.get(); r && r->isDrawn()) out.push_back(l.light);
    return out;
}

size_t RegisteredCount() {
    size_t n = 0;
    for (auto& e : S().registered) n += bool(e.renderer);
    return n;
}

void Clear() {
    S().registered.clear();
    S().lights.clear();
}

} // namespace ic::GlobalIllumination
