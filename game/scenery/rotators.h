// Rotators: each turns its own object in local space every frame.
//
//   ObjectRotaion  50 degrees per second of game time about Y
//   planetrotate   `speed` degrees per second of game time about Y
//   imagerotate    `speed` degrees per second of game time about Z
//   FanRotate      `speed` degrees every frame about the axis `RotateAxis`
//                  (Z, Y, or X for any other value): not scaled by the frame
//                  time, so it turns faster at a higher frame rate and goes on
//                  turning while the game is paused.
#pragma once

#include "engine/core/engine.h"

namespace game {

class ObjectRotaion : public ic::Behaviour {
  public:
    void Update() override;
    static void Register();
};

class planetrotate : public ic::Behaviour {
  public:
    int speed = 0; // degrees per second

    void Update() override;
    static void Register();
};

class imagerotate : public ic::Behaviour {
  public:
    int speed = 0; // degrees per second

    void Update() override;
    static void Register();
};

class FanRotate : public ic::Behaviour {
  public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    float speed = 0; // degrees per frame
    Axis RotateAxis = Axis::X;

    void Update() override;
    static void Register();
};

// Two scenery behaviours that do nothing: their objects only carry them.
class Cube_Totator : public ic::Behaviour {
  public:
    static void Register();
};

class newmy33 : public ic::Behaviour {
  public:
    static void Register();
};

} // namespace game
