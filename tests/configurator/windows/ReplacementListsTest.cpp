// Replacement lists: the file format, the file's own list winning over the
// global one, both directions of translation and the value list.

#include "configurator/windows/ReplacementLists.h"
#include "platform/Cp1251.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zo;
using namespace zo::configurator;
using namespace zo::test;

namespace {

std::string xmlText(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + cp(body) + "\n";
}

// Fixture: each test gets a fresh temporary folder that cd_ makes current, so the relative names
// "\\Struct" and "\\Desc.xml" resolve inside it.
class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.path() / "Struct");
        // Global.lst holds three lists: ДаНет has padded spaces around both sides of "=" to check
        // trimming. Режим mixes good lines with a line lacking "=", lines with an empty side and a
        // non-Line element. Пустой has no lines at all.
        writeBytes(dir_.file("Struct/Global.lst"), xmlText(R"(<List>
  <ДаНет><Line Val="Нет=0"/><Line Val="  Да   =  1 "/></ДаНет>
  <Режим><Line Val="Ручной=0"/><Line Val="Авто=1"/><Line Val="Без равенства"/><Line Val="=5"/><Line Val="Пусто="/><Other Val="Лишний=9"/></Режим>
  <Пустой/>
</List>)"));
        // The first test expects none of these three files to add a list: a name starting with
        // "~", a file that does not parse, and a file with two List elements.
        writeBytes(dir_.file("Struct/~Old.lst"), xmlText("<List><ДаНет><Line Val=\"Старое=1\"/></ДаНет></List>"));
        writeBytes(dir_.file("Struct/Broken.lst"), "<List><unclosed>");
        writeBytes(dir_.file("Struct/Two.lst"), xmlText("<r><List><A><Line Val=\"a=1\"/></A></List><List/></r>"));
        // Desc.xml carries its own ДаНет list beside the STRUCT block B, which the default path
        // "\\Desc.xml/STRUCT/B" of the helpers below points into.
        writeBytes(dir_.file("Desc.xml"), xmlText(R"(<Orvanta><STRUCT><BLOCK NAME="B"/></STRUCT>
  <List><ДаНет><Line Val="Включено=1"/></ДаНет></List></Orvanta>)"));
        // Each log line is collected for comparison and must arrive at level 1.
        lists.OnLog = [this](const QString& text, uint8_t level) {
            logged.push_back(text.toStdString());
            EXPECT_EQ(level, 1);
        };
        // Loaded before every test, so GlobalLists is already filled from the temporary Struct
        // folder when a test starts.
        lists.LoadReplacementLists(lists.GlobalLists, "\\Struct");
    }
    // Stored value to shown text for a path and list, converting to cp1251 on the way in and back
    // to UTF-8 on the way out, so tests compare readable strings.
    std::string shown(const std::string& stored, const char* list, const std::string& path = "\\Desc.xml/STRUCT/B") {
        return platform::cp1251ToUtf8(lists.TranslateValue(path, cp(stored), cp(list)));
    }
    // The reverse direction, shown text to stored value, with the same conversions.
    std::string stored(const std::string& text, const char* list, const std::string& path = "\\Desc.xml/STRUCT/B") {
        return platform::cp1251ToUtf8(lists.TranslateToStored(path, cp(text), cp(list)));
    }

    // dir_ is declared before cd_, so the folder exists before cd_ switches into it.
    TempDir dir_;
    ScopedCurrentDir cd_{dir_.path()};
    // Records user messages instead of showing them; the first test checks that loading raised
    // none.
    UiRecorder ui_;
    TReplacementLists lists;
    std::vector<std::string> logged;
};

TEST_F(Lists, TheFileFormatGivesTrimmedPairsAndIgnoresWhatItMust) {
    // Global.lst only ("~", malformed and two-List files give none); a list
    // without lines is no list.
    ASSERT_EQ(lists.GlobalLists.size(), 2u);
    EXPECT_EQ(platform::cp1251ToUtf8(lists.GlobalLists[0].Name), "ДаНет");
    EXPECT_EQ(lists.GlobalLists[0].Shown, (std::vector<std::string>{cp("Нет"), cp("Да")}));
    EXPECT_EQ(lists.GlobalLists[0].Stored, (std::vector<std::string>{"0", "1"}));
    // Режим keeps only "Ручной=0" and "Авто=1": the lines without "=", with an empty side, and the
    // Other element give no pair.
    EXPECT_EQ(lists.GlobalLists[1].Stored, (std::vector<std::string>{"0", "1"}));
    // Only one log line, so only Global.lst counts as loaded.
    EXPECT_EQ(logged, std::vector<std::string>{"Загружен список замен из файла \"\\Struct\\Global.lst\""});
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(Lists, ADaOneRoundTripThroughTheGlobalList) {
    // A path with no list of its own uses the global list in both directions: "1" shows as "Да"
    // and "Да" stores as "1".
    EXPECT_EQ(shown("1", "ДаНет", "\\Elsewhere.xml/X"), "Да");
    EXPECT_EQ(stored("Да", "ДаНет", "\\Elsewhere.xml/X"), "1");
    // A value the list lacks, an unknown list name or an empty list name leaves the text
    // unchanged.
    EXPECT_EQ(shown("7", "ДаНет", "\\Elsewhere.xml/X"), "7");
    EXPECT_EQ(stored("Может быть", "ДаНет"), "Может быть");
    EXPECT_EQ(shown("1", "НетТакого"), "1");
    EXPECT_EQ(shown("1", ""), "1");
}

TEST_F(Lists, TheFilesOwnListWinsAndTheGlobalListAnswersWhatItLacks) {
    // For Desc.xml the file's own ДаНет gives "Включено" for "1". "0" is missing there, so the
    // global list answers "Нет".
    EXPECT_EQ(shown("1", "ДаНет"), "Включено");
    EXPECT_EQ(shown("0", "ДаНет"), "Нет");  // not in the file's list
    EXPECT_EQ(stored("Включено", "ДаНет"), "1");
    EXPECT_EQ(stored("Нет", "ДаНет"), "0");
    std::vector<std::string> items;
    // FillValueList returns 0 and gives only the file's list, one item, not merged with the global
    // two.
    EXPECT_EQ(lists.FillValueList("\\Desc.xml/STRUCT/B", cp("ДаНет"), items), 0);
    EXPECT_EQ(items, std::vector<std::string>{cp("Включено")});
    EXPECT_EQ(lists.FillValueList("\\Desc.xml/STRUCT/B", cp("Режим"), items), 0);
    EXPECT_EQ(items.size(), 2u);
    // -1 both for Пустой, which had no lines and so was never kept, and for a name that is no
    // list.
    EXPECT_EQ(lists.FillValueList("\\Desc.xml/STRUCT/B", cp("Пустой"), items), -1);
    EXPECT_EQ(lists.FillValueList("\\Desc.xml/STRUCT/B", cp("Нет"), items), -1);

    logged.clear();
    // Clearing returns 0 and logs the number of file lists it held: one, cached for Desc.xml by
    // the calls above.
    EXPECT_EQ(lists.ClearReplacementLists(), 0);
    EXPECT_TRUE(lists.FileLists.empty());
    EXPECT_EQ(logged, std::vector<std::string>{"Очищен список замен. (1 списков)"});
    // Without the cache the reverse direction never loads the file.
    EXPECT_EQ(stored("Включено", "ДаНет"), "Включено");
}

TEST_F(Lists, LookUpsAnswerTheirCodes) {
    std::string out;
    // Each lookup code in turn: empty list name, unknown list, value not in the list, and a found
    // stored value written to out.
    EXPECT_EQ(TReplacementLists::LookupReplacement(lists.GlobalLists, "", "1", out), kLookupNoListName);
    EXPECT_EQ(TReplacementLists::LookupReplacement(lists.GlobalLists, "x", "1", out), kLookupNoList);
    EXPECT_EQ(TReplacementLists::LookupReplacement(lists.GlobalLists, cp("ДаНет"), "5", out), kLookupNoText);
    EXPECT_EQ(TReplacementLists::LookupStored(lists.GlobalLists, cp("ДаНет"), cp("Да"), out), kLookupFound);
    EXPECT_EQ(out, "1");
}

TEST(ShippedLists, TheStructFolderListsCoverEveryListTheShippedStructuresName) {
    // Runs in the program folder against its real Struct lists. Each loaded list must hold values,
    // and the four names must be among them.
    ScopedCurrentDir cd(ZO_PROGRAM_DIR);
    TReplacementLists lists;
    lists.LoadReplacementLists(lists.GlobalLists, "\\Struct");
    std::vector<std::string> names;
    for (const TReplacementList& l : lists.GlobalLists) {
        EXPECT_FALSE(l.Stored.empty()) << platform::cp1251ToUtf8(l.Name);
        names.push_back(platform::cp1251ToUtf8(l.Name));
    }
    for (const char* needed : {"ДаНет", "ТипФайлаКонфигурации", "Поворот", "ВидЭлемента"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    std::string shown;
    EXPECT_EQ(TReplacementLists::LookupReplacement(lists.GlobalLists, cp("ДаНет"), "1", shown), kLookupFound);
    EXPECT_EQ(platform::cp1251ToUtf8(shown), "Да");
}

}  // namespace
