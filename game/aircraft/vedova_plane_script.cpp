/*
 * Flies the player's plane from virtual input in fixed ticks and drives its animations, engine
 * sound and camera pivot. Update turns frame time into whole ticks, runs xboxOneControllerUpdate
 * for each and then places the pivot once. The nose points along local -x, so forward speeds are
 * negative and a lower number is faster. Turn rates and throttle set in one tick act in the next,
 * which makes the order of the numbered steps part of the handling. A collision puts the plane
 * back at its start and raises a count that the HUD watches.
 */
#include "game/aircraft/vedova_plane_script.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "packages/joystick/virtual_input.h"

#include <algorithm>

namespace game {

namespace {

using joystick::VirtualInput::GetAxis;
using joystick::VirtualInput::GetButton;
using joystick::VirtualInput::GetButtonDown;

// Start looks these objects up by name, so the strings have to match the scene's object names
// exactly, including the spaces and the "(1)".
constexpr const char* kCannon1 = "VEDOVA CANNON ANIMATED";
constexpr const char* kCannon2 = "VEDOVA CANNON ANIMATED (1)";
constexpr const char* kCameraPivot = "vedova plane main camera parent object";

// Accepts a null animator, so the callers in the flight step need no check of their own for bool
// parameters.
void SetBool(ic::Animator* a, const char* name, bool value) {
    if (a) a->SetBool(name, value);
}

} // namespace

// Finds the objects by name and brings the flight state to its starting values. A missing object
// leaves a null reference that later steps test, so the plane still flies without its cannons,
// sound or camera pivot.
void VEDOVA_PLANE_SCRIPT::Start() {
    spartacannon1 = ic::Find(kCannon1);
    spartacannon2 = ic::Find(kCannon2);
    plane_camera_parent = ic::Find(kCameraPivot);
    // The animator may sit on the cannon itself or on an object above it.
    spartacannonanim1 = spartacannon1 ? spartacannon1->GetComponentInParent<ic::Animator>() : nullptr;
    spartacannonanim2 = spartacannon2 ? spartacannon2->GetComponentInParent<ic::Animator>() : nullptr;
    anim = GetComponentInChildren<ic::Animator>();
    plane_audio = GetComponent<ic::AudioSource>();
    if (!spartacannon1 || !spartacannon2 || !plane_camera_parent || !anim || !plane_audio)
        ic::Log::Warning("VEDOVA_PLANE_SCRIPT on " + gameObject().name +
                      ": a cannon, the camera pivot, the animation controller or the engine sound is missing; "
                      "those steps are skipped");

    dpad_down_ready = true;
    xbutton_ready = true;
    is_flying = false;
    is_accelerating = false;
    xbutton_current = 0;
    dpad_down_select = 0;
    forward_speed = 0;
    // Speeds are units per tick and negative: -0.15 is 32.4 km/h on the HUD, and the limit of -0.5
    // below is 108 km/h.
    stall_speed = -0.15f;
    forward_constant = 0;
    dpad_down_current = 0;
    dpad_down_delaytime = 0;
    plane_enginesound_pitch = 1.0f;
    plane_pitch_volume = 0.2f;
    gyroX = gyroY = 0;
    roll_speed = pitch_speed = yaw_speed = 0;
    gyromultiX = gyromultiY = 0;
    gyrotiming = 0;
    exaustfloat = 0;
    delaytime_forcannonweapondoor = 0;
    verticalaxis_pos = horizontalaxis_pos = 0;
    max_speed = -0.5f;
    camera_multiplier = 179;
}

void VEDOVA_PLANE_SCRIPT::Update() {
    // The flight model counts in ticks of 1/60 s of game time, whatever the
    // display's rate: a frame flies as many whole ticks as have passed. A bay
    // press in a frame without a tick is kept for the next tick.
    unstepped_ += ic::Time::deltaTime();
    // The press is stored because a frame shorter than a tick may run no step at all. With two
    // ticks in one frame, the first takes the press and the second sees none, so one press cannot
    // toggle the bay twice.
    xDownPending_ = xDownPending_ || GetButtonDown("xbox x button");
    // Game time arrives as float frame times; the slack keeps 60 frames of
    // 1/60 s at exactly 60 ticks.
    constexpr double kSlack = 1e-6;
    while (unstepped_ + kSlack >= kStepSeconds) {
        unstepped_ -= kStepSeconds;
        xboxOneControllerUpdate(float(kStepSeconds), xDownPending_);
        xDownPending_ = false;
    }
    // The slack can let a tick run slightly early and leave a tiny negative remainder; it is
    // dropped here instead of being carried into the next frame.
    if (unstepped_ < 0) unstepped_ = 0;
    // Runs once per frame after all ticks, so the pivot follows the position the plane has just
    // reached.
    plane_camera_class();
}

// The plane's bay door and both cannons get the same value together, which keeps the three
// animators in step.
void VEDOVA_PLANE_SCRIPT::SetBayParameters(bool open) {
    SetBool(anim.get(), "VEDOVA PLANE WEAPONS DOOR BOOL", open);
    SetBool(spartacannonanim1.get(), "VEDOVA CANNON BOOL", open);
    SetBool(spartacannonanim2.get(), "VEDOVA CANNON BOOL", open);
}

void VEDOVA_PLANE_SCRIPT::xboxOneControllerUpdate(float frameTime, bool xWentDown) {
    ic::Transform& t = transform();
    ic::Animator* a = anim.get();

    // 1. Turn by the rates of the previous step.
    t.Rotate(ic::Vec3(roll_speed, yaw_speed, pitch_speed), ic::Transform::Space::Self);

    // 2. Stick.
    horizontalaxis_pos = GetAxis("Horizontal");
    // The names cross over: gyroY carries the horizontal stick, which is roll, and gyroX the
    // vertical stick, which is pitch. Roll is twice as fast, 2 per tick at full stick against 1
    // for pitch.
    gyroY = horizontalaxis_pos;
    roll_speed = 2 * horizontalaxis_pos;
    verticalaxis_pos = GetAxis("Vertical");
    gyroX = verticalaxis_pos;
    pitch_speed = verticalaxis_pos;

    // 3. Animation values, every 0.05 s; the clamp comes after sending.
    gyrotiming += frameTime;
    // A tick adds about 0.0167, so the values go out every third or fourth tick. The timer
    // restarts from zero and drops what is left over.
    if (gyrotiming > 0.05f) {
        if (a) {
            a->SetFloat("VEDOVA PLANE PITCH FLOAT", gyroX);
            a->SetFloat("VEDOVA PLANE ROLL FLOAT", gyroY);
            // True at -0.15 and anything lower, that is, when the plane is at least as fast as
            // stall_speed.
            a->SetBool("VEDOVA PLANE IF FLYING FAST", forward_speed <= stall_speed);
        }
        gyroX = std::clamp(gyroX, -1.0f, 1.0f);
        gyroY = std::clamp(gyroY, -1.0f, 1.0f);
        gyrotiming = 0;
    }

    // 4. Weapons bay and cannons.
    const bool xHeld = GetButton("xbox x button");
    // A press flips xbutton_current and clears xbutton_ready. The cleared flag stops the second
    // test below from flipping it straight back in the same tick; releasing the button arms it
    // again.
    if (xWentDown && xbutton_current == 0 && xbutton_ready) {
        xbutton_current = 1;
        xbutton_ready = false;
    }
    if (xWentDown && xbutton_current == 1 && xbutton_ready) {
        xbutton_current = 0;
        xbutton_ready = false;
    }
    if (!xHeld) xbutton_ready = true;
    // Counts down by 0.1 per tick. Opening keeps setting it to 0.5 while the button is held, so
    // closing has to wait about five or six ticks after that. A closing press made sooner takes
    // effect when the wait is over, provided the button is still down.
    delaytime_forcannonweapondoor -= 0.1f;
    if (xHeld && xbutton_current == 1) {
        SetBayParameters(true);
        delaytime_forcannonweapondoor = 0.5f;
    }
    if (xHeld && xbutton_current == 0 && delaytime_forcannonweapondoor < 0) {
        SetBayParameters(false);
        delaytime_forcannonweapondoor = 0;
    }

    // 5. Yaw: right wins when both bumpers are held.
    const bool left = GetButton("xbox left bumper");
    const bool right = GetButton("xbox right bumper");
    // The rate is set anew each tick and not added up: 0.2 per tick is 12 per second.
    if (left) yaw_speed = -0.2f;
    SetBool(a, "VEDOVA PLANE YAW LEFT BOOL", left);
    if (right) yaw_speed = 0.2f;
    SetBool(a, "VEDOVA PLANE YAW RIGHT BOOL", right);
    if (!left && !right) yaw_speed = 0;

    // 6. Exhaust; at exactly 1.3 the parameter keeps its value.
    const bool throttleUp = GetButton("xbox y button");
    // Works as a delay for the exhaust animation. Held from zero, the value needs about 14 ticks
    // to pass 1.3; from 2 it falls by 0.2 a tick and is below 1.3 after four. It can end slightly
    // under zero.
    if (throttleUp && exaustfloat < 2) exaustfloat += 0.1f;
    if (!throttleUp && exaustfloat > 0.1f) exaustfloat -= 0.2f;
    if (exaustfloat > 1.3f) SetBool(a, "VEDOVA PLANE EXAUST BOOL", true);
    if (exaustfloat < 1.3f) SetBool(a, "VEDOVA PLANE EXAUST BOOL", false);

    // 7. Move along the nose.
    forward_speed += forward_constant * frameTime;
    t.Translate(ic::Vec3(forward_speed, 0, 0), ic::Transform::Space::Self);

    // 8. Speed limits.
    if (forward_speed < -0.08f)
        is_flying = true;
    else if (is_flying && forward_speed > -0.08f)
        forward_speed = -0.08f;
    if (forward_speed < max_speed) forward_speed = max_speed;
    // Positive speed would be backwards flight, so braking ends at zero.
    if (forward_speed > 0) forward_speed = 0;

    // 9. Throttle, felt from the next step's move.
    const bool throttleDown = GetButton("xbox a button");
    // Braking changes the acceleration by half as much per tick as the throttle does. Going
    // straight from throttle to brake first has to use up what was built: 60 ticks of throttle
    // leave -0.06, which takes 120 ticks of braking to cancel.
    if (throttleDown) {
        is_accelerating = false;
        forward_constant += 0.0005f;
    }
    // At top speed the acceleration stops growing, but is_accelerating keeps its value, so the
    // engine sound stays high while the button is held.
    if (throttleUp && forward_speed > max_speed) {
        is_accelerating = true;
        forward_constant -= 0.001f;
    }
    // Letting go of both drops the acceleration at once and leaves a weak drag. Coasting from -0.5
    // to the flying minimum of -0.08 takes 4200 ticks, or 70 seconds.
    if (!throttleDown && !throttleUp) {
        forward_constant = 0;
        is_accelerating = false;
        if (forward_speed < 0) forward_speed += 0.0001f;
    }

    // 10. Landing gear: a full push of the D-pad down toggles once the counter
    // has run out and the pad was back at exactly 0.
    dpad_down_current = GetAxis("Dpad down button");
    // From 1 in steps of 0.02 the counter lasts about 50 ticks, a little over 0.8 s.
    if (dpad_down_delaytime > 0) dpad_down_delaytime -= 0.02f;
    if (dpad_down_delaytime <= 0 && dpad_down_current == 0) dpad_down_ready = true;
    // Only an exact -1 counts, so a partial push does nothing; a TouchAxisButton with its default
    // value delivers exactly that. dpad_down_select is 0 with the wheels down and 1 with them up.
    if (dpad_down_current == -1 && dpad_down_ready && dpad_down_select == 0) {
        SetBool(a, "VEDOVA PLANE WHEELS BOOL", false);
        dpad_down_select = 1;
        dpad_down_ready = false;
        dpad_down_delaytime = 1;
    } else if (dpad_down_current == -1 && dpad_down_ready && dpad_down_select == 1) {
        SetBool(a, "VEDOVA PLANE WHEELS BOOL", true);
        dpad_down_select = 0;
        dpad_down_ready = false;
        dpad_down_delaytime = 1;
    }

    // 11. Engine sound: the pitch set here is the one of the last step.
    if (ic::AudioSource* s = plane_audio.get()) {
        // The added 1 shifts the whole range: the stored 1.0 at the start plays at 2.0, and the
        // flying range of 1.5 to 2.1 plays at 2.5 to 3.1.
        s->setPitch(plane_enginesound_pitch + 1);
        s->setVolume(plane_pitch_volume);
    }
    // The sound changes only in flight, by 0.8 per second. On the ground the pitch holds its last
    // value, also after a reset.
    if (is_flying) {
        if (is_accelerating) {
            if (plane_enginesound_pitch < 2.1f) plane_enginesound_pitch += 0.8f * frameTime;
        } else if (plane_enginesound_pitch > 1.5f) {
            plane_enginesound_pitch -= 0.8f * frameTime;
        }
    }
}

// Puts the pivot on the plane and turns it by the plane's angles plus the right stick. The offset
// is computed afresh each frame and not accumulated, so a released stick brings the view straight
// back.
void VEDOVA_PLANE_SCRIPT::plane_camera_class() {
    camera_multiplier = 179;
    right_stick_horizontal = 179 * GetAxis("Horizontal right stick");
    right_stick_vertical = camera_multiplier * GetAxis("Vertical right stick");
    const ic::Vec3 e = transform().eulerAngles();
    plane_rot_X = e.x;
    plane_rot_Y = e.y;
    plane_rot_Z = e.z;
    // The plane's local position becomes the pivot's world position; the two agree as long as no
    // parent moves, turns or scales the plane.
    temp = transform().localPosition();
    ic::GameObject* pivot = plane_camera_parent.get();
    if (!pivot) return;
    pivot->transform().setPosition(temp);
    right_stick_horizontal += plane_rot_Y;
    right_stick_vertical += plane_rot_Z;
    pivot->transform().setEulerAngles(ic::Vec3(plane_rot_X, right_stick_horizontal, right_stick_vertical));
}

// Covers speed, flying state, position and rotation. Gear and bay stay as the player left them.
void VEDOVA_PLANE_SCRIPT::reset_plane() {
    forward_speed = 0;
    is_flying = false;
    transform().setPosition(ic::Vec3(kResetX, kResetY, kResetZ));
    transform().setEulerAngles(ic::Vec3(0, 0, 0));
}

// Any contact that reaches this handler causes a reset; there is no test of what was hit or how
// hard. The body is kinematic while the plane is moved to the start and is always left
// non-kinematic afterwards.
void VEDOVA_PLANE_SCRIPT::OnCollisionEnter(const ic::Collision& collision) {
    ic::Rigidbody* body = GetComponent<ic::Rigidbody>();
    if (body) body->setIsKinematic(true);
    reset_plane();
    if (body) {
        body->setIsKinematic(false);
        // At rest: nothing of the impact's push is carried out of the reset.
        body->setVelocity(ic::Vec3(0.0f));
        body->setAngularVelocity(ic::Vec3(0.0f));
    }
    // FreeFlightHud compares this count with the last one it saw to start its flash, so it has to
    // go up once per reset.
    ++resets_;
    ic::Log::Info("plane reset to the start point after hitting " +
                  (collision.gameObject ? collision.gameObject->name : std::string("something")));
}

// Each field is marked StateOnly because the script produces the values itself: Start sets the
// flight state, and plane_camera_class writes the camera values each frame. A new state variable
// belongs both here and in Start.
void VEDOVA_PLANE_SCRIPT::Register() {
    ic::Registry::Get()
        .Component<VEDOVA_PLANE_SCRIPT>("VEDOVA_PLANE_SCRIPT")
        .Field("dpad_down_ready", &VEDOVA_PLANE_SCRIPT::dpad_down_ready, ic::StateOnly())
        .Field("xbutton_ready", &VEDOVA_PLANE_SCRIPT::xbutton_ready, ic::StateOnly())
        .Field("is_flying", &VEDOVA_PLANE_SCRIPT::is_flying, ic::StateOnly())
        .Field("is_accelerating", &VEDOVA_PLANE_SCRIPT::is_accelerating, ic::StateOnly())
        .Field("xbutton_current", &VEDOVA_PLANE_SCRIPT::xbutton_current, ic::StateOnly())
        .Field("dpad_down_select", &VEDOVA_PLANE_SCRIPT::dpad_down_select, ic::StateOnly())
        .Field("forward_speed", &VEDOVA_PLANE_SCRIPT::forward_speed, ic::StateOnly())
        .Field("stall_speed", &VEDOVA_PLANE_SCRIPT::stall_speed, ic::StateOnly())
        .Field("forward_constant", &VEDOVA_PLANE_SCRIPT::forward_constant, ic::StateOnly())
        .Field("dpad_down_current", &VEDOVA_PLANE_SCRIPT::dpad_down_current, ic::StateOnly())
        .Field("dpad_down_delaytime", &VEDOVA_PLANE_SCRIPT::dpad_down_delaytime, ic::StateOnly())
        .Field("plane_enginesound_pitch", &VEDOVA_PLANE_SCRIPT::plane_enginesound_pitch, ic::StateOnly())
        .Field("plane_pitch_volume", &VEDOVA_PLANE_SCRIPT::plane_pitch_volume, ic::StateOnly())
        .Field("gyroX", &VEDOVA_PLANE_SCRIPT::gyroX, ic::StateOnly())
        .Field("gyroY", &VEDOVA_PLANE_SCRIPT::gyroY, ic::StateOnly())
        .Field("roll_speed", &VEDOVA_PLANE_SCRIPT::roll_speed, ic::StateOnly())
        .Field("pitch_speed", &VEDOVA_PLANE_SCRIPT::pitch_speed, ic::StateOnly())
        .Field("yaw_speed", &VEDOVA_PLANE_SCRIPT::yaw_speed, ic::StateOnly())
        .Field("gyromultiX", &VEDOVA_PLANE_SCRIPT::gyromultiX, ic::StateOnly())
        .Field("gyromultiY", &VEDOVA_PLANE_SCRIPT::gyromultiY, ic::StateOnly())
        .Field("gyrotiming", &VEDOVA_PLANE_SCRIPT::gyrotiming, ic::StateOnly())
        .Field("exaustfloat", &VEDOVA_PLANE_SCRIPT::exaustfloat, ic::StateOnly())
        .Field("delaytime_forcannonweapondoor", &VEDOVA_PLANE_SCRIPT::delaytime_forcannonweapondoor, ic::StateOnly())
        .Field("verticalaxis_pos", &VEDOVA_PLANE_SCRIPT::verticalaxis_pos, ic::StateOnly())
        .Field("horizontalaxis_pos", &VEDOVA_PLANE_SCRIPT::horizontalaxis_pos, ic::StateOnly())
        .Field("max_speed", &VEDOVA_PLANE_SCRIPT::max_speed, ic::StateOnly())
        .Field("temp", &VEDOVA_PLANE_SCRIPT::temp, ic::StateOnly())
        .Field("plane_rot_X", &VEDOVA_PLANE_SCRIPT::plane_rot_X, ic::StateOnly())
        .Field("plane_rot_Y", &VEDOVA_PLANE_SCRIPT::plane_rot_Y, ic::StateOnly())
        .Field("plane_rot_Z", &VEDOVA_PLANE_SCRIPT::plane_rot_Z, ic::StateOnly())
        .Field("right_stick_horizontal", &VEDOVA_PLANE_SCRIPT::right_stick_horizontal, ic::StateOnly())
        .Field("right_stick_vertical", &VEDOVA_PLANE_SCRIPT::right_stick_vertical, ic::StateOnly())
        .Field("camera_multiplier", &VEDOVA_PLANE_SCRIPT::camera_multiplier, ic::StateOnly());
}

// Registered without fields: the two types serve as markers on an object.
void Plane_AI::Register() { ic::Registry::Get().Component<Plane_AI>("Plane_AI"); }
void Plane_Player::Register() { ic::Registry::Get().Component<Plane_Player>("Plane_Player"); }

} // namespace game
