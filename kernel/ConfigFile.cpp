/*
 * Builds the controller's configuration file from all sheets through a ConfigWriter and returns a
 * ConfigFileResult. A run indexes the nets, refuses a net driven by two outputs, and can bind
 * unbound pins to new nets. It then checks the block head description and writes, in order: the
 * header, the net count, the channel heads and items (full layout only), the FBD blocks in
 * execution order, and an end marker (simplified only). Each step logs through the writer, and the
 * first failing step returns its code. The file is put in place only by the final Commit.
 */
#include "kernel/ConfigFile.h"

#include "common/Struct.h"
#include "kernel/ConfigWriter.h"
#include "kernel/ConnectionIndex.h"
#include "kernel/DeviceFile.h"
#include "kernel/KernelLog.h"
#include "kernel/KernelState.h"
#include "kernel/OptionBlocks.h"
#include "kernel/SheetIndex.h"
#include "platform/Cp1251.h"

#include <charconv>
#include <cstring>

namespace zo::kernel {

namespace {

// A channel block type: its type name matched exactly against the block's, the element kind
// written to the file, and its count's log label.
struct ChannelKind {
    const char* typeName;
    uint8_t kind;
    const char* countLabel;  // UTF-8
};

// Count heads in file order; items carry the same kinds.
const ChannelKind kChannels[] = {
    {"Out", kCfgOut, "Количество каналов Out="},
    {"In", kCfgIn, "Количество каналов In="},
    {"Orvan_Out", kCfgNetOut, "Количество каналов Orvanta Out="},
    {"Orvan_In", kCfgNetIn, "Количество каналов Orvanta In="},
};

// Nil for a block that is not a channel. The returned entry's offset from kChannels indexes the
// count arrays in writeChannels.
const ChannelKind* channelOf(const TBlockRecord& block) {
    const std::string name = BlockTypeName(block);
    for (const ChannelKind& c : kChannels)
        if (name == c.typeName) return &c;
    return nullptr;
}

// Visits every block of every sheet in list order and skips sheets without a block list. Counting
// and writing use this same order, so the running numbers follow it.
template <typename Visit>
void forEachBlock(Visit visit) {
    const TMenObj& sheets = State().sheets;
    for (uint16_t s = 0; s < sheets.Count; ++s) {
        auto* sheet = static_cast<TSheetRecord*>(sheets.GetItem(s));
        TMenObj* blocks = sheet->Blocks;
        if (!blocks) continue;
        for (uint16_t b = 0; b < blocks->Count; ++b) visit(*sheet, *static_cast<TBlockRecord*>(blocks->GetItem(b)));
    }
}

template <typename Int>
bool parseWhole(const std::string& text, Int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number. An empty text, a leading space, trailing characters or a
    // value out of the type's range all fail; "12a" fails, and so does "70000" for a 16-bit type.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Grouping of unbound pins (option block "ConfiguratorBuilder"); n grows by
// one for each kind that bound a pin.
void groupUnbound(ConfigWriter& writer, int& n) {
    void* data = nullptr;
    int32_t size = 0;
    int32_t reserved = 0;
    // A missing block, nil data or fewer than two option bytes means no grouping. Byte 0 enables
    // inputs and byte 1 enables outputs.
    if (GetKernelOptionBlock(kBuilderBlockName, &data, &size, &reserved) != kOptionBlockDone || !data || size < 2) return;
    const auto* options = static_cast<const uint8_t*>(data);
    bool changed = false;
    // For example, with 10 indexed nets (0 to 9), unbound inputs join net 10 and n becomes 11;
    // unbound outputs then join net 11 and n becomes 12. The number n is kept when nothing was
    // bound.
    if (options[0] == 1 && GroupUnboundPins("IN", n) > 0) {
        writer.Log(ZO_RU("Сгруппированы не привязанные входные каналы FBD блоков: соединение ") + std::to_string(n), kLogInformation);
        ++n;
        changed = true;
    }
    if (options[1] == 1 && GroupUnboundPins("OUT", n) > 0) {
        writer.Log(ZO_RU("Сгруппированы не привязанные выходные каналы FBD блоков: соединение ") + std::to_string(n), kLogInformation);
        ++n;
        changed = true;
    }
    // The pin values were rewritten, so the sheets are marked changed.
    if (changed) MarkSheetsChanged();
}

bool blockHeadChecked(ConfigWriter& writer) {
    const std::string path = State().structFolder + "\\Struct.xml/STRUCT/" + ZO_RU("Описание_блока");
    const TStruct* d = State().structCache->GetStruct(path.c_str());
    // The description must load and its size must equal the element head size.
    if (d && d->GetSize() == kCfgHeadSize) return true;
    writer.Log(ZO_RU("Ошибка описание  ") + path, kLogError);
    return false;
}

// The network channel item: pin value (65535 when not a number) and ID.
int networkItem(ConfigWriter& writer, const TSheetRecord& sheet, const TBlockRecord& block, const char* pinField,
                std::string& data) {
    const TStruct* d = BlockDescription(block);
    const void* record = BlockData(block);
    int16_t pin = -1;
    int16_t id = -1;
    const auto missing = [&](const char* field) {
        writer.Log(BlockOnSheet(sheet, block) + ZO_RU("   не содержит поля ") + Q + field + Q, kLogError);
        return kConfigPinFieldMissing;
    };
    // FindItem must answer 1 for the field to count as found.
    if (!d || !record || d->FindItem(pinField, pin) != 1) return missing(pinField);
    int32_t idValue = 0;
    // An ID that is missing or not a whole number is reported as a missing field.
    if (d->FindItem("ID", id) != 1 || !parseWhole(d->GetValue(record, id), idValue)) return missing("ID");
    uint16_t pinValue = 65535;
    if (!parseWhole(d->GetValue(record, pin), pinValue)) pinValue = 65535;
    // The item is 6 bytes: the 2-byte pin value, then the 4-byte ID, both copied in host byte
    // order.
    data.assign(6, '\0');
    std::memcpy(&data[0], &pinValue, 2);
    std::memcpy(&data[2], &idValue, 4);
    return kConfigWritten;
}

// Count heads and channel items of the full layout: written, channel not
// written or pin field missing.
int writeChannels(ConfigWriter& writer) {
    // The counts are indexed like kChannels.
    int counts[4] = {};
    forEachBlock([&](TSheetRecord&, TBlockRecord& block) {
        if (const ChannelKind* c = channelOf(block)) ++counts[c - kChannels];
    });
    for (size_t i = 0; i < 4; ++i) {
        if (counts[i] <= 0) continue;
        // Heads are written only for kinds that have blocks, in table order, and a count above
        // 0x7FFF fails the run.
        if (counts[i] > 0x7FFF || !writer.Append(ConfigHead(kCfgHeadSize, kChannels[i].kind, counts[i], 0)))
            return kConfigChannelNotWritten;
        writer.Log(platform::utf8ToCp1251(kChannels[i].countLabel) + std::to_string(counts[i]) + "  -(" +
                       std::to_string(kCfgHeadSize) + ZO_RU(" байт)"),
                   kLogInformation);
    }
    // Each item's head carries its 0-based running number within its kind.
    int running[4] = {};
    int result = kConfigWritten;
    forEachBlock([&](TSheetRecord& sheet, TBlockRecord& block) {
        // forEachBlock cannot stop early, so once result is set, the remaining blocks are skipped
        // here.
        const ChannelKind* c = result == 0 ? channelOf(block) : nullptr;
        if (!c) return;
        std::string data;
        if (c->kind == kCfgIn || c->kind == kCfgOut) {
            const TStruct* d = BlockDescription(block);
            const int size = d && BlockData(block) ? d->GetSize() : -1;
            // The data record plus the head must fit in 16 bits.
            if (size < 0 || size + kCfgHeadSize > 0xFFFF) {
                result = kConfigChannelNotWritten;
                return;
            }
            data.assign(static_cast<const char*>(BlockData(block)), size_t(size));
        } else if ((result = networkItem(writer, sheet, block, c->kind == kCfgNetIn ? "Out" : "In", data)) != 0) {
            return;
        }
        const int length = int(data.size()) + kCfgHeadSize;
        if (!writer.Append(ConfigHead(length, c->kind, running[c - kChannels]++, int(data.size())) + data)) {
            result = kConfigChannelNotWritten;
            return;
        }
        writer.Log(ZO_RU("Добавлен канал ") + Q + RecordName(block.Name, sizeof block.Name) + Q + ZO_RU(" схемы ") + Q +
                       RecordName(sheet.Name, sizeof sheet.Name) + Q + " -(" + std::to_string(length) +
                       ZO_RU(" байт)"),
                   kLogInformation);
    });
    return result;
}

// The connections element (or the one count byte of the simplified layout):
// written, refused or count not written.
int writeNetCount(ConfigWriter& writer, int n) {
    // Type 2 is the simplified layout, which stores the count in one byte.
    if (writer.FileType() == 2) {
        if (n > kMaxSimplifiedNets) {
            writer.Log(ZO_RU("Ошибка, большое количество соеденений (больше 254)"), kLogError);
            return kConfigRefused;
        }
        if (!writer.Append(std::string(1, char(n)))) return kConfigCountNotWritten;
        writer.Log(ZO_RU("Добавлено описание соеденений -(1 байт)"), kLogInformation);
        return kConfigWritten;
    }
    if (n > kMaxFullNets) {
        writer.Log(ZO_RU("Ошибка, большое количество соеденений (больше ") + std::to_string(kMaxFullNets) + ")", kLogError);
        return kConfigRefused;
    }
    // The head carries n + 1.
    if (!writer.Append(ConfigHead(kCfgHeadSize, kCfgConnections, n + 1, 0))) return kConfigCountNotWritten;
    writer.Log(ZO_RU("Добавлено описание соеденений -(") + std::to_string(kCfgHeadSize) + ZO_RU(" байт)"), kLogInformation);
    return kConfigWritten;
}

int createConfigFile(const std::string& cfgPath, const std::string& logName, TZoStringList* list) {
    KernelState& s = State();
    // Every early return below leaves the writer uncommitted, so its destructor removes the
    // temporary file.
    ConfigWriter writer(cfgPath, logName, list, s.configFileType);
    writer.Log("", kLogInformation);
    writer.Log(ZO_RU("Создание файла конфигурации ") + cfgPath, kLogInformation);
    if (s.configFileType == 2) writer.Log(ZO_RU("Тип файла конфигурации: упрощенный"), kLogInformation);

    // A negative or larger-than-16-bit net count is treated as an indexing failure.
    int n = IndexConnections();
    if (n < 0 || n > 65535) {
        writer.Log(ZO_RU("Ошибка индексирования соединений"), kLogError);
        return kConfigRefused;
    }
    writer.Log(ZO_RU("Индексирования соеденений: ") + std::to_string(n) + ZO_RU(" соединений"), kLogInformation);
    // Before grouping, which joins the unbound outputs on purpose.
    if (!EveryNetHasOneDriver(writer)) return kConfigOutputsJoined;
    groupUnbound(writer, n);
    if (!blockHeadChecked(writer)) return kConfigRefused;

    const TStruct* header = HeaderDescription();
    const int headerSize = header ? header->GetSize() : -1;
    if (headerSize < 0) {
        writer.Log(ZO_RU("Не удается загрузить описание  ") + HeaderDescriptionPath(), kLogError);
        return kConfigRefused;
    }
    // A header of nonzero size needs the state's header record.
    if (headerSize > 0 && !s.headerRecord) return kConfigNotCreated;
    const std::string headerBytes(static_cast<const char*>(s.headerRecord), size_t(headerSize));
    if (!writer.Create(headerBytes)) return kConfigNotCreated;
    writer.Log(ZO_RU("Добавлен заголовок -(") + std::to_string(headerSize) + ZO_RU(" байт)"), kLogInformation);

    // The order of elements in the file follows the order of these calls.
    if (const int rc = writeNetCount(writer, n); rc != kConfigWritten) return rc;
    if (s.configFileType != 2) {
        if (const int rc = writeChannels(writer); rc != kConfigWritten) return rc;
    }
    if (const int rc = WriteBlocksInOrder(writer, n); rc != kConfigWritten) return rc;
    if (s.configFileType == 2) {
        if (!writer.Append(std::string(1, '\0'))) return kConfigCountNotWritten;
        writer.Log(ZO_RU("Добавлен маркер окончания файла конфигурации -(1 байт)"), kLogInformation);
    }
    // A failed Commit still leaves any earlier file at cfgPath unchanged.
    if (!writer.Commit()) {
        writer.Log(ZO_RU("Ошибка создания файла ") + Q + cfgPath + Q, kLogError);
        return kConfigNotCreated;
    }
    writer.Log(ZO_RU("Создан файл конфигураций ") + cfgPath + " -(" + std::to_string(writer.Total()) + ZO_RU(" байт)"),
               kLogInformation);
    if (auto repaint = Options().RepaintSchemeWindows) repaint();
    return kConfigWritten;
}

}  // namespace

}  // namespace zo::kernel

extern "C" int32_t CreateConfigFile(const char* cfgPath, const char* logName, TZoStringList* list) {
    // Nil paths become empty strings before the call.
    return zo::kernel::createConfigFile(cfgPath ? cfgPath : "", logName ? logName : "", list);
}
