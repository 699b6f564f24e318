// The property inspector over real structure descriptions and the conversion
// library: the host callbacks and their codes, rows, folding and scrolling,
// painting, and editing with its checks.

#include "common/Struct.h"
#include "configurator/link/InspectorCallbacks.h"
#include "configurator/link/InspectorLink.h"
#include "configurator/windows/ObjInspect.h"

#include "configurator/windows/InspectorWindows.h"
#include "platform/DialogHook.h"
#include "platform/Cp1251.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <filesystem>
#include <memory>

using namespace zo;
using namespace zo::configurator;
using namespace zo::test;

namespace {

// Counts calls of the change callback passed to the inspector; SetUp resets it.
int g_changes = 0;
void changed() { ++g_changes; }
std::vector<std::string> g_status;
// Stores the panel number and the UTF-8 text, so tests can compare lines such as "2:Count (Word)
// Счет".
int32_t statusText(int32_t panel, const char* text) {
    g_status.push_back(std::to_string(panel) + ":" + platform::cp1251ToUtf8(text));
    return 0;
}
// Never finds a field, which gives a record shorter than its description.
void* noItemPtr(const TStructInstance*, uint16_t) { return nullptr; }

const TConvertOptions* convert() {
    // The function-local static loads the library on the first call only; every Record and the
    // inspector then share the same options.
    static const LibraryRecord lib = LoadLibraryRecord("ZoConvert.so");
    return static_cast<const TConvertOptions*>(lib.record);
}

std::string descriptionFile() {
    // Big has thirty Word variables V0..V29, each with its index as default. It sits beside Blk,
    // which has items of six kinds, Col with one colour, and the ДаНет list, where Нет is 0 and Да
    // is 1.
    std::string big = "<BLOCK NAME=\"Big\" IM=\"Много\">";
    for (int i = 0; i < 30; ++i)
        big += "<VAR NAME=\"V" + std::to_string(i) + "\" TYPE=\"Word\" DEFAULT=\"" + std::to_string(i) + "\"/>";
    big += "</BLOCK>";
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + cp(R"(<Orvanta><STRUCT>
<BLOCK NAME="Blk" IM="Блок">
  <IN NAME="In1" TYPE="Bool" DEFAULT="65535" IM="Вход"/>
  <VAR NAME="Count" TYPE="Word" DEFAULT="5" IM="Счет"/>
  <VAR NAME="On" TYPE="Byte" DEFAULT="1" IM="Включен" LIST="ДаНет"/>
  <VAR NAME="Password" TYPE="String10" DEFAULT="secret" IM="Пароль"/>
  <VAR NAME="Label" TYPE="String10" DEFAULT="abc" IM="Подпись"/>
  <FIELD NAME="Code" TYPE="Word" DEFAULT="7" IM="Код"/>
</BLOCK>
<BLOCK NAME="Col" IM="Цвет"><VAR NAME="GridColor" TYPE="Color" DEFAULT="12632256" IM="Цвет сетки"/></BLOCK>)" + big + R"(</STRUCT>
<List><ДаНет><Line Val="Нет=0"/><Line Val="Да=1"/></ДаНет></List></Orvanta>)");
}

struct Record {
    explicit Record(const char* path) {
        desc.ConvertOptions = convert();
        EXPECT_EQ(desc.LoadStructDescription(path), 0);
        // At least one byte, so data() points to storage even when GetSize reports zero or less;
        // SetDefaults then fills it.
        bytes.assign(size_t(std::max(desc.GetSize(), 1)), 0);
        desc.SetDefaults(bytes.data());
    }
    // The pair points into this Record, so the Record must outlive any inspector that holds the
    // pair.
    TStructInstance instance() { return {&desc, bytes.data()}; }
    // Item indices in Blk: 0 In1, 1 Count, 2 On, 3 Password, 4 Label, 5 Code. With one record,
    // each item's row is its index plus one, after the group row.
    std::string value(int index) const { return platform::cp1251ToUtf8(desc.GetValue(bytes.data(), index)); }
    TStruct desc;
    std::vector<uint8_t> bytes;
};

class Inspector : public ::testing::Test {
protected:
    void SetUp() override {
        g_changes = 0;
        g_status.clear();
        record_.ConvertOptions = const_cast<TConvertOptions*>(convert());
        record_.SetStatusText = statusText;
        record_.GetStructPath = GetStructPath;
        FillStructAccess(record_.StructAccess);
        record_.GetStructItemPtr = GetStructItemPtr;
        // The record's callbacks are filled before the link takes the record, and the form is
        // built on the link.
        link_.SetRecord(&record_);
        form = std::make_unique<TObjInspect>(link_, 0);
        windows_.SetDocked(form.get(), &link_);
        // After this, record_'s entry points such as ReplaceElementProperties reach these windows.
        // TearDown removes them before anything else goes.
        InstallInspectorCallbacks(record_, windows_.Handlers());
        form->resize(300, 400);
    }
    void TearDown() override {
        RemoveInspectorCallbacks();
        // The floating window goes before the docked form, and both before link_ and record_,
        // which they use.
        windows_.DestroyFloating();
        form.reset();
    }
    // The grid point in the middle of a row's value cell.
    QPoint rowPoint(int row) const {
        const TInspectorGrid& g = form->Grid();
        // x is 20 pixels into the value column. y passes the caption band and its one-pixel line,
        // moves down by the rows after TopRow, and lands mid-row: row 2 with TopRow 0 gives
        // CaptionHeight() + 1 + 2.5 row heights.
        return QPoint(g.NameWidth + 20, g.CaptionHeight() + 1 + (row - g.TopRow) * g.RowHeight() + g.RowHeight() / 2);
    }
    void press(int row) {
        // The move comes before the press, as with a real pointer.
        form->FormMouseMove(rowPoint(row));
        form->FormMouseDown(rowPoint(row));
    }
    int replace(std::vector<TStructInstance> items, const char* caption = "Blk") {
        // The vector lives only for the call; the first test shows the inspector keeps its own
        // copy of the pairs.
        return record_.ReplaceElementProperties(caption, int32_t(items.size()), items.data(), changed);
    }

    TempDir dir_;
    ScopedCurrentDir cd_{dir_.path()};
    UiRecorder ui_;
    TInspectorRecord record_{};
    InspectorLink link_;
    std::unique_ptr<TObjInspect> form;
    TInspectorWindows windows_;
    // The comma expression writes Desc.xml during member construction. Declaration order puts this
    // after cd_ and before blk_, which loads from the file.
    int written_ = (writeBytes(dir_.file("Desc.xml"), descriptionFile()), 0);
    Record blk_{"\\Desc.xml/STRUCT/Blk"};
};

TEST_F(Inspector, ReplaceAnswersItsCodesAndKeepsItsOwnCopyOfThePairs) {
    // A null caption answers -2 and a count of zero answers -3, and neither loads anything.
    EXPECT_EQ(record_.ReplaceElementProperties(nullptr, 1, nullptr, nullptr), -2);
    EXPECT_EQ(record_.ReplaceElementProperties("Caption", 0, nullptr, nullptr), -3);
    EXPECT_TRUE(form->Items().empty());
    // An empty grid: the header brush everywhere, no caption row.
    const QImage& empty = form->GridBitmap();
    EXPECT_EQ(QColor(empty.pixel(empty.width() / 2, 5)), QColor(0xC8, 0xC8, 0xC8));

    Record second("\\Desc.xml/STRUCT/Blk");
    auto pairs = std::make_unique<TStructInstance[]>(2);
    pairs[0] = blk_.instance();
    pairs[1] = second.instance();
    EXPECT_EQ(record_.ReplaceElementProperties("Two", 2, pairs.get(), changed), 0);
    pairs.reset();  // the caller's array goes; the inspector keeps whole pairs
    ASSERT_EQ(form->Items().size(), 2u);
    EXPECT_EQ(form->Items()[1].Data, second.bytes.data());
    EXPECT_EQ(form->Items()[1].Struct, &second.desc);

    form.reset();
    // With the docked form gone, the same entry point answers -1.
    EXPECT_EQ(record_.ReplaceElementProperties("Gone", 1, nullptr, nullptr), -1);
}

TEST_F(Inspector, ThirtyFieldsInTenRowsScrollOverTwentyOneAndFoldingShrinksTheRange) {
    Record big("\\Desc.xml/STRUCT/Big");
    ASSERT_EQ(replace({big.instance()}, "Big"), 0);
    const TInspectorGrid& g = form->Grid();
    // Room for ten rows and half of another.
    form->resize(300, g.CaptionHeight() + 1 + 10 * g.RowHeight() + g.RowHeight() / 2);
    form->FormPaint();
    EXPECT_EQ(form->Grid().VisibleRows(), 10);
    EXPECT_FALSE(form->SB()->isHidden());
    EXPECT_EQ(form->SB()->minimum(), 0);
    // A group row plus thirty fields makes 31 rows, and with 10 visible the bar runs from 0 to 21.
    EXPECT_EQ(form->SB()->maximum(), 21);
    form->SB()->setValue(5);
    EXPECT_EQ(form->Grid().TopRow, 5);

    form->SB()->setValue(0);
    press(0);  // the group row folds
    EXPECT_EQ(form->Collapsed(), std::vector<std::string>{"Big"});
    // The single folded row fits, so the bar hides; unfolding restores the range of 21.
    EXPECT_TRUE(form->SB()->isHidden());
    EXPECT_EQ(form->Rows().size(), 1u);
    press(0);
    EXPECT_TRUE(form->Collapsed().empty());
    EXPECT_EQ(form->SB()->maximum(), 21);
}

TEST_F(Inspector, RowsArePaintedInTheirStylesWithTheMarkOnTheSelectedRow) {
    ASSERT_EQ(replace({blk_.instance()}), 0);
    press(2);  // Count
    const QImage& bitmap = form->GridBitmap();
    const TInspectorGrid& g = form->Grid();
    auto at = [&](int x, int row) {
        // Samples the middle of a row, past the caption band and its line.
        return QColor(bitmap.pixel(x, g.CaptionHeight() + 1 + row * g.RowHeight() + g.RowHeight() / 2));
    };
    EXPECT_EQ(at(g.Width / 2, 0), QColor(0xC2, 0xBE, 0xB6));  // the group row
    // x 3 and x 13 both fall in the mark cell at the left, which differs only on the selected row.
    EXPECT_EQ(at(3, 2), QColor(0xD6, 0xD2, 0xF2));           // the selected row's mark cell
    EXPECT_EQ(at(13, 1), QColor(0xD6, 0xD2, 0xCA));          // a mark cell of another row
    EXPECT_EQ(form->Grid().SelectedRow, 2);
}

TEST_F(Inspector, ATextCutByANarrowGridShowsWholeAsItsToolTip) {
    Record col("\\Desc.xml/STRUCT/Col");
    ASSERT_EQ(replace({col.instance()}, "Col"), 0);
    form->show();
    auto cell = [&](int row, bool name) {
        const TInspectorGrid& g = form->Grid();
        // A name cell is sampled midway between x 11 and NameWidth, a value cell at half the
        // grid's width.
        const int x = name ? (11 + g.NameWidth) / 2 : g.Width / 2;
        return QPoint(x, g.CaptionHeight() + 1 + row * g.RowHeight() + g.RowHeight() / 2);
    };
    // Processing events lets the resize take effect before the repaint, so the cut texts are
    // measured at the new width.
    auto settle = [&](int width) {
        form->resize(width, 400);
        QApplication::processEvents();
        form->FormPaint();
    };
    settle(300);
    EXPECT_EQ(form->CutTextAt(cell(1, true)), "");  // the name "GridColor" fits
    EXPECT_EQ(form->CutTextAt(cell(0, false)), "");
    // At 70 pixels both the name and the group row's text are cut, and the whole text is given
    // back.
    settle(70);
    EXPECT_EQ(form->CutTextAt(cell(1, true)), "GridColor");
    EXPECT_EQ(form->CutTextAt(cell(0, false)), QString::fromUtf8("  - Col (Цвет)"));  // the group row
    EXPECT_EQ(form->CutTextAt(QPoint(5, 2)), "");  // the header
    const QPoint at = cell(1, true);
    // A real tooltip event on Image1 shows the whole cut name.
    QHelpEvent help(QEvent::ToolTip, at, form->Image1()->mapToGlobal(at));
    QApplication::sendEvent(form->Image1(), &help);
    EXPECT_EQ(QToolTip::text(), "GridColor");
    QToolTip::hideText();
}

TEST_F(Inspector, TheSecondRecordOfAMultiSelectionShowsItsOwnValues) {
    Record second("\\Desc.xml/STRUCT/Blk");
    ASSERT_EQ(second.desc.SetValue(second.bytes.data(), 1, "42"), 0);
    ASSERT_EQ(replace({blk_.instance(), second.instance()}), 0);
    // Each record gives seven rows: its group row and six items.
    ASSERT_EQ(form->Rows().size(), 14u);  // two group rows and six fields each
    // Row 9 is Count of the second record, whose value is 42, not the default 5.
    press(7 + 2);                         // Count of the second record
    EXPECT_FALSE(form->EditValue()->isHidden());
    EXPECT_EQ(form->EditValue()->text(), "42");
    EXPECT_EQ(g_status.back(), "2:Count (Word)  Счет");
    press(2);
    EXPECT_EQ(form->EditValue()->text(), "5");
}

TEST_F(Inspector, ADaOneRoundTripThroughTheValueList) {
    ASSERT_EQ(replace({blk_.instance()}), 0);
    press(3);  // On, stored 1
    ASSERT_FALSE(form->CB()->isHidden());
    EXPECT_TRUE(form->EditValue()->isHidden());
    EXPECT_EQ(form->CB()->count(), 2);
    // The list shows the name for the stored value 1.
    EXPECT_EQ(form->CB()->currentText(), QString::fromUtf8("Да"));
    // Choosing an entry stores its value at once, without Enter, and calls the change callback
    // once.
    form->CB()->setCurrentIndex(0);  // "Нет"
    EXPECT_EQ(blk_.value(2), "0");
    EXPECT_EQ(g_changes, 1);
    // ShownValue returns Windows-1251 text, hence cp.
    EXPECT_EQ(form->Grid().ShownValue(link_, form->Lists(), &form->Items()[0], 2), cp("Нет"));
}

TEST_F(Inspector, InvalidTextIsColouredAndNeverStored) {
    ASSERT_EQ(replace({blk_.instance()}), 0);
    press(2);
    QLineEdit* edit = form->EditValue();
    // 70000 is past a Word's largest value, 65535.
    edit->setText("70000");
    // A key-up with an ordinary character checks the text and tints the editor red when it is
    // refused.
    form->EditValueKeyUp('0');
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xFF, 0xDE, 0xDE));
    // 13 is Enter: the editor hides, and a refused text is not stored.
    form->EditValueKeyUp(13);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(blk_.value(1), "5");
    EXPECT_EQ(g_changes, 0);

    press(2);
    edit->setText("123");
    form->EditValueKeyUp('3');
    EXPECT_NE(edit->palette().color(QPalette::Base), QColor(0xFF, 0xDE, 0xDE));
    // A real Return key through Qt stores a valid text as well.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(blk_.value(1), "123");
    EXPECT_EQ(g_changes, 1);
}

std::vector<std::string> g_logged;
// Each line starts with the level; utf turns the Windows-1251 text into UTF-8.
void logged(const char* text, uint8_t level) { g_logged.push_back(std::to_string(level) + ":" + utf(text)); }

// The shipped device descriptions type their fields so that a value the
// device cannot take is refused where it is typed: the controller's address
// past an IPv4 address (the project header, in the floating inspector), a
// port bit past the eight bits of a port (a block, in the docked one). The
// editor turns red, Enter stores nothing and the log says why; a fitting value
// is stored.
TEST_F(Inspector, TheShippedHeaderAndPortBitRefuseWhatTheDeviceCannotTake) {
    struct Case {
        const char* description;
        bool floating;
        int row;
        int item;
        const char* bad;
        const char* good;
        const char* said;
    } cases[] = {
        {"/Device/OrvantaPLC.dev/Structure/Header", true, 2, 2, "999.1.1.1", "10.0.0.7",
         "3:Значение \"999.1.1.1\" не допустимо для поля \"IP\" (IPAddress), не сохранено"},
        {"/Device/OrvantaAVR.dev/FBD/AVR/PinIn", false, 3, 2, "9", "7",
         "3:Значение \"9\" не допустимо для поля \"Bit\" (BitIndex), не сохранено"},
    };
    form->OnLog = logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        g_logged.clear();
        g_changes = 0;
        // Both descriptions come from the program's own Device folder under ZO_PROGRAM_DIR.
        Record shipped((std::string(ZO_PROGRAM_DIR) + c.description).c_str());
        const std::string before = shipped.value(c.item);
        TStructInstance pair = shipped.instance();
        // The header opens in the floating inspector through ShowElementProperties, the block in
        // the docked one.
        if (c.floating)
            ASSERT_EQ(record_.ShowElementProperties("Header", 1, &pair, changed, 0, 0, 600, 300), 0);
        else
            ASSERT_EQ(replace({pair}), 0);
        TObjInspect& inspector = c.floating ? *windows_.Floating() : *form;
        const TInspectorGrid& g = inspector.Grid();
        // The same point as rowPoint, taken from whichever inspector this case uses.
        const QPoint cell(g.NameWidth + 20, g.CaptionHeight() + 1 + (c.row - g.TopRow) * g.RowHeight() + g.RowHeight() / 2);
        auto type = [&](const char* text) {
            inspector.FormMouseMove(cell);
            inspector.FormMouseDown(cell);
            ASSERT_FALSE(inspector.EditValue()->isHidden());
            inspector.EditValue()->setText(text);
            inspector.EditValueKeyUp('1');
        };
        ASSERT_NO_FATAL_FAILURE(type(c.bad));
        EXPECT_EQ(inspector.EditValue()->palette().color(QPalette::Base), QColor(0xFF, 0xDE, 0xDE));
        inspector.EditValueKeyUp(13);
        EXPECT_EQ(shipped.value(c.item), before);
        EXPECT_EQ(g_changes, 0);
        // One log line at level 3 names the value, the field and its type, and says nothing was
        // stored.
        EXPECT_EQ(g_logged, std::vector<std::string>{c.said});

        ASSERT_NO_FATAL_FAILURE(type(c.good));
        inspector.EditValueKeyUp(13);
        // A fitting value is stored as typed, with one change call.
        EXPECT_EQ(shipped.value(c.item), c.good);
        EXPECT_EQ(g_changes, 1);
    }
}

// A character that Windows-1251 lacks cannot be stored: it would become "?"
// in the record. Such a text is refused as an invalid one is, in the line
// editor and in the value list's editor alike: tinted while typed, never
// stored (not even as the list's editor changes), and Enter logs why. A text
// whose every character Windows-1251 has is stored.
TEST_F(Inspector, ATextWithACharacterWindows1251LacksIsRefused) {
    struct Case {
        const char* what;
        int row, item;
        bool list;
        const char* typed;
        const char* stored;  // nullptr: refused
        const char* said;
    } cases[] = {
        {"a text field", 5, 4, false, "Нас★1", nullptr,
         "3:Значение \"Нас<U+2605>1\" поля \"Label\" содержит символы, которых нет в кодировке Windows-1251, не сохранено"},
        {"a text field, a character outside the BMP", 5, 4, false, "a😀", nullptr,
         "3:Значение \"a<U+1F600>\" поля \"Label\" содержит символы, которых нет в кодировке Windows-1251, не сохранено"},
        {"a value list", 3, 2, true, "Да★", nullptr,
         "3:Значение \"Да<U+2605>\" поля \"On\" содержит символы, которых нет в кодировке Windows-1251, не сохранено"},
        {"a text field, every character in Windows-1251", 5, 4, false, "Ёж№€1", "Ёж№€1", nullptr},
    };
    form->OnLog = logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_logged.clear();
        g_changes = 0;
        Record record("\\Desc.xml/STRUCT/Blk");
        const std::string before = record.value(c.item);
        ASSERT_EQ(replace({record.instance()}), 0);
        press(c.row);
        // For the list, its own line editor holds the text; otherwise the plain line edit does.
        QLineEdit* edit = c.list ? form->CB()->lineEdit() : form->EditValue();
        ASSERT_FALSE(edit->isHidden());
        // The list's editor reports the change of its text, as while typing.
        if (c.list) form->CB()->setEditText(QString::fromUtf8(c.typed));
        else edit->setText(QString::fromUtf8(c.typed));
        if (c.list) form->CBKeyUp('1');
        else form->EditValueKeyUp('1');
        const QWidget& editor = c.list ? static_cast<QWidget&>(*form->CB()) : *edit;
        // The editor is tinted exactly when the text is refused.
        EXPECT_EQ(editor.palette().color(QPalette::Base) == QColor(0xFF, 0xDE, 0xDE), c.stored == nullptr);
        if (!c.stored) {
            EXPECT_EQ(record.value(c.item), before) << "stored while typed";
        }
        if (c.list) form->CBKeyUp(13);
        else form->EditValueKeyUp(13);
        // Enter either stores the accepted text or leaves the value as it was.
        EXPECT_EQ(record.value(c.item), c.stored ? c.stored : before);
        EXPECT_EQ(g_changes > 0, c.stored != nullptr);
        // A character outside Windows-1251 appears in the log as <U+code>, including one outside
        // the BMP.
        EXPECT_EQ(g_logged, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
    }
}

TEST_F(Inspector, EnterStoresIntoTheSelectedRowWhereverThePointerIs) {
    ASSERT_EQ(replace({blk_.instance()}), 0);
    press(2);
    form->EditValue()->setText("9");
    form->FormMouseMove(rowPoint(0));  // over the group row
    // Enter stores into the selected Count row although the pointer is over the group row.
    form->EditValueKeyUp(13);
    EXPECT_EQ(blk_.value(1), "9");
    press(5);
    form->EditValue()->setText("xyz");
    form->FormMouseMove(rowPoint(2));
    form->EditValueKeyUp(13);
    EXPECT_EQ(blk_.value(4), "xyz");
    // Storing Label leaves the earlier Count value as it was.
    EXPECT_EQ(blk_.value(1), "9");
}

TEST_F(Inspector, PinsFieldsAndGroupRowsOpenNoEditor) {
    ASSERT_EQ(replace({blk_.instance()}), 0);
    for (int row : {0, 1, 6}) {  // group, IN, FIELD
        SCOPED_TRACE(row);
        press(row);
        EXPECT_TRUE(form->EditValue()->isHidden());
        EXPECT_TRUE(form->CB()->isHidden());
        // No editor opens, and the selection is cleared: both item and row are -1.
        EXPECT_EQ(form->Grid().SelectedItem, -1);
        EXPECT_EQ(form->Grid().SelectedRow, -1);
        if (row == 0) press(0);  // unfold again
    }
}

TEST_F(Inspector, APasswordOfAStringTypeIsMasked) {
    ASSERT_EQ(replace({blk_.instance()}), 0);
    // Item 3, Password, is masked; item 4, Label, shows as it is.
    EXPECT_EQ(form->Grid().ShownValue(link_, form->Lists(), &form->Items()[0], 3), "******");
    EXPECT_EQ(form->Grid().ShownValue(link_, form->Lists(), &form->Items()[0], 4), "abc");
    press(4);
    // The editor also masks the text but holds the real value.
    EXPECT_EQ(form->EditValue()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EditValue()->text(), "secret");
    press(5);
    EXPECT_EQ(form->EditValue()->echoMode(), QLineEdit::Normal);
    // A name containing Password or пароль counts only with a string or char array type; the same
    // names with Word do not count.
    EXPECT_TRUE(TInspectorGrid::IsPassword("ProxyPassword", "String50"));
    EXPECT_TRUE(TInspectorGrid::IsPassword(cp("пароль"), "char[20]"));
    EXPECT_FALSE(TInspectorGrid::IsPassword("Password", "Word"));
    EXPECT_FALSE(TInspectorGrid::IsPassword("Name", "String50"));
}

TEST_F(Inspector, ATypedDialogEditsTheFieldInPlaceAndIsRefusedWithoutIt) {
    std::vector<void*> opened;
    link_.SetDialogOpener([&](const std::string& type, void* data) {
        // Only Word has a dialog. Null data asks whether one exists, and real data gets 777
        // written into the field.
        if (type != "Word") return 0;
        if (!data) return 1;
        opened.push_back(data);
        uint16_t v = 777;
        std::memcpy(data, &v, sizeof v);
        return 1;
    });
    ASSERT_EQ(replace({blk_.instance()}), 0);
    press(2);
    ASSERT_TRUE(form->HasTypeDialog());
    ASSERT_FALSE(form->BitBtndlg()->isHidden());
    // The "..." button sits to the right of the value editor.
    EXPECT_LT(form->EditValue()->geometry().right(), form->BitBtndlg()->geometry().left());
    form->BitBtndlgClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(blk_.value(1), "777");
    EXPECT_EQ(form->EditValue()->text(), "777");
    EXPECT_EQ(g_changes, 1);

    // A record shorter than its description: no value to hand the dialog.
    record_.GetStructItemPtr = noItemPtr;
    press(2);
    form->BitBtndlgClick();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(g_changes, 1);
    // Without a field pointer the opener is never called and nothing changes; one box is shown
    // instead.
    EXPECT_EQ(ui_.messages.size(), 1u);
    press(5);  // a String10: no dialog
    EXPECT_FALSE(form->HasTypeDialog());
    EXPECT_TRUE(form->BitBtndlg()->isHidden());
}

std::vector<std::string> g_raw;
// Keeps the raw Windows-1251 text, so lines compare against cp().
void rawLogged(const char* text, uint8_t level) { g_raw.push_back(std::to_string(level) + ":" + text); }

// A record shorter than its description has no value to hand a typed dialog,
// from the "..." button or the value list's double click: the log names the
// field (here a Cyrillic name) in Windows-1251, and without a log the button
// says so in a box.
TEST_F(Inspector, AFieldWithoutAValueIsNamedInTheLogOrInABox) {
    writeBytes(dir_.file("Ru.xml"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" +
                                        cp(R"(<Orvanta><STRUCT><BLOCK NAME="Ru" IM="Блок">
  <VAR NAME="Счётчик" TYPE="Word" DEFAULT="5" IM="Счёт"/></BLOCK></STRUCT></Orvanta>)"));
    int opened = 0;
    link_.SetDialogOpener([&](const std::string& type, void* data) {
        if (type != "Word") return 0;
        if (data) ++opened;
        return 1;
    });
    record_.GetStructItemPtr = noItemPtr;
    // Level 5, and the Cyrillic field name stays in Windows-1251.
    const std::string line = "5:" + cp("Нет значения поля \"Счётчик\": запись блока не совпадает с описанием");
    struct Case {
        const char* what;
        bool combo;
        TLogProc log;
        std::vector<std::string> logged;
        std::vector<std::string> boxes;  // UTF-8
    } cases[] = {
        {"the button, with a log", false, rawLogged, {line}, {}},
        {"the list's double click, with a log", true, rawLogged, {line}, {}},
        {"the button, without a log", false, nullptr, {}, {"Нет значения поля \"Счётчик\""}},
        {"the list's double click, without a log", true, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_raw.clear();
        ui_.messages.clear();
        form->OnLog = c.log;
        Record ru("\\Ru.xml/STRUCT/Ru");
        ASSERT_EQ(replace({ru.instance()}, "Ru"), 0);
        press(1);
        ASSERT_TRUE(form->HasTypeDialog());
        if (c.combo) form->CBDblClick();
        else form->BitBtndlgClick();
        EXPECT_EQ(g_raw, c.logged);
        EXPECT_EQ(ui_.messages, c.boxes);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(ru.value(0), "5");
    }
}

TEST_F(Inspector, AColourIsEditedInTheDialogsLibrarysColourDialog) {
    // The link makes the program's System folder visible from the current directory.
    std::filesystem::create_directory_symlink(std::string(ZO_PROGRAM_DIR) + "/System", dir_.path() / "System");
    link_.SetDialogOpener(InspectorLink::DialogsLibraryOpener(nullptr));
    int runs = 0;
    // Each dialog run is answered here instead of being shown; the previous runner is returned and
    // put back later.
    const auto previous = platform::setDialogRunner([&](QDialog& dialog) {
        ++runs;
        auto* chooser = qobject_cast<QColorDialog*>(&dialog);
        if (!chooser) return int(QDialog::Rejected);
        chooser->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Accepted);
    });
    Record colour("\\Desc.xml/STRUCT/Col");
    ASSERT_EQ(replace({colour.instance()}, "Col"), 0);
    press(1);
    EXPECT_TRUE(form->HasTypeDialog());
    EXPECT_FALSE(form->BitBtndlg()->isHidden());
    form->BitBtndlgClick();
    EXPECT_EQ(runs, 1);
    // Red 1, green 2, blue 3 are stored as 0x030201, red in the low byte.
    EXPECT_EQ(colour.value(0), std::to_string(0x030201));
    EXPECT_EQ(g_changes, 1);
    press(1);
    platform::setDialogRunner(previous);
    // Without the library no dialog is offered.
    std::filesystem::remove(dir_.path() / "System");
    press(1);
    EXPECT_FALSE(form->HasTypeDialog());
    EXPECT_TRUE(form->BitBtndlg()->isHidden());
}

TEST_F(Inspector, ShowOpensTheFloatingWindowWithItsCodes) {
    auto pair = blk_.instance();
    // A null caption answers -1. A zero count or null pairs answer -2.
    EXPECT_EQ(record_.ShowElementProperties(nullptr, 1, &pair, nullptr, 0, 0, 10, 10), -1);
    EXPECT_EQ(record_.ShowElementProperties("Header", 0, &pair, nullptr, 0, 0, 10, 10), -2);
    EXPECT_EQ(record_.ShowElementProperties("Header", 1, nullptr, nullptr, 0, 0, 10, 10), -2);
    EXPECT_EQ(record_.ShowElementProperties("Header", 1, &pair, changed, 10, 20, 710, 420), 0);
    TObjInspect* floating = windows_.Floating();
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->Mode(), 1);
    // The last four arguments are left, top, right and bottom, so 10, 20, 710, 420 give a 700 by
    // 400 window.
    EXPECT_EQ(floating->geometry(), QRect(10, 20, 700, 400));
    EXPECT_EQ(floating->windowTitle(), "Header");
    EXPECT_FALSE(floating->Grid().Grouped);
    // The floating window has no group rows, so Blk shows just its six items.
    EXPECT_EQ(floating->Rows().size(), 6u);
    EXPECT_EQ(record_.ShowElementProperties("Again", 1, &pair, nullptr, 0, 0, 100, 100), 0);
    // A second show reuses the same floating window.
    EXPECT_EQ(windows_.Floating(), floating);
}

}  // namespace
