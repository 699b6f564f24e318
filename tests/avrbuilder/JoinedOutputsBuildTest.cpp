// The example AVR project with its sheet pasted over itself, built by the
// plug-in with the real kernel: the paste's wires join the originals, so
// two outputs drive each net (a port input against a port input, a timer
// against a timer). The kernel makes no configuration file of that, and the
// build fails; no firmware is made.
#include "AvrKernel.h"
#include "BuildHost.h"

#include "common/MenObj.h"
#include "common/abi/BlockRecord.h"
#include "common/abi/KeyCodes.h"
#include "common/abi/SheetRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace zo;
using namespace zo::test;
namespace fs = std::filesystem;

namespace {

// Ctrl+A, Ctrl+C, the pointer on the group's top-left cell, Ctrl+V.
void pasteSheetOverItself(TKernelOptions& k) {
    TSheetRecord* sheet = k.GetSheet(0);
    ASSERT_NE(sheet, nullptr);
    const std::string name = sheet->Name;
    uint8_t changed = 0;
    ASSERT_EQ(k.SheetKeyDown(name.c_str(), kKeyA, kShiftBitCtrl, &changed), 0);
    ASSERT_EQ(k.SheetKeyDown(name.c_str(), kKeyC, kShiftBitCtrl, &changed), 0);
    int32_t left = 0x7FFF, top = 0x7FFF;
    for (uint16_t i = 0; i < sheet->Blocks->Count; ++i) {
        const auto* b = static_cast<const TBlockRecord*>(sheet->Blocks->GetItem(i));
        const int32_t blockLeft = b->Left, blockTop = b->Top;  // packed fields, copied
        left = std::min(left, blockLeft);
        top = std::min(top, blockTop);
    }
    char status[261] = {}, hint[261] = {};
    int16_t cursor = 0;
    k.SheetMouseMove(name.c_str(), left * 12 + 1, top * 12 + 1, status, hint, &cursor, &changed);
    ASSERT_EQ(k.SheetKeyDown(name.c_str(), kKeyV, kShiftBitCtrl, &changed), 0);
}

TEST(JoinedOutputsBuild, IsRefusedWithItsReasonAndMakesNoFirmware) {
    AvrProgramFolder folder;
    AvrKernel kernel{folder};
    BuildHost host;
    ASSERT_TRUE(kernel.bound());
    TKernelOptions& k = kernel.k();
    ASSERT_EQ(k.OpenProject((folder.path() + "/Project/AvrDemo.hc").c_str()), 0);
    pasteSheetOverItself(k);
    host.fillFrom(k, "AvrDemo", "\\Device\\OrvantaAVR.dev");
    EXPECT_NE(host.run(), 0) << host.logText();
    // The kernel names the blocks in its own log (CreateConfig.log); the build says where it stopped.
    EXPECT_TRUE(host.logged("Ошибка создания файла \"" + folder.path() + "\\Configuration\\AvrDemo.cfg\"", 5))
        << host.logText();
    EXPECT_FALSE(fs::exists(folder.path() + "/Upload/AvrDemo.hex"));
    EXPECT_FALSE(fs::exists(folder.path() + "/Configuration/AvrDemo.cfg"));
}

}  // namespace
