/*
 * Turns virtual stick and button input into one Move call on the character per physics step. Start
 * looks up the camera transform and the character, Update collects the jump press, and FixedUpdate
 * builds the vector and consumes the jump. Without a main camera the stick is read along the world
 * axes instead.
 */
#include "game/player/my_third_person_user_control.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/player/my_third_person_character.h"
#include "packages/joystick/virtual_input.h"

namespace game {

using joystick::VirtualInput::GetAxis;
using joystick::VirtualInput::GetButton;
using joystick::VirtualInput::GetButtonDown;

void MyThirdPersonUserControl::Start() {
    if (ic::Camera* cam = ic::Camera::main()) {
        m_Cam = &cam->transform();
    } else {
        ic::Log::Warning("Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", "
                         "for camera-relative controls.");
        m_Cam.reset();
    }
    m_Character = GetComponent<MyThirdPersonCharacter>();
}

void MyThirdPersonUserControl::Update() {
    // Polling pauses once a press is held. A plain assignment would let a second frame before the
    // next physics step overwrite true with false and lose the jump.
    if (!m_Jump) m_Jump = GetButtonDown("Jump");
}

void MyThirdPersonUserControl::FixedUpdate() {
    const float h = GetAxis("Horizontal");
    const float v = GetAxis("Vertical");
    const bool crouch = GetButton("Crouch");

    if (ic::Transform* cam = m_Cam.get()) {
        // Dropping y keeps the move level, and normalising stops a tilted camera from slowing it:
        // (0, -0.6, 0.8) becomes (0, 0, 0.8), then (0, 0, 1).
        m_CamForward = ic::SafeNormalize(cam->forward() * ic::Vec3(1, 0, 1));
        m_Move = v * m_CamForward + h * cam->right();
    } else {
        m_Move = v * ic::axis::kForward + h * ic::axis::kRight;
    }

    if (GetButton("Sprint"))
        m_Move = m_CamForward; // full input straight ahead; the stick is ignored
    else
        m_Move *= 0.5f; // the stick walks

    if (MyThirdPersonCharacter* character = m_Character.get()) character->Move(m_Move, crouch, m_Jump);
    m_Jump = false;
}

void MyThirdPersonUserControl::Register() {
    ic::Registry::Get()
        .Component<MyThirdPersonUserControl>("MyThirdPersonUserControl")
        .Field("m_Character", &MyThirdPersonUserControl::m_Character, ic::StateOnly())
        .Field("m_Cam", &MyThirdPersonUserControl::m_Cam, ic::StateOnly())
        .Field("m_CamForward", &MyThirdPersonUserControl::m_CamForward, ic::StateOnly())
        .Field("m_Move", &MyThirdPersonUserControl::m_Move, ic::StateOnly())
        .Field("m_Jump", &MyThirdPersonUserControl::m_Jump, ic::StateOnly());
}

} // namespace game
