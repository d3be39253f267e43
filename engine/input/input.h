// Input: keyboard, mouse, gamepads, touches and the named axes and buttons of
// the input configuration (see input_config.h).
//
// Frames. Device events (HandleSdlEvent) and injected events (Inject*) are
// queued and take effect together at the next BeginFrame; queries then answer
// for the whole frame until EndFrame. So "went down" (GetKeyDown,
// GetButtonDown, ...) is true in exactly one frame, whenever the event came.
// Every press is seen held for at least one frame: a release that arrives in
// the same frame as its press (and anything after it on the same key, button
// or finger) is carried over to the next frame. Likewise a finger that lands
// and moves or lifts within one frame shows Began first.
//
// Coordinates. Touch positions, the mouse position and the injection calls use
// touch coordinates: pixels, origin at the bottom-left corner, y up.
// SetScreenSize tells the module the drawable size in pixels and the window's
// logical size (SDL mouse events come in logical units).
//
// Touches. SDL finger events become touches with small finger ids (the lowest
// id not in use). Phases: Began in the frame a finger lands, Moved in frames it
// moved, Stationary in frames it rests, Ended in the frame it lifts, Canceled
// when the window loses focus or a script cancels it. Ended and Canceled
// touches are gone in the next frame. With mouseAsTouch (desktops) the left
// mouse button drives one more touch.
//
// Unknown axis and button names read as 0 / false and are logged once.
#pragma once

#include "engine/input/input_config.h"
#include "engine/math/math.h"

#include <SDL_events.h>

#include <array>
#include <bitset>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ic {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* TouchPhaseName(TouchPhase phase);
// Parses "Began", "Moved", ... (case-insensitive). False when unknown.
bool ParseTouchPhase(std::string_view text, TouchPhase& phase);

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};      // touch coordinates, pixels
    Vec2 deltaPosition{0, 0}; // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

constexpr int kMouseButtonCount = 5;

class Input {
  public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The instance the engine drives and the game reads.
    static Input& Get();

    // ---- configuration
    // Loads a configuration file; on failure logs every problem, keeps the
    // previous configuration and returns false (with the text in `error`).
    bool LoadConfig(const std::string& path, std::string* error = nullptr, const std::string& displayName = {});
    void SetConfig(InputConfig config);
    const InputConfig& config() const { return config_; }
    void SetMouseAsTouch(bool on) { config_.mouseAsTouch = on; }
    bool mouseAsTouch() const { return config_.mouseAsTouch; }
    // Drawable size in pixels and window size in logical units (0 = same as pixels).
    void SetScreenSize(int pixelWidth, int pixelHeight, int logicalWidth = 0, int logicalHeight = 0);
    int screenWidth() const { return pixelWidth_; }
    int screenHeight() const { return pixelHeight_; }

    // ---- frames
    // Applies the queued events; dt (seconds, unscaled) drives axis smoothing.
    void BeginFrame(float dt);
    // Ends the frame: went-down/up flags, deltas and finished touches are cleared.
    void EndFrame();
    uint64_t FrameCount() const { return frame_; }

    // ---- events
    // Starts SDL's game-controller support so that gamepads send events.
    // False (logged) when SDL cannot; keyboard, mouse and touch work regardless.
    bool InitDevices();
    // Closes the gamepads (also done by the destructor).
    void ShutdownDevices();
    void HandleSdlEvent(const SDL_Event& e);

    // ---- injection (input scripts, tests). Positions in touch coordinates.
    // False (logged) when the key name is unknown.
    bool InjectKey(std::string_view keyName, bool down);
    // A named axis reads at least this value (the strongest source wins) until changed.
    void InjectAxis(const std::string& name, float value);
    void InjectButton(const std::string& name, bool down);
    void InjectTouch(int fingerId, TouchPhase phase, float x, float y);
    // Moves the mouse to (x, y); then, when button is 0..4, presses or releases it.
    void InjectPointer(float x, float y, int button = -1, bool down = false);
    // A gamepad that is always present for scripts ("a", "dpdown", ...; "leftx", ... -1..1).
    bool InjectGamepadButton(std::string_view button, bool down);
    bool InjectGamepadAxis(std::string_view axis, float value);
    // Releases everything injected (keys, buttons, axes, touches, pointer buttons).
    void ClearInjected();

    // ---- queries
    bool GetKey(std::string_view keyName) const;
    bool GetKeyDown(std::string_view keyName) const;
    bool GetKeyUp(std::string_view keyName) const;
    bool GetKey(int scancode) const;
    bool GetKeyDown(int scancode) const;
    bool GetKeyUp(int scancode) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 MousePosition() const { return mousePos_; }
    Vec2 MouseDelta() const { return mouseDelta_; } // pixels this frame, y up
    float mouseWheel() const { return wheel_; }     // notches this frame

    // Named axes: smoothed (GetAxis) or without smoothing (GetAxisRaw).
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool HasAxis(const std::string& name) const;
    // A factor on everything a named axis reads (GetAxis and GetAxisRaw), from
    // every source: look sensitivity and inverted look. 1 when never set.
    void SetAxisScale(const std::string& name, float scale);
    float AxisScale(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    bool HasButton(const std::string& name) const;

    // A press of the left mouse button that lands on a control of the screen (a
    // UI element, an on-screen button) belongs to that control: named buttons
    // bound to the left button read it as up until it is let go, so a click on
    // a button does not also fire. Each claim is asked once per press, with the
    // position in touch coordinates; the raw button (GetMouseButton) and the
    // mouse's touch are not affected. A left button that SDL makes from a
    // finger never counts for named buttons: fingers are touches. Returns an
    // id for RemoveMousePressClaim.
    using MousePressClaim = std::function<bool(Vec2 position)>;
    int AddMousePressClaim(MousePressClaim claim);
    void RemoveMousePressClaim(int id);
    bool mousePressClaimed() const { return leftClaimed_; }

    int touchCount() const { return int(touches_.size()); }
    // Touch i (0-based, in landing order); a zero touch when out of range.
    Touch GetTouch(int i) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // Gamepads currently connected (SDL controllers and the script pad once used).
    int gamepadCount() const { return int(pads_.size()); }
    // The strongest reading over all gamepads, after no dead zone.
    float GamepadAxisValue(GamepadAxis axis) const;
    bool GamepadButtonHeld(int button) const;

  private:
    enum class EvKind { Key, MouseButton, MouseMove, Wheel, Finger, NamedButton, NamedAxis, PadButton, PadAxis,
                        PadRemoved, FocusLost };
    struct Event {
        EvKind kind = EvKind::Key;
        int code = 0;      // scancode, mouse button, pad button/axis, finger phase
        bool down = false;
        float x = 0, y = 0;   // positions (touch coordinates) or values
        float dx = 0, dy = 0; // mouse motion, pixels, y up
        int64_t device = 0; // pad instance id, touch device
        int64_t finger = 0; // SDL finger id or injected finger id
        bool injected = false;
        bool fromTouch = false; // mouse events SDL made from a finger
        std::string name = {};
    };
    struct Pad {
        SDL_GameController* handle = nullptr;
        std::array<float, int(GamepadAxis::Count)> axes{};
        std::array<bool, kGamepadButtonCount> buttons{};
    };
    struct TouchSource {
        bool injected = false;
        int64_t device = 0;
        int64_t finger = 0;
        bool operator<(const TouchSource& o) const {
            return std::tie(injected, device, finger) < std::tie(o.injected, o.device, o.finger);
        }
    };
    struct AxisState {
        float smoothed = 0;
        float value = 0;
        float raw = 0;
    };
    struct ButtonState {
        bool held = false;
        bool prev = false;
    };

    void Push(Event e);
    // Channel of an event for the carry-over rule; empty for events that never wait.
    std::string Channel(const Event& e) const;
    // Whether the event changes the channel's pressed state (press/release, land/lift).
    static bool IsChange(const Event& e);
    void Apply(const Event& e);
    void ApplyFinger(const Event& e);
    void UpdateMouseTouch();
    void UpdatePads();
    void UpdateAxes(float dt);
    void UpdateButtons();
    int AllocateFingerId() const;
    Touch* FindTouch(const TouchSource& src);
    void CancelAllTouches();
    void RebuildIndex();
    void WarnUnknown(const std::string& kind, const std::string& name) const;
    Vec2 FromSdlMouse(float x, float y) const;
    bool PadHeld(int button) const;

    InputConfig config_;
    std::vector<AxisDef> axisDefs_; // configured plus the built-in ones not configured
    std::unordered_map<std::string, size_t> axisIndex_, buttonIndex_;
    std::vector<AxisState> axisStates_;
    std::vector<ButtonState> buttonStates_;

    std::deque<Event> pending_;
    bool inFrame_ = false;
    uint64_t frame_ = 0;

    std::bitset<512> keys_, prevKeys_;
    std::array<bool, kMouseButtonCount> mouse_{}, prevMouse_{};
    Vec2 mousePos_{0, 0}, mouseDelta_{0, 0};
    float wheel_ = 0;

    std::map<int64_t, Pad> pads_;
    std::unordered_map<std::string, bool> injectedButtons_, prevInjectedButtons_;
    std::unordered_map<std::string, float> injectedAxes_;
    std::unordered_map<std::string, float> axisScales_;

    std::vector<Touch> touches_;
    std::vector<TouchSource> touchSources_; // parallel to touches_
    bool mouseLeftFromTouch_ = false;
    bool mouseTouchActive_ = false;
    int mouseTouchId_ = -1;
    Vec2 mouseTouchLast_{0, 0};

    int pixelWidth_ = 1280, pixelHeight_ = 720;
    float mouseScaleX_ = 1, mouseScaleY_ = 1;

    std::vector<std::pair<int, MousePressClaim>> claims_;
    int nextClaim_ = 1;
    bool leftClaimed_ = false; // the left button's current press belongs to a control

    bool devicesInitialised_ = false;
    mutable std::set<std::string> warned_;
};

} // namespace ic
