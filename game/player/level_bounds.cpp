#include "game/player/level_bounds.h"

#include "engine/core/registry.h"
#include "engine/physics/physics.h"

#include <algorithm>

namespace game {

namespace {
// How far above a body's feet a terrain's surface is looked for: farther than a
// body at full speed sinks in one step.
constexpr float kProbe = 5;

// The height of a terrain's surface above `p` (within kProbe), if there is one:
// the triangles the physics holds, not the smooth heights between samples.
bool TerrainAbove(ic::Vec3 p, float& height) {
    for (const ic::RaycastHit& hit : ic::Physics::RaycastAll(p + ic::Vec3(0, kProbe, 0), ic::Vec3(0, -1, 0), kProbe,
                                                           ic::kAllLayers, ic::QueryTriggerInteraction::Ignore))
        if (dynamic_cast<const ic::TerrainCollider*>(hit.collider)) {
            height = hit.point.y;
            return true;
        }
    return false;
}
} // namespace

void LevelBounds::Start() { StartCoroutine(AfterEachStep()); }

ic::Routine LevelBounds::AfterEachStep() {
    for (;;) {
        co_await ic::NextFixedStep{};
        HoldIn();
    }
}

void LevelBounds::HoldIn() {
    const ic::Vec3 centre = transform().position();
    bool held = false, lifted = false;
    for (const ic::Ref<ic::Rigidbody>& ref : bodies) {
        ic::Rigidbody* body = ref.get();
        if (!body || !body->gameObject().activeInHierarchy()) continue;
        ic::Vec3 p = body->transform().position();
        ic::Vec3 v = body->velocity();
        bool moved = false;
        for (int axis : {0, 2}) {
            const float half = axis == 0 ? halfExtents.x : halfExtents.y;
            const float lo = centre[axis] - half, hi = centre[axis] + half;
            if (p[axis] > hi) {
                p[axis] = hi;
                v[axis] = std::min(v[axis], 0.0f);
                moved = held = true;
            } else if (p[axis] < lo) {
                p[axis] = lo;
                v[axis] = std::max(v[axis], 0.0f);
                moved = held = true;
            }
        }
        if (float ground = 0; TerrainAbove(p, ground) && p.y < ground - sinkTolerance) {
            p.y = ground;
            v.y = std::max(v.y, 0.0f);
            moved = lifted = true;
        }
        if (!moved) continue;
        body->transform().setPosition(p);
        body->setVelocity(v);
    }
    if (held) ++holds;
    if (lifted) ++lifts;
}

void LevelBounds::Register() {
    ic::Registry::Get()
        .Component<LevelBounds>("LevelBounds")
        .Field("bodies", &LevelBounds::bodies)
        .Field("halfExtents", &LevelBounds::halfExtents, ic::AtLeast(0).Unit("m"))
        .Field("sinkTolerance", &LevelBounds::sinkTolerance, ic::AtLeast(0).Unit("m"))
        .Field("holds", &LevelBounds::holds, ic::StateOnly())
        .Field("lifts", &LevelBounds::lifts, ic::StateOnly());
}

} // namespace game
