/*
 * Exercises the TZo_XML document class against real files in a temporary folder: moving between
 * elements by path, by sibling, by node and from a mark, and the return code of each move. Most
 * tests write the shared kLibrary text, open it and move a current element whose position later
 * calls read or change. Save tests check that a written file reads back byte for byte, and that a
 * failed or killed save leaves a whole file behind. Parse failures are checked through the one
 * message box each open shows. The last test covers the free functions that read block comments
 * and a root attribute straight from a file.
 */
#include "common/My_XML.h"
#include "platform/Paths.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zo;
using zo::test::cp;
using zo::test::filesIn;
using zo::test::readBytes;
using zo::test::RunWithFullDisk;
using zo::test::RunWithReadOnlyFolder;
using zo::test::TempDir;
using zo::test::UiRecorder;
using zo::test::utf;
using zo::test::writeBytes;

namespace {

// A small library file in Windows-1251, as other tools write them.
const char* kLibrary =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<FBD NAME=\"Библиотека\">\n"
    "  <GROUP NAME=\"Логика\">\n"
    "    <BLOCK NAME=\"И\" IM=\"Логическое И\">\n"
    "      <!-- Первая строка -->\n"
    "      <IN NAME=\"A\" TYPE=\"Bool\"/>\n"
    "      <!---->\n"
    "      <OUT NAME=\"Q\" TYPE=\"Bool\"/>\n"
    "      <!-- Вторая строка -->\n"
    "    </BLOCK>\n"
    "    <BLOCK NAME=\"ИЛИ\"/>\n"
    "  </GROUP>\n"
    "  <Second/>\n"
    "</FBD>\n";

// Always writes to the same name in the folder unless another is given, so a second call in one
// TempDir replaces the first file.
std::string writeLibrary(const TempDir& dir, const std::string& name = "lib.xml") {
    const std::string path = dir.file(name);
    writeBytes(path, cp(kLibrary));
    return path;
}

}  // namespace

TEST(Xml, GoToPathCodes) {
    TempDir dir;
    const std::string file = writeLibrary(dir);
    TZo_XML unopened;
    // With no file opened the code is -2, apart from the -1 an empty path gives below.
    EXPECT_EQ(unopened.GoToPath("FBD"), -2);

    TZo_XML xml;
    ASSERT_EQ(xml.OpenFile(file), 0);
    // The codes traced by the table: -1 for an empty path, -4 when the first name is not the root,
    // -5 when a step has no children at all (Second is empty), -6 when the children lack the name.
    // Blanks around the slashes are ignored.
    struct Case {
        const char* path;
        int code;
        const char* name;
    } cases[] = {
        {"", -1, ""},
        {"FBD", 0, "FBD"},
        {"Wrong/GROUP", -4, ""},
        {"FBD/GROUP/BLOCK", 0, "BLOCK"},
        {"FBD/Second", 0, "Second"},
        {"FBD/Second/X", -5, ""},
        {"FBD/GROUP/Missing", -6, ""},
        {"FBD / GROUP ", 0, "GROUP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xml.GoToPath(cp(c.path)), c.code) << c.path;
        EXPECT_EQ(utf(xml.GetNodeName()), c.name) << c.path;
        // Every failing path leaves no current element, so GetNodeName gives the empty name the
        // table expects.
        if (c.code != 0) {
            EXPECT_EQ(xml.CurrentElement, nullptr);
        }
    }
}

TEST(Xml, CommentEndsSiblingWalkButNodeWalkSeesAll) {
    TempDir dir;
    TZo_XML xml;
    ASSERT_EQ(xml.OpenFile(writeLibrary(dir)), 0);
    ASSERT_EQ(xml.GoToPath("FBD/GROUP/BLOCK"), 0);
    // GoFirstChild does not skip comments: it lands on the comment before IN.
    ASSERT_EQ(xml.GoFirstChild(), 0);  // the first comment
    EXPECT_EQ(xml.GoNextSibling(), 0);  // IN
    EXPECT_EQ(xml.GetNodeName(), "IN");
    // -3 means the next node is a comment; the walk stops and the current element stays IN.
    EXPECT_EQ(xml.GoNextSibling(), -3);  // a comment follows
    EXPECT_EQ(xml.GetNodeName(), "IN");

    ASSERT_EQ(xml.GoToPath("FBD/Second"), 0);
    // -2 means no node follows the current element.
    EXPECT_EQ(xml.GoNextSibling(), -2);  // last element

    ASSERT_EQ(xml.GoToPath("FBD/GROUP/BLOCK"), 0);
    // The node walk visits comments too; the empty comment gives empty text and is filtered, which
    // leaves the two lines.
    ASSERT_EQ(xml.GoFirstNode(), 0);
    std::vector<std::string> comments;
    do {
        if (!xml.GetCommentText().empty()) comments.push_back(utf(xml.GetCommentText()));
    } while (xml.GoNextNode() == 0);
    EXPECT_EQ(comments, (std::vector<std::string>{" Первая строка ", " Вторая строка "}));
}

TEST(Xml, CountAndFindFromMark) {
    TempDir dir;
    TZo_XML xml;
    ASSERT_EQ(xml.OpenFile(writeLibrary(dir)), 0);
    xml.GoRoot();
    xml.SetMark();
    // Counting includes the marked element itself and all below it, so the two BLOCKs (И and ИЛИ)
    // count as 2.
    EXPECT_EQ(xml.CountFromMark("FBD"), 1);  // the marked element counts itself
    EXPECT_EQ(xml.CountFromMark("BLOCK"), 2);
    // A null start element gives a count of 0 and a find code of -1.
    EXPECT_EQ(xml.CountElements(nullptr, "BLOCK"), 0);
    // The search goes in document order and stops at the first match, the И block.
    EXPECT_EQ(xml.FindFromMark("BLOCK"), 0);
    EXPECT_EQ(utf(xml.GetAttribute("NAME")), "И");
    EXPECT_EQ(xml.FindFromMark("Nothing"), -2);
    EXPECT_EQ(xml.FindElement(nullptr, "BLOCK"), -1);
    xml.GoRoot();
    // Above the root there is no element: -4, and the current element is cleared.
    EXPECT_EQ(xml.GoParent(), -4);
    EXPECT_EQ(xml.CurrentElement, nullptr);
}

TEST(Xml, CyrillicFileRoundTripsByteForByte) {
    TempDir dir;
    const std::string name = dir.file(cp("Проект.hc"));
    TZo_XML xml;
    ASSERT_EQ(xml.NewDocument(cp("Корень")), 0);
    xml.GoRoot();
    ASSERT_EQ(utf(xml.GetNodeName()), "Корень");
    ASSERT_EQ(xml.AddChild(cp("Схема")), 0);
    ASSERT_EQ(xml.SetAttribute(cp("Имя"), cp("Лист №1 «ёЁ»")), 0);
    ASSERT_EQ(xml.SaveFile(name), 0);
    // The file's name on disk is the UTF-8 form of the system's name.
    const std::string first = readBytes(zo::platform::nativePath(name));
    // The header always declares windows-1251, whatever encoding the document was built from.
    EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    EXPECT_NE(first.find("<!-- This document was created with Zo_xml unit. -->"), std::string::npos);
    // Each nesting level indents by two blanks, and an element without children is written
    // self-closed.
    EXPECT_NE(first.find(cp("\n  <Схема Имя=\"Лист №1 «ёЁ»\"/>")), std::string::npos);  // two blanks a level

    TZo_XML again;
    ASSERT_EQ(again.OpenFile(name), 0);
    ASSERT_EQ(again.GoToPath(cp("Корень/Схема")), 0);
    EXPECT_EQ(utf(again.GetAttribute(cp("Имя"))), "Лист №1 «ёЁ»");
    const std::string second = dir.file("copy.hc");
    ASSERT_EQ(again.SaveFile(second), 0);
    // A reopened and resaved file equals the first byte for byte, so reading and writing lose
    // nothing of the quotes, № or ё.
    EXPECT_EQ(readBytes(second), first);
}

TEST(Xml, SaveKeepsCurrentElementAndMark) {
    TempDir dir;
    TZo_XML xml;
    ASSERT_EQ(xml.NewDocument("Root"), 0);
    xml.GoRoot();
    xml.AddChild("A");
    xml.SetMark();
    ASSERT_EQ(xml.SaveFile(dir.file("x.xml")), 0);
    // Saving neither moves the current element nor drops the mark, and the new name becomes the
    // document's file name.
    EXPECT_EQ(xml.GetNodeName(), "A");
    EXPECT_EQ(xml.AddChild("B"), 0);
    xml.GoMark();
    EXPECT_EQ(xml.GetNodeName(), "A");
    EXPECT_EQ(xml.GetFileName(), dir.file("x.xml"));
}

TEST(Xml, ParseErrorBoxNamesCodeReasonLineAndText) {
    TempDir dir;
    const std::string file = dir.file("broken.xml");
    writeBytes(file, "<?xml version=\"1.0\"?>\n<A>\n  <B x=\"1\">\n</A>\n");
    UiRecorder ui;
    TZo_XML xml;
    // A parse failure returns -2 and shows exactly one box.
    EXPECT_EQ(xml.OpenFile(file), -2);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& box = ui.messages[0];
    EXPECT_EQ(box.rfind("Ошибка открытия XML файла.\r\nФайл    : " + file + "\r\nКод : ", 0), 0u) << box;
    EXPECT_NE(box.find("\r\nТекст   : </A>\r\nСтрока : 4\r\nПозиция: "), std::string::npos) << box;
    EXPECT_EQ(xml.LastParseError().line, 4);
    EXPECT_EQ(xml.Opened, 0);

    ui.messages.clear();
    // A file that does not exist also gives -2 and one box.
    EXPECT_EQ(xml.OpenFile(dir.file("missing.xml")), -2);
    EXPECT_EQ(ui.messages.size(), 1u);
    xml.GoRoot();
    // After a failed open GoRoot finds no root, so the current element stays null.
    EXPECT_EQ(xml.CurrentElement, nullptr);
}

// The box gives the reason of a common parse error in Russian, with the names
// the parser reported; an error the table does not know keeps the parser's text.
TEST(Xml, ParseErrorBoxGivesTheReasonInRussian) {
    TempDir dir;
    struct Case {
        const char* text;
        int code;
        const char* reason;
    };
    // Each reason carries the names and lines the parser reported; code 1 has no entry in the
    // table, so its text is the parser's own.
    const Case cases[] = {
        {"hello", 4, "Ожидался начальный тег: символ '<' не найден"},
        {"<A>\n</B>", 76, "Открывающий тег A (строка 1) не совпадает с закрывающим тегом B"},
        {"\n<A>\n<B x=\"1\">", 77, "Данные кончились внутри тега B, открытого в строке 3"},
        {"<A x=\"1\" x=\"2\"/>", 42, "Атрибут x задан повторно"},
        {"<A x=1/>", 39, "Значение атрибута должно быть в кавычках"},
        {"<A>&nbsp;</A>", 26, "Сущность 'nbsp' не определена"},
        {"<A/><B/>", 5, "Лишние данные после конца документа"},
        {"<A><!-- x </A>", 45, "Комментарий не закрыт"},
        {"<?xml version=\"1.0\" encoding=\"koi9\"?><A/>", 32, "Кодировка koi9 не поддерживается"},
        {"<!DOCTYPE A [<!ELEMENT A ANY>", 1, "internal error: xmlParseInternalSubset: error detected in Markup declaration"},
    };
    const std::string file = dir.file("broken.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeBytes(file, c.text);
        UiRecorder ui;
        TZo_XML xml;
        EXPECT_EQ(xml.OpenFile(file), -2);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The match spans the code and reason lines with their CRLF ends, so a reason with extra
        // text after it fails.
        EXPECT_NE(ui.messages[0].find("\r\nКод : " + std::to_string(c.code) + "\r\nОшибка : " + c.reason + "\r\n"),
                  std::string::npos)
            << ui.messages[0];
    }

    // A long name is quoted by its first 100 bytes, a whole character last.
    std::string name = "A";
    // Each Я takes two bytes in UTF-8, so the name is 1 + 120 = 121 bytes. The first 100 bytes
    // would end halfway through a Я, so the quote keeps 99 bytes: A and 49 whole Я.
    for (int i = 0; i < 60; ++i) name += "Я";
    // The UTF-8 declaration makes the parser report the name in the same bytes the test built.
    writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + name + "></B>");
    UiRecorder ui;
    TZo_XML xml;
    EXPECT_EQ(xml.OpenFile(file), -2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Ошибка : Открывающий тег " + name.substr(0, 99) + "... (строка 2)"), std::string::npos)
        << ui.messages[0];
}

TEST(Xml, RemoveChildrenForgetsMarkInside) {
    TZo_XML xml;
    ASSERT_EQ(xml.NewDocument("Root"), 0);
    xml.GoRoot();
    xml.AddChild("A");
    xml.AddChild("B");
    xml.SetMark();
    xml.GoRoot();
    // The mark pointed at B inside the removed children, so it is dropped rather than left
    // pointing at a freed element.
    EXPECT_EQ(xml.RemoveChildren(), 0);
    EXPECT_EQ(xml.MarkElement, nullptr);
    // -4 from GoFirstChild means no children remain.
    EXPECT_EQ(xml.GoFirstChild(), -4);
}

// A full disk and a read-only folder: the save fails with -3, the old file stays.
TEST(Xml, AFailedSaveGivesCodeAndKeepsOldFile) {
    TempDir dir;
    const std::string file = dir.file("keep.xml");
    writeBytes(file, "<old/>");
    const auto save = [&] {
        TZo_XML xml;
        xml.NewDocument("New");
        xml.GoRoot();
        // 2000 items make the output larger than the 4096-byte disk, so the write must fail
        // partway.
        for (int i = 0; i < 2000; ++i) {  // more than the full disk holds
            xml.AddChild("Item");
            xml.SetAttribute("Value", std::to_string(i));
            xml.GoParent();
        }
        // The lambda answers 0 only for the -3 save code, which is what each Run helper is asked
        // to see.
        return xml.SaveFile(file) == -3 ? 0 : 1;
    };
    EXPECT_EQ(RunWithFullDisk(4096, save), 0) << "full disk";
    EXPECT_EQ(RunWithReadOnlyFolder(dir.str(), save), 0) << "read-only folder";
    EXPECT_EQ(readBytes(file), "<old/>");
    // Besides the old content staying, no partial or temporary file is left in the folder.
    EXPECT_EQ(filesIn(dir.str()), std::vector<std::string>{"keep.xml"});
}

TEST(Xml, SaveIntoMissingFolderGivesCode) {
    TempDir dir;
    TZo_XML xml;
    ASSERT_EQ(xml.NewDocument("New"), 0);
    EXPECT_EQ(xml.SaveFile(dir.file("no/such/x.xml")), -3);
    // The save makes no missing folders along the path.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

namespace {

// Waits (bounded) for one byte from the child; false when none came.
bool childSaid(int fd, char expected) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    // Waits up to 60000 ms for the byte; a timeout, a failed read or another byte all give false.
    return ::poll(&ready, 1, 60000) == 1 && ::read(fd, &byte, 1) == 1 && byte == expected;
}

}  // namespace

TEST(Xml, ProcessKilledWhileSavingLeavesAWholeFile) {
    TempDir dir;
    const std::string file = dir.file("big.xml");
    {
        TZo_XML xml;
        ASSERT_EQ(xml.NewDocument("Old"), 0);
        ASSERT_EQ(xml.SaveFile(file), 0);
    }
    const std::string old = readBytes(file);
    // Each round kills a child that saves the new document over and over, at a
    // later point of its saving; the last round after a save ended at least once.
    constexpr int kRounds = 5;
    // The rounds kill the child later each time: after 0, 9, 18 and 27 ms of saving, then in the
    // last round after a whole save.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(channel[0]);
            TZo_XML xml;
            xml.NewDocument("New");
            xml.GoRoot();
            // 20000 items make each save long enough for a kill to land inside it.
            for (int i = 0; i < 20000; ++i) {
                xml.AddChild("Item");
                xml.SetAttribute("Value", std::to_string(i));
                xml.GoParent();
            }
            // 'b' is sent once, after the document is built and before the first save.
            [[maybe_unused]] ssize_t n = ::write(channel[1], "b", 1);  // saving begins
            for (;;) {
                xml.SaveFile(file);
                n = ::write(channel[1], "s", 1);  // one save ended
            }
        }
        ::close(channel[1]);
        const bool saving = childSaid(channel[0], 'b');
        const bool lastRound = round == kRounds - 1;
        // Only the last round waits for 's', so that kill follows at least one finished save.
        const bool saved = lastRound && saving && childSaid(channel[0], 's');
        if (!lastRound) usleep(useconds_t(round * 9000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(channel[0]);
        ASSERT_TRUE(saving) << "the child did not begin to save";
        if (lastRound) {
            ASSERT_TRUE(saved) << "no save of the child ended";
        }
        TZo_XML check;
        // Wherever the kill landed, the file must still parse: either the whole old document or
        // the whole new one.
        ASSERT_EQ(check.OpenFile(file), 0);
        check.GoRoot();
        const std::string root = check.GetNodeName();
        if (root == "Old") {
            // Once a save has finished, finding the old root would mean the saved file was lost.
            EXPECT_FALSE(saved) << "a save that ended is kept";
            EXPECT_EQ(readBytes(file), old);
        } else {
            EXPECT_EQ(root, "New");
            check.SetMark();
            // A new root must carry all 20000 items; a cut-off save would count fewer.
            EXPECT_EQ(check.CountFromMark("Item"), 20000);
        }
    }
}

TEST(Xml, ReadBlockCommentsAndRootAttribute) {
    TempDir dir;
    const std::string file = writeLibrary(dir);
    // The stale entry is replaced, not appended to: the list ends with the two comments.
    std::vector<std::string> list{"stale"};
    // After the file name, the path gives the root, then a group's NAME and a block's NAME.
    EXPECT_EQ(ReadBlockComments((file + cp("/FBD/Логика/И")).c_str(), &list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(utf(list[0]), " Первая строка ");
    // Element names work as well, because they are tried before NAME values.
    EXPECT_EQ(ReadBlockComments((file + "/FBD/GROUP/BLOCK").c_str(), &list), 0);  // element path first
    EXPECT_EQ(list.size(), 2u);
    // The codes: -6 for a missing group, -7 for a missing block, -5 for a wrong root, -1 for a
    // null path or list.
    EXPECT_EQ(ReadBlockComments((file + cp("/FBD/Нет/И")).c_str(), &list), -6);
    EXPECT_EQ(ReadBlockComments((file + cp("/FBD/Логика/Нет")).c_str(), &list), -7);
    EXPECT_EQ(ReadBlockComments((file + cp("/Nothing/Логика/И")).c_str(), &list), -5);
    EXPECT_EQ(ReadBlockComments(nullptr, &list), -1);
    EXPECT_EQ(ReadBlockComments(file.c_str(), nullptr), -1);
    EXPECT_EQ(utf(ReadRootAttribute(file, "NAME")), "Библиотека");
}
