// Named axes and buttons: the input configuration file (assets/input.json) and
// the device names it uses.
//
// File layout:
//   {
//     "mouseAsTouch": true,             // desktops: the left mouse button is touch 0
//     "axes": [
//       { "name": "Horizontal",
//         "positive": ["d", "right"], "negative": ["a", "left"],   // key names
//         "gamepadPositive": "dpright", "gamepadNegative": "dpleft", // gamepad buttons
//         "gravity": 3, "sensitivity": 3, "snap": true,             // key smoothing, units/s
//         "gamepad": "leftx", "gamepadInvert": false, "gamepadScale": 1, "deadZone": 0.15,
//         "mouse": "x", "mouseScale": 0.1 }
//     ],
//     "buttons": [
//       { "name": "Jump", "keys": ["space"], "mouse": ["left"], "gamepad": ["a"] }
//     ]
//   }
// Every binding field takes one name or a list of names. An axis reads the
// strongest of its sources: the keys/gamepad buttons (-1, 0 or 1, smoothed when
// "sensitivity" is above 0), the gamepad axis and the mouse.
//
// Key names are SDL scancode names in lower case ("w", "space", "left shift",
// "escape", "f12", "return", "keypad 1"). Gamepad buttons: "a" "b" "x" "y" "back"
// "guide" "start" "leftstick" "rightstick" "leftshoulder" "rightshoulder" "dpup"
// "dpdown" "dpleft" "dpright" "misc1" "paddle1".."paddle4" "touchpad", and the
// triggers "lefttrigger" "righttrigger" pressed past half way. Gamepad axes:
// "leftx" "lefty" "rightx" "righty" (SDL's: y grows downwards), "lefttrigger"
// "righttrigger" (0..1) and the D-pad "dpadx" (right +1) and "dpady" (up +1),
// which read exactly -1, 0 or 1. Mouse axes: "x" (right +), "y" (up +) in pixels
// per frame, "wheel" in notches (away from the user +). Mouse buttons: "left",
// "right", "middle", "x1", "x2" or the numbers 0..4.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ic {

// Gamepad buttons: SDL's game-controller buttons, then the two triggers.
constexpr int kGamepadButtonCount = 23;
constexpr int kGamepadLeftTriggerButton = 21;
constexpr int kGamepadRightTriggerButton = 22;

// Gamepad axes: SDL's six, then the D-pad as two axes.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, DpadX, DpadY, Count };

enum class MouseAxis { None, X, Y, Wheel };

struct AxisDef {
    std::string name;
    std::vector<int> positive, negative;               // scancodes
    std::vector<int> gamepadPositive, gamepadNegative; // gamepad buttons
    float gravity = 0;     // units per second back to 0 when no key is held; 0 = at once
    float sensitivity = 0; // units per second toward the key target; 0 = no smoothing
    bool snap = false;     // reversing jumps through 0 instead of gliding
    int gamepadAxis = -1;  // GamepadAxis, -1 = none
    bool gamepadInvert = false;
    float gamepadScale = 1;
    float deadZone = 0.15f; // of stick and trigger travel, 0..1
    MouseAxis mouse = MouseAxis::None;
    float mouseScale = 0.1f; // per pixel (x, y) or per notch (wheel)
};

struct ButtonDef {
    std::string name;
    std::vector<int> keys;           // scancodes
    std::vector<int> mouseButtons;   // 0 left, 1 right, 2 middle, 3 x1, 4 x2
    std::vector<int> gamepadButtons; // see kGamepadButtonCount
};

struct InputConfig {
    bool mouseAsTouch = true;
    std::vector<AxisDef> axes;
    std::vector<ButtonDef> buttons;
};

// Parses a configuration. On failure returns false with one line per problem in
// `error`, each "<file>: <json path>: <problem>".
bool ParseInputConfig(std::string_view text, const std::string& fileName, InputConfig& out, std::string& error);
// Reads and parses a file; `displayName` names it in messages (default: the path).
bool LoadInputConfig(const std::string& path, InputConfig& out, std::string& error,
                     const std::string& displayName = {});

// The platform axes that exist without configuration: "Mouse X", "Mouse Y", "Mouse ScrollWheel".
std::vector<AxisDef> BuiltinAxes();

// Name lookups; -1 when unknown. Names are matched without regard to case.
int ScancodeFromName(std::string_view name);
std::string KeyName(int scancode);
int GamepadButtonFromName(std::string_view name);
const char* GamepadButtonName(int button);
int GamepadAxisFromName(std::string_view name);
int MouseButtonFromName(std::string_view name);

} // namespace ic
