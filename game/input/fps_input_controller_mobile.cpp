/*
 * Turns touch zones, virtual axes and buttons into calls on the first-person motor and the gun,
 * and keeps the zoom slider and bullet readout in step. Awake looks up the motor and gun, OnEnable
 * claims mouse presses over the two zones, and Update polls the controls each frame. The round
 * count is static; the firing code here reads it but leaves the subtraction to the roundSpent
 * callback that Register installs.
 */
#include "game/input/fps_input_controller_mobile.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "packages/joystick/virtual_input.h"

#include <string>

namespace game {

namespace VI = joystick::VirtualInput;

void FPSInputControllerMobile::Awake() {
    // Assigns only when the component is found, so a reference already set survives on an object
    // that lacks one. The same holds for the gun.
    if (auto* c = gameObject().GetComponent<fps::FirstPersonController>()) FPSmotor = c;
    if (auto* g = gameObject().GetComponent<fps::GunHandler>()) gunHanddle = g;
}

void FPSInputControllerMobile::Start() {
    zoom = false;
    if (slider) slider->gameObject().SetActive(false);
    // The frame rate is the player's setting (60 by default); nothing to ask here.
    ShowCount();
}

void FPSInputControllerMobile::OnEnable() {
    // The callback captures `this`, so the claim must not outlive the object; OnDisable removes
    // it. It tests the zones at the time of the press, so it follows their current rectangles.
    pressClaim_ = ic::Input::Get().AddMousePressClaim(
        [this](ic::Vec2 p) { return touchShoot.Inside(p) || touchZoom.Inside(p); });
}

void FPSInputControllerMobile::OnDisable() {
    ic::Input::Get().RemoveMousePressClaim(pressClaim_);
    pressClaim_ = 0;
}

void FPSInputControllerMobile::ShowCount() {
    if (showBullet) showBullet->text = std::to_string(bulletCount);
}

void FPSInputControllerMobile::Update() {
    fps::FirstPersonController* motor = FPSmotor.get();
    fps::GunHandler* gun = gunHanddle.get();
    if (motor) {
        motor->aim(ic::Vec2{VI::GetAxis("Mouse X"), VI::GetAxis("Mouse Y")});
        motor->move(ic::Vec3{VI::GetAxis("Horizontal"), 0, VI::GetAxis("Vertical")});
        motor->jump(ic::Input::Get().GetButton("Jump"));
    }
    // The zone is asked before the gun is checked because OnTouchPress also updates the zone's
    // pressed state and button position. With the order swapped, a missing gun would leave them
    // stale.
    if (touchShoot.OnTouchPress() && gun) gun->Shoot(); // no bullet check here
    if (touchZoom.OnTouchRelease()) {
        if (gun) gun->ZoomToggle();
        zoom = !zoom;
    }
    // Applied each frame, so the slider follows `zoom` whether the zone or "Fire2" changed it.
    if (slider) slider->gameObject().SetActive(zoom);
    if (VI::GetButtonDown("Fire1")) {
        if (bulletCount < 1) {
            ic::Log::Info("Dont shoot ");
            if (showBullet) showBullet->gameObject().SetActive(false);
            if (NoBullet) NoBullet->SetActive(true);
            // The method is named by a string, so renaming SetFalse means changing this text and
            // its handler entry too.
            Invoke("SetFalse", 2);
        } else {
            if (gun) gun->Shoot();
            // Comes after Shoot, so a round taken off during that call already shows in the
            // readout.
            ShowCount();
        }
    }
    if (VI::GetButtonDown("Fire2")) {
        if (gun) gun->ZoomToggle();
        zoom = !zoom;
    }
}

void FPSInputControllerMobile::SetFalse() {
    if (NoBullet) NoBullet->SetActive(false);
}

// Turns the slider's absolute value into relative steps for the gun. Going from a lastvalue of 2
// to 5 makes three ZoomStep(+1) calls; then 3.7 truncates to 3 and makes two ZoomStep(-1) calls.
// Moves within the same whole value do nothing. lastvalue advances even when there is no gun.
void FPSInputControllerMobile::changeZoom() {
    if (!slider) return;
    const int v = int(slider->value()); // toward zero: -0.5 counts as 0
    fps::GunHandler* gun = gunHanddle.get();
    if (v < lastvalue) {
        for (int i = 0; i < lastvalue - v; ++i)
            if (gun) gun->ZoomStep(-1);
    } else if (v > lastvalue) {
        for (int i = 0; i < v - lastvalue; ++i)
            if (gun) gun->ZoomStep(+1);
    }
    lastvalue = v;
}

void FPSInputControllerMobile::ActiveButton() {
    if (!bulletButton) return;
    if (auto* b = bulletButton->GetComponent<joystick::TouchButton>()) b->setEnabled(true);
}

void FPSInputControllerMobile::Register() {
    ic::Registry& r = ic::Registry::Get();
    TouchScreenVal1::Register(r);
    r.Component<FPSInputControllerMobile>("FPSInputControllerMobile")
        .Field("gunHanddle", &FPSInputControllerMobile::gunHanddle)
        .Field("FPSmotor", &FPSInputControllerMobile::FPSmotor)
        .Field("touchShoot", &FPSInputControllerMobile::touchShoot)
        .Field("touchZoom", &FPSInputControllerMobile::touchZoom)
        .Field("slider", &FPSInputControllerMobile::slider)
        .Field("zoom", &FPSInputControllerMobile::zoom)
        .Field("lastvalue", &FPSInputControllerMobile::lastvalue, ic::StateOnly())
        .Field("bulletButton", &FPSInputControllerMobile::bulletButton)
        .Field("NoBullet", &FPSInputControllerMobile::NoBullet)
        .Field("showBullet", &FPSInputControllerMobile::showBullet)
        .Handler("SetFalse", &FPSInputControllerMobile::SetFalse)
        .Handler("changeZoom", &FPSInputControllerMobile::changeZoom)
        .Handler("ActiveButton", &FPSInputControllerMobile::ActiveButton);
    // A shot of a gun that is not semi-automatic spends one of the shared rounds.
    fps::Gun::roundSpent = [] { --FPSInputControllerMobile::bulletCount; };
    // The static is registered only when an engine exists. The lambda reads the count when it is
    // called, so it reports the current value rather than the one at registration.
    if (ic::Engine* e = ic::Engine::TryGet())
        e->RegisterStatic("FPSInputControllerMobile",
                          [] { return ic::Json{{"bulletCount", FPSInputControllerMobile::bulletCount}}; });
}

} // namespace game
