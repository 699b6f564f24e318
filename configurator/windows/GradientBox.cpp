/*
 * Paints a box as an inner fill plus an optional one-pixel outline with cut corners. The painter's
 * state is saved and restored around it, so the caller's pen, brush and hints are left as they
 * were.
 */
#include "configurator/windows/GradientBox.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>

namespace zo::configurator {
namespace {

QColor channelsAveraged(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 3, (a.green() + b.green()) / 3, (a.blue() + b.blue()) / 3);
}

// The low byte is red and the third byte is blue, so 0x0000FF gives pure red.
QColor fromBgr(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

void GradientBox(QPainter& painter, const TEdges& box, int cut, bool leftToRight, uint32_t outline, const QColor& a,
                 const QColor& bIn) {
    const int L = box.Left, T = box.Top, R = box.Right, B = box.Bottom;
    // Nine points are used and the last repeats the first, so the polyline closes the cut-corner
    // outline. Right and Bottom lie outside the box, hence the minus ones.
    const QPoint points[9] = {{L + cut, T},         {R - cut - 1, T}, {R - 1, T + cut},
                              {R - 1, B - cut - 1}, {R - cut - 1, B - 1}, {L + cut, B - 1},
                              {L, B - cut - 1},     {L, T + cut},     {L + cut, T}};
    QColor b = bIn;
    if (painter.device() && painter.device()->depth() < 16) b = a;
    // Because Right and Bottom are exclusive, R - 2 and B - 2 leave one pixel for the outline on
    // every side. A box under three pixels wide or high gives an invalid rectangle and no fill.
    const QRect inner(QPoint(L + 1, T + 1), QPoint(R - 2, B - 2));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (inner.isValid()) {
        if (a == b) {
            painter.fillRect(inner, a);
        } else {
            QLinearGradient g(inner.topLeft(), leftToRight ? QPointF(inner.right() + 1, inner.top())
                                                           : QPointF(inner.left(), inner.bottom() + 1));
            g.setColorAt(0, a);
            g.setColorAt(1, b);
            painter.fillRect(inner, g);
        }
    }
    if (outline != kOutlineNone) {
        const QColor pen = outline == kOutlineAveraged ? channelsAveraged(a, b) : fromBgr(outline);
        painter.setPen(QPen(pen, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points, 9);
    }
    painter.restore();
}

}  // namespace zo::configurator
