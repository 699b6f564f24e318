#pragma once
// TDockTreeCep: the layout of the panels inside one dock site of the main
// window. It paints each docked panel's slim grabber (DockGrabberCep.h),
// gives the site's layout as a dock tree and loads one, also one in which some
// panels were hidden.

#include "configurator/windows/CustomDockForm.h"
#include "configurator/windows/DockStreams.h"
#include "configurator/windows/DockZones.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QMainWindow;

namespace zo::configurator {

// The name a site's dock tree knows a panel by: its frame's client's (the
// panel the floating registry keys), else the frame's own.
std::string DockPanelName(const TCustomDockFormEx* frame);
// The axis along which a site of that alignment sets its panels: one above the
// other in a left, right or free site, side by side in a top or bottom one.
uint8_t SiteZoneOrientation(SiteAlign align);

// The site a dock tree lays out (TFrameSite): its side, its panels and where
// they go. The tree knows its site by this alone.
class IDockTreeSite {
public:
    // The kind of title bars of the site's panels (1: the slim grabber).
    virtual uint8_t TitleKind() const = 0;
    virtual SiteAlign Align() const = 0;
    virtual QMainWindow* Window() const = 0;
    // The panels docked in the site (not floating), in their order.
    virtual std::vector<TCustomDockFormEx*> DockClients() const = 0;
    // What the site's visible panels cover; 0 x 0 when collapsed.
    virtual QSize Size() const = 0;
    // The size the site had when it was last open.
    virtual QSize SavedSize() const = 0;
    // While busy the site leaves its collapsed state alone.
    virtual uint8_t IsBusy() const = 0;
    virtual void SetBusy(uint8_t busy) = 0;
    // A panel by its plain name or key; nil when there is none.
    virtual TCustomDockFormEx* ReloadDockedControl(const std::string& name) const = 0;
    // Docks a panel beside after (in after's run, along o), or without after into the site's run along o.
    virtual void Place(TCustomDockFormEx* panel, TCustomDockFormEx* after, Qt::Orientation o) = 0;
    // The site settles its collapsed state after the current event.
    virtual void PostSettle() = 0;

protected:
    ~IDockTreeSite() = default;
};

class TDockTreeCep {
public:
    explicit TDockTreeCep(IDockTreeSite& site);

    // The grabber of control in zone; a site of another kind than 1 paints nothing here.
    void PaintDockFrame(QPainter& painter, QWidget* control, const TEdges& zone) const;

    // The site's panels as the dock tree they form: zones split where the
    // panels lie side by side or one above the other, each zone named after
    // its panel (the frame's client), the hidden panels by name.
    TDockLayout Layout() const;
    // Docks the panels the stream names in its zones, their relative sizes
    // those of the stream's limits; docks and hides the hidden ones that still
    // exist, and floats every docked panel it does not name (where it floated last).
    DockStreamResult LoadFromStream(TZoStream* stream);
    // size: the site's size to share out (its current size when none).
    void ApplyLayout(const TDockLayout& layout, std::optional<QSize> size);
    // The site's docked panels sized as the places say (across the site only, or both ways).
    void ApplyPlaces(const std::vector<TPanelPlace>& places, bool bothWays) const;
    // The room Qt keeps between two panels of the site.
    int SeparatorExtent() const;

private:
    IDockTreeSite& site_;
};

}  // namespace zo::configurator
