/*
 * Works out a resting position and look-at point from the target's transform, then either jumps
 * there (Snap) or eases towards it (LateUpdate). Both callers check the target first, because
 * Desired dereferences it.
 */
#include "packages/bike/bike_camera.h"

#include <cmath>

namespace bike {

ic::Vec3 BikeCamera::Desired(ic::Vec3& lookAt) const {
    const ic::Transform& t = *target.get();
    ic::Vec3 heading = ic::ProjectOnPlane(t.forward(), ic::axis::kUp);
    // A target pointing straight up or down has no heading on the ground, so world forward stands
    // in.
    heading = glm::dot(heading, heading) > 1e-6f ? glm::normalize(heading) : ic::axis::kForward;
    lookAt = t.position() + ic::axis::kUp * lookHeight;
    return t.position() - heading * distance + ic::axis::kUp * height;
}

void BikeCamera::Snap() {
    if (!target) return;
    ic::Vec3 lookAt;
    const ic::Vec3 p = Desired(lookAt);
    transform().SetPositionAndRotation(p, ic::LookRotation(ic::SafeNormalize(lookAt - p)));
}

void BikeCamera::OnEnable() { Snap(); }

void BikeCamera::LateUpdate() {
    if (!target) return;
    const float dt = ic::Time::deltaTime();
    ic::Vec3 lookAt;
    const ic::Vec3 desired = Desired(lookAt);
    // Exponential easing keeps the glide independent of frame rate: rate 6 at dt 1/60 gives k of
    // about 0.095.
    const float k = 1.0f - std::exp(-std::max(followRate, 0.0f) * dt);
    const ic::Vec3 p = transform().position() + (desired - transform().position()) * k;
    const ic::Vec3 view = lookAt - p;
    // Without a usable view direction, the old position and rotation both stay.
    if (glm::dot(view, view) < 1e-8f) return;
    transform().SetPositionAndRotation(p, ic::LookRotation(glm::normalize(view)));
}

void BikeCamera::Register() {
    ic::Registry::Get()
        .Component<BikeCamera>("BikeCamera")
        .Field("target", &BikeCamera::target)
        .Field("distance", &BikeCamera::distance)
        .Field("height", &BikeCamera::height)
        .Field("lookHeight", &BikeCamera::lookHeight)
        .Field("followRate", &BikeCamera::followRate)
        .Handler("Snap", &BikeCamera::Snap);
}

} // namespace bike
