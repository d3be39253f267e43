// The engine subsystem of input: loads the input configuration, opens the
// frame of Input::Get() before every engine frame and closes it at the end,
// and registers the input-script actions:
//   "key_down" / "key_up": "space"                  key name
//   "axis": {"Horizontal": 0.5, ...}                held until changed
//   "button_down" / "button_up": "Jump"             named button
//   "touch": {"id": 0, "phase": "Began", "x": 100, "y": 200}
//   "pointer": {"x": 100, "y": 200, "button": 0, "down": true}  button and down optional
// Positions are touch coordinates (pixels, origin bottom-left).
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <string>

namespace ic {

struct InputSystemDesc {
    std::string configPath = "input.json"; // relative to assets/; empty = built-in axes only
    bool gamepads = true;                  // start SDL's game-controller support
};

class InputSubsystem final : public Subsystem {
  public:
    explicit InputSubsystem(Engine& engine);
    // Loads the configuration and starts the devices. False with a message
    // (file and JSON path) when the configuration is broken.
    bool Init(const InputSystemDesc& desc, std::string& error);
    const char* name() const override { return "input"; }
    void BeginFrame() override;
    void EndFrame() override;
    void Shutdown() override;
    // "input": touches, held keys and buttons of this frame.
    void Dump(Json& out) override;

    // The script actions, registered with the engine by the constructor.
    static void RegisterScriptActions(Engine& engine, Input& input);

  private:
    Engine& engine_;
};

} // namespace ic
