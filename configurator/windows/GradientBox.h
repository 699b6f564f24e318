#pragma once
// The rectangles of the dock frames' painted parts (the floating caption, the
// docked grabber) and the gradient box both are drawn with.

#include <cstdint>

class QColor;
class QPainter;

namespace zo::configurator {

// Outline colours of the gradient box besides a plain 0x00BBGGRR colour.
inline constexpr uint32_t kOutlineAveraged = 0x20000000;  // (A + B) div 3 in each channel
inline constexpr uint32_t kOutlineNone = 0x1FFFFFFF;

// A rectangle of the gradient boxes: Right and Bottom lie just outside it.
struct TEdges {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TEdges&) const = default;
};

// Fills the box (less one pixel each side) with A, or a two-colour gradient
// from A to B (top to bottom, or left to right when leftToRight), and draws the
// outline with its corners cut by cut pixels. On a canvas of fewer than 16
// bits a pixel, B is A.
void GradientBox(QPainter& painter, const TEdges& box, int cut, bool leftToRight, uint32_t outline,
                 const QColor& a, const QColor& b);

}  // namespace zo::configurator
