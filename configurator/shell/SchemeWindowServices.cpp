/*
 * Keeps the scheme windows of one MDI area. Each window is made by the factory, added to the area,
 * named, placed and shown, and is found again by scheme name through the area's own child list,
 * with no list kept here. Children without a scheme window are passed over. A closed window
 * carries a dynamic property until its deferred deletion, so every lookup skips it at once. An
 * event filter on the area's viewport pulls windows back inside when the viewport shrinks, and the
 * public commands answer 0 on success and -1 when no window matched or none could be made.
 */
#include "configurator/shell/SchemeWindowServices.h"

#include "configurator/shell/WindowMenu.h"
#include "configurator/windows/WindowFit.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>

namespace zo::configurator {

namespace {

// Set on a window that was closed and waits for its deletion.
constexpr char kDisposed[] = "zoSchemeWindowDisposed";

// Usable asks for at least half of each, 150 by 75: a stored 100 by 200 rectangle fails on width
// and opens as 300 by 150 at its own top-left.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 150;

// A stored placement narrower or lower than half the default size (a sheet whose
// window was never shown keeps a rectangle of no size) is no window to work in:
// such a window opens at the default size where the placement stood.
bool Usable(const QRect& rect) { return rect.width() >= kDefaultWidth / 2 && rect.height() >= kDefaultHeight / 2; }

}  // namespace

TSchemeWindowServices::TSchemeWindowServices(QMdiArea& area, SchemeWindowFactory factory)
    : area_(area), factory_(std::move(factory)) {
    // The viewport is watched because child geometry is measured against it.
    area_.viewport()->installEventFilter(this);
}

bool TSchemeWindowServices::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize || watched != area_.viewport() || !area_.isVisible())
        return QObject::eventFilter(watched, event);
    const auto* resize = static_cast<QResizeEvent*>(event);
    const QRect before(QPoint(0, 0), resize->oldSize());
    const QRect now(QPoint(0, 0), resize->size());
    for (QMdiSubWindow* child : area_.subWindowList()) {
        if (child->isMaximized() || child->isMinimized() || !child->isVisible()) continue;
        // One the user left reaching past an edge stays where it is.
        if (before.isValid() && before.contains(child->geometry()) && !now.contains(child->geometry()))
            child->setGeometry(FitIntoArea(child->geometry(), now));
    }
    // The event is never consumed, so the viewport still handles it.
    return QObject::eventFilter(watched, event);
}

QList<ISchemeWindow*> TSchemeWindowServices::SchemeWindows() const {
    QList<ISchemeWindow*> out;
    // Creation order keeps the list stable while the active window changes.
    for (QMdiSubWindow* child : area_.subWindowList(QMdiArea::CreationOrder)) {
        if (child->property(kDisposed).toBool()) continue;
        if (ISchemeWindow* window = schemeWindowOf(child)) out.append(window);
    }
    return out;
}

ISchemeWindow* TSchemeWindowServices::ActiveSchemeWindow() const {
    QMdiSubWindow* child = area_.activeSubWindow();
    if (!child || child->property(kDisposed).toBool()) return nullptr;
    return schemeWindowOf(child);
}

ISchemeWindow* TSchemeWindowServices::First(const QString& name) const {
    for (ISchemeWindow* window : SchemeWindows())
        if (window->GetSchemeName() == name) return window;
    return nullptr;
}

// The kernel side is told first, while the window is still whole; the mark is set before hiding,
// so lookups made during the hide already skip it.
void TSchemeWindowServices::Dispose(ISchemeWindow* window, bool closedByKernel) {
    if (closedByKernel) window->ClosedByKernel();
    else window->DetachKernel();
    QMdiSubWindow* child = window->SubWindow();
    child->setProperty(kDisposed, true);
    child->hide();
    child->deleteLater();
}

int TSchemeWindowServices::ShowSchemeWindow(const QString& caption) {
    ISchemeWindow* window = First(caption);
    if (!window) return -1;
    window->RefreshScheme();
    ShowChild(area_, window->SubWindow());
    return 0;
}

int TSchemeWindowServices::CloseSchemeWindow(const QString& sheetName) {
    const QList<ISchemeWindow*> windows = SchemeWindows();
    // Searched from the newest, so of several windows with one name the last one created is
    // closed, while First finds the oldest.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if ((*it)->GetSchemeName() == sheetName) {
            Dispose(*it, true);
            return 0;
        }
    }
    return -1;
}

int TSchemeWindowServices::CloseAllSchemeWindows() {
    const QList<ISchemeWindow*> windows = SchemeWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) Dispose(*it, false);
    return 0;
}

int TSchemeWindowServices::StoreSchemeWindowState(const QString& sheetName) {
    ISchemeWindow* window = First(sheetName);
    if (!window) return -1;
    window->SaveView();
    return 0;
}

int TSchemeWindowServices::RenameSchemeWindow(const QString& oldName, const QString& newName) {
    ISchemeWindow* window = First(oldName);
    if (!window) return -1;
    window->SetSchemeName(newName.left(kMaxSchemeName));
    return 0;
}

int TSchemeWindowServices::CreateSchemeWindow(const QString& sheetName, std::optional<QRect> rect,
                                              std::optional<QPoint> scroll, std::optional<float> scale) {
    if (!factory_) return -1;
    ISchemeWindow* window = factory_(area_);
    if (!window) return -1;
    QMdiSubWindow* child = window->SubWindow();
    // The factory may already have added the child, and it is not added twice.
    if (!area_.subWindowList().contains(child)) area_.addSubWindow(child);
    if (!icon_.isNull()) child->setWindowIcon(icon_);
    window->SetSchemeName(sheetName.left(kMaxSchemeName));
    if (rect) {
        QRect place = Usable(*rect) ? *rect : QRect(rect->topLeft(), QSize(kDefaultWidth, kDefaultHeight));
        // A placement stored on a larger screen is held within the area, which has no scroll bars.
        if (area_.isVisible()) place = FitIntoArea(place, area_.viewport()->rect());
        child->setGeometry(place);
    } else {
        child->resize(kDefaultWidth, kDefaultHeight);
    }
    // A scale is applied only together with scroll positions; a scale alone is ignored.
    if (scroll) {
        window->SetScrollPositions(scroll->x(), scroll->y());
        if (scale) window->SetScale(*scale);
    }
    window->RefreshScheme();
    child->show();
    return 0;
}

void TSchemeWindowServices::RefreshAll() {
    for (ISchemeWindow* window : SchemeWindows()) window->RefreshScheme();
}

}  // namespace zo::configurator
