// UISubsystem: lays out every shown canvas, routes pointer and touch input to
// the UI, and draws the canvases over the 3D image. Works the same without a
// renderer or window (layout and routing run; drawing is skipped).
//
// Frame (see engine/core/object.h for the whole order):
//   BeginFrame  layout, then presses/releases of this frame's touches and mouse
//               button (clicks run their bindings here, before Update)
//   BeginGUI    layout again (Update may have changed texts, fills, visibility)
//               and drawing, when a GUI frame is open (Draw2D::inFrame())
// Add it after the subsystem that starts the input frame (Input::BeginFrame) and
// after the render subsystem that opens the GUI frame, so that the retained UI
// sees this frame's input and draws under the OnGUI pass.
//
// Input: touches of the input module are pointers; the left mouse button is one
// more pointer unless the module turns it into a touch (mouseAsTouch). The mouse
// position gives the hover state. Each control takes at most one click per frame.
//
// Screen: the render subsystem's screen in pixels (its window's drawable, or its
// headless size) when one runs; otherwise the headless size set here, 1280x720
// by default.
// Screen coordinates here are pixels with the origin at the bottom-left, y up,
// the input module's touch coordinates.
//
// Automation: registers the input-script action "click": "object path or name".
// It clicks that object's button or toggle as a player would at its centre:
// when the control is hidden, not interactable, covered or off screen nothing
// happens except a log line "click ignored: ..."; an unknown object or one
// without a button or toggle is an error.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

#include <map>
#include <unordered_map>
#include <string>
#include <unordered_set>
#include <vector>

namespace ic {
class Input;
} // namespace ic

namespace ic::ui {

class UISubsystem final : public Subsystem {
  public:
    // `input` may be null: pointers then come only through the Pointer* calls.
    // With an input module, a left-button press on a UI element is that element's
    // (Input::AddMousePressClaim): it does not also press the buttons bound to it.
    explicit UISubsystem(Engine& engine, Input* input = nullptr);
    ~UISubsystem() override;
    const char* name() const override { return "ui"; }

    void BeginFrame() override;
    void BeginGUI() override;
    void EndFrame() override;
    void SceneUnloading() override;

    // ---- screen
    void SetHeadlessScreenSize(int width, int height);
    int screenWidth() const;
    int screenHeight() const;

    // ---- layout
    // Lays out every shown canvas now (also done each frame).
    void UpdateLayout();
    // The object's rectangle on the screen in pixels (origin bottom-left) from
    // the last layout; false when it is not shown on a canvas.
    bool ScreenRectOf(const GameObject& obj, Rect& out);
    // Pixels per canvas unit of the canvas that shows `obj`; 0 when not shown.
    float ScaleOf(const GameObject& obj);

    // ---- hit testing (screen pixels, origin bottom-left)
    struct Hit {
        GameObject* object = nullptr;     // top-most raycast target under the point
        Selectable* selectable = nullptr; // the control it belongs to (may be non-interactable)
    };
    Hit HitTest(Vec2 screenPos);
    // True when a UI element covers the point (game touch zones use this).
    bool IsPointerOverUI(Vec2 screenPos) { return HitTest(screenPos).object != nullptr; }

    // ---- pointers (what the input routing calls; tools and tests may call them too)
    void PointerDown(int pointerId, Vec2 screenPos);
    void PointerMove(int pointerId, Vec2 screenPos);
    void PointerUp(int pointerId, Vec2 screenPos);
    void PointerCancel(int pointerId);
    // Mouse position for hover colours; a negative x clears it.
    void SetHoverPosition(Vec2 screenPos) { hover_ = screenPos; }

    // ---- clicks as a player would make them
    enum class ClickResult { Clicked, Hidden, NotInteractable, Covered, OffScreen };
    // Clicks at the control's centre. `why` gets the reason when nothing happened.
    ClickResult Click(Selectable& control, std::string* why = nullptr);

  private:
    struct Node {
        GameObject* object = nullptr;
        ObjectId id;          // to tell a freed object (DestroyImmediate in a handler)
        Rect screen;          // pixels, origin bottom-left
        int canvas = 0;       // index into canvases_
        int parent = -1;      // node index, -1 for a canvas root
        // Read from the components at layout time:
        Selectable* selectable = nullptr; // the first enabled control on the object
        bool raycast = false;             // an enabled control or raycast-target graphic
        bool draws = false;               // has anything to draw
    };
    struct CanvasEntry {
        Canvas* canvas = nullptr;
        float scale = 1;
    };
    struct Affine {
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
        Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    };
    struct Pointer {
        Ref<Selectable> pressed;
        Vec2 position{0, 0};
        bool dragging = false; // a slider follows it
    };

    void Visit(GameObject& obj, const Rect& parentLocal, const Affine& parentMap, int canvas, int parent);
    void EnsureLayout();
    void RouteInput();
    void Activate(Selectable& s);
    void DragSlider(Slider& s, Vec2 screenPos);
    void UpdateStates();
    void Draw();
    void DrawNode(const Node& n, float screenHeight, const std::unordered_map<const Image*, Color>& tints);
    const Node* FindNode(const GameObject& obj) const;
    GameObject* Live(const Node& n) const;
    Vec2 ScreenTurn(const Node& n) const;
    // `turn`: the element's rotation on screen as (cosine, sine), about the rectangle's centre.
    void DrawImage(const Image& img, const Rect& r, Color tint, float screenHeight, Vec2 turn = {1, 0});
    bool ClickAction(const Json& value, std::string& error);

    Engine& engine_;
    Input* input_ = nullptr;
    int pressClaim_ = 0; // id of the claim on the input module's left-button presses
    int headlessW_ = 1280, headlessH_ = 720;
    std::vector<CanvasEntry> canvases_;
    std::vector<Node> nodes_; // draw order
    bool layoutDirty_ = true;
    std::map<int, Pointer> pointers_;
    std::unordered_set<uint64_t> clickedThisFrame_;
    Vec2 hover_{-1, -1};
    std::unordered_set<std::string> failedTextures_; // logged once, then drawn untextured
    struct {
        const TypeInfo *rect = nullptr, *canvas = nullptr, *image = nullptr, *text = nullptr, *button = nullptr,
                       *slider = nullptr, *toggle = nullptr;
    } types_;
};

// Registers the UI component types, their enums and the image loader.
void RegisterUITypes();

} // namespace ic::ui
