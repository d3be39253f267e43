// Emissive surfaces in the scene's lighting.
//
// A renderer registered with an emissive colour sheds that colour on what is
// near it: when the environment lighting is refreshed (UpdateEnvironment), each
// registered renderer that is drawn becomes a soft light at the centre of its
// bounds, reaching a few metres past its size, with no shadows. The render
// subsystem adds these lights every frame with the scene's point lights (the
// nearest eight to the camera are lit). They stay where the refresh found them,
// as light probes would, until the next refresh; a renderer that is destroyed
// sheds nothing, and one that is not drawn (hidden, culled) sheds nothing while
// it is not. Everything is dropped when the scene unloads.
#pragma once

#include "engine/core/object.h"
#include "engine/render/render_server.h"

#include <vector>

namespace ic {

class Renderer;

namespace GlobalIllumination {

// Registers (or replaces) the emissive colour of a renderer. Black removes it.
void SetRendererEmissive(Renderer& renderer, Color color);
// The colour registered for a renderer (black when none).
Color RendererEmissive(const Renderer& renderer);
// Rebuilds the lights the registered emissive renderers shed, drawn or not.
void UpdateEnvironment();
// The lights found by the last refresh whose renderers are still drawn.
std::vector<PointLight> EmissiveLights();
// How many renderers are registered.
size_t RegisteredCount();
// Forgets every renderer and light (scene unload).
void Clear();

// Size of the light around an emissive renderer: metres past its largest half
// extent, and the most it reaches.
inline constexpr float kReachPastSize = 4.0f;
inline constexpr float kMaxRange = 16.0f;

} // namespace GlobalIllumination
} // namespace ic
