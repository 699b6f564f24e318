/*
 * Shrinks a rectangle to an area's size and clamps its top-left so it lies inside the area. It
 * also places a rectangle right of an anchor, or left when the right side lacks room, and then
 * fits it.
 */
#include "configurator/windows/WindowFit.h"

#include <algorithm>

namespace zo::configurator {

QRect FitIntoArea(const QRect& window, const QRect& area) {
    if (!area.isValid() || area.contains(window)) return window;
    const QSize size(std::min(window.width(), area.width()), std::min(window.height(), area.height()));
    // With an area spanning 0..1000 across, a window at left 900 with width 300 keeps that width
    // and is moved to left 700.
    const int left = std::clamp(window.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(window.top(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(left, top), size};
}

QRect PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area) {
    constexpr int kGap = 8;
    QRect place(QPoint(anchor.left() + anchor.width() + kGap, anchor.top()), size);
    if (area.isValid() && place.left() + place.width() > area.left() + area.width())
        place.moveLeft(anchor.left() - kGap - size.width());
    return FitIntoArea(place, area);
}

}  // namespace zo::configurator
