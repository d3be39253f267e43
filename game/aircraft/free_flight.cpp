/*
 * Shows the plane's state on the HUD, opens the free-flight scene from a menu button and turns a
 * touch area into an axis value. The HUD polls the plane script each frame and starts a white
 * flash when the script's reset count differs from the one it last saw. The touch button works in
 * samples: BeginSample clears the marks, SampleFinger gathers them and EndSample turns them into
 * the held state that the axis reading and Draw use.
 */
#include "game/aircraft/free_flight.h"

#include "engine/input/input.h"
#include "engine/render/draw2d.h"
#include "engine/ui/graphic.h"
#include "game/aircraft/vedova_plane_script.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// A missing object or one without a Text component is skipped, so a scene may leave out any of the
// readouts.
void SetText(ic::GameObject* o, const std::string& s) {
    if (!o) return;
    if (auto* t = o->GetComponent<ic::ui::Text>()) t->text = s;
}

void Show(ic::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

} // namespace

// ---------------------------------------------------------------------------

void FreeFlightHud::Start() {
    // Takes over the current count, so that resets made before the HUD started do not flash.
    if (auto* p = plane ? plane->GetComponent<VEDOVA_PLANE_SCRIPT>() : nullptr) seenResets_ = p->resetCount();
    Show(flash.get(), false);
}

void FreeFlightHud::Update() {
    auto* p = plane ? plane->GetComponent<VEDOVA_PLANE_SCRIPT>() : nullptr;
    // Without a plane script nothing below runs: the texts keep their last content and a running
    // flash stands still.
    if (!p) return;
    // Units per 1/60 s tick: metres per second are 60 times that.
    const int kmh = int(std::lround(-p->forwardSpeed() * 60 * 3.6f));
    SetText(speedText.get(), "SPEED " + std::to_string(kmh) + " km/h");
    // This is the world height y, not the distance to the ground below.
    SetText(altitudeText.get(), "ALT " + std::to_string(int(std::lround(plane->transform().position().y))) + " m");
    SetText(gearText.get(), p->gearDown() ? "GEAR DOWN" : "GEAR UP");
    SetText(bayText.get(), p->bayOpen() ? "BAY OPEN" : "BAY CLOSED");

    // Testing for a difference means several resets between two frames give one flash, and a reset
    // during a fade starts it again. The lower limit of 0.01 keeps a flashSeconds of zero from
    // suppressing the flash.
    if (p->resetCount() != seenResets_) {
        seenResets_ = p->resetCount();
        flashLeft_ = std::max(0.01f, flashSeconds);
    }
    ic::GameObject* f = flash.get();
    if (!f) return;
    if (flashLeft_ > 0) {
        // Unscaled time lets the fade run on when game time is slowed or stopped. With 0.6 s set
        // and 0.3 s left, the alpha is 0.85 * 0.5 = 0.425; at zero the object is switched off.
        flashLeft_ -= ic::Time::unscaledDeltaTime();
        Show(f, flashLeft_ > 0);
        if (auto* img = f->GetComponent<ic::ui::Image>())
            img->color.a = 0.85f * std::clamp(flashLeft_ / std::max(0.01f, flashSeconds), 0.0f, 1.0f);
    }
}

void FreeFlightHud::Register() {
    ic::Registry::Get()
        .Component<FreeFlightHud>("FreeFlightHud")
        .Field("plane", &FreeFlightHud::plane)
        .Field("speedText", &FreeFlightHud::speedText)
        .Field("altitudeText", &FreeFlightHud::altitudeText)
        .Field("gearText", &FreeFlightHud::gearText)
        .Field("bayText", &FreeFlightHud::bayText)
        .Field("flash", &FreeFlightHud::flash)
        .Field("flashSeconds", &FreeFlightHud::flashSeconds);
}

// ---------------------------------------------------------------------------

void FreeFlightMenu::OnBtnFreeFlight() { Enter("FreeFlight"); }

// RegisterMenu adds the entries shared with the base menu and hands back the builder for this
// class's own handler.
void FreeFlightMenu::Register() {
    RegisterMenu(ic::Registry::Get().Component<FreeFlightMenu>("FreeFlightMenu"))
        .Handler("OnBtnFreeFlight", &FreeFlightMenu::OnBtnFreeFlight);
}

// ---------------------------------------------------------------------------

void TouchAxisButton::BeginSample() { touched_ = lifted_ = false; }

// A lift is kept until the next BeginSample, so the order in which fingers are reported makes no
// difference. Position, movement and landing are ignored.
void TouchAxisButton::SampleFinger(int, ic::Vec2, ic::Vec2, bool, bool lifted) {
    touched_ = true;
    lifted_ = lifted_ || lifted;
}

void TouchAxisButton::EndSample() { held_ = touched_ && !lifted_; }

void TouchAxisButton::Draw(const ic::Rect& guiArea) {
    // The circle fits the shorter side: a 200 by 100 area gives radius 50 and a font size of 22.5.
    // Below a radius of about 22 the font stays at 10.
    const float radius = std::min(guiArea.width, guiArea.height) * 0.5f;
    const ic::Vec2 centre{guiArea.x + guiArea.width * 0.5f, guiArea.y + guiArea.height * 0.5f};
    ic::Draw2D::FillCircle(centre, radius, held_ ? ic::Color{1, 1, 1, 0.45f} : ic::Color{1, 1, 1, 0.18f});
    ic::TextStyle style;
    style.fontSize = std::max(10.0f, radius * 0.45f);
    style.alignment = ic::TextAnchor::MiddleCenter;
    ic::Draw2D::Text(guiArea, label.empty() ? axisName : label, style);
}

void TouchAxisButton::Register() {
    ic::Registry::Get()
        .Component<TouchAxisButton>("TouchAxisButton")
        .Field("area", &TouchAxisButton::area)
        .Field("visible", &TouchAxisButton::visible)
        .Field("axisName", &TouchAxisButton::axisName)
        .Field("value", &TouchAxisButton::value)
        .Field("label", &TouchAxisButton::label);
}

} // namespace game
