/*
 * Turns scenery objects in small steps. Each Update adds to the object's current rotation and
 * stores no angle of its own, so a turn made elsewhere is simply carried on from. Cube_Totator and
 * newmy33 only register their names.
 */
#include "game/scenery/rotators.h"

namespace game {

// A frame of 0.02 s turns the object by 1 degree.
void ObjectRotaion::Update() { transform().Rotate(ic::axis::kUp, 50 * ic::Time::deltaTime()); }

void ObjectRotaion::Register() { ic::Registry::Get().Component<ObjectRotaion>("ObjectRotaion"); }

void planetrotate::Update() { transform().Rotate(ic::axis::kUp, float(speed) * ic::Time::deltaTime()); }

void planetrotate::Register() {
    ic::Registry::Get().Component<planetrotate>("planetrotate").Field("speed", &planetrotate::speed);
}

void imagerotate::Update() { transform().Rotate(ic::axis::kForward, float(speed) * ic::Time::deltaTime()); }

void imagerotate::Register() {
    ic::Registry::Get().Component<imagerotate>("imagerotate").Field("speed", &imagerotate::speed);
}

void FanRotate::Update() {
    const ic::Vec3 axis = RotateAxis == Axis::Z ? ic::axis::kForward
                          : RotateAxis == Axis::Y ? ic::axis::kUp
                                                  : ic::axis::kRight;
    // With speed 2 this makes 120 degrees a second at 60 frames per second, but 60 at 30.
    transform().Rotate(axis, speed);
}

void FanRotate::Register() {
    auto& r = ic::Registry::Get();
    r.Enum<Axis>("Axis", {{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
    r.Component<FanRotate>("FanRotate").Field("speed", &FanRotate::speed).Field("RotateAxis", &FanRotate::RotateAxis);
}

void Cube_Totator::Register() { ic::Registry::Get().Component<Cube_Totator>("Cube_Totator"); }

void newmy33::Register() { ic::Registry::Get().Component<newmy33>("newmy33"); }

} // namespace game
