// MinimapCanvas: the corner minimap. A top-down camera (mapCamera, drawing
// into its own viewport rectangle in a screen corner) hovers `height` metres
// above the followed transform, north up or turning with it; in the GUI pass
// the canvas frames that rectangle and marks the followed body (an arrow
// along its heading) and every active object tagged with one of `enemyTags`
// inside the map (dots).
//
// The followed transform can be read and set at any time (Target /
// SetTarget); the map jumps to the new one at once. The camera height is the
// package's own stored key "MiniMapHeight" (ZoomIn / ZoomOut change and store
// it, clamped to minHeight..maxHeight); the orthographic size follows it.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/camera.h"

#include <string>
#include <vector>

namespace minimap {

class MinimapCanvas final : public ic::Behaviour {
  public:
    ic::Ref<ic::Transform> target;      // the followed transform
    ic::Ref<ic::Camera> mapCamera;      // the top-down camera (its rect is the map's corner)
    float height = 60;                  // metres above the target (the stored value wins)
    float minHeight = 25, maxHeight = 160; // metres
    float zoomStep = 15;                // metres per ZoomIn / ZoomOut
    float viewPerHeight = 0.5f;         // orthographic half size per metre of height
    bool rotateWithTarget = false;      // false: north (+Z) up
    std::vector<std::string> enemyTags{"Enemy", "Jet"};
    ic::Color frameColor{0.05f, 0.06f, 0.08f, 0.85f};
    ic::Color playerColor{0.25f, 0.85f, 1.0f, 1};
    ic::Color enemyColor{0.95f, 0.2f, 0.15f, 1};
    float markerSize = 7;               // pixels
    int shownEnemies = 0;               // enemies inside the map in the last GUI pass
    bool drawn = false;                 // the frame and markers were drawn in the last GUI pass

    ic::Transform* Target() const { return target.get(); }
    void SetTarget(ic::Transform* t);

    void Start() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnDisable() override { drawn = false; }

    void ZoomIn();
    void ZoomOut();

    // While suspended (a dialog covers the game) no minimap draws its frame and
    // markers; the map image itself is part of the 3D image under every canvas.
    static void SetSuspended(bool suspended) { suspended_ = suspended; }
    static bool Suspended() { return suspended_; }

    static constexpr const char* kHeightKey = "MiniMapHeight";
    static void Register();

  private:
    static inline bool suspended_ = false;
    void SetHeight(float h, bool store);
    void PlaceCamera();
};

} // namespace minimap

namespace minimap {
// Registers the minimap package's components.
void RegisterMinimapTypes();
} // namespace minimap
