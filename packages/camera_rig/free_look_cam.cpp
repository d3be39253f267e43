#include "packages/camera_rig/free_look_cam.h"

#include "engine/input/input.h"
#include "packages/joystick/virtual_input.h"

#include <algorithm>

namespace camera_rig {

void FreeLookCam::Start() {
    lookAngle = transform().eulerAngles().y;
    if (!target && autoTargetPlayer)
        if (ic::GameObject* player = ic::FindWithTag("Player")) target = &player->transform();
    if (ic::Transform* t = target.get()) {
        transform().setPosition(t->position());
        targetShown_ = t->gameObject().activeInHierarchy();
    }
}

void FreeLookCam::LateUpdate() {
    const float dt = ic::Time::deltaTime();
    if (ic::Transform* t = target.get()) {
        // A target that comes back into the scene (a body switched in) may stand
        // anywhere: jump there rather than fly through whatever lies between.
        const bool shown = t->gameObject().activeInHierarchy();
        if (shown && !targetShown_) transform().setPosition(t->position());
        else transform().setPosition(ic::Lerp(transform().position(), t->position(), std::min(1.0f, dt * moveSpeed)));
        targetShown_ = shown;
    }

    // The look axes are per-frame amounts (mouse and pad drags); a time scale of 0
    // holds the view still with the rest of the game.
    if (dt > 0 && (!lookNeedsPointer || ic::Input::Get().GetMouseButton(0) || ic::Input::Get().touchCount() > 0)) {
        lookAngle += joystick::VirtualInput::GetAxis(lookXAxisName) * turnSpeed;
        tiltAngle -= joystick::VirtualInput::GetAxis(lookYAxisName) * turnSpeed;
    }
    tiltAngle = std::clamp(tiltAngle, -tiltMin, tiltMax);
    transform().setRotation(ic::EulerToQuat({0, lookAngle, 0}));
    if (ic::Transform* p = pivot.get()) p->setLocalRotation(ic::EulerToQuat({tiltAngle, 0, 0}));
}

void FreeLookCam::Register() {
    ic::Registry::Get()
        .Component<FreeLookCam>("FreeLookCam")
        .Field("target", &FreeLookCam::target)
        .Field("autoTargetPlayer", &FreeLookCam::autoTargetPlayer)
        .Field("pivot", &FreeLookCam::pivot)
        .Field("moveSpeed", &FreeLookCam::moveSpeed)
        .Field("turnSpeed", &FreeLookCam::turnSpeed)
        .Field("tiltMax", &FreeLookCam::tiltMax)
        .Field("tiltMin", &FreeLookCam::tiltMin)
        .Field("lookXAxisName", &FreeLookCam::lookXAxisName)
        .Field("lookYAxisName", &FreeLookCam::lookYAxisName)
        .Field("lookNeedsPointer", &FreeLookCam::lookNeedsPointer)
        .Field("lookAngle", &FreeLookCam::lookAngle, ic::StateOnly())
        .Field("tiltAngle", &FreeLookCam::tiltAngle);
}

} // namespace camera_rig
