// Spinner: turns its object about a local axis at a steady rate. The engine's
// smallest sample behaviour, used by the sample scene and the runner's tests.
#pragma once

#include "engine/core/engine.h"

namespace ic {

class Spinner : public Behaviour {
  public:
    float degreesPerSecond = 90; // game time, so pausing stops it
    Vec3 axis{0, 1, 0};          // local axis

    void Update() override { transform().Rotate(axis, degreesPerSecond * Time::deltaTime(), Transform::Space::Self); }
    void SetSpeed(float dps) { degreesPerSecond = dps; }
    void Reverse() { degreesPerSecond = -degreesPerSecond; }

    static void Register() {
        Registry::Get()
            .Component<Spinner>("Spinner")
            .Field("degreesPerSecond", &Spinner::degreesPerSecond)
            .Field("axis", &Spinner::axis)
            .Handler("SetSpeed", &Spinner::SetSpeed)
            .Handler("Reverse", &Spinner::Reverse);
    }
};

} // namespace ic
