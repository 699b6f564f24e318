/*
 * Ties one dock area of the main window to the dock tree logic and tracks whether that area is
 * collapsed. Panels enter through Place or Dock, which watch them. Their float, location,
 * visibility and resize signals queue a single Settle through PostSettle. Settle marks the site
 * collapsed when no docked panel is visible, and when one reappears it sizes the site from the
 * drop rectangle or the saved size. Busy silences those handlers while a layout loads, and layouts
 * are stored as the dock tree followed by a size trailer.
 */
#include "configurator/windows/FrameSite.h"

#include "configurator/windows/CustomDockForm.h"
#include "configurator/windows/DockZones.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace zo::configurator {

// Takes two thirds of the parent's client, or a quarter of the screen when the parent has no
// usable size, then caps it by the saved size and keeps it at least 30. Example: a 1200x900 client
// with a saved 300x2000 gives min(800,300)=300 and min(600,2000)=600.
QSize DockTargetSize(QSize parentClient, QSize screen, int savedWidth, int savedHeight) {
    int d = 0, e = 0;
    if (parentClient.isValid() && !parentClient.isEmpty()) {
        d = parentClient.width() * 2 / 3;
        e = parentClient.height() * 2 / 3;
    } else {
        d = screen.width() / 4;
        e = screen.height() / 4;
    }
    d = std::max(30, std::min(d, savedWidth));
    e = std::max(30, std::min(e, savedHeight));
    return {d, e};
}

// A free site grows r evenly around its centre to the target, then pushes it right and down so it
// starts no further left or up than the parent's client. A side site moves only the edge away from
// its side, giving a strip d wide or e high.
TEdges CollapsedDockRect(SiteAlign align, TEdges r, QSize target, TEdges parentClient, bool hasParent) {
    const int d = target.width(), e = target.height();
    switch (align) {
    case SiteAlign::None: {
        // Example: the point (500,400) with a 200x100 target gives gx 100 and gy 50, and so the
        // rectangle (400,350)-(600,450).
        const int gx = (d - r.Width()) / 2, gy = (e - r.Height()) / 2;
        r = {r.Left - gx, r.Top - gy, r.Right + gx, r.Bottom + gy};
        if (hasParent) {
            const int dx = std::max(0, parentClient.Left - r.Left), dy = std::max(0, parentClient.Top - r.Top);
            r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        }
        break;
    }
    case SiteAlign::Top: r.Bottom = r.Top + e; break;
    case SiteAlign::Bottom: r.Top = r.Bottom - e; break;
    case SiteAlign::Left: r.Right = r.Left + d; break;
    case SiteAlign::Right: r.Left = r.Right - d; break;
    }
    return r;
}

namespace {

TEdges edgesOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

// The design size seeds both the saved size and openSize_, so a site that collapses before it is
// ever resized saves that size.
TFrameSite::TFrameSite(QMainWindow* window, Qt::DockWidgetArea area, QSize designSize, const QString& name)
    : QObject(window), window_(window), area_(area), tree_(*this) {
    setObjectName(name);
    SavedWidth = designSize.width();
    SavedHeight = designSize.height();
    openSize_ = designSize;
}

SiteAlign TFrameSite::Align() const {
    switch (area_) {
    case Qt::LeftDockWidgetArea: return SiteAlign::Left;
    case Qt::RightDockWidgetArea: return SiteAlign::Right;
    case Qt::TopDockWidgetArea: return SiteAlign::Top;
    case Qt::BottomDockWidgetArea: return SiteAlign::Bottom;
    default: return SiteAlign::None;
    }
}

// A panel counts only if it is a direct child of the window, docked, in this area and watched
// here. A panel docked here some other way is not a client until Watch has seen it.
std::vector<TCustomDockFormEx*> TFrameSite::DockClients() const {
    std::vector<TCustomDockFormEx*> list;
    if (!window_) return list;
    for (TCustomDockFormEx* panel : window_->findChildren<TCustomDockFormEx*>(Qt::FindDirectChildrenOnly))
        if (!panel->isFloating() && window_->dockWidgetArea(panel) == area_ &&
            std::find(watched_.begin(), watched_.end(), panel) != watched_.end())
            list.push_back(panel);
    return list;
}

int TFrameSite::VisibleDockClients() const {
    int n = 0;
    for (TCustomDockFormEx* panel : DockClients())
        if (!panel->isHidden()) ++n;
    return n;
}

// The union of the visible clients' geometries, 0x0 when none is visible.
QSize TFrameSite::Size() const {
    QRect box;
    for (TCustomDockFormEx* panel : DockClients())
        if (!panel->isHidden()) box |= panel->geometry();
    return box.size();
}

// Only the extent across the site comes from size; along the site the current size stays, at least
// 1. Example: a left site asked for 250x0 targets 250 wide by its current height.
void TFrameSite::SetSize(QSize size) {
    if (!window_ || VisibleDockClients() == 0) return;
    const bool across = Align() == SiteAlign::Top || Align() == SiteAlign::Bottom;
    const int extent = across ? size.height() : size.width();
    if (extent < 1) return;
    const QSize now = Size();
    const QSize target = across ? QSize(std::max(now.width(), 1), extent) : QSize(extent, std::max(now.height(), 1));
    // The site's current layout is read back as a zone tree, shared out over the new size and
    // applied across the site only.
    if (const std::optional<TZoneTree> tree = ReadZoneTree(tree_.Layout()))
        tree_.ApplyPlaces(ZonePlaces(*tree, target, tree_.SeparatorExtent()), false);
    // openSize_ keeps its along-site component and takes the new extent.
    openSize_ = across ? QSize(openSize_.width(), extent) : QSize(extent, openSize_.height());
}

// An open site reports the box its visible panels cover. A collapsed one reports a rectangle grown
// from its edge of the window to the target size, which Settle uses as the drop size.
TEdges TFrameSite::DockOver() const {
    if (!window_) return {};
    const QRect client = window_->rect();
    if (!Collapsed) {
        QRect box;
        for (TCustomDockFormEx* panel : DockClients())
            if (!panel->isHidden()) box |= panel->geometry();
        return edgesOf(box);
    }
    // A collapsed site is the bare edge of its side.
    TEdges edge = edgesOf(client);
    switch (Align()) {
    case SiteAlign::Left: edge.Right = edge.Left; break;
    case SiteAlign::Right: edge.Left = edge.Right; break;
    case SiteAlign::Top: edge.Bottom = edge.Top; break;
    case SiteAlign::Bottom: edge.Top = edge.Bottom; break;
    case SiteAlign::None: edge = {client.center().x(), client.center().y(), client.center().x(), client.center().y()}; break;
    }
    QSize screen(1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
    const QSize target = DockTargetSize(client.size(), screen, SavedWidth, SavedHeight);
    return CollapsedDockRect(Align(), edge, target, edgesOf(client), true);
}

void TFrameSite::Watch(TCustomDockFormEx* panel) {
    // Frames that are gone leave empty pointers; they are dropped here rather
    // than from their destroyed signal, which a widget sends while it is no
    // longer a frame (a pointer compared then would be cast to what it has ceased to be).
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                  [](const QPointer<TCustomDockFormEx>& p) { return p.isNull(); }),
                   watched_.end());
    // A panel watched again returns here, so its signals are connected only once.
    if (std::find(watched_.begin(), watched_.end(), panel) != watched_.end()) return;
    watched_.push_back(panel);
    connect(panel, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (Busy) return;
        // Only docking, not floating out, marks a drop, and a drop makes the next settle open the
        // site at the drop rectangle.
        if (!floating) dropped_ = true;
        PostSettle();
    });
    connect(panel, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea) { if (!Busy) PostSettle(); });
    connect(panel, &QDockWidget::visibilityChanged, this, [this](bool) { if (!Busy) PostSettle(); });
    // The filter follows this panel's resizes to keep openSize_ current.
    panel->installEventFilter(this);
}

void TFrameSite::Dock(TCustomDockFormEx* panel) {
    if (!panel || !window_) return;
    // Adds the panel at the end of the site's run along the site's default axis and counts it as a
    // drop.
    Place(panel, nullptr, SiteZoneOrientation(Align()) == kZoneSideBySide ? Qt::Horizontal : Qt::Vertical);
    dropped_ = true;
    PostSettle();
}

void TFrameSite::Place(TCustomDockFormEx* panel, TCustomDockFormEx* after, Qt::Orientation o) {
    if (!panel || !window_) return;
    Watch(panel);
    const bool vertical = Align() == SiteAlign::Top || Align() == SiteAlign::Bottom;
    panel->SetSiteKind(Kind, vertical);
    panel->SetFloatKind(Kind);
    // Added first: a frame that floats and is not in the window's layout
    // would otherwise be docked into the left area by Qt on the way.
    if (after && after != panel) window_->splitDockWidget(after, panel, o);
    else window_->addDockWidget(area_, panel, o);
    // These follow the add, so a panel that floated or was hidden ends up docked and visible.
    panel->setFloating(false);
    panel->show();
}

void TFrameSite::ApplyFloatFormKind() {
    const bool vertical = Align() == SiteAlign::Top || Align() == SiteAlign::Bottom;
    for (const QPointer<TCustomDockFormEx>& panel : watched_) {
        if (!panel) continue;
        panel->SetFloatKind(Kind);
        panel->SetSiteKind(Kind, vertical);
    }
}

void TFrameSite::SetFloatFormKind(uint8_t kind) {
    if (kind == Kind) return;
    Kind = kind;
    // The title bars change in place: the panels keep where and how large they are.
    ApplyFloatFormKind();
}

// Only one settle is queued at a time: further calls before Settle runs return here, so the many
// signals of one change give one settle.
void TFrameSite::PostSettle() {
    if (settlePending_) return;
    settlePending_ = true;
    QMetaObject::invokeMethod(this, [this] { Settle(); }, Qt::QueuedConnection);
}

// Acts only when emptiness and the collapsed flag disagree, so repeated settles leave the state as
// it is.
void TFrameSite::Settle() {
    settlePending_ = false;
    const bool empty = VisibleDockClients() == 0;
    if (empty != (Collapsed != 0)) {
        if (empty) {
            // The size it had while open; the panel that left has already gone.
            SavedWidth = openSize_.width();
            SavedHeight = openSize_.height();
            Collapsed = 1;
        } else {
            // A drop gives the site the drag's dock rectangle, held within the
            // main window; a panel shown again reopens it at its saved size.
            const TEdges drop = DockOver();
            Collapsed = 0;
            // Example: a drop whose dock rectangle is 240x600 on a left site sets the width to
            // 240, while a panel shown again uses SavedWidth instead.
            SetSize(dropped_ ? QSize(drop.Width(), drop.Height()) : QSize(SavedWidth, SavedHeight));
        }
    }
    // The drop flag lasts for one settle only.
    dropped_ = false;
    if (!Collapsed) {
        const QSize now = Size();
        if (now.width() > 0 && now.height() > 0) openSize_ = now;
    }
    // Holds when the site last settled, in milliseconds since the epoch.
    LastResetTick = QDateTime::currentMSecsSinceEpoch();
}

bool TFrameSite::eventFilter(QObject* watched, QEvent* event) {
    // While the site is open, resizes of docked visible panels update openSize_. The event is
    // always passed on.
    if (event->type() == QEvent::Resize && !Collapsed) {
        auto* panel = qobject_cast<TCustomDockFormEx*>(watched);
        if (panel && !panel->isFloating() && !panel->isHidden()) {
            const QSize now = Size();
            if (now.width() > 0 && now.height() > 0) openSize_ = now;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TFrameSite::SaveToStream(TZoStream* stream) {
    const TDockLayout tree = tree_.Layout();
    const QSize size = Size();
    // The dock tree is written first, followed by a trailer of the site's side and current size.
    return WriteSiteLayout(stream, &tree, TrailerFor(Align(), size.width(), size.height()));
}

DockStreamResult TFrameSite::LoadFromStream(TZoStream* stream) {
    // A null stream gives a default result without reading.
    if (!stream) return {};
    TSiteLayout layout;
    DockStreamResult r = ReadSiteLayout(stream, layout);
    if (!r.ok) return r;
    QSize size = Size();
    if (layout.HasTrailer) {
        const bool across = Align() == SiteAlign::Top || Align() == SiteAlign::Bottom;
        // Only extents of at least 1 are taken from the trailer: width for left, right and free
        // sites, height for top, bottom and free ones.
        if (layout.Trailer.Width >= 1 && across == false) size.setWidth(layout.Trailer.Width);
        if (layout.Trailer.Height >= 1 && (across || Align() == SiteAlign::None)) size.setHeight(layout.Trailer.Height);
        // A collapsed site keeps the trailer size as its saved size, used when it reopens.
        if (Collapsed) {
            SavedWidth = size.width();
            SavedHeight = size.height();
        }
    }
    // The tree's panels take their shares of the size the trailer gives.
    if (layout.HasTree) tree_.ApplyLayout(layout.Tree, layout.HasTrailer ? std::optional<QSize>(size) : std::nullopt);
    else if (layout.HasTrailer && !Collapsed) SetSize(size);
    return r;
}

TCustomDockFormEx* TFrameSite::ReloadDockedControl(const std::string& nameOrKey) const {
    QString name = QString::fromStdString(nameOrKey);
    QString key;
    // A string holding ';' is a full key. Its name is the last dot-separated part before ';', and
    // a frame must match both the name and the key. Example:
    // .MAIN.TREE;QAPPLICATION.QMAINWINDOW.QTREEVIEW looks for TREE and then compares the whole
    // key.
    if (name.contains(';')) {
        key = name;
        name = name.section(';', 0, 0).section('.', -1);
    }
    // The frame of the panel of that name (and key): the panel the floating registry keys.
    auto accept = [&](TCustomDockFormEx* frame) {
        if (QString::fromStdString(DockPanelName(frame)).compare(name, Qt::CaseInsensitive) != 0) return false;
        // The key is taken from the same object DockPanelName names: the client when it has a
        // name, otherwise the frame.
        const QObject* panel = frame->widget() && !frame->widget()->objectName().isEmpty()
                                   ? static_cast<const QObject*>(frame->widget())
                                   : frame;
        return key.isEmpty() || QString::fromStdString(ControlKey(panel)).compare(key, Qt::CaseInsensitive) == 0;
    };
    // Frames anywhere under the main window are searched first, then those under every top-level
    // widget, and the first match wins.
    if (window_)
        for (TCustomDockFormEx* panel : window_->findChildren<TCustomDockFormEx*>())
            if (accept(panel)) return panel;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (TCustomDockFormEx* panel : top->findChildren<TCustomDockFormEx*>())
            if (accept(panel)) return panel;
    return nullptr;
}

}  // namespace zo::configurator
