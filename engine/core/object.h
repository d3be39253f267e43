// Scene objects, components, transforms and behaviours.
//
// Ownership: the Engine owns every GameObject; a GameObject owns its
// components. Everything else holds a Ref<T>: a generational handle that reads
// as missing (nullptr) once the object or component is destroyed. Never keep a
// raw pointer to another object across frames.
//
// Calling order of behaviour hooks (the engine keeps to it everywhere):
//   Loading a scene or instantiating: every object and component is created
//   and its fields set, references resolved; then, in file order (parents before
//   children, components in order), for each behaviour on an object that is
//   active in the hierarchy: Awake, then (if enabled) OnEnable. Behaviours on
//   inactive objects get Awake the first time their object becomes active.
//   Start runs once, before the first FixedUpdate/Update in which the behaviour
//   is active and enabled (also for objects created while running).
//   One frame:
//     1. input is polled; pending Starts run
//     2. zero or more fixed steps, each: pending Starts, FixedUpdate of every
//        behaviour, physics step with its contact and trigger callbacks,
//        routines waiting for the next fixed step
//     3. Update, then delayed calls that are due, then routines waiting for time or
//        the next frame
//     4. animation (animation events, OnAnimatorMove), then LateUpdate
//     5. rendering, then the GUI pass (OnGUI)
//     6. end of frame: destroyed objects get OnDisable and OnDestroy (children
//        before parents) and are freed; a requested scene load happens; the
//        preferences store is flushed
//   Deactivating an object or disabling a behaviour calls OnDisable at once;
//   activating / enabling calls OnEnable at once (and Awake first if it never ran).
//   Only behaviours that override Update, FixedUpdate, LateUpdate or OnGUI are
//   visited in those passes. Objects created during a pass join the next pass.
#pragma once

#include "engine/math/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace ic {

class Object;
class GameObject;
class Component;
class Transform;
class Behaviour;
class Engine;
struct TypeInfo;
struct Routine;
struct ObjectBuilder;

// Physics types, defined by engine/physics.
class Collider;
struct Collision;

// ---------------------------------------------------------------------------
// Handles

struct ObjectId {
    uint32_t index = 0; // 0 is never used: a default id is "none"
    uint32_t gen = 0;
    bool operator==(const ObjectId&) const = default;
};

// Resolves ids to live objects. One table for the process (main thread only).
namespace ObjectTable {
Object* Resolve(ObjectId id);
ObjectId Add(Object* obj);
void Remove(ObjectId id); // the id and every copy of it read as missing from now on
size_t LiveCount();
} // namespace ObjectTable

// Weak, typed reference. get() returns nullptr once the target is destroyed.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

  private:
    ObjectId id_;
};

// ---------------------------------------------------------------------------

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // False from the moment Destroy was carried out (not when it was requested).
    bool alive() const { return ObjectTable::Resolve(id_) == this; }

  private:
    ObjectId id_;
};

template <class T> Ref<T>::Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
template <class T> T* Ref<T>::get() const {
    return static_cast<T*>(ObjectTable::Resolve(id_));
}

// ---------------------------------------------------------------------------

class Component : public Object {
  public:
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo* type() const { return type_; }
    const std::string& typeName() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Called by the engine when the component is attached (before fields are set).
    virtual void OnAttach() {}

  private:
    friend class GameObject;
    friend class Engine;
    friend struct ObjectBuilder;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
};

// ---------------------------------------------------------------------------

class Transform final : public Component {
  public:
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return QuatToEuler(localRot_); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(EulerToQuat(degrees)); }
    // All three local values at once (one change for the subtree, as animation needs).
    void SetLocalPose(Vec3 position, Quat rotation, Vec3 scale);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 degrees) { setRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * axis::kForward; }
    Vec3 right() const { return rotation() * axis::kRight; }
    Vec3 up() const { return rotation() * axis::kUp; }
    void setForward(Vec3 f) { setRotation(LookRotation(f)); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;        // rotation only
    Vec3 InverseTransformDirection(Vec3 d) const; // rotation only
    Vec3 TransformVector(Vec3 v) const;           // rotation and scale

    enum class Space { Self, World };
    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = axis::kUp);

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform& root();
    // Finds a descendant by a slash-separated path of names ("Arm/Hand").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const; // true for itself too
    size_t GetSiblingIndex() const;
    // Path from the root, names joined with '/'.
    std::string path() const;

    // Bumped every time this transform or an ancestor moves; subsystems use it to
    // sync only what moved.
    uint32_t version() const { return version_; }

  private:
    friend class GameObject;
    friend class Engine;
    friend struct ObjectBuilder;
    void MarkDirty();
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Mat4 world_{1};
    mutable bool dirty_ = true;
    uint32_t version_ = 0;
};

// ---------------------------------------------------------------------------

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Hooks. Override what the behaviour needs; see the calling order above.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // Root motion: when a behaviour on the object overrides this, the animation
    // system calls it instead of moving the transform itself.
    virtual void OnAnimatorMove() {}

    // Delayed call of a registered handler of this behaviour, in game seconds.
    void Invoke(const std::string& handler, float seconds);
    // Repeating delayed call: first after `seconds`, then every `repeatRate`.
    void InvokeRepeating(const std::string& handler, float seconds, float repeatRate);
    void CancelInvoke(const std::string& handler);
    void CancelInvoke();
    bool IsInvoking(const std::string& handler) const;
    bool IsInvoking() const;

    // Timed routines (C++20 coroutines returning Routine, see scheduler.h). The
    // routine runs at once up to its first wait. Returns an id for StopCoroutine.
    uint64_t StartCoroutine(Routine routine);
    void StopCoroutine(uint64_t id);
    void StopAllCoroutines();

    bool started() const { return started_; }

  private:
    friend class Engine;
    friend class GameObject;
    friend struct ObjectBuilder;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false; // true between OnEnable and OnDisable
    bool startQueued_ = false;
    int32_t slot_[4] = {-1, -1, -1, -1}; // positions in the engine's pass lists
};

// ---------------------------------------------------------------------------

// A game object's tag: reads as its text; assigning it files the object under
// the new tag in the engine's tag lists, so that a look-up by tag walks only the
// objects carrying it, not the whole scene.
class ObjectTag {
  public:
    ObjectTag(const ObjectTag&) = delete;
    ObjectTag& operator=(const ObjectTag& other) { return *this = other.value_; }
    ObjectTag& operator=(std::string value);
    ObjectTag& operator=(const char* value) { return *this = std::string(value ? value : ""); }
    operator const std::string&() const { return value_; }
    const std::string& str() const { return value_; }
    bool empty() const { return value_.empty(); }
    const char* c_str() const { return value_.c_str(); }
    friend bool operator==(const ObjectTag& a, std::string_view b) { return a.value_ == b; }
    friend std::string operator+(const std::string& a, const ObjectTag& b) { return a + b.value_; }

  private:
    friend class GameObject;
    friend class Engine;
    explicit ObjectTag(GameObject* owner) : owner_(owner) {}
    GameObject* owner_;
    std::string value_ = "Untagged";
};

class GameObject final : public Object {
  public:
    GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    ObjectTag tag{this};
    int layer = 0;

    Transform& transform() const { return *transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool destroyRequested() const { return destroyRequested_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component of a registered type; Awake/OnEnable run at once when the
    // object is active.
    template <class T> T* AddComponent();
    Component* AddComponent(const std::string& typeName);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;

    // Named message to every behaviour of this object that has a handler of that
    // name (disabled behaviours too). A missing receiver is not an error. The
    // argument is converted to the handler's parameter type.
    void SendMessage(const std::string& handler) const;
    template <class A> void SendMessage(const std::string& handler, const A& arg) const;
    // The same to this object and all its descendants (active ones only).
    void BroadcastMessage(const std::string& handler) const;
    template <class A> void BroadcastMessage(const std::string& handler, const A& arg) const;

  private:
    friend class Engine;
    friend class Transform;
    friend class Behaviour;
    friend struct ObjectBuilder;
    void UpdateActiveInHierarchy(bool parentActive);
    // Sets active-in-hierarchy down the tree without callbacks (objects that are
    // woken in one batch afterwards).
    void UpdateActiveInHierarchyNoWake(bool parentActive);
    Component* AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type);
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // false until the engine adopts the object
    bool destroyRequested_ = false;
    bool adopted_ = false; // belongs to the engine's scene
    friend class ObjectTag;
    const Engine* tagLists_ = nullptr; // the engine whose tag lists hold this object
    size_t tagSlot_ = 0;               // its place in the list of its tag
};

} // namespace ic

#include "engine/core/object_inl.h"
