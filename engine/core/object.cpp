/*
 * Implements object identity, the transform tree, and how game objects hold, find and message
 * their components. Each object registers in a slot table on construction, and its id stops
 * resolving once it is destroyed. Transforms store local values and compute world matrices on
 * demand; a change marks the whole subtree dirty. Changes of parent, activity and enabled state
 * are reported to the engine after the new state is stored. Tagged objects are filed in lists per
 * engine, which must be updated around each change of tag.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

#include <algorithm>
#include <unordered_map>

namespace ic {

// ---------------------------------------------------------------------------
// ObjectTable: slots with generations; index 0 is reserved for "none".

namespace {
// `gen` goes up each time the slot is vacated, which tells the slot's present object from earlier
// ones.
struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 1;
};
struct Table {
    // Starts with one unused slot, so index 0 never refers to an object.
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
    size_t live = 0;
};
Table& T() {
    static Table t;
    return t;
}
} // namespace

// Returns null for a stale id: if the object with id {5, 1} is removed and slot 5 is reused, the
// new object is {5, 2} and {5, 1} no longer matches.
Object* ObjectTable::Resolve(ObjectId id) {
    Table& t = T();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.gen == id.gen ? s.obj : nullptr;
}

ObjectId ObjectTable::Add(Object* obj) {
    Table& t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].obj = obj;
    ++t.live;
    // A reused slot keeps the generation that Remove raised, so the new id differs from the old
    // one.
    return {index, t.slots[index].gen};
}

void ObjectTable::Remove(ObjectId id) {
    Table& t = T();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    // A stale id is ignored, so a second Remove cannot free a slot that now belongs to another
    // object.
    if (s.gen != id.gen) return;
    s.obj = nullptr;
    ++s.gen;
    t.free.push_back(id.index);
    --t.live;
}

size_t ObjectTable::LiveCount() { return T().live; }

// The id is taken in the base constructor, before the derived parts exist.
Object::Object() : id_(ObjectTable::Add(this)) {}
// Derived destructors have already run here, so the id still resolves while they do.
Object::~Object() { ObjectTable::Remove(id_); }

// ---------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::typeName() const {
    static const std::string unknown = "?";
    return type_ ? type_->name : unknown;
}
const std::string& Component::name() const { return owner_->name; }
const std::string& Component::tag() const { return owner_->tag; }
bool Component::CompareTag(std::string_view t) const { return owner_->tag == t; }

// ---------------------------------------------------------------------------
// Transform

void Transform::MarkDirty() {
    // Descends even if this node is already dirty, since version_ must change with every move. The
    // cost grows with the size of the subtree.
    dirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::setLocalPosition(Vec3 p) {
    localPos_ = p;
    MarkDirty();
}
void Transform::setLocalRotation(Quat q) {
    // Normalized so that rounding errors do not build up over repeated turns.
    localRot_ = glm::normalize(q);
    MarkDirty();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

// Sets all three values with a single walk over the subtree.
void Transform::SetLocalPose(Vec3 p, Quat q, Vec3 s) {
    localPos_ = p;
    localRot_ = glm::normalize(q);
    localScale_ = s;
    MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
    // Recomputes parents first, by recursion. A clean node can return its stored matrix, because
    // any change above it would have marked it dirty.
    if (dirty_) {
        Mat4 local = TRS(localPos_, localRot_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

// Built from the local rotations and not taken out of the world matrix, where scale would distort
// it.
Quat Transform::rotation() const {
    Quat q = localRot_;
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRot_ * q;
    return q;
}

// A product per axis that ignores rotation, so it is approximate when a rotated object sits under
// a parent scaled unevenly.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::setPosition(Vec3 p) {
    localPos_ = parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1)) : p;
    MarkDirty();
}

void Transform::setRotation(Quat q) {
    localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkDirty();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
// Turns the vector but keeps its length. TransformVector also applies scale: under a scale of 2,
// (1, 0, 0) keeps length 1 here and gets length 2 there.
Vec3 Transform::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
// The 0 as fourth component leaves the translation out.
Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0)); }

void Transform::Translate(Vec3 d, Space space) {
    setPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vec3 euler, Space space) {
    Quat r = EulerToQuat(euler);
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left to turn about world axes.
    if (space == Space::Self) setLocalRotation(localRot_ * r);
    else setRotation(r * rotation());
}

void Transform::Rotate(Vec3 ax, float degrees, Space space) {
    if (space == Space::Self) setLocalRotation(localRot_ * AngleAxis(degrees, ax));
    else setRotation(AngleAxis(degrees, ax) * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 ax, float degrees) {
    Quat q = AngleAxis(degrees, ax);
    // Turns the offset from the point, then the object itself. Half a turn about the y axis
    // through the origin takes (1, 0, 0) to (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(d) > 1e-6f) setRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Walks up from the new parent. Meeting this transform, also when it is the new parent itself,
    // would close a loop and make every walk to the root endless.
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("cannot parent '" + gameObject().name + "' under its own descendant");
            return;
        }
    // Read before the links change, because these getters go through parent_.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Transform* old = parent_;
    // Relies on each child being listed in its parent's children_; links and lists must be changed
    // together.
    if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        localPos_ = parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(wp, 1)) : wp;
        localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * wr : wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is 0 the world value is kept, to avoid dividing by zero.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    MarkDirty();
    // Called last, so the engine sees the new links and pose; the old parent, null for a former
    // root, is passed along.
    if (Engine* e = Engine::TryGet()) e->OnParentChanged(gameObject(), old);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Follows names downwards from this transform; an empty path returns the transform itself. The
// first child with a matching name is taken without going back: if two children are called "A" and
// just the second has a "B", "A/B" finds nothing.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

size_t Transform::GetSiblingIndex() const {
    // Roots have no parent list, so their index comes from the engine's root list, or is 0 if they
    // are not in it.
    if (!parent_) {
        if (Engine* e = Engine::TryGet()) {
            auto& r = e->roots();
            auto it = std::find(r.begin(), r.end(), &gameObject());
            if (it != r.end()) return size_t(it - r.begin());
        }
        return 0;
    }
    return size_t(std::find(parent_->children_.begin(), parent_->children_.end(), this) - parent_->children_.begin());
}

std::string Transform::path() const {
    std::string p = gameObject().name;
    for (Transform* t = parent_; t; t = t->parent_) p = t->gameObject().name + "/" + p;
    return p;
}

// ---------------------------------------------------------------------------
// Behaviour

void Behaviour::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    Engine* eng = Engine::TryGet();
    // The flag is stored in any case, but the engine is told just when the effective state
    // changes: on an inactive object the behaviour is off either way.
    if (!eng || !gameObject().adopted_ || !gameObject().activeInHierarchy()) return;
    if (e) eng->OnBehaviourEnabled(*this);
    else eng->OnBehaviourDisabled(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::Invoke(const std::string& handler, float seconds) { Engine::Get().InvokeLater(*this, handler, seconds); }
void Behaviour::InvokeRepeating(const std::string& handler, float seconds, float rate) {
    Engine::Get().InvokeLater(*this, handler, seconds, rate);
}
void Behaviour::CancelInvoke(const std::string& handler) { Engine::Get().CancelInvoke(*this, &handler); }
void Behaviour::CancelInvoke() { Engine::Get().CancelInvoke(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& handler) const { return Engine::Get().IsInvoking(*this, &handler); }
bool Behaviour::IsInvoking() const { return Engine::Get().IsInvoking(*this, nullptr); }
uint64_t Behaviour::StartCoroutine(Routine r) { return Engine::Get().StartRoutine(*this, std::move(r)); }
void Behaviour::StopCoroutine(uint64_t id) { Engine::Get().StopRoutine(id); }
void Behaviour::StopAllCoroutines() { Engine::Get().StopRoutines(*this); }

// ---------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {
    // The transform is the first component. components_ owns it, and transform_ is a plain pointer
    // to it.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    AttachComponent(std::move(t), FindTypeInfo(typeid(Transform)));
}

// ---------------------------------------------------------------------------
// Tag lists: per engine, per tag, the adopted objects carrying it (any order;
// each object knows its slot, so filing and unfiling cost O(1)).

namespace {
using TagLists = std::unordered_map<std::string, std::vector<GameObject*>>;
std::unordered_map<const Engine*, TagLists>& AllTagLists() {
    static auto* lists = new std::unordered_map<const Engine*, TagLists>(); // outlives every object
    return *lists;
}
} // namespace

void Engine::FileTag(const Engine* lists, GameObject& o) {
    // A null `lists` means the object was not filed before, which is how a tag change on such an
    // object stays unfiled.
    if (o.tagLists_ || !lists) return;
    std::vector<GameObject*>& list = AllTagLists()[lists][o.tag.value_];
    o.tagLists_ = lists;
    o.tagSlot_ = list.size();
    list.push_back(&o);
}

// Must run before the tag's text changes, as the list is found by it. The last entry takes the
// freed slot: removing A from [A, B, C] leaves [C, B], with C now at slot 0.
void Engine::UnfileTag(GameObject& o) {
    if (!o.tagLists_) return;
    auto& engineLists = AllTagLists()[o.tagLists_];
    auto it = engineLists.find(o.tag.value_);
    if (it != engineLists.end()) {
        std::vector<GameObject*>& list = it->second;
        if (o.tagSlot_ < list.size() && list[o.tagSlot_] == &o) {
            list[o.tagSlot_] = list.back();
            list[o.tagSlot_]->tagSlot_ = o.tagSlot_;
            list.pop_back();
        }
        if (list.empty()) engineLists.erase(it);
    }
    // Empty lists are dropped at both levels. `engineLists` is a reference into the erased entry
    // and must not be used after this.
    if (engineLists.empty()) AllTagLists().erase(o.tagLists_);
    o.tagLists_ = nullptr;
}

// Null when no object carries the tag. The list changes with every filing and unfiling, so copy it
// before retagging or destroying objects while walking it.
const std::vector<GameObject*>* Engine::TagList(std::string_view tag) const {
    auto e = AllTagLists().find(this);
    if (e == AllTagLists().end()) return nullptr;
    auto it = e->second.find(std::string(tag));
    return it == e->second.end() ? nullptr : &it->second;
}

ObjectTag& ObjectTag::operator=(std::string value) {
    if (value == value_) return *this;
    // Remembered first, because UnfileTag clears it and the object must return to the lists of the
    // same engine.
    const Engine* filed = owner_->tagLists_;
    Engine::UnfileTag(*owner_);
    value_ = std::move(value);
    Engine::FileTag(filed, *owner_);
    return *this;
}

GameObject::~GameObject() {
    // Done while the tag, which finds the list, still exists.
    Engine::UnfileTag(*this);
    // Components go in reverse order; the transform (first) last.
    while (!components_.empty()) components_.pop_back();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    // Owner and type are set before OnAttach, which may need them. The object takes ownership, and
    // the returned pointer does not own.
    c->owner_ = this;
    c->type_ = type;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    raw->OnAttach();
    // Objects not yet adopted by an engine, or inactive ones, are not woken here.
    if (adopted_ && activeInHierarchy_)
        if (Engine* e = Engine::TryGet()) e->WakeObject(*this);
    return raw;
}

Component* GameObject::AddComponent(const std::string& typeName) {
    const TypeInfo* info = Registry::Get().Find(typeName);
    if (!info || !info->create) {
        Log::Error("AddComponent: unknown component type '" + typeName + "' on '" + name + "'");
        return nullptr;
    }
    return AttachComponent(info->create(), info);
}

// Matches the exact type name, not base types, and returns the first match in the order of
// attachment.
Component* GameObject::GetComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->type() && c->type()->name == typeName) return c.get();
    return nullptr;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    // Before adoption just the object's own flag changes; no engine callback is made.
    if (!adopted_) return;
    bool parentActive = !transform_->parent() || transform_->parent()->gameObject().activeInHierarchy();
    UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // If the result is unchanged, the objects below are already right. A child switched off itself
    // stays off when its parent comes on, and its subtree is not visited.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine* e = Engine::TryGet();
    if (now) {
        // The reverse of switching off: the object is reported before its children.
        if (e) e->OnObjectActivated(*this);
        for (Transform* c : transform_->children()) c->gameObject().UpdateActiveInHierarchy(true);
    } else {
        // Children first, so a parent's OnDisable sees its children already off.
        for (Transform* c : transform_->children()) c->gameObject().UpdateActiveInHierarchy(false);
        if (e) e->OnObjectDeactivated(*this);
    }
}

// Visits the whole subtree with no early exit and leaves the engine untold, so the caller has to
// see to any waking.
void GameObject::UpdateActiveInHierarchyNoWake(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* c : transform_->children()) c->gameObject().UpdateActiveInHierarchyNoWake(activeInHierarchy_);
}

void GameObject::SendMessage(const std::string& handler) const { SendMessageValue(*this, handler, Value(), false); }
void GameObject::BroadcastMessage(const std::string& handler) const {
    SendMessageValue(*this, handler, Value(), true);
}

void SendMessageValue(const GameObject& obj, const std::string& handler, const Value& arg, bool children) {
    // Copy the list: a handler may add or remove components.
    std::vector<Ref<Component>> targets;
    for (auto& c : obj.components())
        if (c->type() && c->type()->FindHandler(handler)) targets.emplace_back(c.get());
    // Resolved just before each call, so a component destroyed by an earlier handler is skipped.
    for (auto& r : targets)
        if (Component* c = r.get()) CallHandler(*c, handler, arg);
    if (children) {
        // Gathered after this object's own handlers, so children they added are included. An
        // inactive child is skipped with its whole subtree, but the object the call started from
        // is not tested.
        std::vector<Ref<GameObject>> kids;
        for (Transform* t : obj.transform().children()) kids.emplace_back(&t->gameObject());
        for (auto& k : kids)
            if (GameObject* g = k.get(); g && g->activeInHierarchy()) SendMessageValue(*g, handler, arg, true);
    }
}

} // namespace ic
