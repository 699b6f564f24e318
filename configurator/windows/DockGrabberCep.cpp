/*
 * Paints the slim grabber of a docked panel and runs its close box. GrabberGeometry splits a zone
 * into bar, close box and caption. PaintGrabber draws those three parts in colours scaled from the
 * site colour, turning the caption text upright for a left grabber. TDockGrabberCep paints itself
 * through PaintGrabber, using its whole rectangle as the zone and the form's title as the text. A
 * left press on the close box arms closePressed_, and a release on the box while armed closes the
 * form. Every other press or release is ignored, so it reaches the parent dock widget.
 */
#include "configurator/windows/DockGrabberCep.h"

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace zo::configurator {

// Adding 49 before the integer division rounds only remainders of 51 and above upward. A channel
// of 200 gives (120*200+49)/100 = 240 at 120 % and (85*200+49)/100 = 170 at 85 %.
QColor ColourPercent(const QColor& colour, int percent) {
    auto scale = [percent](int c) { return std::min(255, (percent * c + 49) / 100); };
    return QColor(scale(colour.red()), scale(colour.green()), scale(colour.blue()));
}

// For a top grabber in zone {0,0,100,12}: bar {1,0,86,11}, close {88,0,99,11}, caption
// {4,-1,83,11}. For a left grabber in {0,0,12,100}: bar {0,14,11,99}, close {0,1,11,12}, caption
// {-3,15,10,95}.
TGrabberGeometry GrabberGeometry(const TEdges& z, bool leftGrabber) {
    if (!leftGrabber)
        return {{z.Left + 1, z.Top, z.Right - 14, z.Top + 11},
                {z.Right - 12, z.Top, z.Right - 1, z.Top + 11},
                {z.Left + 4, z.Top - 1, z.Right - 17, z.Top + 11}};
    return {{z.Left, z.Top + 14, z.Left + 11, z.Bottom - 1},
            {z.Left, z.Top + 1, z.Left + 11, z.Top + 12},
            {z.Left - 3, z.Top + 15, z.Left + 10, z.Bottom - 5}};
}

namespace {

// The status-bar font at 10 pixels, normal weight.
QFont captionFont() {
    QFont f = QApplication::font("QStatusBar");
    f.setPixelSize(10);
    f.setWeight(QFont::Normal);
    return f;
}

}  // namespace

void PaintGrabber(QPainter& p, const QString& text, const TEdges& zone, bool leftGrabber, const QColor& siteColour) {
    const TGrabberGeometry g = GrabberGeometry(zone, leftGrabber);
    const QColor a = ColourPercent(siteColour, 120);
    const QColor b = ColourPercent(siteColour, 85);
    // A zone too short for an 8 by 8 bar skips only the bar; the close box is still painted.
    if (g.Bar.Width() >= 8 && g.Bar.Height() >= 8) GradientBox(p, g.Bar, 2, leftGrabber, kOutlineAveraged, a, b);
    GradientBox(p, g.Close, 2, leftGrabber, kOutlineAveraged, a, b);
    // The cross is inset 2 pixels and its extents are made even. Close {88,0,99,11} gives
    // {90,2,97,9}, with width and height 7 each, so Right becomes 96 and Bottom 8.
    TEdges cross{g.Close.Left + 2, g.Close.Top + 2, g.Close.Right - 2, g.Close.Bottom - 2};
    if (cross.Width() % 2) --cross.Right;
    if (cross.Height() % 2) --cross.Bottom;
    // The save lets the restore below undo the pen, font, render hint and the translate and rotate
    // of the left case.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ColourPercent(siteColour, 40), 2));
    p.drawLine(cross.Left, cross.Top, cross.Right, cross.Bottom);
    p.drawLine(cross.Left, cross.Bottom, cross.Right, cross.Top);
    const TEdges& area = g.Caption;
    if (!text.isEmpty() && area.Width() > 10 && area.Height() > 10) {
        const QFont font = captionFont();
        p.setFont(font);
        p.setPen(QApplication::palette().color(QPalette::WindowText));
        const QFontMetrics fm(font);
        const int textHeight = fm.height();
        if (!leftGrabber) {
            // Centres the text line vertically in the caption, but never starts it more than one
            // pixel above the caption's top.
            const int y = std::max((area.Top + area.Bottom - textHeight) / 2, area.Top - 1);
            p.drawText(QRect(area.Left, y, area.Width(), textHeight), Qt::AlignLeft | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, area.Width()));
        } else {
            // Centres the rotated text column horizontally, with the same one-pixel floor on the
            // left.
            const int x = std::max((area.Left + area.Right - textHeight + 1) / 2, area.Left - 1);
            const int length = area.Height();
            // The origin moves to the caption's bottom and turns by -90 degrees, so x runs upward
            // along the caption's height. The text rectangle is therefore length wide and
            // textHeight tall.
            p.translate(x, area.Bottom);
            p.rotate(-90);
            p.drawText(QRect(0, 0, length, textHeight), Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip,
                       fm.elidedText(text, Qt::ElideRight, length));
        }
    }
    p.restore();
}

TDockGrabberCep::TDockGrabberCep(QDockWidget* form) : QWidget(form), form_(form) {
    setObjectName("DockGrabber");
}

void TDockGrabberCep::SetVertical(bool vertical) {
    vertical_ = vertical;
    updateGeometry();
    update();
}

TEdges TDockGrabberCep::Zone() const { return {0, 0, width(), height()}; }

// A thickness of 12 covers the 11-pixel parts that GrabberGeometry lays out from the zone's top or
// left.
QSize TDockGrabberCep::sizeHint() const { return vertical_ ? QSize(12, 40) : QSize(40, 12); }
QSize TDockGrabberCep::minimumSizeHint() const { return sizeHint(); }

void TDockGrabberCep::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor colour = palette().color(QPalette::Window);
    p.fillRect(rect(), colour);
    PaintGrabber(p, form_->windowTitle(), Zone(), vertical_, colour);
}

void TDockGrabberCep::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && GrabberGeometry(Zone(), vertical_).Close.Contains(at.x(), at.y())) {
        closePressed_ = true;
        event->accept();
        return;
    }
    // An ignored press goes on to the QDockWidget parent, which starts the drag.
    event->ignore();  // the panel is dragged by its grabber
}

void TDockGrabberCep::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The flag is cleared on every release, so a release off the box cancels the press.
    const bool pressed = closePressed_;
    closePressed_ = false;
    if (pressed && event->button() == Qt::LeftButton &&
        GrabberGeometry(Zone(), vertical_).Close.Contains(at.x(), at.y())) {
        // The close is queued and guarded by a QPointer. It runs after this handler returns and is
        // skipped if the form has been deleted by then.
        QMetaObject::invokeMethod(form_, [form = QPointer<QDockWidget>(form_)] { if (form) form->close(); },
                                  Qt::QueuedConnection);
        event->accept();
        return;
    }
    event->ignore();
}

}  // namespace zo::configurator
