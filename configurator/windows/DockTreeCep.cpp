/*
 * Reads the arrangement of the panels docked in one site and rebuilds it. Layout measures each
 * visible client's geometry relative to the box the clients cover together and hands those places
 * to ZoneTreeOf. ApplyLayout goes the other way: it reads and prunes the zone tree, floats docked
 * panels the layout does not name, and takes the named ones out of the main window. It then
 * re-adds them through the site's Place and sizes them with ApplyPlaces. Everything it touches
 * goes through the IDockTreeSite reference, and ApplyLayout keeps the site busy for the whole run.
 */
#include "configurator/windows/DockTreeCep.h"

#include "configurator/windows/DockGrabberCep.h"
#include "configurator/windows/DockZones.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <map>
#include <optional>

namespace zo::configurator {

// Prefers the client widget's name, so a frame and the panel it wraps share one name. The result
// is empty for a null frame, or when neither the client nor the frame has a name.
std::string DockPanelName(const TCustomDockFormEx* frame) {
    if (!frame) return {};
    if (const QWidget* client = frame->widget(); client && !client->objectName().isEmpty())
        return client->objectName().toStdString();
    return frame->objectName().toStdString();
}

// Any alignment other than Top or Bottom, None included, gives kZoneStacked.
uint8_t SiteZoneOrientation(SiteAlign align) {
    return align == SiteAlign::Top || align == SiteAlign::Bottom ? kZoneSideBySide : kZoneStacked;
}

TDockTreeCep::TDockTreeCep(IDockTreeSite& site) : site_(site) {}

// Draws only when the title kind is 1 and a control is given. The grabber's left flag is set for
// top and bottom sites, and its colour is the main window's Window colour, or the application
// palette's when the site has no window.
void TDockTreeCep::PaintDockFrame(QPainter& painter, QWidget* control, const TEdges& zone) const {
    if (site_.TitleKind() != 1 || !control) return;
    const bool left = site_.Align() == SiteAlign::Top || site_.Align() == SiteAlign::Bottom;
    const QColor colour = site_.Window() ? site_.Window()->palette().color(QPalette::Window)
                                         : QApplication::palette().color(QPalette::Window);
    PaintGrabber(painter, control->windowTitle(), zone, left, colour);
}

namespace {

// Any orientation value other than kZoneSideBySide maps to Qt::Vertical.
Qt::Orientation qtOrientation(uint8_t orientation) {
    return orientation == kZoneSideBySide ? Qt::Horizontal : Qt::Vertical;
}

// Descends through first children until it reaches a panel. It needs every zone that is not a
// panel to have at least one child.
const TZoneNode& firstPanel(const TZoneNode& node) {
    return node.IsPanel() ? node : firstPanel(node.Children.front());
}

using NamedFrames = std::map<std::string, TCustomDockFormEx*>;

// Each zone's first panel goes beside the first panel of the zone before it,
// along the zone's parent's axis; then each zone is split in its turn, so a
// split always lands in the run of the zone it belongs to.
void growZone(IDockTreeSite& site, const TZoneNode& node, const NamedFrames& frames) {
    if (node.IsPanel()) return;
    const Qt::Orientation o = qtOrientation(node.Orientation);
    // frames.at throws std::out_of_range for a name it lacks, so the tree must already be pruned
    // to panels that were found, as ApplyLayout does before calling here.
    TCustomDockFormEx* before = frames.at(firstPanel(node.Children.front()).Name);
    for (size_t i = 1; i < node.Children.size(); ++i) {
        TCustomDockFormEx* panel = frames.at(firstPanel(node.Children[i]).Name);
        // Example: children A, B and C on a horizontal zone place B beside A, then C beside B,
        // giving the run A | B | C.
        site.Place(panel, before, o);
        before = panel;
    }
    for (const TZoneNode& child : node.Children) growZone(site, child, frames);
}

}  // namespace

// Hidden panels are listed by name only and add nothing to the box. The box starts as a null
// QRect, so with no visible panel it stays empty.
TDockLayout TDockTreeCep::Layout() const {
    TDockLayout layout;
    std::vector<TPanelPlace> places;
    QRect box;
    for (TCustomDockFormEx* panel : site_.DockClients()) {
        if (panel->isHidden()) {
            layout.Hidden.push_back(DockPanelName(panel));
            continue;
        }
        const QRect g = panel->geometry();
        // QRect right() and bottom() are one less than left plus width, so the edges are built
        // from width and height to keep Right and Bottom exclusive.
        places.push_back({DockPanelName(panel), {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}});
        box |= g;
    }
    // Shifts every place so the box's top-left becomes 0,0. Example: a panel at (200,50)-(400,300)
    // in a box starting at (200,40) becomes (0,10)-(200,260).
    for (TPanelPlace& p : places)
        p.Rect = {p.Rect.Left - box.left(), p.Rect.Top - box.top(), p.Rect.Right - box.left(),
                  p.Rect.Bottom - box.top()};
    WriteZoneTree(ZoneTreeOf(std::move(places), box.size(), SiteZoneOrientation(site_.Align())), layout);
    return layout;
}

// The layout is applied only after a successful read, and with no size, so ApplyLayout shares out
// the site's current or saved size. The read result is returned either way.
DockStreamResult TDockTreeCep::LoadFromStream(TZoStream* stream) {
    TDockLayout layout;
    DockStreamResult r = ReadDockLayout(stream, layout);
    if (r.ok) ApplyLayout(layout, std::nullopt);
    return r;
}

void TDockTreeCep::ApplyLayout(const TDockLayout& layout, std::optional<QSize> size) {
    // The earlier busy value is restored at the end, so a call made while the site was already
    // busy leaves it busy.
    const uint8_t busy = site_.IsBusy();
    site_.SetBusy(1);
    // A missing or empty given size falls back to the site's current size; an empty one of those,
    // as in a collapsed site, falls back to the size saved when it was last open.
    QSize target = size && !size->isEmpty() ? *size : site_.Size();
    if (target.isEmpty()) target = site_.SavedSize();
    // noted starts as every docked client. Panels the layout keeps are struck off below, and
    // whatever remains gets floated.
    std::vector<TCustomDockFormEx*> noted = site_.DockClients();
    auto strike = [&noted](TCustomDockFormEx* panel) {
        noted.erase(std::remove(noted.begin(), noted.end(), panel), noted.end());
    };
    NamedFrames frames;
    std::optional<TZoneTree> tree = ReadZoneTree(layout);
    // Each name the tree holds is looked up, and every panel found is entered in frames under that
    // name, so the later at() calls resolve. anyZone gates the docking of the tree below.
    const bool anyZone = tree && PruneZoneTree(*tree, [&](const std::string& name) {
        TCustomDockFormEx* panel = site_.ReloadDockedControl(name);
        if (panel) frames[name] = panel;
        return panel != nullptr;
    });
    std::vector<TCustomDockFormEx*> hidden;
    // A hidden name is skipped when no panel is found for it, when an earlier name already gave
    // the same panel, or when the panel is already in the tree. A panel therefore never ends up
    // both in the zones and among the hidden.
    for (const std::string& name : layout.Hidden) {
        TCustomDockFormEx* panel = site_.ReloadDockedControl(name);  // nil: a panel that no longer exists
        if (panel && std::find(hidden.begin(), hidden.end(), panel) == hidden.end() &&
            std::none_of(frames.begin(), frames.end(), [panel](const auto& f) { return f.second == panel; }))
            hidden.push_back(panel);
    }
    // After these two passes noted holds only docked panels that the layout does not mention.
    for (const auto& [name, panel] : frames) strike(panel);
    for (TCustomDockFormEx* panel : hidden) strike(panel);
    // Panels docked now that the layout does not name float, where they floated last.
    TCustomDockFormEx::SetRestoring(true);
    for (TCustomDockFormEx* panel : noted) panel->Refloat();
    TCustomDockFormEx::SetRestoring(false);
    // The named panels leave the site and come back in the stream's shape.
    QMainWindow* window = site_.Window();
    auto takeOut = [window](TCustomDockFormEx* panel) {
        // Hiding a floating panel on its way into the site is no change of its own.
        IFloatRegistry& registry = panel->FloatTree();
        const uint8_t recording = registry.IsRecording();
        // Recording is switched off for the removal and then set back to its earlier value, so the
        // registry keeps the record it had before.
        registry.SetRecording(false);
        window->removeDockWidget(panel);
        registry.SetRecording(recording != 0);
    };
    for (const auto& [name, panel] : frames) takeOut(panel);
    for (TCustomDockFormEx* panel : hidden) takeOut(panel);
    // The outer axis defaults to the site's own and is replaced by the top zone's axis when the
    // top is a split.
    Qt::Orientation outer = qtOrientation(SiteZoneOrientation(site_.Align()));
    if (anyZone) {
        if (!tree->Top.IsPanel()) outer = qtOrientation(tree->Top.Orientation);
        // The tree's very first panel is added with no neighbour, which opens the site's run;
        // growZone then places every other panel relative to it.
        site_.Place(frames.at(firstPanel(tree->Top).Name), nullptr, outer);
        growZone(site_, tree->Top, frames);
        // ZonePlaces shares target out over the tree, leaving the separator extent between panels,
        // and both directions are sized.
        ApplyPlaces(ZonePlaces(*tree, target, SeparatorExtent()), true);
    }
    // Hidden panels are docked along the outer axis and then hidden, so when shown again they
    // appear in this site.
    for (TCustomDockFormEx* panel : hidden) {
        site_.Place(panel, nullptr, outer);
        panel->hide();
    }
    // PostSettle runs after busy is restored, so the collapsed state is settled once, for the
    // final arrangement.
    site_.SetBusy(busy);
    site_.PostSettle();
}

// Returns 0 when the site has no main window.
int TDockTreeCep::SeparatorExtent() const {
    QMainWindow* window = site_.Window();
    return window ? window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window) : 0;
}

// Each place is matched to a visible docked client by name, and places with no such client are
// dropped. This keeps the three lists index-aligned for resizeDocks.
void TDockTreeCep::ApplyPlaces(const std::vector<TPanelPlace>& places, bool bothWays) const {
    QList<QDockWidget*> docks;
    QList<int> widths, heights;
    const std::vector<TCustomDockFormEx*> clients = site_.DockClients();
    for (const TPanelPlace& place : places) {
        const auto it = std::find_if(clients.begin(), clients.end(), [&place](TCustomDockFormEx* panel) {
            return !panel->isHidden() && DockPanelName(panel) == place.Name;
        });
        if (it == clients.end()) continue;
        docks << *it;
        widths << place.Rect.Width();
        heights << place.Rect.Height();
    }
    QMainWindow* window = site_.Window();
    if (docks.isEmpty() || !window) return;
    // With bothWays false only the extent across the site changes: heights for top and bottom
    // sites, widths for the others.
    const bool acrossIsHeight = site_.Align() == SiteAlign::Top || site_.Align() == SiteAlign::Bottom;
    if (bothWays || !acrossIsHeight) window->resizeDocks(docks, widths, Qt::Horizontal);
    if (bothWays || acrossIsHeight) window->resizeDocks(docks, heights, Qt::Vertical);
}

}  // namespace zo::configurator
