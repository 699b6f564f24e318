#pragma once
// TDockGrabberCep: the slim grabber a panel docked in a site of kind 1 shows
// as its title bar (a gradient bar, a close box and the panel's caption: along
// the top in a left or right site, along the left in a top or bottom site),
// and the painting of such a grabber, which the site's dock tree draws too.

#include "configurator/windows/GradientBox.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

class QDockWidget;
class QPainter;

namespace zo::configurator {

// A colour at P %: each channel min(255, (P * channel + 49) div 100).
QColor ColourPercent(const QColor& colour, int percent);

struct TGrabberGeometry {
    TEdges Bar;
    TEdges Close;
    TEdges Caption;
};
// The grabber's parts in the zone (L, T, R, B); leftGrabber for a top or bottom site.
TGrabberGeometry GrabberGeometry(const TEdges& zone, bool leftGrabber);

// Paints a grabber: bar, close box and caption text (the panel's title).
void PaintGrabber(QPainter& painter, const QString& text, const TEdges& zone, bool leftGrabber, const QColor& siteColour);

class TDockGrabberCep : public QWidget {
    Q_OBJECT
public:
    explicit TDockGrabberCep(QDockWidget* form);
    void SetVertical(bool vertical);
    bool Vertical() const { return vertical_; }
    TEdges Zone() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QDockWidget* form_;
    bool vertical_ = false;
    bool closePressed_ = false;
};

}  // namespace zo::configurator
