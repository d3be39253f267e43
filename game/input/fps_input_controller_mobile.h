// FPSInputControllerMobile: the phone's controls for the first-person body.
// Sits on the object with the package's first-person controller and gun
// handler. Every frame: look from the virtual axes "Mouse X"/"Mouse Y", move
// from "Horizontal"/"Vertical", jump while the platform button "Jump" is held,
// shoot while the shoot zone is pressed, toggle the zoom when a finger lifts
// in the zoom zone, show the zoom slider while zoomed, fire on "Fire1" (or the
// no-bullets notice for 2 s when the shared count is below 1), toggle the zoom
// on "Fire2". The slider's whole value steps the zoom level (changeZoom).
// A left-button press on the shoot or zoom zone is the zone's: it does not
// also press "Fire1" (Input::AddMousePressClaim), so a click there shoots or
// zooms once, as a finger does.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/input/touch_screen_val1.h"
#include "packages/first_person/gun_handler.h"

namespace game {

class FPSInputControllerMobile : public ic::Behaviour {
  public:
    ic::Ref<fps::GunHandler> gunHanddle;
    ic::Ref<fps::FirstPersonController> FPSmotor;
    TouchScreenVal1 touchShoot; // pressing it fires
    TouchScreenVal1 touchZoom;  // lifting a finger inside it toggles the zoom
    ic::Ref<ic::ui::Slider> slider; // zoom level, shown while zoomed
    bool zoom = false;
    int lastvalue = 0; // slider value (whole steps) last applied
    ic::Ref<ic::GameObject> bulletButton; // carries the on-screen fire button
    ic::Ref<ic::GameObject> NoBullet;     // the no-bullets notice
    ic::Ref<ic::ui::Text> showBullet;     // the bullet count readout
    static inline int bulletCount = 0;    // shared by the whole run

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetFalse();
    void changeZoom();
    void ActiveButton();

    static void Register();

  private:
    void ShowCount();
    int pressClaim_ = 0;
};

} // namespace game
