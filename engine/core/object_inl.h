// Template members of object.h.
#pragma once

namespace ic {

const TypeInfo* FindTypeInfo(std::type_index type); // registry lookup, nullptr when unregistered
void SendMessageValue(const GameObject& obj, const std::string& handler, const struct Value& arg, bool children);

// T is default-constructed and handed over by unique_ptr, so the returned pointer does not own it.
// For an unregistered T, info is null. The static_cast relies on AttachComponent giving back the
// object just made.
template <class T> T* GameObject::AddComponent() {
    const TypeInfo* info = FindTypeInfo(typeid(T));
    return static_cast<T*>(AttachComponent(std::make_unique<T>(), info));
}

// dynamic_cast also matches classes derived from T, so asking for a base type returns the first
// fit in components_ order.
template <class T> T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search for its whole branch, before its own components are
    // looked at.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* p = GetComponent<T>()) return p;
    // Depth first: one child's whole subtree is searched before its next sibling.
    for (Transform* child : transform_->children())
        if (T* p = child->gameObject().GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* p : GetComponents<T>()) out.push_back(p);
    for (Transform* child : transform_->children())
        for (T* p : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    // The climb starts at this object itself and stops when parent() is null; active state plays
    // no part.
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* p = t->gameObject().GetComponent<T>()) return p;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

} // namespace ic
