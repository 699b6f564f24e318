#pragma once
// Where a window goes when the place it was given does not fit the room it
// has (the screen's work area for a frame of its own, the MDI area for a
// scheme window): a window larger than the room is cut down to it, and one
// that reaches past an edge is moved back in. A window that fits is left
// where it was put.

#include <QRect>

namespace zo::configurator {

QRect FitIntoArea(const QRect& window, const QRect& area);

// Where a window of that size goes beside anchor (what it tells about, on the
// screen): right of it, top edges level, else left of it when the right side
// has no room; fitted into the area.
QRect PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area);

}  // namespace zo::configurator
