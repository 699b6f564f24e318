// The small helpers of the shell: window tiling cells, file-name cleaning,
// special folders, the average character size, the message dialog with own
// captions and the input dialog with a file list.
#include "configurator/shell/DialogUnits.h"
#include "configurator/shell/GridCellRect.h"
#include "configurator/shell/InputWithFileListDialog.h"
#include "configurator/shell/MessageDlgWithCaptions.h"
#include "platform/SafeFileName.h"
#include "platform/ShellFolders.h"

#include "platform/DialogHook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace zo::configurator;
using zo::test::cp;

namespace {

// Formats a rect as "(left,top,right,bottom)", so EXPECT_EQ compares and prints whole cells as one
// string; for example {0, 0, 500, 300} gives "(0,0,500,300)".
std::string show(const zo::TZoRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Installs a dialog runner for a scope.
class ScopedRunner {
public:
    // setDialogRunner hands back the runner it replaces, and the member initializer keeps it. The
    // new runner is therefore in force from construction on.
    explicit ScopedRunner(zo::platform::DialogRunner runner) : previous_(zo::platform::setDialogRunner(std::move(runner))) {}
    // Puts the earlier runner back. Two runners alive in one scope unwind in reverse order, so
    // each test ends with the runner it started with.
    ~ScopedRunner() { zo::platform::setDialogRunner(previous_); }
    // Copying is forbidden so that a single object restores the earlier runner, and does so once.
    ScopedRunner(const ScopedRunner&) = delete;
    ScopedRunner& operator=(const ScopedRunner&) = delete;

private:
    // The runner that was installed before this one and is put back on destruction.
    zo::platform::DialogRunner previous_;
};

// The expected cells fill windows column by column, each column from top to bottom. For 5 windows
// the root's whole part is 2, so there are 2 columns: the first has 5/2 = 2 rows and the last
// takes the remaining 3. For 10 windows there are 3 columns of 3, 3 and 4 rows. Window 6 is the
// third row of the second column: the rows are 600/3 = 200 high, so y = 400..600, and x runs from
// 333.3 to 666.7, rounded to 333..667.
TEST(GridCellRect, TilesColumnsOfTheRootsWholePartWithEvenTies) {
    const zo::TZoRect area{0, 0, 1000, 600};
    // Each case gives the tiled area, the window count, the 1-based window index and the cell
    // expected for that index.
    const struct {
        zo::TZoRect area;
        int count;
        int index;
        zo::TZoRect cell;
    } cases[] = {
        {area, 1, 1, {0, 0, 1000, 600}},
        // Five windows: a column of two, then a column of three.
        {area, 5, 1, {0, 0, 500, 300}},
        {area, 5, 2, {0, 300, 500, 600}},
        {area, 5, 3, {500, 0, 1000, 200}},
        {area, 5, 4, {500, 200, 1000, 400}},
        {area, 5, 5, {500, 400, 1000, 600}},
        // Ten: three columns of 3, 3 and 4.
        {area, 10, 6, {333, 400, 667, 600}},
        {area, 10, 10, {667, 450, 1000, 600}},
        // Halves go to the even neighbour: 2.5 -> 2, 1.5 -> 2, 3.5 -> 4; the area's origin is added.
        {{10, 20, 15, 23}, 4, 1, {10, 20, 12, 22}},
        {{10, 20, 15, 23}, 4, 4, {12, 22, 15, 23}},
        {{0, 0, 7, 7}, 4, 1, {0, 0, 4, 4}},
        // Nothing to tile, or a window outside the count: an empty cell.
        {area, 0, 1, {}},
        {area, 0, 0, {}},
        {area, -3, 1, {}},
        {area, 5, 0, {}},
        {area, 5, 6, {}},
    };
    // On a failure the count and index are printed, because the cells alone do not show which case
    // broke.
    for (const auto& c : cases)
        EXPECT_EQ(show(GridCellRect(c.area, c.count, c.index)), show(c.cell)) << c.count << " " << c.index;
}

TEST(SafeFileName, ReplacesTheNineForbiddenCharacters) {
    EXPECT_EQ(zo::platform::SafeFileName("a\"b*c/d:e<f>g?h\\i|j.jpg"), "a_b_c_d_e_f_g_h_i_j.jpg");
    // A non-ASCII name with blanks and parentheses contains none of the nine, so it comes back
    // unchanged.
    EXPECT_EQ(zo::platform::SafeFileName(cp("Лист 1 (копия).jpg")), cp("Лист 1 (копия).jpg"));
    // An empty name stays empty.
    EXPECT_EQ(zo::platform::SafeFileName(""), "");
}

// HOME and XDG_CONFIG_HOME both point into a temporary folder. The user-dirs.dirs written there
// gives a pictures folder relative to $HOME, and a documents folder whose path exceeds 260
// characters because of 300 'd's.
TEST(SpecialFolders, ComeFromTheDesktopsFoldersAndAreMade) {
    zo::test::TempDir home;
    zo::test::ScopedEnv homeEnv("HOME", home.str());
    zo::test::ScopedEnv configEnv("XDG_CONFIG_HOME", home.str() + "/config");
    std::filesystem::create_directories(home.path() / "config");
    zo::test::writeBytes(home.file("config/user-dirs.dirs"),
                         "XDG_PICTURES_DIR=\"$HOME/Картинки\"\nXDG_DOCUMENTS_DIR=\"$HOME/" + std::string(300, 'd') +
                             "\"\n");
    // $HOME in the entry is expanded to the temporary home. The folder is also created, as the
    // next check shows.
    const std::string pictures = zo::platform::GetSpecialFolderPath(zo::platform::kFolderPictures);
    EXPECT_EQ(pictures, cp(home.str() + "/Картинки"));
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "Картинки"));
    // Setting the 0x8000 bit on the folder number does not change the answer.
    EXPECT_EQ(zo::platform::GetSpecialFolderPath(zo::platform::kFolderPictures | 0x8000), pictures);
    // The profile folder is HOME itself, without a trailing slash.
    EXPECT_EQ(zo::platform::GetSpecialFolderPath(zo::platform::kFolderProfile), home.str());
    // Too long for the 260-character field, and unknown numbers: empty.
    EXPECT_EQ(zo::platform::GetSpecialFolderPath(zo::platform::kFolderPersonal), "");
    EXPECT_EQ(zo::platform::GetSpecialFolderPath(0x7F), "");
}

// The font is asserted to be monospaced first, with 'W' as wide as 'i'. In such a font any 52
// letters are as wide as 52 'x's, so the expected width is that string's advance divided by 52
// with integer division. The expected height is the metrics' height.
TEST(AverageCharSize, IsTheLettersMeanWidthAndTheirHeight) {
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(13);
    const QFontMetrics metrics(mono);
    ASSERT_EQ(metrics.horizontalAdvance(QLatin1Char('W')), metrics.horizontalAdvance(QLatin1Char('i')))
        << "a monospaced font";
    EXPECT_EQ(AverageCharSize(mono),
              QSize(metrics.horizontalAdvance(QString(52, QLatin1Char('x'))) / 52, metrics.height()));
    // Doubling the pixel size must widen the average, so the size must follow the font that is
    // passed in.
    QFont large = mono;
    large.setPixelSize(26);
    EXPECT_GT(AverageCharSize(large).width(), AverageCharSize(mono).width());
    // 50*7 = 350, and 350/4 = 87.5, which rounds up to 88.
    EXPECT_EQ(MulDiv(50, 7, 4), 88);  // 87.5 rounds up
    // 14*15 = 210, and 210/8 = 26.25, which rounds down to 26; MulDiv rounds to the nearest
    // integer.
    EXPECT_EQ(MulDiv(14, 15, 8), 26);
}

// A snapshot of what the dialog runner saw of a message box before the box was answered.
struct SeenBox {
    QString title;
    // Buttons are recorded in the order of the name list in look(), not in their on-screen order.
    std::vector<std::pair<QString, QString>> buttons;  // name, text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts as true, so a box that drops the close-button hint shows up as false.
    bool closeButton = true;
    QString defaultButton;
    // Stays 0 until look() shows the box.
    int width = 0;       // once shown
    int titleWidth = 0;  // of the title in the box's font, bold as a title bar has it
};

// The static_cast holds only because the runner receives the QMessageBox built by
// MessageDlgWithCaptions. Only buttons whose object name is one of the ten listed names are seen.
SeenBox look(QDialog& dialog) {
    auto& box = static_cast<QMessageBox&>(dialog);
    SeenBox seen;
    seen.title = box.windowTitle();
    for (const char* name : {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll"})
        if (auto* b = box.findChild<QPushButton*>(QString::fromLatin1(name)))
            seen.buttons.emplace_back(QString::fromLatin1(name), b->text());
    seen.icon = box.icon();
    seen.closeButton = box.windowFlags().testFlag(Qt::WindowCloseButtonHint);
    if (box.defaultButton()) seen.defaultButton = box.defaultButton()->objectName();
    box.show();  // as exec() would: the box takes its size when shown
    seen.width = box.width();
    // The title is measured in the box's font made bold. A title bar is expected to need at least
    // this width.
    QFont bold = box.font();
    bold.setBold(true);
    seen.titleWidth = QFontMetrics(bold).horizontalAdvance(seen.title);
    return seen;
}

// The captions "да,nет" are split at the comma and given in order to Yes and then No. Clicking No
// makes the result mrNo. The second argument becomes the window title. mtCustom gives no icon,
// removes the close button and leaves Yes as the default button.
TEST(MessageDlgWithCaptions, ButtonsTakeTheCaptionsInOrderAndAnswerTheirResult) {
    SeenBox seen;
    ScopedRunner runner([&seen](QDialog& dialog) {
        seen = look(dialog);
        // Clicking No sets the dialog's result, which the runner returns as exec() would.
        dialog.findChild<QPushButton*>(QStringLiteral("No"))->click();
        return dialog.result();
    });
    EXPECT_EQ(MessageDlgWithCaptions(QStringLiteral("Доступно обновление"), QStringLiteral("Загрузить обновление программы?"),
                                     TMsgDlgType::mtCustom, QStringLiteral("да,нет"), DlgButton(mbYes) | DlgButton(mbNo)),
              mrNo);
    EXPECT_EQ(seen.title, QStringLiteral("Загрузить обновление программы?"));
    ASSERT_EQ(seen.buttons.size(), 2u);
    EXPECT_EQ(seen.buttons[0].second, QStringLiteral("да"));
    EXPECT_EQ(seen.buttons[1].second, QStringLiteral("нет"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_FALSE(seen.closeButton);
    EXPECT_EQ(seen.defaultButton, QStringLiteral("Yes"));
}

// A short question under a long title is as wide as the title bar needs,
// which a window manager would cut otherwise ("Загрузить о...программы?").
TEST(MessageDlgWithCaptions, TheBoxIsAsWideAsItsTitle) {
    // The box is rejected without any button being pressed. Only its shown width matters here.
    SeenBox seen;
    ScopedRunner runner([&seen](QDialog& dialog) {
        seen = look(dialog);
        return int(QDialog::Rejected);
    });
    // The question text is a single "?", so only the long title can make the box wide.
    MessageDlgWithCaptions("?", QStringLiteral("Применить обновление программы, загруженное из папки обновлений?"),
                           TMsgDlgType::mtCustom, QStringLiteral("да,нет"), DlgButton(mbYes) | DlgButton(mbNo));
    // The title bar also holds the window's icon and its buttons.
    EXPECT_GE(seen.width, seen.titleWidth + 100);
}

// Two captions for three buttons: the captions go to Yes and No in that order, whatever order the
// flags are ORed in, and Cancel gets none.
TEST(MessageDlgWithCaptions, CaptionsRunOutAndEscapeAnswersCancel) {
    SeenBox seen;
    ScopedRunner runner([&seen](QDialog& dialog) {
        seen = look(dialog);
        dialog.show();  // as exec() would: the box settles its Escape button when shown
        // Escape is sent after show(), once the box knows which button answers it. That button is
        // Cancel here.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    // Blanks separate captions as commas do; Cancel keeps the toolkit's text.
    EXPECT_EQ(MessageDlgWithCaptions("?", "", TMsgDlgType::mtWarning, QStringLiteral("Сохранить Выйти"),
                                     DlgButton(mbCancel) | DlgButton(mbNo) | DlgButton(mbYes)),
              mrCancel);
    ASSERT_EQ(seen.buttons.size(), 3u);
    EXPECT_EQ(seen.buttons[0], std::make_pair(QStringLiteral("Yes"), QStringLiteral("Сохранить")));
    EXPECT_EQ(seen.buttons[1], std::make_pair(QStringLiteral("No"), QStringLiteral("Выйти")));
    EXPECT_EQ(seen.buttons[2].first, QStringLiteral("Cancel"));
    EXPECT_NE(seen.buttons[2].second, QStringLiteral("Выйти"));
    // mtWarning gives the Warning icon.
    EXPECT_EQ(seen.icon, QMessageBox::Warning);

    // Without Cancel, Escape answers No.
    EXPECT_EQ(MessageDlgWithCaptions("?", "", TMsgDlgType::mtConfirmation, "", DlgButton(mbYes) | DlgButton(mbNo)),
              mrNo);
    // The runner is still installed, so seen now shows the second box. mtConfirmation gives the
    // Question icon.
    EXPECT_EQ(seen.icon, QMessageBox::Question);
}

// An empty runner is installed, so nobody answers the box. The result is mrCancel even though only
// OK is offered.
TEST(MessageDlgWithCaptions, ADialogNobodyAnswersIsCancelled) {
    ScopedRunner runner({});
    EXPECT_EQ(MessageDlgWithCaptions("?", "", TMsgDlgType::mtError, "", DlgButton(mbOK)), mrCancel);
}

// The folder holds two .dev files whose names differ in case, plus a .txt file that the "*.dev"
// filter must leave out. The contents of the files do not matter.
class FileListDialog : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.dev", "A.DEV", "notes.txt"}) zo::test::writeBytes(dir_.file(name), "<Micro/>");
    }
    zo::test::TempDir dir_;
};

// The stored file "B.dev" preselects the listed "b.dev" although its case differs. The list shows
// only the two .dev files and cannot be edited, and the whole old edit text starts selected with a
// 255-character limit. OK returns 1 and writes back both the picked file and the new edit text.
TEST_F(FileListDialog, OkGivesTheEditAndThePickedListedFile) {
    QStringList items;
    bool editable = true;
    ScopedRunner runner([&](QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("FileList"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        editable = list->isEditable();
        EXPECT_EQ(list->currentText(), QStringLiteral("b.dev"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("Старое"));
        EXPECT_EQ(edit->maxLength(), 255);
        edit->setText(QStringLiteral("Проект 1"));
        list->setCurrentIndex(0);
        // A real mouse click on OK accepts the dialog, which is what makes its result 1.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
        return dialog.result();
    });
    std::string file = "B.dev";
    std::string edit = cp("Старое");
    EXPECT_EQ(InputWithFileListDialog(QString::fromUtf8("Новый проект"), QString::fromUtf8("Имя проекта:"),
                                      QString::fromUtf8("Устройство:"), file, edit,
                                      dir_.str(), "*.dev"),
              1);
    EXPECT_EQ(items, (QStringList{QStringLiteral("A.DEV"), QStringLiteral("b.dev")}));
    EXPECT_FALSE(editable);
    EXPECT_EQ(file, "A.DEV");
    EXPECT_EQ(edit, cp("Проект 1"));
}

// A file name that is not in the list selects nothing (index -1), and OK then writes back an empty
// file name. Cancel afterwards returns 0 and leaves both strings as they were, even though the
// edit was changed.
TEST_F(FileListDialog, OnlyListedFilesArePickedAndCancelChangesNothing) {
    int picked = 0;
    ScopedRunner runner([&](QDialog& dialog) {
        picked = dialog.findChild<QComboBox*>(QStringLiteral("FileList"))->currentIndex();
        dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return dialog.result();
    });
    std::string file = "..\\..\\x.dev";
    std::string edit = "name";
    EXPECT_EQ(InputWithFileListDialog("New", "Name:", "Device:", file, edit, dir_.str(), "*.dev"), 1);
    EXPECT_EQ(picked, -1);
    EXPECT_EQ(file, "");

    // This second runner replaces the first while both are alive. Its destructor puts the first
    // one back before the first one's own destructor runs.
    ScopedRunner cancel([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("changed"));
        dialog.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return dialog.result();
    });
    file = "b.dev";
    EXPECT_EQ(InputWithFileListDialog("New", "Name:", "Device:", file, edit, dir_.str(), "*.dev"), 0);
    EXPECT_EQ(file, "b.dev");
    EXPECT_EQ(edit, "name");
}

// The check is run with a short label and with one too long for one line. Each named widget must
// exist and lie inside the dialog, and each pair (i, j) with i < j is checked once for overlap.
TEST_F(FileListDialog, NoWidgetOverlapsAnotherOrLeavesTheWindow) {
    for (const char* label : {"Имя проекта:", "Очень длинная подпись, которая не помещается в одну строку диалога"}) {
        ScopedRunner runner([&](QDialog& dialog) {
            std::vector<QWidget*> widgets;
            for (const char* name : {"Label1", "Label2", "Edit", "FileList", "OK", "Cancel"}) {
                auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
                EXPECT_NE(w, nullptr) << name;
                if (w) widgets.push_back(w);
            }
            for (size_t i = 0; i < widgets.size(); ++i) {
                EXPECT_TRUE(dialog.rect().contains(widgets[i]->geometry()))
                    << widgets[i]->objectName().toStdString();
                for (size_t j = i + 1; j < widgets.size(); ++j)
                    EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                        << widgets[i]->objectName().toStdString() << " " << widgets[j]->objectName().toStdString();
            }
            // Rejecting makes the call return 0; only the layout is checked here.
            return int(QDialog::Rejected);
        });
        std::string file;
        std::string edit;
        EXPECT_EQ(InputWithFileListDialog(QString::fromUtf8("Новый проект"), QString::fromUtf8(label),
                                          QString::fromUtf8("Устройство:"), file, edit, dir_.str(),
                                          "*.dev"),
                  0);
    }
}

}  // namespace
