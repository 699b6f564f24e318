// The configuration files of the shipped example projects, made by the real
// kernel from the real element library: byte for byte the files kept beside
// this test. The same projects with their whole sheet pasted over itself
// (the paste's wires joined to the originals, so two outputs drive each net)
// give no configuration file and no build.
#include "SheetKernel.h"
#include "support/SheetPaste.h"

#include "common/MenObj.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace zo;
using namespace zo::test;

namespace {

namespace fs = std::filesystem;

const char* const kExamples[] = {"ExamplePLC", "AvrDemo"};

class ExampleConfig : public SheetKernel {
protected:
    void SetUp() override {
        SheetKernel::SetUp();
        for (const char* name : kExamples)
            fs::copy_file(fs::path(ZO_SOURCE_DIR) / "data/Project" / (std::string(name) + ".hc"),
                          program_.sub("Project/" + std::string(name) + ".hc"));
    }
    void open(const std::string& name) {
        ASSERT_EQ(kernel().OpenProject(program_.sub("Project/" + name + ".hc").c_str()), 0);
    }
    // CreateConfigFile's result and the file it left (empty: none).
    std::pair<int32_t, std::string> config(const std::string& name) {
        const std::string path = program_.sub("Configuration/" + name + ".cfg");
        fs::remove(path);
        const int32_t result = kernel().CreateConfigFile(path.c_str(), "CreateConfig.log", nullptr);
        return {result, fs::exists(path) ? readBytes(path) : std::string()};
    }
    // Every block and wire of the first sheet copied and pasted where they lie.
    void pasteSheetOverItself() {
        TSheetRecord* first = kernel().GetSheet(0);
        ASSERT_NE(first, nullptr);
        const uint16_t before = first->Blocks->Count;
        ASSERT_TRUE(PasteSheetOverItself(kernel(), *first));
        ASSERT_EQ(first->Blocks->Count, 2 * before);
    }
};

}  // namespace

TEST_F(ExampleConfig, TheExamplesGiveTheirKeptFiles) {
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        open(name);
        const auto [result, bytes] = config(name);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(bytes, readBytes(std::string(ZO_SOURCE_DIR) + "/tests/kernel/expected/" + name + ".cfg"));
        kernel().CloseProject("");
    }
}

TEST_F(ExampleConfig, AnExamplePastedOverItselfGivesNoFileAndNoBuild) {
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        open(name);
        pasteSheetOverItself();
        const auto [result, bytes] = config(name);
        EXPECT_NE(result, 0);
        EXPECT_TRUE(bytes.empty());
        // The kernel's own build of the upload folder stops there.
        EXPECT_NE(kernel().BuildProjectFolder("CreateConfig.log"), 0);
        EXPECT_FALSE(fs::exists(program_.sub("Upload/" + std::string(name) + ".cfg")));
        kernel().CloseProject("");
    }
}
