// The program from start to firmware, driven as a user drives it: the main
// window started over a copy of the built program folder with an example
// project, blocks dragged from the element library onto a new sheet, a
// connection laid with the pointer, a parameter typed into the inspector,
// the project saved, closed and opened again, both shipped devices built (the
// AVR image run in simavr), the upload folder run and debugged with live
// values in the scheme window, and the program closed with its log holding
// the lines of that road in order.
#include "common/KroKernelConfig.h"
#include "common/MenObj.h"
#include "common/abi/BlockRecord.h"
#include "common/abi/ConnectionRecord.h"
#include "common/abi/SheetRecord.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/SchemeLink.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/UploadCommands.h"
#include "configurator/windows/CustomDockForm.h"
#include "configurator/windows/DragMimeType.h"
#include "configurator/windows/ObjInspect.h"
#include "configurator/windows/ProjectForm.h"
#include "configurator/windows/SchemForm.h"
#include "configurator/windows/SchemeView.h"
#include "configurator/windows/SourceForm.h"
#include "platform/DialogHook.h"
#include "support/ProgramWindowTest.h"
#include "support/RuntimeProcess.h"
#include "support/TestSupport.h"
#include "support/WindowDriving.h"

#include "Firmware.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::pumpFor;
using test::pumpUntil;

// What the kernel holds of the project, in text: every sheet with its size,
// its blocks (name, description, place and every value) and its connections.
std::string modelText(TKernelOptions& k) {
    std::ostringstream out;
    for (int32_t i = 0; i < (k.GetSheetCount() & 0xFFFF); ++i) {
        const TSheetRecord* sheet = k.GetSheet(i);
        if (!sheet) continue;
        out << "sheet " << test::utf(sheet->Name) << " " << sheet->Width << "x" << sheet->Height << "\n";
        for (uint16_t b = 0; sheet->Blocks && b < sheet->Blocks->Count; ++b) {
            const auto* block = static_cast<const TBlockRecord*>(sheet->Blocks->GetItem(b));
            out << "  block " << test::utf(block->Name) << " " << block->DescriptionPath << " " << block->Left << ","
                << block->Top << "-" << block->Right << "," << block->Bottom << ":";
            const TStructInstance instance = block->Block;
            const int32_t count = k.StructAccess.GetStructItemCount(&instance);
            for (int32_t f = 0; f < count; ++f)
                out << " " << k.StructAccess.GetStructItemName(&instance, uint16_t(f)) << "="
                    << test::utf(k.StructAccess.GetStructItemValue(&instance, uint16_t(f)));
            out << "\n";
        }
        for (uint16_t l = 0; sheet->Links && l < sheet->Links->Count; ++l) {
            TConnectionRecord link;
            std::memcpy(&link, sheet->Links->GetItem(l), sizeof link);
            out << "  link " << (link.PointA & 0xFFFF) << "," << (link.PointA >> 16) << " - " << (link.PointB & 0xFFFF)
                << "," << (link.PointB >> 16) << " net " << link.NetIndex << "\n";
        }
    }
    return out.str();
}

const TBlockRecord* findBlock(TKernelOptions& k, const std::string& sheetName, const std::string& path) {
    for (int32_t i = 0; i < (k.GetSheetCount() & 0xFFFF); ++i) {
        const TSheetRecord* sheet = k.GetSheet(i);
        if (!sheet || sheetName != sheet->Name) continue;
        for (uint16_t b = 0; sheet->Blocks && b < sheet->Blocks->Count; ++b) {
            const auto* block = static_cast<const TBlockRecord*>(sheet->Blocks->GetItem(b));
            if (path == block->DescriptionPath) return block;
        }
    }
    return nullptr;
}

std::vector<TConnectionRecord> links(TKernelOptions& k, const std::string& sheetName) {
    std::vector<TConnectionRecord> out;
    for (int32_t i = 0; i < (k.GetSheetCount() & 0xFFFF); ++i) {
        const TSheetRecord* sheet = k.GetSheet(i);
        if (!sheet || sheetName != sheet->Name || !sheet->Links) continue;
        for (uint16_t l = 0; l < sheet->Links->Count; ++l) {
            TConnectionRecord link;
            std::memcpy(&link, sheet->Links->GetItem(l), sizeof link);
            out.push_back(link);
        }
    }
    return out;
}

// A value of a block's data record by field name.
std::string value(TKernelOptions& k, const TBlockRecord& block, const char* field) {
    int16_t index = -1;
    if (k.StructAccess.FindStructItem(&block.Block, field, &index) != 1 || index < 0) return "<no field>";
    return k.StructAccess.GetStructItemValue(&block.Block, uint16_t(index));
}

// The log's lines without their time and level stamps (UTF-8).
std::vector<std::string> logLines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(test::utf(test::readBytes(file)));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t level = line.find("] ");  // after "<date> <time> [<level>] "
        lines.push_back(level == std::string::npos ? line : line.substr(level + 2));
    }
    return lines;
}

class EndToEnd : public test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        // The shipped examples from the source tree; the PLC's controller at a
        // loopback port held for the test.
        for (const char* name : {"ExamplePLC.hc", "AvrDemo.hc"})
            fs::copy_file(fs::path(ZO_SOURCE_DIR) / "data/Project" / name, program + "/Project/" + name,
                          fs::copy_options::overwrite_existing);
        port = held.number();
        ASSERT_NE(port, 0);
        pointExampleAt(port);
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        ReleaseDockForms();
    }

    TKernelOptions& k() { return *form->Session().Record(); }
    TSchemForm* scheme(const QString& sheet) const {
        for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
            if (auto* f = qobject_cast<TSchemForm*>(w); f && f->GetSchemeName() == sheet) return f;
        return nullptr;
    }
    // The canvas point showing a sheet pixel.
    static QPoint canvasPoint(const TSchemForm& f, int x, int y) {
        const SchemeLayout& l = f.Layout();
        const double s = f.Scale();
        return {l.dest.left + int((x + kFrame - l.source.left) * s + s / 2),
                l.dest.top + int((y + kFrame - l.source.top) * s + s / 2)};
    }
    // The canvas point at the middle of a sheet cell.
    static QPoint cellPoint(const TSchemForm& f, int cx, int cy) { return canvasPoint(f, cx * 12 + 6, cy * 12 + 6); }

    static void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void hover(QWidget* w, QPoint at) { mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

    // The kernel's status text for what lies under the pointer.
    QString statusAt(TSchemForm& f, int cx, int cy) {
        hover(f.Canvas(), cellPoint(f, cx, cy));
        return form->StatusPanel(2)->text();
    }

    // The cell of a block's pin whose status names it (kind and caption), found
    // by moving the pointer over the block's cells as a user looks for it.
    QPoint pinCell(TSchemForm& f, const TBlockRecord& b, const QString& what) {
        for (int y = b.Top; y <= b.Bottom; ++y)
            for (int x = b.Left; x <= b.Right; ++x)
                if (statusAt(f, x, y).contains(what)) return {x, y};
        return {-1, -1};
    }

    // Selects a block of the library panel with the pointer and drops its drag
    // on the scheme window at a canvas point.
    void dragFromLibrary(TSchemForm& f, const QString& blockName, QPoint at) {
        auto* library = form->findChild<TSourceForm*>("SourceForm");
        ASSERT_NE(library, nullptr);
        QTreeWidget* tree = library->TreeView1();
        const auto found = tree->findItems(blockName, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << blockName.toStdString();
        for (QTreeWidgetItem* p = found.front()->parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(found.front());
        const QRect row = tree->visualItemRect(found.front());
        ASSERT_FALSE(row.isEmpty()) << blockName.toStdString();
        // Pressed on the block and moved past the drag distance: the tree starts
        // its drag. The offscreen platform ends a drag at once, so the drag's
        // payload is then carried to the scheme window as the window system would.
        QWidget* viewport = tree->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, row.center());
        ASSERT_EQ(tree->currentItem(), found.front());
        const QPoint away = row.center() + QPoint(QApplication::startDragDistance() + 8, 0);
        mouse(viewport, QEvent::MouseMove, row.center() + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
        mouse(viewport, QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
        auto* drag = tree->findChild<QDrag*>();
        ASSERT_NE(drag, nullptr) << "the library tree started no drag of " << blockName.toStdString();
        QMimeData* data = drag->mimeData();
        ASSERT_NE(unpackDragObject(data), nullptr);
        QWidget* canvas = f.Canvas();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent over(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &over);
        EXPECT_TRUE(over.isAccepted()) << blockName.toStdString() << " refused over the sheet";
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        mouse(viewport, QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
        delete drag;  // as the window system's end of the drag would
        pumpFor(50ms);
    }

    // The controller's port, held while the program and its runtime live.
    test::LoopbackPort held;
    uint16_t port = 0;
};

const std::string kAndPath = "\\Library\\Logic.xml/FBD/Logic/AND";
const std::string kTonPath = "\\Library\\Timers\\Timers.xml/FBD/Timers/TON";

// The program's own lines of the road, in order ("<program>" is the program
// folder, "<port>" the controller's port; the echoed output of the converter
// and the assembler is left out).
const char* const kRoadLog[] = {
    R"~(Запуск конструктора  Путь: "<program>/")~",
    R"~(Загружена библиотека "<program>\System\ZoConvert.so"  Преобразование значений и текста)~",
    R"~(Загружена библиотека "<program>\System\ZoKernelConfig.so" библиотека ядра Orvanta Configurator)~",
    R"~(Загружена библиотека "<program>\System\ZoGraficConfig.so"   библиотека графики Orvanta Configurator)~",
    R"~(Путь программы: "<program>")~",
    R"~(Исполнительные программы: "<program>\Runtime")~",
    R"~(Конфигурации: "<program>\Configuration")~",
    R"~(Подготовленный проект: "<program>\Upload")~",
    R"~(Путь к устройствам: "<program>\Device")~",
    R"~(Путь к проектам: "<program>\Project")~",
    R"~(Путь к структурам: "<program>\Struct")~",
    R"~(Загружена библиотека "ZoTraceSchem.so" Трассировка соединений схемы)~",
    R"~(Открытие проекта: <program>/Project/ExamplePLC.hc)~",
    R"~(Загружен список замен из файла "<program>\Struct\Struct.lst")~",
    R"~(Добавлен новый лист: "Лист 2".)~",
    R"~(Загружен список замен из файла "<program>\Struct\Struct.xml")~",
    R"~(Значение "70000" не допустимо для поля "PT" (Word), не сохранено)~",
    R"~(Создана база каналов "<program>\Struct\Canals.xml")~",
    R"~(Проект "<program>/Project/ExamplePLC.hc" сохранен.)~",
    R"~(Очищен список замен. (4 списков))~",
    R"~(Закрытие проекта "<program>/Project/ExamplePLC.hc")~",
    R"~(Открытие проекта: <program>/Project/ExamplePLC.hc)~",
    R"~(********** Сборка проекта: "ExamplePLC" **********)~",
    R"~(Формирование проекта в папке <program>\Upload)~",
    R"~(Очищена папка "<program>\Upload" удалено 0 файлов)~",
    R"~(Создан файл "<program>\Upload\ExamplePLC.cfg")~",
    R"~(Cкопирован файл "<program>\Upload\VT_win")~",
    R"~(Cкопирован файл "<program>\Upload\logic.inc")~",
    R"~(Cкопирован файл "<program>\Upload\timer.inc")~",
    R"~(Создан файл "<program>\Upload\autoexec.bat")~",
    R"~(Проект "ExamplePLC" успешно собран.)~",
    R"~(Загружена библиотека "ZoDebug.so" Отладка FBD схем на контроллере (TCP))~",
    R"~(Создан файл конфигурации "<program>/Project/ExamplePLC.cfg")~",
    R"~(Запущена отладка, контроллер 127.0.0.1:<port>)~",
    R"~(Нет связи с контроллером 127.0.0.1:<port>)~",
    R"~(Отладка остановлена)~",
    R"~(Выгружена библиотека отладки "ZoDebug.so")~",
    R"~(********** Сборка проекта: "ExamplePLC" **********)~",
    R"~(Формирование проекта в папке <program>\Upload)~",
    R"~(Очищена папка "<program>\Upload" удалено 5 файлов)~",
    R"~(Создан файл "<program>\Upload\ExamplePLC.cfg")~",
    R"~(Cкопирован файл "<program>\Upload\VT_win")~",
    R"~(Cкопирован файл "<program>\Upload\logic.inc")~",
    R"~(Cкопирован файл "<program>\Upload\timer.inc")~",
    R"~(Создан файл "<program>\Upload\autoexec.bat")~",
    R"~(Проект "ExamplePLC" успешно собран.)~",
    R"~(Запуск "Upload\autoexec.bat"  Result=42)~",
    R"~(Загружена библиотека "ZoDebug.so" Отладка FBD схем на контроллере (TCP))~",
    R"~(Создан файл конфигурации "<program>/Project/ExamplePLC.cfg")~",
    R"~(Запущена отладка, контроллер 127.0.0.1:<port>)~",
    R"~(Установлена связь с контроллером 127.0.0.1:<port>, цепей: 5)~",
    R"~(Отладка остановлена)~",
    R"~(Выгружена библиотека отладки "ZoDebug.so")~",
    R"~(Остановлено : <program>/Upload/VT_win)~",
    R"~(Закрытие проекта "<program>/Project/ExamplePLC.hc")~",
    R"~(Открытие проекта: <program>/Project/AvrDemo.hc)~",
    R"~(Project dblclick Лист 1)~",
    R"~(********** Сборка проекта: "AvrDemo" **********)~",
    R"~(Загружена библиотека "<program>\System\ZoAVRbuilder.so")~",
    R"~(Формирование проекта в папке <program>\Upload)~",
    R"~(Очищена папка "<program>\Upload" удалено 5 файлов)~",
    R"~(Создан файл "<program>\Configuration\AvrDemo.cfg")~",
    R"~(Process: "<program>\Utility\Kelvart" -o="<program>\Upload\Configuration.inc" "<program>\Configuration\AvrDemo.cfg")~",
    R"~(Создан файл "<program>\Upload\Configuration.inc")~",
    R"~(Создан файл "<program>\Upload\main.asm")~",
    R"~(Cкопирован файл "m128def.inc")~",
    R"~(Создан файл "<program>\Upload\Include.inc")~",
    R"~(Ищем файл "logic.inc" в "<program>\Runtime\Mega128\FBD\", найден копируем.)~",
    R"~(Ищем файл "port.inc" в "<program>\Runtime\Mega128\FBD\", найден копируем.)~",
    R"~(Ищем файл "timer.inc" в "<program>\Runtime\Mega128\FBD\", найден копируем.)~",
    R"~(Cкопирована библиотека "<program>\Upload\lib_fixed.inc")~",
    R"~(Cкопирована библиотека "<program>\Upload\lib_nets.inc")~",
    R"~(Cкопирована библиотека "<program>\Upload\lib_timer.inc")~",
    R"~(Cкопирован файл "<program>\Upload\macros.inc")~",
    R"~(Cоздан файл "<program>\Upload\Interrupt.inc".)~",
    R"~(Process: "<program>\Utility\avrasm2" -fI -o "AvrDemo.hex" "main.asm")~",
    R"~(Создан файл "<program>\Upload\AvrDemo.hex")~",
    R"~(Проект "AvrDemo" успешно собран.)~",
    R"~(Выгружена библиотека "<program>\System\ZoAVRbuilder.so")~",
    R"~(TMainForm.FormClose)~",
    R"~(Terminate Application)~",
    R"~(Закрытие проекта "")~",
    R"~(Выгружена библиотека "ZoGraficConfig.so")~",
    R"~(Выгружена библиотека "ZoKernelConfig.so")~",
    R"~(Выгружена библиотека "ZoConvert.so")~",
    R"~(Завершение работы конструктора)~",
};

TEST_F(EndToEnd, FromStartToFirmware) {
    const auto started = std::chrono::steady_clock::now();
    // ---- start as main starts the program, the example named on the command line
    createProgram();
    ASSERT_FALSE(form->SetupRan());
    ASSERT_TRUE(form->Session().Bound());
    form->SetCommandLineProject(QString::fromStdString(program + "/Project/ExamplePLC.hc"));
    form->setGeometry(0, 0, 1280, 860);
    form->show();
    form->FormShow();
    pumpFor(100ms);
    ASSERT_EQ(form->Session().Name(), "ExamplePLC");
    ASSERT_NE(scheme(QString::fromUtf8("Лист 1")), nullptr);

    // ---- a new sheet, two blocks dragged from the element library onto it
    form->Action("ProjectAddList")->trigger();
    pumpFor(100ms);
    const QString sheetName = QString::fromUtf8("Лист 2");
    const std::string sheet = test::cp("Лист 2");
    TSchemForm* sheet2 = scheme(sheetName);
    ASSERT_NE(sheet2, nullptr) << log();
    form->MdiArea()->setActiveSubWindow(sheet2);
    sheet2->showMaximized();
    pumpFor(100ms);
    ASSERT_NO_FATAL_FAILURE(dragFromLibrary(*sheet2, "AND", cellPoint(*sheet2, 2, 2)));
    ASSERT_NO_FATAL_FAILURE(dragFromLibrary(*sheet2, "TON", cellPoint(*sheet2, 16, 2)));
    const TBlockRecord* gate = findBlock(k(), sheet, kAndPath);
    const TBlockRecord* timer = findBlock(k(), sheet, kTonPath);
    ASSERT_NE(gate, nullptr) << modelText(k());
    ASSERT_NE(timer, nullptr) << modelText(k());

    // ---- the connection from the gate's output to the timer's input, with the pointer
    const QPoint q = pinCell(*sheet2, *gate, QString::fromUtf8("OUT Bool (Выход)"));
    const QPoint in = pinCell(*sheet2, *timer, QString::fromUtf8("IN Bool (Вход)"));
    ASSERT_GE(q.x(), 0) << modelText(k());
    ASSERT_GE(in.x(), 0) << modelText(k());
    {
        QWidget* canvas = sheet2->Canvas();
        const QPoint from = cellPoint(*sheet2, q.x(), q.y()), to = cellPoint(*sheet2, in.x(), in.y());
        hover(canvas, from);
        mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            mouse(canvas, QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        pumpFor(50ms);
    }
    {
        // The laid line runs from the one pin to the other.
        std::set<std::pair<int, int>> ends;
        for (const TConnectionRecord& link : links(k(), sheet)) {
            ends.insert({int(link.PointA & 0xFFFF), int(link.PointA >> 16)});
            ends.insert({int(link.PointB & 0xFFFF), int(link.PointB >> 16)});
        }
        EXPECT_TRUE(ends.count({q.x(), q.y()}) && ends.count({in.x(), in.y()})) << modelText(k()) << log();
    }

    // ---- the timer's preset typed into the inspector: a value past a Word refused, then one stored
    {
        // A click on the empty sheet drops the selection, a click on the timer selects it alone.
        const QPoint empty = cellPoint(*sheet2, 2, 12);
        hover(sheet2->Canvas(), empty);
        QTest::mouseClick(sheet2->Canvas(), Qt::LeftButton, Qt::NoModifier, empty);
        const QPoint body = cellPoint(*sheet2, (timer->Left + timer->Right) / 2, (timer->Top + timer->Bottom) / 2);
        hover(sheet2->Canvas(), body);
        QTest::mouseClick(sheet2->Canvas(), Qt::LeftButton, Qt::NoModifier, body);
        pumpFor(50ms);
        auto* inspector = form->findChild<TObjInspect*>("ObjInspect");
        ASSERT_NE(inspector, nullptr);
        // The block's record, its display record and its data: the preset is a row of the data.
        ASSERT_EQ(inspector->Items().size(), 3u) << "the clicked block alone is inspected";
        ASSERT_EQ(inspector->Items()[2].Data, timer->Block.Data);
        const std::vector<TInspectorRow> rows = inspector->Rows();
        int row = -1;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].Instance != 2 || rows[r].Item < 0) continue;
            if (std::string(k().StructAccess.GetStructItemName(&timer->Block, uint16_t(rows[r].Item))) == "PT")
                row = int(r);
        }
        ASSERT_GE(row, 0);
        const TInspectorGrid& g = inspector->Grid();
        const QPoint cell(g.NameWidth + 20, g.CaptionHeight() + 1 + (row - g.TopRow) * g.RowHeight() + g.RowHeight() / 2);
        auto type = [&](const char* text) {
            QTest::mouseClick(inspector->Image1(), Qt::LeftButton, Qt::NoModifier, cell);
            QLineEdit* edit = inspector->EditValue();
            ASSERT_TRUE(edit->isVisible());
            EXPECT_EQ(edit->text(), test::utf(k().StructAccess.GetStructItemValue(&timer->Block, uint16_t(rows[size_t(row)].Item))).c_str());
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
            pumpFor(20ms);
        };
        ASSERT_NO_FATAL_FAILURE(type("70000"));
        EXPECT_EQ(value(k(), *timer, "PT"), "1000") << "a value past a Word is never stored";
        ASSERT_NO_FATAL_FAILURE(type("2500"));
        EXPECT_EQ(value(k(), *timer, "PT"), "2500");
    }

    // ---- saved (the selection dropped first), closed and opened again: the same model
    {
        const QPoint empty = cellPoint(*sheet2, 2, 12);
        hover(sheet2->Canvas(), empty);
        QTest::mouseClick(sheet2->Canvas(), Qt::LeftButton, Qt::NoModifier, empty);
    }
    form->Action("SaveProject")->trigger();
    pumpFor(50ms);
    const std::string saved = test::readBytes(program + "/Project/ExamplePLC.hc");
    EXPECT_NE(saved.find("PT=\"2500\""), std::string::npos);
    const std::string before = modelText(k());
    form->Action("CloseProject")->trigger();
    pumpFor(100ms);
    EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(k().GetSheetCount() & 0xFFFF, 0);
    open(program + "/Project/ExamplePLC.hc");
    ASSERT_EQ(form->Session().Name(), "ExamplePLC");
    EXPECT_EQ(modelText(k()), before);
    {
        // Opened, the gate's output and the timer's input are bound to one net.
        const TBlockRecord* gateAgain = findBlock(k(), sheet, kAndPath);
        const TBlockRecord* timerAgain = findBlock(k(), sheet, kTonPath);
        ASSERT_TRUE(gateAgain && timerAgain) << modelText(k());
        EXPECT_EQ(value(k(), *timerAgain, "PT"), "2500");
        EXPECT_EQ(value(k(), *gateAgain, "Q"), value(k(), *timerAgain, "In"));
        EXPECT_NE(value(k(), *gateAgain, "Q"), "65535") << modelText(k());
    }
    sheet2 = scheme(sheetName);
    ASSERT_NE(sheet2, nullptr) << "the new sheet's window opens again";

    // ---- the PLC project built into the upload folder
    form->Action("ProjectUpload")->trigger();
    pumpFor(50ms);
    EXPECT_NE(log().find("Проект \"ExamplePLC\" успешно собран."), std::string::npos) << log();
    for (const char* file : {"VT_win", "ExamplePLC.cfg", "autoexec.bat", "logic.inc", "timer.inc"})
        EXPECT_TRUE(fs::exists(program + "/Upload/" + file)) << file;

    // ---- debugging without the controller paints no value at the connection's pins
    const QPoint pins[] = {q, in};
    auto labels = [&](QPoint cell) {
        const QRect around(cell.x() * 12 - 36 + kFrame, cell.y() * 12 - 14 + kFrame, 84, 40);
        return sheet2->Bitmap().copy(around);
    };
    // Pixels of the value texts: red or blue for a net without a value ("нет",
    // "err"), black for a value.
    auto pixels = [](const QImage& image, bool error) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
                const bool blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
                const bool black = c.red() < 30 && c.green() < 30 && c.blue() < 30;
                count += error ? (red || blue) : black;
            }
        return count;
    };
    form->MdiArea()->setActiveSubWindow(sheet2);
    form->Action("RegimDebug")->trigger();
    ASSERT_TRUE(pumpUntil([&] { return log().find("Нет связи с контроллером") != std::string::npos; })) << log();
    QImage withoutValues[2];
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(pumpUntil(
            [&] {
                withoutValues[i] = labels(pins[i]);
                return pixels(withoutValues[i], true) > 0;
            },
            5000ms))
            << "no missing value shown at pin " << i;
    form->Action("ReginSelect")->trigger();

    // ---- run from the upload folder: live values in the scheme window, then stopped
    form->Action("ProjectRunUpload")->trigger();
    auto* upload = &form->UploadCommands();
    ASSERT_NE(upload, nullptr);
    const pid_t pid = upload->StartedPid();
    ASSERT_GT(pid, 0) << log();
    EXPECT_TRUE(test::processRunning(pid));
    EXPECT_EQ(k().GetMode(), 3);
    ASSERT_TRUE(pumpUntil([&] { return log().find("Установлена связь с контроллером") != std::string::npos; }))
        << log();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(pumpUntil(
            [&] {
                const QImage now = labels(pins[i]);
                return pixels(now, true) == 0 && pixels(now, false) > pixels(withoutValues[i], false);
            },
            5000ms))
            << "no live value painted at pin " << i;
    pumpFor(200ms);
    form->grab().save(QString(ZO_BUILD_DIR) + "/endtoend-live.png");
    form->Action("ProjectStopUpload")->trigger();
    EXPECT_EQ(k().GetMode(), 0);
    EXPECT_TRUE(pumpUntil([&] { return !test::processRunning(pid); }, 5000ms)) << "the runtime still runs";

    // ---- the AVR example built into its image, which runs as an AND gate
    // Built, run and debugged, the saved project is as its file: closed without a question.
    form->Action("CloseProject")->trigger();
    pumpFor(50ms);
    EXPECT_TRUE(ui.questions.empty()) << ui.questions.front();
    open(program + "/Project/AvrDemo.hc");
    ASSERT_EQ(form->Session().Name(), "AvrDemo");
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), 1) << "the example opens its sheet in its window";
    {
        // Its sheet brought forward from the project tree with a double click (no second window).
        auto* projectTree = form->findChild<TProjectForm*>("ProjectForm");
        ASSERT_NE(projectTree, nullptr);
        QTreeWidget* tree = projectTree->TreeView1();
        const auto found = tree->findItems(QString::fromUtf8("Лист 1"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPoint at = tree->visualItemRect(found.front()).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        pumpFor(100ms);
        ASSERT_NE(scheme(QString::fromUtf8("Лист 1")), nullptr);
        EXPECT_EQ(form->MdiArea()->subWindowList().size(), 1);
        scheme(QString::fromUtf8("Лист 1"))->showMaximized();
    }
    form->Action("ProjectUpload")->trigger();
    pumpFor(50ms);
    EXPECT_NE(log().find("Проект \"AvrDemo\" успешно собран."), std::string::npos) << log();
    {
        test::Firmware firmware(program + "/Upload/AvrDemo.hex");
        ASSERT_TRUE(firmware.loaded()) << log();
        constexpr uint64_t kMs = test::Firmware::kClock / 1000;
        ASSERT_TRUE(firmware.run(kMs));
        const bool table[4][3] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
        for (const auto& line : table) {
            firmware.setPin('D', 0, line[0]);
            firmware.setPin('D', 1, line[1]);
            ASSERT_TRUE(firmware.run(kMs / 4));
            EXPECT_EQ(firmware.output('B', 0), line[2]) << line[0] << " AND " << line[1];
        }
    }
    pumpFor(200ms);
    form->grab().save(QString(ZO_BUILD_DIR) + "/endtoend-final.png");

    // ---- the program closed; its log holds the road's lines in order
    // Nothing was edited since the open (a build counts as no edit): the
    // program closes without asking.
    ui.answer = platform::Answer::No;
    EXPECT_TRUE(form->close());
    form.reset();
    ReleaseDockForms();
    std::vector<std::string> lines;
    bool assembled = false;
    for (const std::string& line : logLines(program + "/Log/" + kProgramLogName)) {
        assembled = assembled || line == "avrasm2> Assembly complete with no errors.";
        if (line.rfind("avrasm2> ", 0) != 0 && line.rfind("Kelvart> ", 0) != 0) lines.push_back(line);
    }
    EXPECT_TRUE(assembled);
    // The debugger may try the controller before the started runtime listens
    // (the run waits a fixed 300 ms): one failed try before the connection.
    const std::string noLink = "Нет связи с контроллером 127.0.0.1:" + std::to_string(port);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == noLink && lines[i + 1].rfind("Установлена связь с контроллером", 0) == 0) {
            lines.erase(lines.begin() + long(i));
            break;
        }
    std::vector<std::string> expected;
    for (std::string line : kRoadLog) {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<program>", program}, {"<port>", std::to_string(port)}})
            for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + value.size()))
                line.replace(at, mark.size(), value);
        expected.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_TRUE(ui.questions.empty()) << ui.questions.front();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
}

}  // namespace
}  // namespace zo::configurator
