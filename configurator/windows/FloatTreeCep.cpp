/*
 * Keeps a map from a control's key to the bounds and visibility it had while floating. The map is
 * filled from live frames or from a stream, and frames are put back where their record says.
 * Record and RecordForm write through Store only while Recording is set. Restore reads through
 * Find and fits the record to the current screen before applying it. SaveToStream records every
 * floating frame before writing the whole map.
 */
#include "configurator/windows/FloatTreeCep.h"

#include "configurator/windows/CustomDockForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace zo::configurator {
// Walks from the control up through its parents, prepending each name and class name, then
// prepends the application's empty name. Example: a QTreeView named Tree inside a QMainWindow
// named Main, under a QApplication, gives .MAIN.TREE;QAPPLICATION.QMAINWINDOW.QTREEVIEW. Unnamed
// ancestors add empty segments.
std::string ControlKey(const QObject* control) {
    if (!control || control->objectName().isEmpty()) return {};
    QStringList names, classes;
    for (const QObject* o = control; o; o = o->parent()) {
        names.prepend(o->objectName());
        classes.prepend(QString::fromLatin1(o->metaObject()->className()));
    }
    // The application is the outermost owner; its name is empty.
    names.prepend(QString());
    classes.prepend(qApp ? QString::fromLatin1(qApp->metaObject()->className()) : QString("QApplication"));
    return (names.join('.') + ';' + classes.join('.')).toUpper().toStdString();
}

// A null record only tests for presence. An unnamed control has an empty key, which Store never
// inserts, so such a control is never found.
bool TFloatTreeCep::Find(const QWidget* control, TFloatRecord* record) const {
    const auto it = entries_.find(ControlKey(control));
    if (it == entries_.end()) return false;
    if (record) *record = it->second;
    return true;
}

// Empty keys are refused, and a repeated key overwrites the earlier record.
void TFloatTreeCep::Store(const std::string& key, const TFloatRecord& record) {
    if (key.empty()) return;
    entries_[key] = record;
}

void TFloatTreeCep::Record(const QWidget* control, const TEdges& bounds, bool visible) {
    if (!Recording || !control) return;
    Store(ControlKey(control), {24, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom, visible ? 1 : 0});
}

void TFloatTreeCep::RecordForm(TCustomDockFormEx* form) {
    if (!form || !form->widget()) return;
    // A form whose WantedVisible is set is recorded as visible even while its panel is hidden.
    Record(form->widget(), form->Bounds(), form->widget()->isVisible() || form->WantedVisible);
}

bool TFloatTreeCep::Restore(QDockWidget* form) {
    if (!form || !form->widget()) return false;
    TFloatRecord rec;
    if (!Find(form->widget(), &rec)) return false;
    // Both sizes fall back to 1024 by 768 when there is no primary screen.
    QSize screen(1024, 768);
    QSize room = screen;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        screen = s->size();
        room = s->availableGeometry().size();
    }
    // A frame recorded on a larger screen is no larger than the work area here.
    const int width = std::min(rec.Right - rec.Left, room.width());
    const int height = std::min(rec.Bottom - rec.Top, room.height());
    const TEdges r =
        KeepOnScreen({rec.Left, rec.Top, rec.Left + width, rec.Top + height}, screen.width(), screen.height());
    if (!form->isFloating()) form->setFloating(true);
    form->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    // A dock form takes the visibility as its wanted state, while a plain QDockWidget is shown or
    // hidden directly.
    if (auto* ex = qobject_cast<TCustomDockFormEx*>(form)) ex->SetWantedVisible(rec.Visible ? 1 : 0);
    else form->setVisible(rec.Visible != 0);
    return true;
}

bool TFloatTreeCep::SaveToStream(TZoStream* stream) {
    // Live floating frames refresh their records before the write, but only while Recording is
    // set.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* form = qobject_cast<TCustomDockFormEx*>(w);
        if (form && form->isFloating()) RecordForm(form);
    }
    std::vector<FloatEntry> list;
    for (const auto& [key, record] : entries_) list.push_back({key, record});
    return WriteFloatTree(stream, list);
}

DockStreamResult TFloatTreeCep::LoadFromStream(TZoStream* stream) {
    // Loaded entries go through Store, so empty keys are skipped and a loaded record replaces any
    // existing one with the same key.
    return ReadFloatTree(stream, [this](const FloatEntry& e) { Store(e.key, e.record); });
}

}  // namespace zo::configurator
