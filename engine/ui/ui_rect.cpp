/*
 * Computes an element's rectangle from its parent's and fills in the anchor fields for fixed and
 * stretched placement.
 */
#include "engine/ui/ui_rect.h"

namespace ic::ui {

Rect UIRect::Place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                   Vec2 sizeDelta) {
    const Vec2 pmin{parent.x, parent.y}, psize{parent.width, parent.height};
    const Vec2 spanMin = pmin + psize * anchorMin;
    const Vec2 spanSize = psize * (anchorMax - anchorMin);
    const Vec2 size = spanSize + sizeDelta;
    const Vec2 pivotPoint = spanMin + spanSize * pivot + anchoredPosition;
    const Vec2 min = pivotPoint - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

void UIRect::SetAnchored(Vec2 anchor, Vec2 size, Vec2 position) {
    // The pivot is left alone, so position counts to whichever pivot is set.
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

void UIRect::SetStretched(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets of 10 left and 30 right give a width change of -40 and move the centred pivot by -10.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

} // namespace ic::ui
