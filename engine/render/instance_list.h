// Live instances of a component type, for the passes of the render subsystem.
// Components add themselves when created and remove themselves when destroyed
// (main thread only), so a pass never looks at freed memory.
#pragma once

#include <algorithm>
#include <vector>

namespace ic {

template <class T> class InstanceList {
public:
    static std::vector<T*>& all() {
        static std::vector<T*> list;
        return list;
    }
    static void Add(T* p) { all().push_back(p); }
    static void Remove(T* p) {
        auto& v = all();
        auto it = std::find(v.begin(), v.end(), p);
        if (it != v.end()) v.erase(it); // keeps creation order (first camera, first light...)
    }
};

} // namespace ic
