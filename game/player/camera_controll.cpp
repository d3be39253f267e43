#include "game/player/camera_controll.h"

#include "engine/input/input.h"
#include "engine/physics/physics.h"

#include <algorithm>

namespace game {

using ic::Vec3;

void CameraControll::Start() {
    const Vec3 e = transform().eulerAngles();
    x = ic::Repeat(e.y, 360);
    y = ic::Repeat(e.x, 360);
    if (auto* rb = GetComponent<ic::Rigidbody>()) rb->setFreezeRotation(true);
}

float CameraControll::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, std::max(min, max));
}

void CameraControll::Update() {
    ic::Transform* t = target.get();
    if (!t || !cam) return;
    ic::Input& in = ic::Input::Main();
    distance = std::clamp(distance - in.GetAxis("Mouse ScrollWheel") * distance, float(minDistance),
                          float(std::max(minDistance, maxDistance)));
    if (in.GetMouseButton(0)) {
        x += in.GetAxis("Mouse X") * xSpeed * 0.02f;
        y -= in.GetAxis("Mouse Y") * ySpeed * 0.02f;
    }
    y = ClampAngle(y, float(yMinLimit), float(yMaxLimit));
    const ic::Quat rotation = ic::EulerToQuat({y, x, 0});
    const Vec3 goal = t->position() + rotation * Vec3(0, 0, -distance);
    const float f = std::min(ic::Time::deltaTime() * float(cameraSpeed), 1.0f);
    transform().setPosition(ic::Lerp(transform().position(), goal, f));
    transform().setRotation(rotation);
}

void CameraControll::Register() {
    using C = CameraControll;
    ic::Registry::Get()
        .Component<C>("CameraControll")
        .Field("target", &C::target)
        .Field("cam", &C::cam)
        .Field("distance", &C::distance)
        .Field("cameraSpeed", &C::cameraSpeed)
        .Field("xSpeed", &C::xSpeed)
        .Field("ySpeed", &C::ySpeed)
        .Field("yMinLimit", &C::yMinLimit)
        .Field("yMaxLimit", &C::yMaxLimit)
        .Field("minDistance", &C::minDistance)
        .Field("maxDistance", &C::maxDistance)
        .Field("x", &C::x)
        .Field("y", &C::y);
}

} // namespace game
