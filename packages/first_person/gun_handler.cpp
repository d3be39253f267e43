/*
 * Turns look, move and jump input into a walking body, and shoot and zoom requests into launcher
 * shots and camera changes. FirstPersonController hands a world velocity and the jump flag to
 * CharacterMotor, whose own Update adds gravity and moves the character controller. GunHandler
 * passes its calls to the current Gun, if there is one. Values given to aim, move and jump stay in
 * force until replaced, so a caller sends zero to stop.
 */
#include "packages/first_person/gun_handler.h"

#include <algorithm>

namespace fps {

void CharacterMotor::Update() {
    auto* cc = gameObject().GetComponent<ic::CharacterController>();
    if (!cc || !cc->enabled()) return;
    const float dt = ic::Time::deltaTime();
    if (dt <= 0) return;
    // grounded_ is the result of the previous Move, so a jump input still held at landing starts a
    // new jump on the next frame.
    if (grounded_) {
        verticalSpeed_ = inputJump ? jumpSpeed : -1.0f; // a small push keeps it on slopes
    } else {
        verticalSpeed_ -= gravity * dt;
    }
    const ic::Vec3 motion{inputMoveDirection.x * dt, verticalSpeed_ * dt, inputMoveDirection.z * dt};
    cc->Move(motion);
    grounded_ = cc->isGrounded();
    if (grounded_ && verticalSpeed_ < 0) verticalSpeed_ = 0;
}

void FirstPersonController::Awake() {
    if (!view)
        if (auto* cam = gameObject().GetComponentInChildren<ic::Camera>()) view = &cam->transform();
    if (view) {
        pitch_ = view->localEulerAngles().x;
        // For example 350 becomes -10, which the clamp in Update can compare with minPitch.
        if (pitch_ > 180) pitch_ -= 360; // Euler angles read 0..360; looking up is negative here
    }
}

void FirstPersonController::Update() {
    // Look: the body turns about its up axis, the view pitches (look up is y > 0).
    transform().Rotate(ic::Vec3{0, look_.x * lookSensitivity, 0});
    // Look input counts as an amount for this frame, so it is not multiplied by delta time.
    pitch_ = std::clamp(pitch_ - look_.y * lookSensitivity, minPitch, maxPitch);
    if (view) view->setLocalEulerAngles(ic::Vec3{pitch_, 0, 0});
    // Move relative to the body's heading, on the ground plane.
    ic::Vec3 fwd = transform().forward();
    fwd.y = 0;
    if (glm::length(fwd) > 1e-5f) fwd = glm::normalize(fwd);
    const ic::Vec3 right{fwd.z, 0, -fwd.x}; // left-handed: +X right of +Z
    ic::Vec3 dir = right * move_.x + fwd * move_.z;
    // Shortens only: (1, 1), of length 1.41, is cut to 1, while a half push of 0.5 stays and gives
    // 2.5 m/s at speed 5.
    if (glm::length(dir) > 1) dir = glm::normalize(dir);
    if (auto* motor = gameObject().GetComponent<CharacterMotor>()) {
        motor->inputMoveDirection = dir * speed;
        motor->inputJump = jump_;
    }
}

void Gun::Start() {
    // Read before ApplyZoom writes the same camera field, or a zoomed value would be kept as the
    // normal one.
    if (camera) normalFieldOfView_ = camera->fieldOfView;
    if (muzzleFlash) muzzleFlash->SetActive(false);
    ApplyZoom();
}

void Gun::Update() {
    if (flashLeft_ > 0) {
        flashLeft_ -= ic::Time::deltaTime();
        if (flashLeft_ <= 0 && muzzleFlash) muzzleFlash->SetActive(false);
    }
}

bool Gun::CanFire() const {
    kit::WeaponLauncher* l = launcher.get();
    return enabled() && l && l->enabled() && !l->reloading() && (l->unlimitedAmmo || l->ammo >= 1) &&
           l->CanShoot();
}

bool Gun::Fire() {
    if (!CanFire()) return false;
    // The launcher can still refuse; the count, the report and the flash wait for a shot that
    // succeeded.
    if (!launcher->Shoot()) return false;
    ++shots_;
    if (!semiAutomatic && roundSpent) roundSpent();
    if (muzzleFlash) {
        muzzleFlash->SetActive(true);
        flashLeft_ = flashSeconds;
    }
    return true;
}

void Gun::ToggleZoom() {
    zoomed = !zoomed;
    ApplyZoom();
}

void Gun::StepZoom(int step) {
    if (zoomFieldOfViews.empty()) return;
    // Stops at the ends: with four levels, +1 at index 3 stays 3. While not zoomed, the new level
    // is kept and shows at the next ToggleZoom.
    zoomLevel = std::clamp(zoomLevel + step, 0, int(zoomFieldOfViews.size()) - 1);
    ApplyZoom();
}

void Gun::ApplyZoom() {
    if (!camera) return;
    if (zoomed && !zoomFieldOfViews.empty()) {
        // zoomLevel is public and may have been set elsewhere, so it is clamped again before it
        // indexes the list.
        zoomLevel = std::clamp(zoomLevel, 0, int(zoomFieldOfViews.size()) - 1);
        camera->fieldOfView = zoomFieldOfViews[size_t(zoomLevel)];
    } else {
        camera->fieldOfView = normalFieldOfView_;
    }
}

void GunHandler::Awake() {
    // A gun assigned beforehand is kept and no search is made.
    if (!currentGun)
        if (Gun* g = gameObject().GetComponentInChildren<Gun>()) currentGun = g;
}

Gun* GunHandler::gun() const { return currentGun.get(); }

void GunHandler::Shoot() {
    if (Gun* g = gun()) g->Fire();
}

void GunHandler::ZoomToggle() {
    if (Gun* g = gun()) g->ToggleZoom();
}

void GunHandler::ZoomStep(int step) {
    if (Gun* g = gun()) g->StepZoom(step);
}

void RegisterFirstPersonTypes() {
    ic::Registry& r = ic::Registry::Get();
    r.Component<CharacterMotor>("CharacterMotor")
        .Field("gravity", &CharacterMotor::gravity)
        .Field("jumpSpeed", &CharacterMotor::jumpSpeed);
    r.Component<FirstPersonController>("FirstPersonController")
        .Field("speed", &FirstPersonController::speed)
        .Field("lookSensitivity", &FirstPersonController::lookSensitivity)
        .Field("minPitch", &FirstPersonController::minPitch)
        .Field("maxPitch", &FirstPersonController::maxPitch)
        .Field("view", &FirstPersonController::view);
    r.Component<Gun>("Gun")
        .Field("launcher", &Gun::launcher)
        .Field("semiAutomatic", &Gun::semiAutomatic)
        .Field("muzzleFlash", &Gun::muzzleFlash)
        .Field("flashSeconds", &Gun::flashSeconds)
        .Field("camera", &Gun::camera)
        .Field("zoomFieldOfViews", &Gun::zoomFieldOfViews)
        .Field("zoomLevel", &Gun::zoomLevel, ic::StateOnly())
        .Field("zoomed", &Gun::zoomed, ic::StateOnly())
        .Handler("Fire", &Gun::Fire)
        .Handler("ToggleZoom", &Gun::ToggleZoom);
    r.Component<GunHandler>("GunHandler")
        .Field("currentGun", &GunHandler::currentGun)
        .Handler("Shoot", &GunHandler::Shoot)
        .Handler("ZoomToggle", &GunHandler::ZoomToggle)
        .Handler("ZoomStep", &GunHandler::ZoomStep);
}

} // namespace fps
