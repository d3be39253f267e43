// Shared by the animation components: finding bones, writing poses and
// calling event handlers. Internal to engine/animation.
#pragma once

#include "engine/animation/clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace ic::animation_detail {

// The bone at a clip path below `root` ("" = root itself), or none (logged once per path).
inline Ref<Transform> FindBone(Transform& root, const std::string& path, std::set<std::string>& warned,
                               const std::string& who) {
    if (path.empty()) return Ref<Transform>(&root);
    if (Transform* t = root.Find(path)) return Ref<Transform>(t);
    if (warned.insert("bone:" + path).second)
        Log::Warning(who + ": no bone '" + path + "' below the object; that part of its clips is not shown");
    return {};
}

inline BonePose ReadLocal(const Transform& t) { return {t.localPosition(), t.localRotation(), t.localScale()}; }

// Writes the channels in `channels` (1 position, 2 rotation, 4 scale), each
// only when it changed, so still bones keep their cached matrices.
inline void WriteLocal(Transform& t, const BonePose& p, uint8_t channels) {
    if ((channels & 1) && t.localPosition() != p.position) t.setLocalPosition(p.position);
    if ((channels & 2)) {
        const Quat cur = t.localRotation();
        if (std::fabs(glm::dot(cur, p.rotation)) < 1 - 1e-7f) t.setLocalRotation(p.rotation);
    }
    if ((channels & 4) && t.localScale() != p.scale) t.setLocalScale(p.scale);
}

inline Value EventValue(const EventArg& a) {
    if (auto i = std::get_if<int>(&a)) return Value(*i);
    if (auto f = std::get_if<float>(&a)) return Value(*f);
    if (auto s = std::get_if<std::string>(&a)) return Value(*s);
    return Value();
}

// Calls the event's handler on every behaviour of `obj` that registered it.
inline void DispatchEvent(GameObject& obj, const AnimationEvent& e, const AnimationClip& clip,
                          std::set<std::string>& warned, const std::string& who) {
    bool handled = false;
    const Value arg = EventValue(e.arg);
    // A handler may add components: walk a copy of the list.
    Component* list[16];
    std::vector<Component*> more;
    const auto& comps = obj.components();
    Component** receivers = list;
    if (comps.size() > 16) more.resize(comps.size()), receivers = more.data();
    const size_t n = comps.size();
    for (size_t i = 0; i < n; ++i) receivers[i] = comps[i].get();
    for (size_t i = 0; i < n; ++i) {
        Component* c = receivers[i];
        if (!c->type() || !c->type()->FindHandler(e.function)) continue;
        handled = true;
        CallHandler(*c, e.function, arg);
    }
    if (!handled && warned.insert("event:" + e.function).second)
        Log::Warning(who + ": animation event '" + e.function + "' of clip '" + clip.name +
                     "' has no receiver on the object");
}

} // namespace ic::animation_detail
