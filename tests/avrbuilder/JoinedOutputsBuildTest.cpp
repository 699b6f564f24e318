// The example AVR project with its sheet pasted over itself, built by the
// plug-in with the real kernel: the paste's wires join the originals, so
// two outputs drive each net (a port input against a port input, a timer
// against a timer). The kernel makes no configuration file of that, and the
// build fails; no firmware is made.
#include "AvrKernel.h"
#include "BuildHost.h"
#include "support/SheetPaste.h"

#include "common/abi/SheetRecord.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zo;
using namespace zo::test;
namespace fs = std::filesystem;

namespace {

TEST(JoinedOutputsBuild, IsRefusedWithItsReasonAndMakesNoFirmware) {
    AvrProgramFolder folder;
    AvrKernel kernel{folder};
    BuildHost host;
    ASSERT_TRUE(kernel.bound());
    TKernelOptions& k = kernel.k();
    ASSERT_EQ(k.OpenProject((folder.path() + "/Project/AvrDemo.hc").c_str()), 0);
    TSheetRecord* sheet = k.GetSheet(0);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(PasteSheetOverItself(k, *sheet));
    host.fillFrom(k, "AvrDemo", "\\Device\\OrvantaAVR.dev");
    EXPECT_NE(host.run(), 0) << host.logText();
    // The kernel names the blocks in its own log (CreateConfig.log); the build says where it stopped.
    EXPECT_TRUE(host.logged("Ошибка создания файла \"" + folder.path() + "\\Configuration\\AvrDemo.cfg\"", 5))
        << host.logText();
    EXPECT_FALSE(fs::exists(folder.path() + "/Upload/AvrDemo.hex"));
    EXPECT_FALSE(fs::exists(folder.path() + "/Configuration/AvrDemo.cfg"));
}

}  // namespace
