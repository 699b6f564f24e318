#pragma once
// What a dock form asks of the registry of where each floating panel was
// (TFloatTreeCep): the forms know the registry by this alone, so the registry
// may know the forms.

#include "configurator/windows/DockStreams.h"

#include <cstdint>
#include <string>

class QObject;
class QWidget;
class QDockWidget;

namespace zo::configurator {

struct TEdges;
class TCustomDockFormEx;

// The key of a control; empty for a control without a name.
std::string ControlKey(const QObject* control);

class IFloatRegistry {
public:
    virtual bool Find(const QWidget* control, TFloatRecord* record) const = 0;
    virtual void Store(const std::string& key, const TFloatRecord& record) = 0;
    // Only while recording.
    virtual void Record(const QWidget* control, const TEdges& bounds, bool visible) = 0;
    // The form's panel with the form's bounds and the panel's visibility.
    virtual void RecordForm(TCustomDockFormEx* form) = 0;
    // Places the form where its panel was (held on the screen) and shows or
    // hides it as it was; false when the panel has no record.
    virtual bool Restore(QDockWidget* form) = 0;
    virtual uint8_t IsRecording() const = 0;
    virtual void SetRecording(bool on) = 0;

protected:
    ~IFloatRegistry() = default;
};

}  // namespace zo::configurator
