// Axis-aligned bounding box.
#pragma once

#include "engine/math/math.h"

#include <limits>

namespace ic {

struct Bounds {
    // Starts inside out, so an empty box is invalid and the first Encapsulate() sets both corners:
    // adding (2, 3, 4) makes min and max that point.
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest()};

    static Bounds FromCenterSize(Vec3 center, Vec3 size) { return {center - size * 0.5f, center + size * 0.5f}; }
    bool valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    void Encapsulate(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        // An empty box holds the float limits as corners; taking those in would stretch this box
        // to the whole float range.
        if (!b.valid()) return;
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
    bool Contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, min, max); }
    // Squared distance from p to the box (0 inside).
    float SqrDistance(Vec3 p) const {
        Vec3 d = p - ClosestPoint(p);
        return glm::dot(d, d);
    }
    // The box around this box after transforming it by m.
    Bounds Transformed(const Mat4& m) const {
        Bounds out;
        if (!valid()) return out;
        Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
        Vec3 e = Extents();
        // Each new half size sums the old ones weighted by the absolute matrix entries. Extents
        // (1, 1, 0) turned 45 degrees about z give 0.707 + 0.707 = 1.414 in x and y.
        Vec3 ext{0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ext[i] += std::abs(m[j][i]) * e[j];
        return {c - ext, c + ext};
    }
};

} // namespace ic
