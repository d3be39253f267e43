#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace ic::ui {

void Image::setFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

Text::Text() {
    color = Color{0.196f, 0.196f, 0.196f, 1};
    raycastTarget = false;
}

namespace {
constexpr float kPi = 3.14159265358979f;

// Where the ray from the centre at `degrees` leaves the rectangle.
Vec2 BorderPoint(Vec2 centre, Vec2 half, float degrees) {
    float a = degrees * kPi / 180.0f;
    Vec2 d{std::cos(a), std::sin(a)};
    float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(tx, ty);
}

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}
} // namespace

std::vector<Vec2> RadialFillFan(const Rect& r, float amount, int origin, bool clockwise) {
    std::vector<Vec2> out;
    if (!(amount > 0) || r.width <= 0 || r.height <= 0) return out;
    amount = std::min(amount, 1.0f);
    const Vec2 half{r.width * 0.5f, r.height * 0.5f};
    const Vec2 centre{r.x + half.x, r.y + half.y};
    static constexpr float kStart[4] = {270, 0, 90, 180}; // bottom, right, top, left
    const float start = kStart[((origin % 4) + 4) % 4];
    const float dir = clockwise ? -1.0f : 1.0f; // y up: clockwise turns the angle down
    const float sweep = amount * 360.0f;

    // Corners inside the sweep keep every fan edge on one side of the rectangle.
    const float c = std::atan2(half.y, half.x) * 180.0f / kPi;
    std::vector<float> offsets;
    for (float corner : {c, 180 - c, 180 + c, 360 - c}) {
        float off = Wrap360(dir > 0 ? corner - start : start - corner);
        if (off > 1e-4f && off < sweep - 1e-4f) offsets.push_back(off);
    }
    std::sort(offsets.begin(), offsets.end());

    out.push_back(centre);
    out.push_back(BorderPoint(centre, half, start));
    for (float off : offsets) out.push_back(BorderPoint(centre, half, start + dir * off));
    out.push_back(BorderPoint(centre, half, start + dir * sweep));
    return out;
}

} // namespace ic::ui
