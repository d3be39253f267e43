// Debug views of the running game, behind keys:
//   F3  collider wireframes (and the navigation mesh, when there is one)
//   F4  the renderer's statistics overlay (frame time, draw calls, objects)
#pragma once

#include "engine/core/engine.h"

namespace ic::app {

class DebugView final : public Subsystem {
  public:
    const char* name() const override { return "debug view"; }
    void BeginFrame() override;
    // Draws inside the GUI frame, so it sits after the render subsystem.
    void BeginGUI() override;

    bool showColliders = false;
};

} // namespace ic::app
