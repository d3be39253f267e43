/*
 * Flips the debug views on key presses and draws the collider lines over the finished picture.
 * BeginFrame reads the keys and BeginGUI projects the world-space lines through the main camera,
 * collecting them anew for each drawn frame.
 */
#include "app/debug_view.h"

#ifdef IC_HAVE_INPUT
#include "engine/input/input.h"
#endif
#if defined(IC_HAVE_RENDER) && defined(IC_HAVE_PHYSICS)
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/render_subsystem.h"
#endif
#if defined(IC_HAVE_RENDER) && defined(IC_HAVE_NAVIGATION)
#include "engine/navigation/navigation_subsystem.h"
#endif

namespace ic::app {

void DebugView::BeginFrame() {
#ifdef IC_HAVE_INPUT
    if (Input::Get().GetKeyDown("f3")) showColliders = !showColliders;
#ifdef IC_HAVE_RENDER
    if (Input::Get().GetKeyDown("f4"))
        if (auto* r = RenderSubsystem::TryGet()) r->showStats = !r->showStats;
#endif
#endif
}

void DebugView::BeginGUI() {
#if defined(IC_HAVE_RENDER) && defined(IC_HAVE_PHYSICS)
    if (!showColliders) return;
    PhysicsSubsystem* physics = PhysicsSubsystem::TryGet();
    Camera* cam = Camera::main();
    // Both can be absent, for instance in a scene without a main camera.
    if (!physics || !cam) return;
    std::vector<DebugLine> lines;
    physics->DebugLines(lines);
#ifdef IC_HAVE_NAVIGATION
    if (NavigationSubsystem* nav = NavigationSubsystem::TryGet()) nav->DebugLines(lines);
#endif
    const float h = float(cam->pixelHeight());
    for (const DebugLine& l : lines) {
        // Screen points have their origin bottom-left and z = distance in front.
        Vec3 a = cam->WorldToScreenPoint(l.from), b = cam->WorldToScreenPoint(l.to);
        // A line with either end at or behind the near limit is dropped whole, not clipped.
        if (a.z <= 0.05f || b.z <= 0.05f) continue;
        // Flips y for top-left drawing: on a 720 pixel high view, 100 becomes 620.
        Draw2D::Line({a.x, h - a.y}, {b.x, h - b.y}, l.color, 1.5f);
    }
#endif
}

} // namespace ic::app
