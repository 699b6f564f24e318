// The element library window: reloading through the kernel's file list, the
// popup menu, the pointer's status text and preview, the drawing of group bars,
// and the drag from the tree that the real kernel turns into a block.

#include "RealKernel.h"

#include "configurator/link/SourceLink.h"
#include "configurator/windows/DragMimeType.h"
#include "configurator/link/SchemeLink.h"
#include "configurator/windows/SchemForm.h"
#include "configurator/windows/GraphicHintWindow.h"
#include "configurator/windows/LibraryTree.h"
#include "configurator/windows/SourceForm.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>

#include <functional>
#include <memory>

using namespace zo;
using namespace zo::configurator;
using namespace zo::test;

namespace {

// A kernel record that answers the library window's calls and records them.
struct LibraryKernel {
    // The record's lambdas capture nothing, so the state they share lives in these static members,
    // which make() resets.
    static inline std::vector<std::string> files;
    static inline std::vector<std::string> status;  // "panel:text" (UTF-8)
    static inline std::vector<std::string> logged;  // "level:text" (the bytes as written)
    static inline std::string program = "VT_win.exe";
    static inline std::string folder;
    static inline std::string device;
    static inline int clears = 0;
    static inline int freed = 0;
    static inline int released = 0;
    static inline QImage preview;

    // Empties every list and counter and puts back the program name before building a new record,
    // so no test sees another's calls.
    static TKernelOptions make() {
        files.clear();
        status.clear();
        logged.clear();
        clears = freed = released = 0;
        program = "VT_win.exe";
        TKernelOptions k{};
        k.ClearLibraryFiles = [] {
            ++clears;
            files.clear();
            return 0;
        };
        k.AddLibraryFile = [](const char* p) {
            files.push_back(p);
            return 0;
        };
        k.LibraryFileCount = [] { return int32_t(files.size()); };
        // An index past the list gives nullptr.
        k.GetLibraryFile = [](int32_t i) { return size_t(i) < files.size() ? files[size_t(i)].c_str() : nullptr; };
        k.GetProgramFolder = [] { return folder.c_str(); };
        k.GetDeviceProgram = [] { return program.c_str(); };
        k.GetDeviceFilePath = [] { return device.c_str(); };
        k.KernelLog = [](const char* text, uint8_t level) { logged.push_back(std::to_string(level) + ":" + text); };
        k.SetStatusText = [](int32_t panel, const char* text) {
            status.push_back(std::to_string(panel) + ":" + platform::cp1251ToUtf8(text));
            return 0;
        };
        // Refuses with -1 when the slot already holds a bitmap or there is no preview; otherwise
        // hands out a new copy, which FreeBlockPreview deletes and counts.
        k.GetBlockPreview = [](const char*, void** bitmap) {
            if (*bitmap || preview.isNull()) return -1;
            *bitmap = new QImage(preview);
            return 0;
        };
        // Only paths holding "/OR" have an info picture, 40 x 20; any other gives -2, as for AND
        // below.
        k.GetBlockInfoBitmap = [](const char* path, void** bitmap) {
            if (std::string(path).find("/OR") == std::string::npos) return -2;
            *bitmap = new QImage(40, 20, QImage::Format_RGB32);
            return 0;
        };
        // Deletes the info picture handed out above and counts it, so tests can check each one was
        // given back.
        k.ReleaseObject = [](void** object) {
            delete static_cast<QImage*>(*object);
            *object = nullptr;
            ++released;
        };
        k.FreeBlockPreview = [](void** bitmap) {
            delete static_cast<QImage*>(*bitmap);
            *bitmap = nullptr;
            ++freed;
            return 0;
        };
        return k;
    }
};

// Declares Windows-1251, converts the body to it with cp, and pads the file with a 200-character
// comment.
std::string libraryText(const std::string& body) {
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + cp(body) + "\n";
    text += "<!--" + std::string(200, 'x') + "-->\n";
    return text;
}

// Writes a file below the current folder: its path and text are UTF-8.
void writeLibraryFile(const std::string& path, const std::string& body) {
    // Creates the parent folders first, so nested paths can be written.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    writeBytes(path, libraryText(body));
}

class SourceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's temporary folder, current since cd_ was built before SetUp runs.
        LibraryKernel::folder = platform::currentDir();
        LibraryKernel::device = "\\Device\\Dev.dev";
        LibraryKernel::preview = QImage(24, 36, QImage::Format_RGB32);
        LibraryKernel::preview.fill(Qt::white);
        std::filesystem::create_directories(dir_.path() / "Device");
        // A device file with one FBD part: group Logic holding AND and OR, and group Empty with no
        // blocks.
        writeBytes(dir_.file("Device/Dev.dev"),
                   libraryText("<Micro><FBD NAME=\"Dev\"><GROUP NAME=\"Logic\" IM=\"Логика\">"
                               "<BLOCK NAME=\"AND\" IM=\"И\"/><BLOCK NAME=\"OR\" IM=\"ИЛИ\"/></GROUP>"
                               "<GROUP NAME=\"Empty\" IM=\"Пустая\"/></FBD></Micro>"));
        form = std::make_unique<TSourceForm>(link);
        form->resize(220, 300);
    }
    QTreeWidgetItem* item(const char* utf8) {
        const auto found = form->TreeView1()->findItems(QString::fromUtf8(utf8), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    QPoint centre(QTreeWidgetItem* it) { return form->TreeView1()->visualItemRect(it).center(); }

    // Declared first so the folder exists before cd_ changes into it and is removed after it.
    TempDir dir_;
    ScopedCurrentDir cd_{dir_.path()};
    UiRecorder ui_;
    // The link holds the address of kernel_, and the form holds the link, so they are declared in
    // this order and destroyed in reverse.
    TKernelOptions kernel_ = LibraryKernel::make();
    SourceLink link{&kernel_};
    std::unique_ptr<TSourceForm> form;
};

// Each reload empties the kernel's file list first, so two reloads leave the device file listed
// once and two top-level items in the tree.
TEST_F(SourceWindow, ReloadEmptiesTheListAndLoadsTheDeviceFile) {
    EXPECT_EQ(form->ReloadSource("\\Device\\Dev.dev"), 0);
    EXPECT_EQ(form->ReloadSource("\\Device\\Dev.dev"), 0);
    EXPECT_EQ(LibraryKernel::clears, 2);
    EXPECT_EQ(LibraryKernel::files, std::vector<std::string>{"\\Device\\Dev.dev"});
    EXPECT_EQ(form->TreeView1()->topLevelItemCount(), 2);
    ASSERT_TRUE(item("AND"));
    EXPECT_EQ(item("AND")->parent(), item("Logic"));
    form->ClearSourceForm();
    EXPECT_EQ(form->TreeView1()->topLevelItemCount(), 0);
}

// Over a block, panels 0 and 1 are emptied and panel 2 shows the block's text and path; the
// preview is copied and then freed, and the tooltip is the text. Over a group with children only
// the three panels are emptied.
TEST_F(SourceWindow, PointerOverABlockShowsItsTextAndPreviewAndGroupsShowNothing) {
    form->ReloadSource("\\Device\\Dev.dev");
    form->TreeView1MouseMove(centre(item("OR")));
    EXPECT_EQ(LibraryKernel::status,
              (std::vector<std::string>{"0:", "1:", "2:", "2:ИЛИ (\\Device\\Dev.dev/FBD/Logic/OR)"}));
    EXPECT_EQ(form->PreviewBitmap().size(), QSize(24, 36));
    EXPECT_EQ(LibraryKernel::freed, 1);
    EXPECT_EQ(form->toolTip(), QString::fromUtf8("ИЛИ"));
    ASSERT_TRUE(form->CurrentNode());

    LibraryKernel::status.clear();
    form->TreeView1MouseMove(centre(item("Logic")));
    EXPECT_EQ(LibraryKernel::status, (std::vector<std::string>{"0:", "1:", "2:"}));
    // A group without children is hinted like a block.
    LibraryKernel::status.clear();
    form->TreeView1MouseMove(centre(item("Empty")));
    // An empty group is hinted like a block, with an empty path in the brackets.
    EXPECT_EQ(LibraryKernel::status.back(), "2:Пустая ()");
    // Below every item: the current node is cleared.
    form->TreeView1MouseMove(QPoint(5, 290));
    EXPECT_FALSE(form->CurrentNode());
}

// HintBitmap points at the form's preview while the form exists and is reset when it is destroyed.
TEST_F(SourceWindow, TheBlockHintIsThePictureHintPulledBackOntoTheDesktop) {
    form->ReloadSource("\\Device\\Dev.dev");
    EXPECT_EQ(HintBitmap(), &form->PreviewBitmap());
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    const int deskRight = desk.x() + desk.width(), deskBottom = desk.y() + desk.height();
    form->move(desk.x() + 100, desk.y() + 100);
    form->show();
    QPoint at = centre(item("OR"));
    form->TreeView1MouseMove(at);
    const TGraphicHintWindow* hint = form->PictureHint();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    // The preview (24 x 36) with its margins, below and right of the pointer.
    EXPECT_EQ(hint->geometry(), QRect(form->TreeView1()->viewport()->mapToGlobal(at) + QPoint(16, 16), QSize(26, 39)));

    // Near the desktop's bottom-right corner it is moved back onto it.
    form->move(deskRight - 120, deskBottom - 60);
    at = centre(item("OR"));
    const QPoint global = form->TreeView1()->viewport()->mapToGlobal(at) + QPoint(16, 16);
    ASSERT_GT(global.x() + 26, deskRight);
    ASSERT_GT(global.y() + 39, deskBottom);
    form->TreeView1MouseMove(at);
    // Pulled back so its right and bottom edges meet the desktop's.
    EXPECT_EQ(hint->geometry(), QRect(deskRight - 26, deskBottom - 39, 26, 39));

    // It goes when the pointer is over no block, and with its block.
    form->TreeView1MouseMove(QPoint(-1, -1));
    EXPECT_FALSE(hint->isVisible());
    form->TreeView1MouseMove(at);
    ASSERT_TRUE(hint->isVisible());
    form->ClearSourceForm();
    EXPECT_FALSE(hint->isVisible());
    form.reset();
    EXPECT_EQ(HintBitmap(), nullptr);
}

// For a block the reload, file list and description items show, the description naming the block;
// with the device program emptied, reload and description are hidden while the file list stays.
TEST_F(SourceWindow, PopupShowsTheItemsTheDeviceAndTheNodeAllow) {
    form->ReloadSource("\\Device\\Dev.dev");
    QMenu* menu = form->PopupMenuElement();
    auto visible = [&](const char* name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == name) return a->isVisible();
        return false;
    };
    form->TreeView1RightRelease(centre(item("AND")));
    form->PopupMenuElementPopup();
    EXPECT_TRUE(visible("SourceReload"));
    EXPECT_TRUE(visible("N1"));
    EXPECT_TRUE(visible("SourceFilesAction"));
    EXPECT_TRUE(visible("SourceInfFBD"));
    const auto info = menu->findChildren<QAction*>("SourceInfFBD");
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0]->text(), QString::fromUtf8("Описание блока \"AND\" (И)"));
    const auto files = menu->findChild<QMenu*>("SourceFiles");
    ASSERT_TRUE(files);
    ASSERT_EQ(files->actions().size(), 1);
    EXPECT_EQ(files->actions()[0]->text(), QString::fromUtf8("\\Device\\Dev.dev"));

    LibraryKernel::program.clear();
    form->PopupMenuElementPopup();
    EXPECT_FALSE(visible("SourceReload"));
    EXPECT_FALSE(visible("SourceInfFBD"));
    EXPECT_TRUE(visible("SourceFilesAction"));
}

// AND has no picture, so no window opens; each request for OR opens its own window sized to its
// picture, and both pictures are given back.
TEST_F(SourceWindow, TheBlockDescriptionOpensAPictureWindowPerRequest) {
    form->ReloadSource("\\Device\\Dev.dev");
    form->TreeView1RightRelease(centre(item("AND")));
    form->SourceInfFBDClick();  // the kernel has no picture for it
    EXPECT_TRUE(form->findChildren<QWidget*>("FormShowBMP").isEmpty());
    form->TreeView1RightRelease(centre(item("OR")));
    form->SourceInfFBDClick();
    form->SourceInfFBDClick();
    const auto windows = form->findChildren<QWidget*>("FormShowBMP");
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->windowTitle(), QString::fromUtf8("Описание блока"));
    EXPECT_EQ(windows[0]->size(), QSize(40, 20));  // the block picture window, sized to the picture
    EXPECT_TRUE(windows[0]->windowFlags() & Qt::Tool);
    EXPECT_EQ(LibraryKernel::released, 2);
}

TEST_F(SourceWindow, TheBlockDescriptionChosenFromThePopupOpensBesideTheBlock) {
    form->ReloadSource("\\Device\\Dev.dev");
    form->move(40, 60);
    form->show();
    QWidget* viewport = form->TreeView1()->viewport();
    const QPoint at = centre(item("OR"));
    form->TreeView1MouseMove(at);
    // The right release opens the menu; the pointer leaves the tree for it
    // (which forgets the node under the pointer) and picks the description.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QMenu* menu = form->PopupMenuElement();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->TreeView1(), &leave);
    ASSERT_EQ(form->CurrentNode(), nullptr);
    QAction* info = menu->findChild<QAction*>("SourceInfFBD");
    ASSERT_TRUE(info && info->isVisible());
    EXPECT_EQ(info->text(), QString::fromUtf8("Описание блока \"OR\" (ИЛИ)"));
    info->trigger();
    menu->hide();
    const auto windows = form->findChildren<QWidget*>("FormShowBMP");
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(LibraryKernel::released, 1);
    // Beside the block's row, right of the tree, its top level with the row's;
    // not over the main window's corner.
    const int rowTop = viewport->mapToGlobal(form->TreeView1()->visualItemRect(item("OR")).topLeft()).y();
    const int treeRight = form->TreeView1()->mapToGlobal(QPoint(form->TreeView1()->width(), 0)).x();
    // Eight pixels right of the tree, its top level with the block row's top.
    EXPECT_EQ(windows[0]->pos(), QPoint(treeRight + 8, rowTop));
}

// A path starting with a backslash is joined to the program folder with slashes; any other opens
// as given; index 5 is past the list and opens nothing.
TEST_F(SourceWindow, AFileOfTheListOpensBelowTheProgramFolderOnlyWhenRelative) {
    std::vector<QString> opened;
    form->OpenFile = [&](const QString& path) { opened.push_back(path); };
    LibraryKernel::files = {"\\Library\\Logic.xml", "/elsewhere/Own.xml"};
    form->SourceFilesClick(0);
    form->SourceFilesClick(1);
    form->SourceFilesClick(5);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QString::fromStdString(platform::currentDir() + "/Library/Logic.xml"));
    EXPECT_EQ(opened[1], QString("/elsewhere/Own.xml"));
}

TEST_F(SourceWindow, GroupBarsAreAGradientInsideRoundedCornersOnSilver) {
    const QImage bar = TLibraryItemDelegate::GroupBar(QSize(100, 20));
    // Rows fall from 0xAA by 17/20 per row: row 10 is 170 - 8.5 = 161.5, shown as 0xA2, and row 19
    // is 170 - 16.15 = 153.85, shown as 0x9A.
    EXPECT_EQ(QColor(bar.pixel(0, 0)), QColor(0xC0, 0xC0, 0xC0));    // a corner stays silver
    EXPECT_EQ(QColor(bar.pixel(50, 0)), QColor(0xAA, 0xAA, 0xAA));   // the top row
    EXPECT_EQ(QColor(bar.pixel(50, 10)), QColor(0xA2, 0xA2, 0xA2));  // 0xAA - 17 / 20 * 10, rounded
    EXPECT_EQ(QColor(bar.pixel(50, 19)), QColor(0x9A, 0x9A, 0x9A));
}

// The drag picture's mask treats the corner colour as see-through: the red pixel at 10, 10 differs
// from the corner, while 5, 5, in the corner's colour, masks like it.
TEST_F(SourceWindow, TheDragPictureIsTransparentWhereItHasTheColourOfItsCorner) {
    LibraryKernel::preview.fill(QColor(1, 2, 3));
    LibraryKernel::preview.setPixel(10, 10, qRgb(200, 0, 0));
    form->ReloadSource("\\Device\\Dev.dev");
    form->TreeView1MouseMove(centre(item("AND")));
    const QImage mask = form->DragPicture().mask().toImage();
    EXPECT_EQ(mask.pixelIndex(10, 10) != mask.pixelIndex(0, 0), true);
    EXPECT_EQ(mask.pixelIndex(5, 5), mask.pixelIndex(0, 0));
}

// The payload of a drag from the tree, dropped through the real kernel.
TEST(SourceDrag, ADraggedBlockNodeDropsABlockOnASheetOfTheRealKernel) {
    RealKernel real;
    ASSERT_TRUE(real.bound());
    SourceLink link(&real.kernel());
    TSourceForm form(link);
    ASSERT_EQ(form.ReloadSource(real.kernel().GetProgramFolder() + std::string("\\Device\\OrvantaPLC.dev")), 0);
    const auto found = form.TreeView1()->findItems("AND", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const std::string sheet = real.addSheet();

    form.TreeView1()->setCurrentItem(found.front());
    std::unique_ptr<QMimeData> data(form.MakeDragData());
    ASSERT_TRUE(data);
    void* source = unpackDragObject(data.get());
    // The mime data carries the address of the form's own drag object, which the kernel reads as
    // the source.
    ASSERT_EQ(static_cast<const void*>(source), static_cast<const void*>(&form.DragObject()));
    int bitmap = 0;
    EXPECT_EQ(real.kernel().SheetDragOver(sheet.c_str(), &bitmap, source, 40, 40, 5), 0);
    EXPECT_EQ(real.kernel().SheetDragDrop(sheet.c_str(), source, 40, 40), 0);
    EXPECT_EQ(real.blockCount(sheet), 1);

    // A group node carries no block path: the kernel refuses it.
    const auto group = form.TreeView1()->findItems("Logic", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(group.size(), 1);
    form.TreeView1()->setCurrentItem(group.front());
    data.reset(form.MakeDragData());
    ASSERT_TRUE(data);
    // The kernel answers -3 and adds no block.
    EXPECT_EQ(real.kernel().SheetDragDrop(sheet.c_str(), unpackDragObject(data.get()), 100, 100), -3);
    EXPECT_EQ(real.blockCount(sheet), 1);
    // The root node of an included file gives no drag at all.
    const auto root = form.TreeView1()->topLevelItem(0);
    form.TreeView1()->setCurrentItem(root);
    // No mime data at all for the root node.
    EXPECT_EQ(form.MakeDragData(), nullptr);
}

// The same drag, delivered as enter, move and drop events to a scheme window over the real kernel,
// adds one block to the sheet.
TEST(SourceDrag, ADragFromTheTreeDroppedOnASchemeWindowAddsABlock) {
    RealKernel real;
    ASSERT_TRUE(real.bound());
    SourceLink sourceLink(&real.kernel());
    TSourceForm source(sourceLink);
    ASSERT_EQ(source.ReloadSource(real.kernel().GetProgramFolder() + std::string("\\Device\\OrvantaPLC.dev")), 0);
    const auto found = source.TreeView1()->findItems("TON", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    source.TreeView1()->setCurrentItem(found.front());
    const std::string sheet = real.addSheet();

    SchemeLink schemeLink(&real.kernel());
    QMdiArea area;
    auto* scheme = new TSchemForm(schemeLink);
    area.addSubWindow(scheme);
    area.resize(800, 600);
    area.show();
    scheme->SetKernel(true);
    // The kernel's sheet name turned into the window's text form with SourceLink::text.
    scheme->SetSchemeName(SourceLink::text(sheet));
    scheme->show();
    scheme->RefreshScheme();

    std::unique_ptr<QMimeData> data(source.MakeDragData());
    ASSERT_TRUE(data);
    const QPoint p(120, 100);
    QDragEnterEvent enter(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scheme->Canvas(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent over(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scheme->Canvas(), &over);
    QDropEvent drop(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scheme->Canvas(), &drop);
    EXPECT_EQ(real.blockCount(sheet), 1);
    delete scheme;
}

// What the library's reading logs reaches the kernel's log as Windows-1251,
// the file names (here Cyrillic) as the folder listing gave them, and the box
// over several refused files names them.
TEST_F(SourceWindow, TheLibrarysLogLinesReachTheKernelsLogInWindows1251) {
    const std::string here = platform::currentDir();
    const std::string longGroup(240, 'g');
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* device;  // UTF-8
        std::vector<std::string> logged;
        std::vector<std::string> boxes;  // UTF-8
    } cases[] = {
        {"a file that includes itself",
         [] {
             writeLibraryFile("Кольцо/Сам.dev", R"(<FBD><INCLUDE FILE_NAME="\Кольцо\Сам.dev"/><BLOCK NAME="S"/></FBD>)");
         },
         "\\Кольцо\\Сам.dev",
         {"3:" + cp("Циклическое включение файла описания FBD блоков ") + here + cp("\\Кольцо\\Сам.dev пропущено")},
         {}},
        {"a block whose path would be cut",
         [&] {
             writeLibraryFile("Длинный.dev",
                              "<FBD><GROUP NAME=\"" + longGroup + "\"><BLOCK NAME=\"Блок\"/></GROUP></FBD>");
         },
         "\\Длинный.dev",
         {"3:" + cp("Путь описания блока длиннее 260 символов, блок пропущен: \\Длинный.dev/FBD/") + longGroup +
          cp("/Блок")},
         {}},
        {"two files that are no library files",
         [] {
             writeLibraryFile("Чужие.dev", R"(<FBD><INCLUDE FILE_NAME="\Чужие\*.xml"/><BLOCK NAME="D"/></FBD>)");
             writeLibraryFile("Чужие/Первый.xml", "<NOT_FBD/>");
             writeLibraryFile("Чужие/Второй.xml", "<NOT_FBD/>");
         },
         "\\Чужие.dev",
         {"3:" + cp("Число узлов FBD 0 в файле ") + here + cp("\\Чужие\\Второй.xml"),
          "3:" + cp("Число узлов FBD 0 в файле ") + here + cp("\\Чужие\\Первый.xml")},
         {"Не являются файлами описания FBD блоков 2 файлов: Второй.xml, Первый.xml. Причины записаны в журнал."}},
        {"more files than one reading takes",
         [] {
             writeLibraryFile("Много.dev", R"(<FBD><INCLUDE FILE_NAME="\Много\*.xml"/></FBD>)");
             // Exactly kMaxLoadedFiles files numbered from 1000; with the device file read first,
             // the last of them, 1000 + kMaxLoadedFiles - 1, is the one named as skipped.
             for (int i = 0; i < TLibraryLoader::kMaxLoadedFiles; ++i)
                 writeLibraryFile("Много/Файл" + std::to_string(1000 + i) + ".xml",
                                  "<FBD><BLOCK NAME=\"B\"/></FBD>");
         },
         "\\Много.dev",
         {"3:" + cp("Прочитано ") + std::to_string(TLibraryLoader::kMaxLoadedFiles) +
          cp(" файлов описания FBD блоков, файл ") + here +
          cp("\\Много\\Файл" + std::to_string(1000 + TLibraryLoader::kMaxLoadedFiles - 1) +
             ".xml и следующие пропущены")},
         {}},
    };
    // The cases share one folder; earlier files stay, but each device includes only its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Cleared per case so each comparison covers only its own reload.
        LibraryKernel::logged.clear();
        ui_.messages.clear();
        EXPECT_EQ(form->ReloadSource(cp(c.device)), 0);
        EXPECT_EQ(LibraryKernel::logged, c.logged);
        EXPECT_EQ(ui_.messages, c.boxes);
    }
}

}  // namespace
