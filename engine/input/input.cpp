/*
 * Collects SDL events and injected ones in one queue and turns that queue, once per frame, into
 * the state that the queries read. BeginFrame applies the pending events, then derives d-pad axes,
 * the mouse's touch, named buttons and named axes from them. EndFrame copies the current state to
 * the previous one, so presses and releases show only between the two calls. Changes of one
 * control that arrive together are spread over several frames, so a quick tap is still seen as
 * down and then up. The configuration decides which names exist, and injected names work beside
 * it.
 */
#include "engine/input/input.h"

#include "engine/platform/platform_log.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace ic {

namespace {

// Bounds the queue in Push, so events gathered while no frame runs cannot use memory without end.
constexpr size_t kMaxPendingEvents = 65536;
constexpr int64_t kScriptPad = -1;      // pad id of InjectGamepad*
// Device id of the touch that UpdateMouseTouch makes. It differs from SDL_MOUSE_TOUCHID, which is
// -1, so FindTouch cannot mix up the two.
constexpr int64_t kMouseTouchDevice = -2;

// Takes the larger magnitude and keeps its sign: 0.3 and -0.8 give -0.8, and a tie keeps a.
// Sources compete instead of adding up.
float Strongest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Lands exactly on the target when it is within one step, so the value cannot overshoot and swing
// around it: 0.95 toward 1 by 0.1 gives 1.
float MoveToward(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// SDL sticks run from -32768 to 32767, so dividing by 32767 can fall just below -1 and needs the
// clamp. Triggers rest at 0 and have no negative half.
float PadAxisFromSdl(int axis, int16_t value) {
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        return std::clamp(float(value) / 32767.0f, 0.0f, 1.0f);
    return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
}

} // namespace

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
    }
    // Phases are also cast from plain integers, so a value outside the enum can get here.
    return "?";
}

// Ignores case and takes both spellings of canceled; on an unknown word phase is left as it was.
bool ParseTouchPhase(std::string_view text, TouchPhase& phase) {
    std::string t(text);
    // std::tolower is undefined for negative values, which a plain char can have, hence the cast.
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, TouchPhase> names[] = {
        {"began", TouchPhase::Began},           {"moved", TouchPhase::Moved},
        {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
        {"canceled", TouchPhase::Canceled},     {"cancelled", TouchPhase::Canceled}};
    for (auto& [n, p] : names)
        if (t == n) {
            phase = p;
            return true;
        }
    return false;
}

// Applying a default configuration at once gives the index and state tables matching sizes before
// any file is loaded.
Input::Input() { SetConfig(InputConfig{}); }

Input::~Input() { ShutdownDevices(); }

Input& Input::Get() {
    static Input input;
    return input;
}

// ---------------------------------------------------------------------------
// Configuration

bool Input::LoadConfig(const std::string& path, std::string* error, const std::string& displayName) {
    // The file is read into a local config, so a failed load leaves the one in use untouched. On
    // failure text carries the message.
    InputConfig config;
    std::string text;
    if (!LoadInputConfig(path, config, text, displayName)) {
        platform_log::Error(text);
        if (error) *error = text;
        return false;
    }
    SetConfig(std::move(config));
    return true;
}

// Replacing the configuration also resets the button and axis states, but not keys, mouse, pads or
// touches. A key still held therefore counts as a new press of its named button in the next frame.
void Input::SetConfig(InputConfig config) {
    config_ = std::move(config);
    RebuildIndex();
}

// Configured axes come first, and a built-in one is added only when no configured axis has its
// name, so a configuration can override built-ins one by one.
void Input::RebuildIndex() {
    axisDefs_ = config_.axes;
    for (AxisDef& builtin : BuiltinAxes()) {
        bool configured = std::any_of(axisDefs_.begin(), axisDefs_.end(),
                                      [&](const AxisDef& a) { return a.name == builtin.name; });
        if (!configured) axisDefs_.push_back(std::move(builtin));
    }
    axisIndex_.clear();
    buttonIndex_.clear();
    // The maps hold positions shared by the definition and state arrays, so these must be rebuilt
    // together. emplace keeps the first entry, so of two axes with one name only the first can be
    // queried.
    for (size_t i = 0; i < axisDefs_.size(); ++i) axisIndex_.emplace(axisDefs_[i].name, i);
    for (size_t i = 0; i < config_.buttons.size(); ++i) buttonIndex_.emplace(config_.buttons[i].name, i);
    axisStates_.assign(axisDefs_.size(), AxisState{});
    buttonStates_.assign(config_.buttons.size(), ButtonState{});
}

// SDL reports the mouse in logical window units while positions are kept in pixels: 1600 pixels
// over 800 units gives a scale of 2. Sizes below 1 become 1, and an unknown logical size gives
// scale 1.
void Input::SetScreenSize(int pixelWidth, int pixelHeight, int logicalWidth, int logicalHeight) {
    pixelWidth_ = std::max(1, pixelWidth);
    pixelHeight_ = std::max(1, pixelHeight);
    mouseScaleX_ = logicalWidth > 0 ? float(pixelWidth_) / float(logicalWidth) : 1.0f;
    mouseScaleY_ = logicalHeight > 0 ? float(pixelHeight_) / float(logicalHeight) : 1.0f;
}

// ---------------------------------------------------------------------------
// Devices and events

bool Input::InitDevices() {
    // SDL counts subsystem starts, so a repeated start would need a second quit; the flag keeps
    // the two paired.
    if (devicesInitialised_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        platform_log::Warning(std::string("gamepads unavailable: ") + SDL_GetError());
        return false;
    }
    devicesInitialised_ = true;
    return true;
}

void Input::ShutdownDevices() {
    // The shared instance is destroyed at program exit, when SDL may already be shut down, so SDL
    // is asked first. Handles are closed before the subsystem quits, and set to null so a second
    // call does not close them again.
    bool sdlUp = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    for (auto& [id, pad] : pads_) {
        if (pad.handle && sdlUp) SDL_GameControllerClose(pad.handle);
        pad.handle = nullptr;
    }
    if (devicesInitialised_ && sdlUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    devicesInitialised_ = false;
}

// SDL counts y down from the top, and positions here count up from the bottom. With scale 2 and a
// height of 1200 pixels, y 100 becomes 1000.
Vec2 Input::FromSdlMouse(float x, float y) const {
    return {x * mouseScaleX_, float(pixelHeight_) - y * mouseScaleY_};
}

// At the limit the oldest event makes room for the newest. The warning key stays in warned_, so it
// is logged once, and its form cannot equal a "kind:name" key from WarnUnknown.
void Input::Push(Event e) {
    if (pending_.size() >= kMaxPendingEvents) {
        pending_.pop_front();
        if (warned_.insert("#overflow").second)
            platform_log::Warning("input: too many events without a frame, dropping the oldest");
    }
    pending_.push_back(std::move(e));
}

void Input::HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats are no new presses. The range check matters because Apply uses the code as an
        // index without testing it.
        if (e.key.repeat || e.key.keysym.scancode <= 0 || e.key.keysym.scancode >= 512) return;
        Push({.kind = EvKind::Key, .code = int(e.key.keysym.scancode), .down = e.type == SDL_KEYDOWN});
        return;
    case SDL_MOUSEMOTION: {
        Vec2 p = FromSdlMouse(float(e.motion.x), float(e.motion.y));
        // The delta comes from SDL's relative motion, not from positions, so it goes on when the
        // pointer is held in place in relative mode. Its y is negated to match the flipped
        // position.
        Push({.kind = EvKind::MouseMove, .x = p.x, .y = p.y, .dx = float(e.motion.xrel) * mouseScaleX_,
              .dy = -float(e.motion.yrel) * mouseScaleY_, .fromTouch = e.motion.which == SDL_TOUCH_MOUSEID});
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = -1;
        // SDL numbers middle before right, while here right is 1 and middle is 2. Unlisted buttons
        // are dropped, which keeps the index into mouse_ valid.
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: b = 0; break;
        case SDL_BUTTON_RIGHT: b = 1; break;
        case SDL_BUTTON_MIDDLE: b = 2; break;
        case SDL_BUTTON_X1: b = 3; break;
        case SDL_BUTTON_X2: b = 4; break;
        default: return;
        }
        Push({.kind = EvKind::MouseButton, .code = b, .down = e.type == SDL_MOUSEBUTTONDOWN,
              .fromTouch = e.button.which == SDL_TOUCH_MOUSEID});
        return;
    }
    case SDL_MOUSEWHEEL: {
        float y = e.wheel.preciseY;
        // SDL reverses the values when the system scrolls the flipped way; negating them gives one
        // meaning on all systems.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        Push({.kind = EvKind::Wheel, .y = y});
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL can also make finger events from the mouse; the mouse has its own touch.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID && config_.mouseAsTouch) return;
        TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        // SDL gives finger positions as fractions from the top left: y 0.25 on a height of 1000
        // pixels becomes 750.
        Push({.kind = EvKind::Finger, .code = int(phase), .x = e.tfinger.x * float(pixelWidth_),
              .y = (1.0f - e.tfinger.y) * float(pixelHeight_), .device = e.tfinger.touchId,
              .finger = e.tfinger.fingerId});
        return;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        if (!SDL_IsGameController(e.cdevice.which)) return;
        // In this event "which" is a device index, but the later events carry an instance id, so
        // pads_ is keyed by the id.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        // SDL counts opens of a controller, so a repeated event must not open it again. count
        // comes first so that the test adds no empty entry.
        if (pads_.count(id) && pads_[id].handle) return;
        SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
        if (!gc) {
            platform_log::Warning(std::string("cannot open gamepad: ") + SDL_GetError());
            return;
        }
        // Opening happens at once and not through the queue, since SDL reports buttons and axes
        // only for opened controllers.
        pads_[id].handle = gc;
        platform_log::Info(std::string("gamepad connected: ") + (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?"));
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // Queued behind the pad's earlier events; Apply closes the handle and drops the entry.
        Push({.kind = EvKind::PadRemoved, .device = e.cdevice.which});
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Apply indexes the pad's arrays unchecked, so codes beyond SDL's range stop here, as for
        // the axes below.
        if (e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return;
        Push({.kind = EvKind::PadButton, .code = int(e.cbutton.button), .down = e.type == SDL_CONTROLLERBUTTONDOWN,
              .device = e.cbutton.which});
        return;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return;
        Push({.kind = EvKind::PadAxis, .code = int(e.caxis.axis), .x = PadAxisFromSdl(e.caxis.axis, e.caxis.value),
              .device = e.caxis.which});
        return;
    case SDL_WINDOWEVENT:
        // After focus is lost the release of a button or finger may never arrive, so Apply ends
        // these itself.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Push({.kind = EvKind::FocusLost});
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        Push({.kind = EvKind::FocusLost});
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Injection

bool Input::InjectKey(std::string_view keyName, bool down) {
    // The name is checked right away so the caller learns of a mistake, but the key itself changes
    // only in BeginFrame.
    int sc = ScancodeFromName(keyName);
    if (sc < 0) {
        platform_log::Warning("input: unknown key name '" + std::string(keyName) + "'");
        return false;
    }
    Push({.kind = EvKind::Key, .code = sc, .down = down, .injected = true});
    return true;
}

void Input::InjectAxis(const std::string& name, float value) {
    // A non-finite value would spoil every comparison in UpdateAxes. It becomes 0, which for Apply
    // means the injected axis is released.
    if (!std::isfinite(value)) value = 0;
    Push({.kind = EvKind::NamedAxis, .x = value, .injected = true, .name = name});
}

// The name need not be configured: Apply stores it, and the button queries fall back to that
// store.
void Input::InjectButton(const std::string& name, bool down) {
    Push({.kind = EvKind::NamedButton, .down = down, .injected = true, .name = name});
}

// The position is used as given, in pixels from the bottom left, without the conversion that SDL
// fingers get.
void Input::InjectTouch(int fingerId, TouchPhase phase, float x, float y) {
    Push({.kind = EvKind::Finger, .code = int(phase), .x = x, .y = y, .finger = fingerId, .injected = true});
}

// The move is queued first, so the press acts at the new place. A button outside the range, such
// as -1, makes it a move only.
void Input::InjectPointer(float x, float y, int button, bool down) {
    Push({.kind = EvKind::MouseMove, .x = x, .y = y, .injected = true});
    if (button >= 0 && button < kMouseButtonCount)
        Push({.kind = EvKind::MouseButton, .code = button, .down = down, .injected = true});
}

bool Input::InjectGamepadButton(std::string_view button, bool down) {
    int b = GamepadButtonFromName(button);
    if (b < 0 || b >= SDL_CONTROLLER_BUTTON_MAX) {
        // Triggers used as buttons have no SDL button code, so they are sent as a fully pulled or
        // released trigger axis, which GamepadButtonHeld reads against its threshold.
        if (b == kGamepadLeftTriggerButton || b == kGamepadRightTriggerButton) {
            Push({.kind = EvKind::PadAxis,
                  .code = b == kGamepadLeftTriggerButton ? int(GamepadAxis::LeftTrigger) : int(GamepadAxis::RightTrigger),
                  .x = down ? 1.0f : 0.0f, .device = kScriptPad, .injected = true});
            return true;
        }
        platform_log::Warning("input: unknown gamepad button '" + std::string(button) + "'");
        return false;
    }
    Push({.kind = EvKind::PadButton, .code = b, .down = down, .device = kScriptPad, .injected = true});
    return true;
}

bool Input::InjectGamepadAxis(std::string_view axis, float value) {
    int a = GamepadAxisFromName(axis);
    // Axes past RightTrigger are refused; UpdatePads writes DpadX and DpadY from the buttons in
    // each frame, so a value set there would not last.
    if (a < 0 || a > int(GamepadAxis::RightTrigger) || !std::isfinite(value)) {
        platform_log::Warning("input: cannot inject gamepad axis '" + std::string(axis) + "'");
        return false;
    }
    float lo = a >= int(GamepadAxis::LeftTrigger) ? 0.0f : -1.0f;
    Push({.kind = EvKind::PadAxis, .code = a, .x = std::clamp(value, lo, 1.0f), .device = kScriptPad,
          .injected = true});
    return true;
}

// Buttons, axes and touches are released through the queue, so the game sees ordinary releases and
// cancels in a coming frame. Looping over the maps while injecting works because Push changes only
// the queue. The script's pad is dropped at once.
void Input::ClearInjected() {
    for (auto& [name, held] : injectedButtons_)
        if (held) InjectButton(name, false);
    for (auto& [name, value] : injectedAxes_) InjectAxis(name, 0);
    for (size_t i = 0; i < touchSources_.size(); ++i)
        if (touchSources_[i].injected)
            InjectTouch(touches_[i].fingerId, TouchPhase::Canceled, touches_[i].position.x, touches_[i].position.y);
    pads_.erase(kScriptPad);
}

// ---------------------------------------------------------------------------
// Frames

std::string Input::Channel(const Event& e) const {
    // Names the control that an event belongs to, for the waiting rule in BeginFrame: key 4 is
    // "k4", SDL finger 3 on device 7 is "f0:7:3". Moves, wheel, axes, removal and focus loss get
    // no channel and are applied at once, as their values add up or the last one counts.
    switch (e.kind) {
    case EvKind::Key: return "k" + std::to_string(e.code);
    case EvKind::MouseButton: return "m" + std::to_string(e.code);
    case EvKind::NamedButton: return "b" + e.name;
    case EvKind::PadButton: return "p" + std::to_string(e.device) + ":" + std::to_string(e.code);
    case EvKind::Finger:
        return "f" + std::to_string(int(e.injected)) + ":" + std::to_string(e.device) + ":" + std::to_string(e.finger);
    default: return {};
    }
}

// For a finger only landing and lifting count as changes, so many moves can be taken in one frame.
bool Input::IsChange(const Event& e) {
    if (e.kind != EvKind::Finger) return true;
    auto phase = TouchPhase(e.code);
    return phase == TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

void Input::BeginFrame(float dt) {
    // Closes a frame left open; otherwise the previous state would be stale and old presses would
    // be reported again.
    if (inFrame_) EndFrame();
    inFrame_ = true;
    ++frame_;
    // Without usable time the key smoothing stands still instead of running backwards or turning
    // into NaN.
    if (!std::isfinite(dt) || dt < 0) dt = 0;

    std::deque<Event> batch;
    // The swap empties pending_, so events held back below go to its front, ahead of any that
    // arrive later.
    batch.swap(pending_);
    std::set<std::string> changed, began, waiting;
    for (Event& e : batch) {
        std::string ch = Channel(e);
        if (!ch.empty()) {
            bool change = IsChange(e);
            // One change per control and frame. For a key pressed and released in one batch, the
            // press is applied and the release waits for the next frame. Once one event of a
            // channel waits, its later ones wait too, or they would overtake it. A finger's move
            // also waits after its landing, so Began is seen for a whole frame.
            bool wait = waiting.count(ch) || (change && changed.count(ch)) ||
                        (e.kind == EvKind::Finger && !change && began.count(ch));
            if (wait) {
                waiting.insert(ch);
                pending_.push_back(std::move(e));
                continue;
            }
            if (change) changed.insert(ch);
            if (e.kind == EvKind::Finger && TouchPhase(e.code) == TouchPhase::Began) began.insert(ch);
        }
        Apply(e);
    }

    // Runs after the events and before UpdateAxes, which reads the d-pad axes computed here.
    UpdatePads();
    UpdateMouseTouch();
    UpdateButtons();
    UpdateAxes(dt);
}

void Input::EndFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    // Ended and canceled touches stay listed for the rest of their frame and go here. The others
    // close the gaps in both arrays at the same index, which FindTouch relies on, and are
    // Stationary until something moves them.
    size_t out = 0;
    for (size_t i = 0; i < touches_.size(); ++i) {
        if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) continue;
        touches_[out] = touches_[i];
        touches_[out].phase = TouchPhase::Stationary;
        touches_[out].deltaPosition = {0, 0};
        touchSources_[out] = touchSources_[i];
        ++out;
    }
    touches_.resize(out);
    touchSources_.resize(out);
    // Motion and wheel are sums over one frame, so they start again from zero.
    mouseDelta_ = {0, 0};
    wheel_ = 0;
    // From here the Down and Up queries report nothing until the next BeginFrame brings a change.
    prevKeys_ = keys_;
    prevMouse_ = mouse_;
    prevInjectedButtons_ = injectedButtons_;
    for (ButtonState& b : buttonStates_) b.prev = b.held;
}

void Input::Apply(const Event& e) {
    switch (e.kind) {
    case EvKind::Key: keys_[size_t(e.code)] = e.down; break;
    case EvKind::MouseButton:
        mouse_[size_t(e.code)] = e.down;
        // SDL also makes a left press from a touch. The mark keeps that finger from becoming a
        // second touch in UpdateMouseTouch and from counting as a mouse click in UpdateButtons.
        if (e.code == 0) mouseLeftFromTouch_ = e.down && e.fromTouch;
        break;
    case EvKind::MouseMove: {
        Vec2 p{e.x, e.y};
        // An injected pointer has no relative motion, so its delta is the jump from the last
        // position.
        mouseDelta_ += e.injected ? p - mousePos_ : Vec2{e.dx, e.dy};
        mousePos_ = p;
        break;
    }
    case EvKind::Wheel: wheel_ += e.y; break;
    case EvKind::Finger: ApplyFinger(e); break;
    case EvKind::NamedButton: injectedButtons_[e.name] = e.down; break;
    case EvKind::NamedAxis:
        // Zero removes the entry, so an unconfigured axis is known only while a value is injected.
        if (e.x == 0) injectedAxes_.erase(e.name);
        else injectedAxes_[e.name] = e.x;
        break;
    // Indexing creates a missing entry, which is how the script's pad comes to exist without a
    // handle.
    case EvKind::PadButton: pads_[e.device].buttons[size_t(e.code)] = e.down; break;
    case EvKind::PadAxis: pads_[e.device].axes[size_t(e.code)] = e.x; break;
    case EvKind::PadRemoved: {
        auto it = pads_.find(e.device);
        if (it != pads_.end()) {
            if (it->second.handle && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(it->second.handle);
            pads_.erase(it);
            platform_log::Info("gamepad disconnected");
        }
        break;
    }
    case EvKind::FocusLost:
        // Touches end as Canceled, not Ended, so a game can tell them from a real lift. Keys and
        // pads keep their state.
        CancelAllTouches();
        mouse_.fill(false);
        mouseLeftFromTouch_ = false;
        break;
    }
}

// Gives the smallest free number: with 0 and 2 in use it returns 1. A finished touch keeps its
// number until EndFrame removes it.
int Input::AllocateFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == id; });
        if (!used) return id;
    }
}

// Two sources are equal when neither sorts before the other. The pointer leads into touches_, so
// it must not be used after a touch is added or removed.
Touch* Input::FindTouch(const TouchSource& src) {
    for (size_t i = 0; i < touchSources_.size(); ++i)
        if (!(touchSources_[i] < src) && !(src < touchSources_[i])) return &touches_[i];
    return nullptr;
}

void Input::ApplyFinger(const Event& e) {
    TouchSource src{e.injected, e.device, e.finger};
    auto phase = TouchPhase(e.code);
    Touch* t = FindTouch(src);
    Vec2 p{e.x, e.y};
    // A touch canceled by focus loss is still listed in this frame. A landing after it opens a new
    // entry, and other phases are ignored.
    bool finished = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);

    if (phase == TouchPhase::Began) {
        if (t && !finished) {
            // A second landing of a finger that is down: treat it as a move.
            t->deltaPosition += p - t->position;
            t->position = p;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return;
        }
        // A script names its touches itself, so its number is kept and refused if any listed touch
        // has it. SDL's finger ids can be any large value, so those get a small number instead.
        int id = e.injected ? int(e.finger) : AllocateFingerId();
        if (e.injected && std::any_of(touches_.begin(), touches_.end(), [&](const Touch& o) { return o.fingerId == id; })) {
            platform_log::Warning("input: touch " + std::to_string(id) + " is already in use");
            return;
        }
        touches_.push_back(Touch{id, p, {0, 0}, TouchPhase::Began});
        touchSources_.push_back(src);
        return;
    }
    // Happens for a finger still on the glass after its touch was canceled; its further events are
    // dropped quietly, and only a script is told.
    if (!t || finished) {
        if (e.injected)
            platform_log::Warning("input: touch " + std::to_string(e.finger) + " " + TouchPhaseName(phase) +
                                  " without Began, ignored");
        return;
    }
    switch (phase) {
    case TouchPhase::Moved:
        if (p != t->position) {
            // Moves within a frame add up: x from 10 to 14 and on to 20 gives a delta of 10.
            t->deltaPosition += p - t->position;
            t->position = p;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
    case TouchPhase::Stationary: break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        // The last stretch before the lift still counts as movement.
        t->deltaPosition += p - t->position;
        t->position = p;
        t->phase = phase;
        break;
    case TouchPhase::Began: break;
    }
}

void Input::CancelAllTouches() {
    // A touch that has already ended normally keeps that result.
    for (Touch& t : touches_)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
    // Makes UpdateMouseTouch let go of its touch, which would otherwise have its phase overwritten
    // there.
    mouseTouchActive_ = false;
}

void Input::UpdateMouseTouch() {
    TouchSource src{false, kMouseTouchDevice, 0};
    Touch* t = mouseTouchActive_ ? FindTouch(src) : nullptr;
    // The touch can be gone from the list while the flag is still set; clearing it here means t is
    // never null further down.
    if (mouseTouchActive_ && !t) mouseTouchActive_ = false;
    bool held = mouse_[0] && !mouseLeftFromTouch_ && config_.mouseAsTouch;

    if (!mouseTouchActive_) {
        // A canceled mouse touch may still be listed; the new one then starts a frame later, so
        // the same source never has two.
        if (held && !FindTouch(src)) {
            touches_.push_back(Touch{AllocateFingerId(), mousePos_, {0, 0}, TouchPhase::Began});
            touchSources_.push_back(src);
            mouseTouchActive_ = true;
            mouseTouchLast_ = mousePos_;
        }
        return;
    }
    // Measured from the touch's own last position and not from mouseDelta_, so delta and position
    // agree even when SDL's relative motion differs.
    t->deltaPosition = mousePos_ - mouseTouchLast_;
    t->position = mousePos_;
    mouseTouchLast_ = mousePos_;
    if (!held) {
        // Switching mouseAsTouch off during a press cancels the touch, as the user has not let go.
        t->phase = config_.mouseAsTouch ? TouchPhase::Ended : TouchPhase::Canceled;
        mouseTouchActive_ = false;
    } else if (t->deltaPosition != Vec2{0, 0}) {
        t->phase = TouchPhase::Moved;
    }
}

void Input::UpdatePads() {
    for (auto& entry : pads_) {
        auto& pad = entry.second;
        // Turns each button into 1 or 0, so opposite directions held together give 0.
        auto b = [&](int button) { return pad.buttons[size_t(button)] ? 1.0f : 0.0f; };
        pad.axes[size_t(GamepadAxis::DpadX)] = b(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - b(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        pad.axes[size_t(GamepadAxis::DpadY)] = b(SDL_CONTROLLER_BUTTON_DPAD_UP) - b(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
}

bool Input::PadHeld(int button) const { return GamepadButtonHeld(button); }

bool Input::GamepadButtonHeld(int button) const {
    if (button < 0 || button >= kGamepadButtonCount) return false;
    for (const auto& [id, pad] : pads_) {
        // A trigger counts as a button once it is pulled past half way. One pad is enough, as all
        // connected pads act as one.
        if (button == kGamepadLeftTriggerButton) {
            if (pad.axes[size_t(GamepadAxis::LeftTrigger)] > 0.5f) return true;
        } else if (button == kGamepadRightTriggerButton) {
            if (pad.axes[size_t(GamepadAxis::RightTrigger)] > 0.5f) return true;
        } else if (pad.buttons[size_t(button)]) {
            return true;
        }
    }
    return false;
}

float Input::GamepadAxisValue(GamepadAxis axis) const {
    float v = 0;
    // The strongest deflection wins, so an idle pad does not weaken the one in use.
    for (const auto& [id, pad] : pads_) v = Strongest(v, pad.axes[size_t(axis)]);
    return v;
}

// Ids only count up, so an old id cannot remove a newer claim.
int Input::AddMousePressClaim(MousePressClaim claim) {
    claims_.emplace_back(nextClaim_, std::move(claim));
    return nextClaim_++;
}

void Input::RemoveMousePressClaim(int id) {
    std::erase_if(claims_, [&](const auto& c) { return c.first == id; });
}

void Input::UpdateButtons() {
    if (!mouse_[0]) {
        // Claims are asked once, in the frame the left button goes down, and the answer holds
        // until release. A press taken by a claim thus stays hidden from named buttons even if the
        // pointer is dragged away.
        leftClaimed_ = false;
    } else if (!prevMouse_[0]) {
        leftClaimed_ = false;
        for (const auto& [id, claim] : std::vector(claims_)) // a claim may add or remove claims
            if (claim && claim(mousePos_)) {
                leftClaimed_ = true;
                // The first claim that takes the press wins, and those after it are not asked.
                break;
            }
    }
    for (size_t i = 0; i < config_.buttons.size(); ++i) {
        const ButtonDef& def = config_.buttons[i];
        bool held = std::any_of(def.keys.begin(), def.keys.end(), [&](int k) { return keys_[size_t(k)]; }) ||
                    std::any_of(def.mouseButtons.begin(), def.mouseButtons.end(),
                                [&](int m) { return mouse_[size_t(m)] && !(m == 0 && (leftClaimed_ || mouseLeftFromTouch_)); }) ||
                    std::any_of(def.gamepadButtons.begin(), def.gamepadButtons.end(),
                                [&](int b) { return PadHeld(b); });
        auto inj = injectedButtons_.find(def.name);
        // Injection can only add a press: an injected release does not override a key that is
        // really down.
        if (inj != injectedButtons_.end() && inj->second) held = true;
        buttonStates_[i].held = held;
    }
}

void Input::UpdateAxes(float dt) {
    for (size_t i = 0; i < axisDefs_.size(); ++i) {
        const AxisDef& def = axisDefs_[i];
        AxisState& st = axisStates_[i];
        auto anyKey = [&](const std::vector<int>& keys) {
            return std::any_of(keys.begin(), keys.end(), [&](int k) { return keys_[size_t(k)]; });
        };
        auto anyPad = [&](const std::vector<int>& buttons) {
            return std::any_of(buttons.begin(), buttons.end(), [&](int b) { return PadHeld(b); });
        };
        float target = 0;
        // Both directions held at once cancel out to 0.
        if (anyKey(def.positive) || anyPad(def.gamepadPositive)) target += 1;
        if (anyKey(def.negative) || anyPad(def.gamepadNegative)) target -= 1;

        float s = st.smoothed;
        if (def.sensitivity <= 0) {
            s = target;
        } else if (target != 0) {
            // With snap, a change of direction starts from 0 instead of first winding down the old
            // side.
            if (def.snap && s != 0 && (s > 0) != (target > 0)) s = 0;
            // With sensitivity 3 and a frame of 0.1 s, a pressed key takes the value from 0 to
            // 0.3, then 0.6, and it stops at 1.
            s = MoveToward(s, target, def.sensitivity * dt);
        } else {
            // After release gravity leads back to 0 at its own rate; without gravity the value
            // drops at once.
            s = def.gravity > 0 ? MoveToward(s, 0, def.gravity * dt) : 0;
        }
        st.smoothed = s;

        float analog = 0;
        if (def.gamepadAxis >= 0) {
            float v = GamepadAxisValue(GamepadAxis(def.gamepadAxis));
            // The dead zone applies to sticks and triggers only; d-pad axes are already -1, 0 or
            // 1.
            if (def.gamepadAxis < int(GamepadAxis::DpadX)) {
                float mag = std::fabs(v);
                // The rest of the range is stretched so the value starts from 0 at the edge: with
                // a dead zone of 0.2, 0.6 becomes 0.4 / 0.8 = 0.5. A dead zone of 1 always takes
                // the first branch, so nothing is divided by zero.
                v = mag <= def.deadZone ? 0.0f : std::copysign((mag - def.deadZone) / (1.0f - def.deadZone), v);
            }
            if (def.gamepadInvert) v = -v;
            analog = v * def.gamepadScale;
        }
        switch (def.mouse) {
        // Mouse motion is already an amount per frame, so it is not multiplied by dt or limited to
        // 1.
        case MouseAxis::X: analog = Strongest(analog, mouseDelta_.x * def.mouseScale); break;
        case MouseAxis::Y: analog = Strongest(analog, mouseDelta_.y * def.mouseScale); break;
        case MouseAxis::Wheel: analog = Strongest(analog, wheel_ * def.mouseScale); break;
        case MouseAxis::None: break;
        }
        float injected = 0;
        if (auto it = injectedAxes_.find(def.name); it != injectedAxes_.end()) injected = it->second;

        // Value and raw differ only in the key part, smoothed or immediate; analog and injected
        // input is the same in both.
        st.value = Strongest(Strongest(s, analog), injected);
        st.raw = Strongest(Strongest(target, analog), injected);
    }
}

// ---------------------------------------------------------------------------
// Queries

void Input::WarnUnknown(const std::string& kind, const std::string& name) const {
    // Each kind and name is reported once, so a query made every frame does not flood the log.
    if (warned_.insert(kind + ":" + name).second)
        platform_log::Warning("input: " + kind + " '" + name + "' is not set up");
}

bool Input::GetKey(int sc) const { return sc > 0 && sc < 512 && keys_[size_t(sc)]; }
// True only in the frame of the change, since EndFrame then makes both sets equal.
bool Input::GetKeyDown(int sc) const { return sc > 0 && sc < 512 && keys_[size_t(sc)] && !prevKeys_[size_t(sc)]; }
bool Input::GetKeyUp(int sc) const { return sc > 0 && sc < 512 && !keys_[size_t(sc)] && prevKeys_[size_t(sc)]; }

// An unknown name yields a negative code, which the integer overloads answer with false.
static int KeyOrWarn(std::string_view name, const std::function<void(const std::string&)>& warn) {
    int sc = ScancodeFromName(name);
    if (sc < 0) warn(std::string(name));
    return sc;
}

bool Input::GetKey(std::string_view name) const {
    return GetKey(KeyOrWarn(name, [this](const std::string& n) { WarnUnknown("key", n); }));
}
bool Input::GetKeyDown(std::string_view name) const {
    return GetKeyDown(KeyOrWarn(name, [this](const std::string& n) { WarnUnknown("key", n); }));
}
bool Input::GetKeyUp(std::string_view name) const {
    return GetKeyUp(KeyOrWarn(name, [this](const std::string& n) { WarnUnknown("key", n); }));
}
bool Input::anyKey() const { return keys_.any(); }
// Keeps the keys that are down now and were not in the previous frame.
bool Input::anyKeyDown() const { return (keys_ & ~prevKeys_).any(); }

bool Input::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtonCount && mouse_[size_t(b)]; }
bool Input::GetMouseButtonDown(int b) const {
    return b >= 0 && b < kMouseButtonCount && mouse_[size_t(b)] && !prevMouse_[size_t(b)];
}
bool Input::GetMouseButtonUp(int b) const {
    return b >= 0 && b < kMouseButtonCount && !mouse_[size_t(b)] && prevMouse_[size_t(b)];
}

float Input::GetAxis(const std::string& name) const {
    // A configured axis already includes injected input from UpdateAxes. The direct lookup below
    // serves names known only from injection.
    if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return axisStates_[it->second].value * AxisScale(name);
    if (auto it = injectedAxes_.find(name); it != injectedAxes_.end()) return it->second * AxisScale(name);
    WarnUnknown("axis", name);
    return 0;
}

float Input::GetAxisRaw(const std::string& name) const {
    // Raw skips the smoothing but not the scale.
    if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return axisStates_[it->second].raw * AxisScale(name);
    if (auto it = injectedAxes_.find(name); it != injectedAxes_.end()) return it->second * AxisScale(name);
    WarnUnknown("axis", name);
    return 0;
}

void Input::SetAxisScale(const std::string& name, float scale) {
    // A scale of 1 is stored as no entry, so the map stays empty in the usual case and AxisScale
    // returns early.
    if (!std::isfinite(scale)) scale = 1;
    if (scale == 1) axisScales_.erase(name);
    else axisScales_[name] = scale;
}

float Input::AxisScale(const std::string& name) const {
    if (axisScales_.empty()) return 1;
    auto it = axisScales_.find(name);
    return it == axisScales_.end() ? 1.0f : it->second;
}

bool Input::HasAxis(const std::string& name) const { return axisIndex_.count(name) || injectedAxes_.count(name); }

bool Input::HasButton(const std::string& name) const {
    // An injected button stays known after its release, as Apply keeps the name with false.
    return buttonIndex_.count(name) || injectedButtons_.count(name);
}

bool Input::GetButton(const std::string& name) const {
    if (auto it = buttonIndex_.find(name); it != buttonIndex_.end()) return buttonStates_[it->second].held;
    if (auto it = injectedButtons_.find(name); it != injectedButtons_.end()) return it->second;
    WarnUnknown("button", name);
    return false;
}

bool Input::GetButtonDown(const std::string& name) const {
    if (auto it = buttonIndex_.find(name); it != buttonIndex_.end())
        return buttonStates_[it->second].held && !buttonStates_[it->second].prev;
    if (auto it = injectedButtons_.find(name); it != injectedButtons_.end()) {
        // A name missing from the previous frame counts as up, so the very first injected press is
        // reported.
        auto prev = prevInjectedButtons_.find(name);
        return it->second && (prev == prevInjectedButtons_.end() || !prev->second);
    }
    WarnUnknown("button", name);
    return false;
}

bool Input::GetButtonUp(const std::string& name) const {
    if (auto it = buttonIndex_.find(name); it != buttonIndex_.end())
        return !buttonStates_[it->second].held && buttonStates_[it->second].prev;
    if (auto it = injectedButtons_.find(name); it != injectedButtons_.end()) {
        auto prev = prevInjectedButtons_.find(name);
        return !it->second && prev != prevInjectedButtons_.end() && prev->second;
    }
    WarnUnknown("button", name);
    return false;
}

Touch Input::GetTouch(int i) const {
    // An index out of range gives a default Touch. Indices shift when EndFrame removes touches, so
    // follow a touch across frames by its fingerId.
    if (i < 0 || i >= int(touches_.size())) return Touch{};
    return touches_[size_t(i)];
}

} // namespace ic
