// The shipped devices and element libraries agree with the configuration file:
// a project holding one block of every kind a device's library offers writes
// every one of them, as an FBD block or as a channel.

#include "RealKernel.h"

#include "common/Struct.h"
#include "common/abi/DragObject.h"
#include "configurator/windows/LibraryTree.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zo;
using namespace zo::configurator;
using namespace zo::test;

namespace {

// Element counts of a configuration file.
struct CfgContent {
    // Records whose kind is 1.
    int blocks = 0;    // FBD block elements
    // Records of kind 3 or 4 with a nonzero size byte.
    int channels = 0;  // In / Out channel items
    // False when a record is too short or runs past the end; the counts are then zero.
    bool wellFormed = true;
};

// Walks the records after the header: each has a little-endian two-byte length, its kind in byte 2
// and a size in byte 5. Example: bytes 0A 00 01 give a 10-byte block record.
CfgContent readFull(const std::string& bytes, size_t header) {
    CfgContent c;
    size_t at = header;
    while (at < bytes.size()) {
        if (at + 6 > bytes.size()) return {0, 0, false};
        const auto length = size_t(uint8_t(bytes[at])) | (size_t(uint8_t(bytes[at + 1])) << 8);
        const int kind = uint8_t(bytes[at + 2]);
        const int size = uint8_t(bytes[at + 5]);
        // A length below 6 would stop the walk from advancing, and one past the end would read
        // outside the bytes.
        if (length < 6 || at + length > bytes.size()) return {0, 0, false};
        if (kind == 1) ++c.blocks;
        if ((kind == 3 || kind == 4) && size > 0) ++c.channels;
        at += length;
    }
    return c;
}

// Skips the net-count byte after the header, then steps over records by their own first byte, a
// length, counting each as a block; a zero byte ends the list and must be the file's last byte.
CfgContent readSimplified(const std::string& bytes, size_t header) {
    CfgContent c;
    size_t at = header + 1;  // the net count
    while (at < bytes.size() && bytes[at] != 0) {
        at += uint8_t(bytes[at]);
        ++c.blocks;
    }
    c.wellFormed = at + 1 == bytes.size();
    return c;
}

struct DeviceCase {
    const char* device;
    bool simplified;
};

class ShippedLibraries : public ::testing::TestWithParam<DeviceCase> {};

// For each device: a new project, the library read as the library window reads it, one drop per
// leaf block path, six to a sheet, then a configuration file whose blocks and channels must equal
// the drops.
TEST_P(ShippedLibraries, EveryOfferedBlockReachesTheConfigurationFile) {
    RealKernel real;
    ASSERT_TRUE(real.bound());
    TKernelOptions& k = real.kernel();
    ASSERT_EQ(k.NewProject("Probe", GetParam().device), 0);
    const std::string device = k.GetDeviceFilePath();

    // The library exactly as the library window reads it for the device.
    TLibraryNode root;
    TLibraryServices services;
    services.programFolder = [&] { return std::string(k.GetProgramFolder()); };
    services.addLibraryFile = [&](const std::string& f) { return k.AddLibraryFile(f.c_str()); };
    UiRecorder ui;
    TLibraryLoader(root, services).LoadSource(std::string(), device);
    EXPECT_TRUE(ui.messages.empty());
    std::vector<std::string> paths;
    root.ForEach([&](const TLibraryNode& n) {
        // Only leaves with a non-empty path are blocks a user could drag.
        if (n.Record && n.Record->Path[0] && n.Children.empty()) paths.push_back(n.Record->Path);
    });
    // At least 10 paths, so an empty or cut-short library fails here instead of passing with few
    // drops.
    ASSERT_GE(paths.size(), 10u);

    int dropped = 0;
    std::string sheet;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // A new sheet every six drops.
        if (i % 6 == 0) sheet = real.addSheet();
        LibraryDrag drag(paths[i]);
        const int slot = int(i % 6);
        // Six slots in three columns and two rows: slot 4 is at x 20 + 1 x 150 = 170, y 20 + 1 x
        // 150 = 170.
        ASSERT_EQ(k.SheetDragDrop(sheet.c_str(), drag.source(), uint16_t(20 + (slot % 3) * 150), uint16_t(20 + (slot / 3) * 150)),
                  0);
        ++dropped;
    }

    TStruct header;
    header.ConvertOptions = k.ConvertOptions;
    // The device's header structure gives the size of the header, where the records start.
    ASSERT_EQ(header.LoadStructDescription((device + "/Structure/Header").c_str()), 0);
    const int headerSize = header.GetSize();
    ASSERT_GT(headerSize, 0);
    const std::string cfg = real.folder() + "\\Configuration\\Probe.cfg";
    ASSERT_EQ(k.CreateConfigFile(cfg.c_str(), "CreateConfig.log", nullptr), 0);
    const std::string bytes = readBytes(platform::nativePath(cfg));
    const CfgContent content = GetParam().simplified ? readSimplified(bytes, size_t(headerSize))
                                                     : readFull(bytes, size_t(headerSize));
    EXPECT_TRUE(content.wellFormed);
    EXPECT_EQ(content.blocks + content.channels, dropped);
}

// The test names get Avr or Plc from the simplified flag.
INSTANTIATE_TEST_SUITE_P(Devices, ShippedLibraries,
                         ::testing::Values(DeviceCase{"OrvantaPLC.dev", false}, DeviceCase{"OrvantaAVR.dev", true}),
                         [](const auto& info) { return info.param.simplified ? "Avr" : "Plc"; });

}  // namespace
