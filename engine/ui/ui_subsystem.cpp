/*
 * Flattens the shown canvases into a list of nodes and uses that list for hit tests, pointer
 * input, control states and drawing. Visit stores parents before children and canvases in sorting
 * order; hit tests walk the list backwards, so what is drawn last is hit first. Nodes keep raw
 * pointers, so Live must confirm an object before it is used. Whatever may change the scene sets
 * layoutDirty_, and EnsureLayout rebuilds the list on the next query, which makes earlier Node
 * pointers invalid.
 */
#include "engine/ui/ui_subsystem.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_subsystem.h"

#include <algorithm>

namespace ic::ui {

namespace {

constexpr int kMousePointer = -1; // touches use their finger ids (0 and up)

uint64_t Key(const Object& o) { return uint64_t(o.id().index) << 32 | o.id().gen; }

// Sibling indexes from the root down to the object. Compared as lists they give hierarchy order,
// and a parent comes before its children: {0, 2} < {0, 2, 1} < {1}.
std::vector<size_t> HierarchyKey(const Transform& t) {
    std::vector<size_t> key;
    for (const Transform* p = &t; p; p = p->parent()) key.push_back(p->GetSiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

UISubsystem::UISubsystem(Engine& engine, Input* input) : engine_(engine), input_(input) {
    engine.RegisterScriptAction("click", [this](const Json& v, std::string& error) { return ClickAction(v, error); });
    if (input_) pressClaim_ = input_->AddMousePressClaim([this](Vec2 p) { return IsPointerOverUI(p); });
}

UISubsystem::~UISubsystem() {
    // The claim's callback holds this, so it has to be removed before the subsystem is gone.
    if (input_) input_->RemoveMousePressClaim(pressClaim_);
}

// ---------------------------------------------------------------------------
// Screen

void UISubsystem::SetHeadlessScreenSize(int width, int height) {
    // At least 1 pixel, so that the layout does not work with an empty or negative screen.
    headlessW_ = std::max(width, 1);
    headlessH_ = std::max(height, 1);
    layoutDirty_ = true;
}

int UISubsystem::screenWidth() const {
    // A running renderer decides the size; the headless size counts only without one.
    if (RenderSubsystem* r = RenderSubsystem::TryGet()) return std::max(r->screenWidth(), 1);
    return headlessW_;
}

int UISubsystem::screenHeight() const {
    if (RenderSubsystem* r = RenderSubsystem::TryGet()) return std::max(r->screenHeight(), 1);
    return headlessH_;
}

// ---------------------------------------------------------------------------
// Frame hooks

void UISubsystem::BeginFrame() {
    // The order matters: clearing the set lets each control be activated again, input is tested
    // against a fresh layout, and the states come last so that they reflect the pointers as input
    // left them.
    clickedThisFrame_.clear();
    UpdateLayout();
    RouteInput();
    UpdateStates();
}

void UISubsystem::BeginGUI() {
    if (!Draw2D::inFrame()) return;
    // Laid out again because input handlers and other code may have changed the scene since
    // BeginFrame. The states follow, since Draw reads the control colours.
    UpdateLayout();
    UpdateStates();
    Draw();
}

void UISubsystem::EndFrame() {
    // Objects may have been freed at the end of the frame.
    layoutDirty_ = true;
}

void UISubsystem::SceneUnloading() {
    // Pointers, nodes and canvases refer to objects of the scene that is going away. A finger
    // still down is forgotten too, so its later move or release does nothing.
    pointers_.clear();
    nodes_.clear();
    canvases_.clear();
    layoutDirty_ = true;
}

// ---------------------------------------------------------------------------
// Layout

void UISubsystem::UpdateLayout() {
    nodes_.clear();
    canvases_.clear();
    layoutDirty_ = false;
    // Components are told apart by their registered type (cheaper than casts).
    // A name taken over by another class would leave a stale entry: check it.
    auto find = [](std::type_index t) {
        const TypeInfo* info = Registry::Get().Find(t);
        return info && info->type == t ? info : nullptr;
    };
    types_.rect = find(typeid(UIRect));
    types_.canvas = find(typeid(Canvas));
    types_.image = find(typeid(Image));
    types_.text = find(typeid(Text));
    types_.button = find(typeid(Button));
    types_.slider = find(typeid(Slider));
    types_.toggle = find(typeid(Toggle));
    const int w = screenWidth(), h = screenHeight();

    struct Root {
        Canvas* canvas;
        std::vector<size_t> key;
    };
    std::vector<Root> roots;
    for (Canvas* c : Canvas::allEnabled()) {
        bool nested = false;
        // Looks for a Canvas of either state above this one. A canvas inside a switched-off canvas
        // therefore does not become a root and stays hidden with it; the others are reached
        // through Visit.
        for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
            nested = p->gameObject().GetComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back({c, HierarchyKey(c->transform())});
    }
    // Sorting order first, then place in the hierarchy, so later siblings end up on top of earlier
    // ones.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.key < b.key;
    });

    for (const Root& r : roots) {
        const float s = r.canvas->ScaleFor(w, h);
        canvases_.push_back({r.canvas, s});
        // The screen measured in canvas units: 1920 pixels at scale 1.5 are 1280 units. The map
        // below turns units back into pixels.
        const Rect local{0, 0, float(w) / s, float(h) / s};
        Affine map;
        map.scale = {s, s};
        Visit(r.canvas->gameObject(), local, map, int(canvases_.size() - 1), -1);
    }
}

void UISubsystem::Visit(GameObject& obj, const Rect& parentLocal, const Affine& parentMap, int canvas, int parent) {
    // Leaves out the whole subtree, so hidden objects have no node and cannot be found, hit or
    // drawn.
    if (!obj.activeInHierarchy()) return;
    // One pass over the components: layout, controls and what takes presses.
    Node node;
    UIRect* rt = nullptr;
    bool hiddenCanvas = false;
    for (auto& comp : obj.components()) {
        Component* c = comp.get();
        const TypeInfo* t = c->type();
        if (!t) continue;
        if (t == types_.rect) {
            if (!rt) rt = static_cast<UIRect*>(c);
        } else if (t == types_.button || t == types_.slider || t == types_.toggle) {
            auto* s = static_cast<Selectable*>(c);
            if (s->enabled()) {
                if (!node.selectable) node.selectable = s;
                // An enabled control takes presses regardless of its graphics, whereas an Image or
                // Text does so only with raycastTarget set.
                node.raycast = node.draws = true;
            }
        } else if (t == types_.image || t == types_.text) {
            auto* g = static_cast<Graphic*>(c);
            if (g->enabled()) {
                node.draws = true;
                node.raycast |= g->raycastTarget;
            }
        } else if (t == types_.canvas) {
            hiddenCanvas = !static_cast<Canvas*>(c)->enabled();
        }
    }
    Rect local = parentLocal;
    Affine map = parentMap;
    // The canvas root covers the whole screen: its own UIRect placement and local scale are not
    // applied.
    if (parent >= 0) {
        if (hiddenCanvas) return; // a switched-off inner canvas hides its children
        if (rt) local = rt->Place(parentLocal);
        Vec3 s3 = obj.transform().localScale();
        Vec2 s{s3.x, s3.y};
        if (s != Vec2{1, 1}) {
            Vec2 pv = rt ? rt->pivot : Vec2{0.5f, 0.5f};
            // The pivot in canvas units is the point that scaling leaves in place. With the pivot
            // at 50 and scale 2, a point at 50 stays and one at 60 moves to 70.
            Vec2 p{local.x + local.width * pv.x, local.y + local.height * pv.y};
            // parent ∘ (q -> p + s (q - p))
            map.offset = parentMap.scale * (p - s * p) + parentMap.offset;
            map.scale = parentMap.scale * s;
        }
    }
    // Two opposite corners are mapped, with negative sizes taken as zero. A negative scale swaps
    // the corners, so min and abs below restore a proper rectangle.
    Vec2 a = map.Apply({local.x, local.y});
    Vec2 b = map.Apply({local.x + std::max(local.width, 0.0f), local.y + std::max(local.height, 0.0f)});
    Rect screen{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    if (rt) {
        rt->rect_ = local;
        rt->screenRect_ = screen;
    }
    node.object = &obj;
    node.id = obj.id();
    node.screen = screen;
    node.canvas = canvas;
    node.parent = parent;
    // Stored before the children are visited, which puts parents first. Children get an index
    // instead of a pointer because the vector may move as it grows.
    nodes_.push_back(node);
    const int me = int(nodes_.size() - 1);
    for (Transform* child : obj.transform().children()) Visit(child->gameObject(), local, map, canvas, me);
}

void UISubsystem::EnsureLayout() {
    if (layoutDirty_) UpdateLayout();
}

GameObject* UISubsystem::Live(const Node& n) const {
    // The stored pointer is compared before it is handed out, not followed, so a node whose object
    // has been freed gives null.
    return ObjectTable::Resolve(n.id) == n.object ? n.object : nullptr;
}

// The result points into nodes_ and is valid until the next UpdateLayout.
const UISubsystem::Node* UISubsystem::FindNode(const GameObject& obj) const {
    for (const Node& n : nodes_)
        if (n.object == &obj && Live(n)) return &n;
    return nullptr;
}

bool UISubsystem::ScreenRectOf(const GameObject& obj, Rect& out) {
    EnsureLayout();
    const Node* n = FindNode(obj);
    if (!n) return false;
    out = n->screen;
    return true;
}

float UISubsystem::ScaleOf(const GameObject& obj) {
    EnsureLayout();
    const Node* n = FindNode(obj);
    // Zero means the object is not part of the current layout.
    return n ? canvases_[size_t(n->canvas)].scale : 0.0f;
}

// ---------------------------------------------------------------------------
// Hit testing and pointers

UISubsystem::Hit UISubsystem::HitTest(Vec2 pos) {
    EnsureLayout();
    // From the last node to the first, so the topmost element is found first.
    for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
        const Node& n = nodes_[size_t(i)];
        if (!n.screen.contains(pos)) continue;
        // Elements that take no presses let them through to whatever lies below.
        if (!n.raycast) continue;
        GameObject* obj = Live(n);
        if (!obj) continue;
        Hit hit;
        hit.object = obj;
        // Climbs to the nearest control, so pressing the label inside a button counts for the
        // button. Without a control the hit still returns the object, which thereby blocks
        // everything under it.
        for (int k = i; k >= 0; k = nodes_[size_t(k)].parent) {
            const Node& up = nodes_[size_t(k)];
            if (!Live(up)) break;
            if (up.selectable) {
                hit.selectable = up.selectable;
                break;
            }
        }
        return hit;
    }
    return {};
}

void UISubsystem::RouteInput() {
    if (!input_) return;
    const std::vector<Touch> touches = input_->touches(); // handlers may inject more
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: PointerMove(t.fingerId, t.position); break;
        case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
        case TouchPhase::Canceled: PointerCancel(t.fingerId); break;
        }
    }
    // With mouseAsTouch the left button already is a touch.
    if (!input_->mouseAsTouch()) {
        const Vec2 m = input_->MousePosition();
        // Press and release are tested separately, so a click that begins and ends within one
        // frame gets both calls.
        if (input_->GetMouseButtonDown(0)) PointerDown(kMousePointer, m);
        else if (input_->GetMouseButton(0)) PointerMove(kMousePointer, m);
        if (input_->GetMouseButtonUp(0)) PointerUp(kMousePointer, m);
    }
    hover_ = input_->MousePosition();
}

void UISubsystem::PointerDown(int id, Vec2 pos) {
    Pointer& p = pointers_[id];
    // Drops whatever an earlier press with the same id left behind. The entry is kept even when no
    // control was hit; its pressed reference is then null.
    p = Pointer{};
    p.position = pos;
    Selectable* s = HitTest(pos).selectable;
    if (!s || !s->IsInteractable()) return;
    // Held as a Ref and looked up again on release, since the control may be gone by then.
    p.pressed = Ref<Selectable>(s);
    if (auto* slider = dynamic_cast<Slider*>(s)) {
        // A slider reacts to the press itself and jumps to the pointer, without waiting for a
        // move.
        p.dragging = true;
        DragSlider(*slider, pos);
    }
}

void UISubsystem::PointerMove(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    // No press is known for this id, for example because the scene was unloaded in between.
    if (it == pointers_.end()) return;
    it->second.position = pos;
    if (!it->second.dragging) return;
    // The pointer may leave the slider while dragging; the value keeps following it.
    if (auto* slider = dynamic_cast<Slider*>(it->second.pressed.get()); slider && slider->IsInteractable())
        DragSlider(*slider, pos);
}

void UISubsystem::PointerUp(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs, because a handler may change pointers_ and make
    // the iterator invalid.
    Pointer p = it->second;
    pointers_.erase(it);
    Selectable* s = p.pressed.get();
    if (!s) return;
    // A drag ends with a last value update and does not count as a click.
    if (p.dragging) {
        if (auto* slider = dynamic_cast<Slider*>(s); slider && slider->IsInteractable()) DragSlider(*slider, pos);
        return;
    }
    // The release must hit the control that was pressed, so sliding off before letting go calls
    // the click off.
    if (HitTest(pos).selectable == s && s->IsInteractable()) Activate(*s);
}

void UISubsystem::PointerCancel(int id) { pointers_.erase(id); }

void UISubsystem::Activate(Selectable& s) {
    // A control is activated at most once per frame, so two fingers released on the same button
    // give one click.
    if (!clickedThisFrame_.insert(Key(s)).second) return;
    layoutDirty_ = true; // handlers may change anything
    if (auto* b = dynamic_cast<Button*>(&s)) b->InvokeOnClick();
    else if (auto* t = dynamic_cast<Toggle*>(&s)) t->setIsOn(!t->isOn());
}

void UISubsystem::DragSlider(Slider& s, Vec2 pos) {
    EnsureLayout();
    // The track: the handle's or the fill's parent area, else the slider itself.
    const Node* track = nullptr;
    // The handle's parent is tried first, then the fill's. One that is missing or not in the
    // layout is passed over.
    for (UIRect* r : {s.handleRect.get(), s.fillRect.get()})
        if (r && !track && r->transform().parent()) track = FindNode(r->transform().parent()->gameObject());
    if (!track) track = FindNode(s.gameObject());
    if (!track) return;
    // Refers into nodes_, so the fraction is worked out before the value is set, as that may run
    // handlers that rebuild the layout. With a track from 100 to 300, a pointer at 150 gives 0.25,
    // or 0.75 on a reversed slider.
    const Rect& r = track->screen;
    float n;
    if (s.vertical()) n = r.height > 0 ? (pos.y - r.y) / r.height : 0;
    else n = r.width > 0 ? (pos.x - r.x) / r.width : 0;
    n = std::clamp(n, 0.0f, 1.0f);
    layoutDirty_ = true;
    s.setNormalizedValue(s.reversed() ? 1 - n : n);
}

void UISubsystem::UpdateStates() {
    EnsureLayout();
    // A negative x means there is no hover position.
    Selectable* hovered = hover_.x >= 0 ? HitTest(hover_).selectable : nullptr;
    std::vector<Selectable*> pressed;
    // A control looks pressed only while the pointer is over it, matching the rule in PointerUp.
    for (auto& [id, p] : pointers_)
        if (Selectable* s = p.pressed.get(); s && HitTest(p.position).selectable == s) pressed.push_back(s);
    for (const Node& n : nodes_) {
        Selectable* s = n.selectable;
        if (!s || !Live(n)) continue;
        s->hovered_ = s == hovered;
        s->pressed_ = std::find(pressed.begin(), pressed.end(), s) != pressed.end();
    }
}

// ---------------------------------------------------------------------------
// Clicks as a player would make them

UISubsystem::ClickResult UISubsystem::Click(Selectable& control, std::string* why) {
    auto say = [&](ClickResult r, const std::string& text) {
        if (why) *why = control.Describe() + " " + text;
        return r;
    };
    // Rebuilt without asking layoutDirty_, since a scripted click may follow changes that did not
    // set it.
    UpdateLayout();
    const Node* n = FindNode(control.gameObject());
    // The order of the checks decides which reason is reported when several apply.
    if (!control.isActiveAndEnabled() || !n) return say(ClickResult::Hidden, "is hidden");
    if (!control.interactable) return say(ClickResult::NotInteractable, "is not interactable");
    if (n->screen.width <= 0 || n->screen.height <= 0) return say(ClickResult::Hidden, "has no size on the screen");
    const Vec2 centre{n->screen.x + n->screen.width * 0.5f, n->screen.y + n->screen.height * 0.5f};
    // The valid range is 0 up to but not including the screen size: on a screen 800 wide, a centre
    // at x 800 is already outside.
    if (centre.x < 0 || centre.y < 0 || centre.x >= float(screenWidth()) || centre.y >= float(screenHeight()))
        return say(ClickResult::OffScreen, "is off screen");
    // Uses the same hit test as a real press, so an element on top blocks the click just as it
    // would for a player.
    Hit hit = HitTest(centre);
    if (hit.selectable != &control)
        return say(ClickResult::Covered,
                   "is covered by '" + (hit.object ? hit.object->transform().path() : std::string("?")) + "'");
    Activate(control);
    return ClickResult::Clicked;
}

bool UISubsystem::ClickAction(const Json& value, std::string& error) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        error = "\"click\" needs an object path or name, got " + JsonExcerpt(value);
        return false;
    }
    const std::string key = value.get<std::string>();
    GameObject* obj = engine_.Find(key);
    if (!obj) { // hidden objects too: a player cannot click them, but they exist
        std::vector<GameObject*> all = engine_.allObjects();
        // Paths are compared without a leading slash, so "/Menu/Play" is looked up as "Menu/Play".
        std::string trimmed = key[0] == '/' ? key.substr(1) : key;
        for (GameObject* o : all)
            if (o->transform().path() == trimmed) {
                obj = o;
                break;
            }
        // Names are tried only after no path matched; with several objects of that name, the first
        // in the list is taken.
        if (!obj)
            for (GameObject* o : all)
                if (o->name == key) {
                    obj = o;
                    break;
                }
    }
    if (!obj) {
        error = "no object '" + key + "'";
        return false;
    }
    // Button comes before Toggle when an object has both. Sliders are not accepted here.
    Selectable* control = obj->GetComponent<Button>();
    if (!control) control = obj->GetComponent<Toggle>();
    if (!control) {
        error = "'" + obj->transform().path() + "' has no Button or Toggle";
        return false;
    }
    std::string why;
    // A click that a player could not make is logged and still returns true; false is kept for a
    // bad value, an unknown object or one without a control.
    if (Click(*control, &why) != ClickResult::Clicked) Log::Info("click ignored: " + why);
    return true;
}

} // namespace ic::ui
