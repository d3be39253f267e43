// The free-flight scene's own pieces around the plane:
//   FreeFlightHud   - speed, altitude, gear and bay readouts, and a short white
//                     flash when a collision has put the plane back at its start.
//   FreeFlightMenu  - the FREE FLIGHT button of the mode screen, and in the
//                     scene the pause panel (II button, P key) and the way back
//                     to the mode screen.
//   TouchAxisButton - an on-screen button that holds a named axis at a fixed
//                     value while a finger is on it (the landing-gear D-pad).
#pragma once

#include "engine/core/engine.h"
#include "game/frontend/side_scene_menu.h"
#include "packages/joystick/virtual_input.h"

#include <string>

namespace game {

class FreeFlightHud : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> plane;        // carries VEDOVA_PLANE_SCRIPT
    ic::Ref<ic::GameObject> speedText;    // Text: "SPEED 0 km/h"
    ic::Ref<ic::GameObject> altitudeText; // Text: "ALT 55 m"
    ic::Ref<ic::GameObject> gearText;     // Text: "GEAR DOWN" / "GEAR UP"
    ic::Ref<ic::GameObject> bayText;      // Text: "BAY CLOSED" / "BAY OPEN"
    ic::Ref<ic::GameObject> flash;        // full-screen Image faded out after a reset
    float flashSeconds = 0.6f;            // real seconds the flash takes to fade

    void Start() override;
    void Update() override;

    static void Register();

  private:
    int seenResets_ = 0;
    float flashLeft_ = 0; // real seconds
};

class FreeFlightMenu : public SideSceneMenu {
  public:
    void OnBtnFreeFlight(); // mode screen: into "FreeFlight"

    static void Register();
};

class TouchAxisButton final : public joystick::VirtualControl {
  public:
    std::string axisName = "Dpad down button";
    float value = -1; // the axis reads this while held
    std::string label;

    int priority() const override { return 0; }
    void BeginSample() override;
    void SampleFinger(int fingerId, ic::Vec2 position, ic::Vec2 delta, bool landed, bool lifted) override;
    void EndSample() override;
    bool Answers(const std::string& name) const override { return name == axisName; }
    float AxisValue(const std::string& name) const override { return name == axisName && held_ ? value : 0.0f; }
    bool active() const override { return held_; }
    bool held() const override { return held_; }

    static void Register();

  protected:
    void Draw(const ic::Rect& guiArea) override;

  private:
    bool held_ = false, touched_ = false, lifted_ = false;
};

} // namespace game
