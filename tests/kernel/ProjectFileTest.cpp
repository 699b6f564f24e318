/*
 * Saves project models built with the ProjectModel fixture and compares the bytes written with
 * expected XML in windows-1251. It checks what a save changes in the model: window flags,
 * description paths made relative to the program folder, and the kernel's project path and name.
 * It also checks that the streamed writer and the whole-document writer give the same bytes, how
 * paths are made relative, and that a structure size check or a failure code of -1, -2 or -3
 * leaves no file behind. The work text, made in memory through a callback, is checked to change
 * exactly for edits that count as work and to leave model and disk untouched. SetUp installs a
 * window-state callback under which only "Лист 1" counts as open.
 */
#include "ProjectModel.h"

#include "common/Struct.h"
#include "kernel/DeviceFile.h"
#include "kernel/KernelState.h"
#include "kernel/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

using namespace zo;
using namespace zo::kernel;
using namespace zo::test;

namespace fs = std::filesystem;

namespace {

// Fixture adding a window-state callback and a UTF-8 reader of saved files to ProjectModel.
class ProjectFile : public ProjectModel {
protected:
    // Answers the window-state query with 0 for the sheet named Лист 1, compared in windows-1251,
    // and -1 for any other; the save records these as WindowOpen 1 and 0.
    static int32_t storeWindowState(const char* sheetName) {
        // Only the first sheet has a window.
        return std::strcmp(sheetName, cp("Лист 1").c_str()) == 0 ? 0 : -1;
    }
    void SetUp() override {
        ProjectModel::SetUp();
        // Installed after the base SetUp so that it replaces whatever the model fixture set.
        Options().StoreSchemeWindowState = storeWindowState;
    }
    // Reads the raw windows-1251 bytes and converts them so expectations can be written in UTF-8.
    std::string saved(const std::string& path) { return utf(readBytes(path)); }
};

TEST_F(ProjectFile, WritesTheWholeModelAsTheElementTreeWithoutDefaults) {
    newProject("Демо", 2);
    const uint16_t s1 = addSheet("Лист 1");
    sheet(s1)->Left = 10;
    sheet(s1)->Scale = 1.5f;
    addSheet("Лист 2");
    TBlockRecord* b = block(s1, addBlock(s1, basePath("Orvan_Out"), "Orvan_Out 1", 2, 3));
    // Bottom 4 gives the block the Right and Bottom that appear in the expected element.
    b->Bottom = 4;
    setData(b, "IM", "Насос");
    setData(b, "ID", "7");
    const auto* display = static_cast<const TStruct*>(b->Display.Struct);
    display->SetValue(b->Display.Data, 0, "1");  // Turn
    // Two connections meeting at cell 9,4.
    addLink(s1, 5, 4, 9, 4);
    addLink(s1, 9, 4, 9, 8);

    const std::string path = file("Project/Demo.hc");
    ASSERT_EQ(SaveProject(path.c_str()), 0);

    // Attributes equal to their defaults are left out, which leaves Лист 2 bare. A point packs y
    // into the high 16 bits and x into the low: 5,4 is 4*65536+5 = 262149 and 9,8 is 8*65536+9 =
    // 524297. The project's Name attribute is the file name without its extension.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<!-- This document was created with Zo_xml unit. -->\n"
        "<Orvanta_config>\n"
        "  <Проект Name=\"Demo\" DeviceFile=\"Test.dev\" Program=\"VT_win.exe\" ConfigFileType=\"2\"/>\n"
        "  <Заголовок Device=\"Test\" Name=\"Демо\"/>\n"
        "  <Схема Name=\"Лист 1\" WindowOpen=\"1\" Left=\"10\" Scale=\"1.5\">\n"
        "    <Блок Name=\"Orvan_Out 1\" DescriptionPath=\"\\Struct\\Base.xml/FBD/Вход Выход/Orvan_Out\" "
        "Left=\"2\" Top=\"3\" Right=\"4\" Bottom=\"4\">\n"
        "      <Парам. Turn=\"1\"/>\n"
        "      <Данные IM=\"Насос\" ID=\"7\"/>\n"
        "    </Блок>\n"
        "    <Соединение PointA=\"262149\" PointB=\"262153\"/>\n"
        "    <Соединение PointA=\"262153\" PointB=\"524297\"/>\n"
        "  </Схема>\n"
        "  <Схема Name=\"Лист 2\"/>\n"
        "</Orvanta_config>\n";
    EXPECT_EQ(saved(path), expected);

    // The save changed the model: window bytes and the block's path.
    EXPECT_EQ(ZO_FIELD(*sheet(0), WindowOpen), 1);
    EXPECT_EQ(ZO_FIELD(*sheet(1), WindowOpen), 0);
    // The save rewrote the block's absolute description path to one below the program folder.
    EXPECT_EQ(utf(block(s1, 0)->DescriptionPath), "\\Struct\\Base.xml/FBD/Вход Выход/Orvan_Out");
    // The kernel now knows the project by the saved file's path and by its name without the
    // extension.
    EXPECT_EQ(utf(State().projectPath), path);
    EXPECT_EQ(utf(State().projectName), "Demo");
    EXPECT_TRUE(log_.has("Проект \"" + path + "\" сохранен."));
    // A simplified-type project leaves the channel base alone.
    EXPECT_FALSE(fs::exists(file("Struct/Canals.xml")));
}

// The file is streamed from the records; it must be the file the whole
// document would have written, for every byte a text field can hold.
TEST_F(ProjectFile, TheStreamedFileIsTheFileOfTheWholeDocument) {
    newProject("Демо", 1);
    const uint16_t s1 = addSheet("Лист 1");
    addSheet("Лист 2");
    sheet(s1)->Scale = 0.75f;
    std::string everyByte;
    // Every byte value except zero, the terminator of a text field.
    for (int c = 1; c < 256; ++c) everyByte += char(c);
    // A channel name holds 40 characters: the bytes spread over seven blocks.
    for (int i = 0; i < 7; ++i) {
        TBlockRecord* b = block(s1, addBlock(s1, basePath("Orvan_Out"), "Блок", 2 + 6 * i, 3));
        // IDs run -1, 39999, 79999 and on up to 239999.
        setData(b, "ID", std::to_string(i * 40000 - 1));
        const auto* data = static_cast<const TStruct*>(b->Block.Struct);
        int16_t im = -1;
        ASSERT_EQ(data->FindItem("IM", im), 1);
        // Slices of 40 bytes: the last block gets only the 15 bytes 241 to 255, because substr
        // clips at the end.
        ASSERT_EQ(data->SetValue(b->Block.Data, im, everyByte.substr(size_t(i) * 40, 40).c_str()), 0);
        const auto* display = static_cast<const TStruct*>(b->Display.Struct);
        // Turn alternates 0 and 1, so both omitted and written display parameters occur.
        display->SetValue(b->Display.Data, 0, std::to_string(i % 2).c_str());
    }
    // sizeof counts the terminating zero, so memcpy copies it with the text.
    const char markup[] = "<&\"'>\t\r\n";
    std::memcpy(block(s1, 6)->Name, markup, sizeof markup);
    addLink(s1, 5, 4, 9, 4);
    addLink(s1, 9, 4, 9, 8);

    // The project's name is its file's: the same name in another folder.
    const std::string streamed = file("Project/Demo.hc");
    const std::string document = file("Configuration/Demo.hc");
    ASSERT_EQ(SaveProject(streamed.c_str()), 0);
    // The same model is written twice, once streamed and once as a whole document, and the two
    // files must hold the same bytes.
    ASSERT_EQ(SaveProjectThroughDocument(document.c_str()), 0);
    const std::string bytes = readBytes(streamed);
    EXPECT_EQ(bytes, readBytes(document));
    // <, &, ", > and tab, CR and LF become references, while the apostrophe stays literal.
    EXPECT_NE(bytes.find("Name=\"&lt;&amp;&quot;'&gt;&#9;&#13;&#10;\""), std::string::npos) << utf(bytes);
}

TEST_F(ProjectFile, ProjectWithoutSheetsHoldsOnlyItsTwoRecords) {
    newProject("Пустой");
    const auto* header = HeaderDescription();
    // With the header at its defaults, its element is written with no attributes.
    header->SetDefaults(State().headerRecord);
    const std::string path = file("Project/Empty project.hc");
    ASSERT_EQ(SaveProject(path.c_str()), 0);
    // Unlike the projects created with type 2, this one has no ConfigFileType attribute.
    EXPECT_EQ(saved(path),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
              "<!-- This document was created with Zo_xml unit. -->\n"
              "<Orvanta_config>\n"
              "  <Проект Name=\"Empty project\" DeviceFile=\"Test.dev\" Program=\"VT_win.exe\"/>\n"
              "  <Заголовок/>\n"
              "</Orvanta_config>\n");
}

TEST_F(ProjectFile, PathsBelowTheProgramFolderBecomeRelative) {
    const std::string base = programPath();
    // The group part that follows the file name, in windows-1251.
    const std::string g = cp("/FBD/Вход Выход/Orvan_In");
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {base + "\\Struct\\Base.xml" + g, "\\Struct\\Base.xml" + g},
        // Native separators below the folder turn into "\" in the file part only.
        {base + "/Struct/Base.xml" + g, "\\Struct\\Base.xml" + g},
        // A folder whose name only starts with the program folder's name.
        {base + "2\\Struct\\Base.xml" + g, base + "2\\Struct\\Base.xml" + g},
        {"/elsewhere\\Base.xml" + g, "/elsewhere\\Base.xml" + g},
        {base, base},
        {"\\Struct\\Base.xml" + g, "\\Struct\\Base.xml" + g},
    };
    // Each case is checked against the same program folder.
    for (const Case& c : cases) EXPECT_EQ(PathRelativeToProgram(c.path, base), c.expected) << c.path;
    // A trailing separator on the folder changes nothing.
    EXPECT_EQ(PathRelativeToProgram(base + "\\Struct\\Base.xml" + g, base + "/"), "\\Struct\\Base.xml" + g);
}

TEST_F(ProjectFile, BlockOutsideTheProgramFolderKeepsItsAbsolutePath) {
    TempDir other;
    // A copy of Base.xml outside the program folder, so a block can point at it.
    fs::copy_file(file("Struct/Base.xml"), other.file("Base.xml"));
    const std::string outside = other.str() + "\\Base.xml" + cp("/FBD/Вход Выход/Orvan_In");
    newProject("Demo");
    const uint16_t s = addSheet("Лист 1");
    addBlock(s, outside, "Orvan_In 1", 1, 1);
    addBlock(s, basePath("Orvan_In"), "Orvan_In 2", 5, 1);
    const std::string path = file("Project/Demo.hc");
    ASSERT_EQ(SaveProject(path.c_str()), 0);
    // The outside path is kept unchanged both in the model and in the file, while the second
    // block's path becomes relative.
    EXPECT_EQ(std::string(block(s, 0)->DescriptionPath), outside);
    EXPECT_EQ(utf(block(s, 1)->DescriptionPath), "\\Struct\\Base.xml/FBD/Вход Выход/Orvan_In");
    const std::string text = readBytes(path);
    EXPECT_NE(text.find("DescriptionPath=\"" + outside + "\""), std::string::npos);
}

TEST_F(ProjectFile, StructureCheckAnswersAndLogsItsCodes) {
    const std::string project = StructDescriptionPath(ProjectDescriptionName());
    // No structure cache answers -1.
    EXPECT_EQ(CheckStructure(nullptr, project.c_str(), 184), -1);
    // 184 matches the project description's size and answers 0; 183 answers -3 and logs the
    // mismatch.
    EXPECT_EQ(CheckStructure(State().structCache, project.c_str(), 184), 0);
    EXPECT_EQ(CheckStructure(State().structCache, project.c_str(), 183), -3);
    EXPECT_TRUE(log_.has("Не соответствие размера структуры \"" + utf(project) + "\""));
    const std::string missing = StructDescriptionPath("Нет такой");
    {
        UiRecorder ui;
        // A description that does not exist answers -2 and logs its path.
        EXPECT_EQ(CheckStructure(State().structCache, missing.c_str(), 10), -2);
    }
    EXPECT_TRUE(log_.has("Структура  \"" + utf(missing) + "\" не найдена"));
}

TEST_F(ProjectFile, DescriptionOfTheWrongSizeWritesNothing) {
    // A block description one byte short (Priority removed).
    std::string structXml = utf(readBytes(file("Struct/Struct.xml")));
    const std::string priority = "<VAR NAME=\"Priority\"";
    const size_t at = structXml.find(priority);
    ASSERT_NE(at, std::string::npos);
    // Erases from the match up to the line end, leaving an empty line, and writes Struct.xml back
    // in windows-1251.
    structXml.erase(at, structXml.find('\n', at) - at);
    writeBytes(file("Struct/Struct.xml"), cp(structXml));
    newProject("Demo");
    const std::string path = file("Project/Demo.hc");
    // The size check fails: -1, no file, and projectPath stays empty.
    EXPECT_EQ(SaveProject(path.c_str()), -1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(State().projectPath[0], 0);
}

TEST_F(ProjectFile, MissingDeviceHeaderWritesNothing) {
    newProject("Demo");
    // A device file whose root carries no header.
    writeBytes(file("Device/Bare.dev"), "<Micro Program=\"VT_win.exe\"/>");
    std::strcpy(State().deviceFileName, "Bare.dev");
    const std::string path = file("Project/Demo.hc");
    // A device without a header answers -2 before any file is created.
    EXPECT_EQ(SaveProject(path.c_str()), -2);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProjectFile, FileThatCannotBeWrittenIsAFailureAndLeavesNoTrace) {
    newProject("Demo");
    // A folder that does not exist.
    const std::string missing = file("NoFolder/Demo.hc");
    // A missing folder answers -3 and logs the path.
    EXPECT_EQ(SaveProject(missing.c_str()), -3);
    EXPECT_TRUE(log_.has("Ошибка записи файла проекта \"" + missing + "\""));
    // A folder standing where the file should go.
    const std::string folder = file("Project/Demo.hc");
    // A folder standing at the file's path: the save must answer -3 and leave the folder's content
    // as it was.
    fs::create_directory(folder);
    writeBytes(folder + "/inside", "kept");
    EXPECT_EQ(SaveProject(folder.c_str()), -3);
    EXPECT_EQ(readBytes(folder + "/inside"), "kept");
    // The Project folder may hold only that folder, so nothing was written beside it.
    for (const auto& entry : fs::directory_iterator(file("Project")))
        EXPECT_EQ(entry.path().filename(), "Demo.hc") << "left behind: " << entry.path();
    // No log line reports a save.
    for (const LogLine& l : log_.lines) EXPECT_EQ(l.text.find("сохранен"), std::string::npos) << l.text;
    EXPECT_FALSE(fs::exists(file("Struct/Canals.xml")));
}

// The project's work text as the kernel hands it over.
std::string workText() {
    // Collects the work text through the kernel's chunk callback. The context pointer is the
    // string, and each call appends exactly size bytes, so zero bytes are kept too; the writer
    // must answer 0.
    std::string text;
    const auto append = [](void* context, const char* data, int32_t size) {
        static_cast<std::string*>(context)->append(data, size_t(size));
    };
    EXPECT_EQ(WriteProjectWorkText(append, &text), 0);
    return text;
}

// The comparison asks the kernel whether two states hold the same work: what
// follows the windows, the selection or the indexing is not work, every edit
// of the user's is.
TEST_F(ProjectFile, TheWorkTextLeavesOutWhatIsNotWorkAndKeepsEveryEdit) {
    // Each case says whether its change counts as work, and the text must differ from the earlier
    // one exactly then.
    const struct {
        const char* what;
        bool work;
        std::function<void()> change;
    } cases[] = {
        {"the sheet window opened", false, [this] { sheet(0)->WindowOpen = 1; }},
        {"the sheet window moved", false,
         [this] {
             TSheetRecord* s = sheet(0);
             // Only the sheet window's rectangle changes.
             s->Left = 5, s->Top = 6, s->Right = 700, s->Bottom = 800;
         }},
        {"the sheet zoomed and scrolled", false,
         [this] {
             TSheetRecord* s = sheet(0);
             s->Scale = 2.5f, s->HScroll = 40, s->VScroll = 50;
         }},
        {"a block selected", false, [this] { block(0, 0)->Selected = 1; }},
        {"connections selected and indexed", false,
         [this] {
             auto* l = static_cast<TConnectionRecord*>(sheet(0)->Links->GetItem(1));
             // Selection, net index, chain and line type of the second connection are all changed
             // at once.
             l->Selected = 1, l->NetIndex = 7, l->Chain = 3, l->LineType = 2;
         }},
        {"a block moved", true, [this] { block(0, 0)->Left += 1; }},
        {"a block widened", true, [this] { block(0, 0)->Right += 1; }},
        {"a block renamed", true, [this] { std::strcpy(block(0, 0)->Name, "B"); }},
        {"a block's data", true, [this] { setData(block(0, 0), "ID", "8"); }},
        {"a block's display parameter", true,
         [this] {
             const TBlockRecord* b = block(0, 0);
             static_cast<const TStruct*>(b->Display.Struct)->SetValue(b->Display.Data, 0, "1");
         }},
        {"a connection laid elsewhere", true,
         [this] {
             // The second connection's end moves to cell 9,9.
             static_cast<TConnectionRecord*>(sheet(0)->Links->GetItem(1))->PointB = point(9, 9);
         }},
        {"a connection added", true, [this] { addLink(0, 1, 1, 1, 2); }},
        {"the sheet made wider", true, [this] { sheet(0)->Width += 1; }},
        {"a sheet added", true, [this] { addSheet("Лист 3"); }},
        {"the project header", true,
         [this] {
             // Header field 1 gets another text, in windows-1251.
             HeaderDescription()->SetValue(State().headerRecord, 1, cp("Другой").c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case frees the model and rebuilds the same one, so every change starts from an
        // identical state.
        freeModel();
        newProject("Демо", 2);
        const uint16_t s1 = addSheet("Лист 1");
        addSheet("Лист 2");
        TBlockRecord* b = block(s1, addBlock(s1, basePath("Orvan_Out"), "Orvan_Out 1", 2, 3));
        setData(b, "ID", "7");
        addLink(s1, 5, 4, 9, 4);
        addLink(s1, 9, 4, 9, 8);
        const std::string before = workText();
        ASSERT_FALSE(before.empty());
        c.change();
        // The texts differ exactly when the case counts as work.
        EXPECT_EQ(workText() != before, c.work);
    }
}

// The work text is made in memory: no file, and the model, the kernel's
// project file and the windows' placement stay as they were.
TEST_F(ProjectFile, TheWorkTextWritesNothingAndLeavesTheModelAsItWas) {
    newProject("Демо", 1);
    const uint16_t s1 = addSheet("Лист 1");
    addBlock(s1, basePath("Orvan_Out"), "Orvan_Out 1", 2, 3);
    // The absolute description path as the block was added with it.
    const std::string absolute = block(s1, 0)->DescriptionPath;
    // A project path is set so it is visible if the work text overwrote it.
    std::strcpy(State().projectPath, "kept.hc");
    const std::string text = workText();
    EXPECT_NE(utf(text).find("<Блок Name=\"Orvan_Out 1\""), std::string::npos) << utf(text);
    // Unlike a save, the work text leaves the path absolute and the window flag untouched.
    EXPECT_EQ(block(s1, 0)->DescriptionPath, absolute);
    EXPECT_EQ(ZO_FIELD(*sheet(s1), WindowOpen), 0);
    EXPECT_STREQ(State().projectPath, "kept.hc");
    EXPECT_EQ(utf(State().projectName), "Демо");
    // Any file under Project fails the test.
    for (const auto& entry : fs::recursive_directory_iterator(file("Project")))
        ADD_FAILURE() << "written: " << entry.path();
    EXPECT_FALSE(fs::exists(file("Struct/Canals.xml")));
    EXPECT_TRUE(log_.lines.empty());
}

// A save that fails leaves the kernel with the file it had: its path, and the
// name the next save writes, so that the project holds the same work as before.
TEST_F(ProjectFile, AFailedSaveLeavesTheProjectsFileAndName) {
    newProject("Демо", 2);
    addSheet("Лист 1");
    const std::string path = file("Project/Demo.hc");
    // The first save succeeds and gives the kernel the path and the name Demo.
    ASSERT_EQ(SaveProject(path.c_str()), 0);
    const std::string before = workText();
    // Two failing targets: a file in a missing folder, and the Project folder itself.
    for (const std::string& failing : {file("NoFolder/Other.hc"), file("Project")}) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(SaveProject(failing.c_str()), -3);
        // Path, name and work text stay those of the successful save.
        EXPECT_EQ(std::string(State().projectPath), path);
        EXPECT_EQ(std::string(State().projectName), "Demo");
        EXPECT_EQ(workText(), before);
    }
}

}  // namespace
