/*
 * A top-level tool window that copies a picture onto a white RGB32 canvas, fixes its size to the
 * picture and paints it at its origin. ShowNear moves it beside a given rectangle within the work
 * area of that rectangle's screen.
 */
#include "configurator/windows/FormShowBMP.h"

#include "configurator/windows/WindowFit.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace zo::configurator {

TFormShowBMP::TFormShowBMP(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), picture_(1, 1, QImage::Format_RGB32) {
    setObjectName("FormShowBMP");
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f("Tahoma");
    f.setPointSize(8);
    setFont(f);
    picture_.fill(Qt::white);
}

void TFormShowBMP::SetPicture(const QImage* graphic, const QString& caption) {
    if (!graphic && caption.isNull()) return;
    if (graphic && !graphic->isNull()) {
        // Drawing onto a white-filled canvas flattens any transparency in the picture onto white.
        picture_ = QImage(graphic->size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        QPainter p(&picture_);
        p.drawImage(0, 0, *graphic);
        p.end();
        setFixedSize(graphic->size());
    }
    if (!caption.isNull()) setWindowTitle(caption);
    update();
}

void TFormShowBMP::ShowNear(const QRect& anchor) {
    const QScreen* s = QGuiApplication::screenAt(anchor.center());
    // Falls back to the window's own screen when no screen holds the anchor's centre. With
    // neither, the area is an empty rectangle.
    if (!s) s = screen();
    const QRect area = s ? s->availableGeometry() : QRect();
    move(PlaceBeside(anchor, size(), area).topLeft());
    show();
}

void TFormShowBMP::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

}  // namespace zo::configurator
