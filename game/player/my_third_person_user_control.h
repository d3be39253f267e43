// Reads the on-screen joystick package (move stick, "Jump", "Crouch",
// "Sprint"), turns the stick into a move vector relative to the main camera
// and hands it to MyThirdPersonCharacter once per physics step.
//
// Hooks: Start (camera, character), Update (latches a "Jump" press until the
// next physics step), FixedUpdate (the input step).
#pragma once

#include "engine/core/engine.h"

namespace game {

class MyThirdPersonCharacter;

class MyThirdPersonUserControl : public ic::Behaviour {
  public:
    ic::Ref<MyThirdPersonCharacter> m_Character;
    ic::Ref<ic::Transform> m_Cam;
    ic::Vec3 m_CamForward{0};
    ic::Vec3 m_Move{0};
    bool m_Jump = false;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    static void Register();
};

} // namespace game
