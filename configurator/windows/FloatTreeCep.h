#pragma once
// TFloatTreeCep: the one registry of where each floating panel was, keyed by
// the panel's chain of parents (names and class names upper-cased, as
// NAMES;CLASSES with the application outermost), with its stream form. The
// main window holds it and hands it to every dock form it makes; it outlives them.

#include "configurator/windows/DockStreams.h"
#include "configurator/windows/FloatRegistry.h"

#include <map>
#include <string>

namespace zo::configurator {

class TFloatTreeCep : public IFloatRegistry {
public:
    bool Find(const QWidget* control, TFloatRecord* record) const override;
    void Store(const std::string& key, const TFloatRecord& record) override;
    void Record(const QWidget* control, const TEdges& bounds, bool visible) override;
    void RecordForm(TCustomDockFormEx* form) override;
    bool Restore(QDockWidget* form) override;

    uint8_t Recording = 1;
    uint8_t IsRecording() const override { return Recording; }
    void SetRecording(bool on) override { Recording = on ? 1 : 0; }

    // Records every floating frame first; false when the stream refuses a write.
    bool SaveToStream(TZoStream* stream);
    DockStreamResult LoadFromStream(TZoStream* stream);

    const std::map<std::string, TFloatRecord>& Entries() const { return entries_; }

private:
    std::map<std::string, TFloatRecord> entries_;  // in key order
};

}  // namespace zo::configurator
