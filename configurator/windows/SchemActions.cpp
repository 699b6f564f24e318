/*
 * Builds the scheme canvas's context menu and carries out its actions. Each right click on the
 * canvas records the global position in popupAt_, rebuilds the menu from the kernel's hit test at
 * the form's pointer, and shows it. The edit actions are sent to the kernel as key presses, with a
 * redraw when the kernel reports a change; the block actions hit-test again when they run and open
 * the block's source file, a picture of its description placed at popupAt_, or its online help
 * page. Saving stamps the visible bitmap with the date, sheet name and site host and writes it as
 * a JPEG.
 */
#include "configurator/windows/SchemActions.h"

#include "common/FileUtils.h"
#include "platform/SafeFileName.h"
#include "platform/ShellFolders.h"
#include "platform/Web.h"
#include "configurator/windows/FormShowBMP.h"
#include "configurator/windows/JpegWriter.h"
#include "platform/Cp1251.h"
#include "platform/DialogHook.h"
#include "platform/Paths.h"
#include "platform/ProgramLocaleFileList.h"
#include "platform/UiServices.h"

#include <QAction>
#include <QDate>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QUrl>

namespace zo::configurator {

namespace {

// name is both the action's object name and its key in actions_.
struct ActionSpec {
    const char* name;
    const char* caption;
};

// In the order of the action list.
const ActionSpec kActionSpecs[] = {
    {"SchemCut", "Вырезать"},
    {"SchemCopy", "Копировать"},
    {"SchemPaste", "Вставить"},
    {"SchemClrSel", "Снять выделение"},
    {"SchemSelAll", "Выделить все"},
    {"SchemDubl", "Дублировать блок"},
    {"SchemInfFBD", "Информация о блоке"},
    {"SchemPrint", "Печать экрана"},
    {"SchemSaveAs", "Сохранить изображение"},
    {"SchemCodFBD", "Исходный код блока"},
    {"ShemDelete", "Удалть лист"},
    {"ShemHelpFBD", "Онлайн справка о блоке"},
};

// Shift-state flags passed with a key to the kernel's KeyDown.
constexpr uint8_t kShift = 1;
constexpr uint8_t kCtrl = 4;

// A library value names a file below the device's program folder: no "..", no absolute path.
bool safeRelative(const std::string& library) {
    // Rejects empty values, a leading slash of either kind, and a drive letter (a ':' second).
    if (library.empty() || library[0] == '\\' || library[0] == '/') return false;
    if (library.size() > 1 && library[1] == ':') return false;
    std::string part;
    // Running one step past the end closes the last part, so a trailing ".." is rejected too;
    // "FBD\..\x.c" fails while "FBD\..x.c" passes, its part being "..x.c".
    for (size_t i = 0; i <= library.size(); ++i) {
        if (i == library.size() || library[i] == '\\' || library[i] == '/') {
            if (part == "..") return false;
            part.clear();
        } else {
            part += library[i];
        }
    }
    return true;
}

std::string joinFolder(std::string folder, const std::string& name) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    std::string rest = name;
    while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.erase(0, 1);
    return folder + "\\" + rest;
}

std::string fileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void openFile(const std::string& path) {
    // The kernel's path is turned into a native local-file URL and handed to the platform's
    // opener.
    platform::OpenUrlInBrowser(QUrl::fromLocalFile(QString::fromStdString(platform::nativePath(path))).toString());
}

void report(const TSchemeCommandLink& link, const QString& text) {
    // Logged at level 3 and also shown as a message box.
    link.Log(text, 3);
    platform::showMessage(text, QString());
}

// A file the kernel named (Windows-1251) that is not there.
QString notFound(const std::string& path) {
    return QString::fromUtf8("Не найден файл \"") + platform::cp1251ToQString(path) + "\".";
}

}  // namespace

TSchemActions::TSchemActions(ISchemCommandsWindow& window, QWidget& owner, QWidget& canvasWidget)
    : QObject(&owner), form_(window), owner_(owner), popup_(new QMenu(&owner)) {
    popup_->setObjectName("PopupMenuSchem");
    for (const ActionSpec& spec : kActionSpecs) {
        auto* a = new QAction(QString::fromUtf8(spec.caption), this);
        a->setObjectName(spec.name);
        actions_.insert(spec.name, a);
    }
    const struct {
        const char* name;
        uint16_t key;
        uint8_t shift;
    } keys[] = {{"SchemCut", 88, kCtrl},   {"SchemCopy", 67, kCtrl},  {"SchemPaste", 86, kCtrl},
                {"SchemClrSel", 65, kShift}, {"SchemSelAll", 65, kCtrl}};
    for (const auto& k : keys)
        connect(actions_[k.name], &QAction::triggered, this, [this, key = k.key, shift = k.shift] { EditKey(key, shift); });
    connect(actions_["SchemInfFBD"], &QAction::triggered, this, &TSchemActions::SchemInfFBDExecute);
    connect(actions_["SchemSaveAs"], &QAction::triggered, this, &TSchemActions::SchemSaveAsExecute);
    connect(actions_["SchemCodFBD"], &QAction::triggered, this, &TSchemActions::SchemCodFBDExecute);
    connect(actions_["ShemHelpFBD"], &QAction::triggered, this, &TSchemActions::ShemHelpFBDExecute);
    // "Дублировать блок", "Печать экрана" and "Удалть лист" carry no operation.

    QWidget* canvas = &canvasWidget;
    // Without this policy the canvas never emits customContextMenuRequested.
    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas, &QWidget::customContextMenuRequested, this, [this, canvas](const QPoint& at) {
        form_.HideHint();  // the menu opens over it
        // Kept in global coordinates; the block description window opens at this point later.
        popupAt_ = canvas->mapToGlobal(at);
        PopupMenuSchemPopup();
        popup_->popup(popupAt_);
    });
}

TSchemeCommandLink TSchemActions::Link() const { return form_.CommandLink(); }

void TSchemActions::EditKey(uint16_t key, uint8_t shift) {
    const TSchemeCommandLink kernel = Link();
    if (!kernel.Bound()) return;
    // Starts true; only when the kernel leaves it true is the bitmap reloaded and the form
    // repainted.
    bool changed = true;
    kernel.KeyDown(form_.GetSchemeName(), key, shift, changed);
    if (changed) {
        form_.LoadSchemeBitmap();
        form_.FormPaint();
    }
}

void TSchemActions::PopupMenuSchemPopup() {
    // Cleared before anything else, so an unbound link or a failed hit test shows an empty menu.
    popup_->clear();
    // Noted even when the menu stays empty.
    form_.NotePopupOpened();
    const TSchemeCommandLink kernel = Link();
    if (!kernel.Bound()) return;
    TSchemeCommandLink::Hit hit;
    const QPoint pointer = form_.Pointer();
    if (kernel.HitTest(form_.GetSchemeName(), pointer.x(), pointer.y(), hit) != 0) return;
    if (hit.selectedBlocks > 0 || hit.selectedLinks > 0) {
        for (const char* name : {"SchemCut", "SchemCopy", "SchemPaste", "SchemClrSel", "SchemSelAll"})
            popup_->addAction(actions_[name]);
        popup_->addSeparator();
    }
    if (hit.blockIndex >= 0) {
        for (const char* name : {"SchemDubl", "SchemInfFBD", "ShemHelpFBD", "SchemCodFBD"})
            popup_->addAction(actions_[name]);
        popup_->addSeparator();
    }
    for (const char* name : {"SchemSaveAs", "SchemPrint"}) {
        // The image actions are re-enabled and added whenever the hit test succeeds, whatever lies
        // under the pointer.
        actions_[name]->setEnabled(true);
        popup_->addAction(actions_[name]);
    }
}

bool TSchemActions::BlockUnderPointer(TSchemeCommandLink::Hit& hit) const {
    const TSchemeCommandLink kernel = Link();
    if (!kernel.Bound()) return false;
    const QPoint pointer = form_.Pointer();
    // Uses the form's pointer as it is when the action runs, and needs a block under it.
    return kernel.HitTest(form_.GetSchemeName(), pointer.x(), pointer.y(), hit) == 0 && hit.blockIndex >= 0;
}

void TSchemActions::SchemCodFBDExecute() {
    TSchemeCommandLink::Hit hit;
    if (!BlockUnderPointer(hit)) return;
    const TSchemeCommandLink kernel = Link();
    const std::string library = kernel.BlockLibrary(form_.GetSchemeName(), hit.blockIndex);
    // An empty library is reported as having no source file, before any path is built.
    if (library.empty()) {
        report(kernel, QString::fromUtf8("Не задан файл исходного кода."));
        return;
    }
    const std::string programFolder = joinFolder(kernel.DeviceRuntimeFolder(), kernel.DeviceProgram());
    const std::string path = joinFolder(programFolder, library);
    // A library value leading out of the device's program folder is never opened.
    if (!safeRelative(library)) {
        report(kernel, notFound(path));
        return;
    }
    if (platform::fileExists(path)) {
        openFile(path);
        return;
    }
    std::vector<std::string> found;
    // Otherwise the bare file name is searched below the program folder's FBD folder, subfolders
    // included, and the first file found is opened; "src\PID.c" is looked for as "PID.c".
    FindFiles(joinFolder(programFolder, "FBD"), fileNamePart(library), found, true);
    if (!found.empty()) {
        openFile(found.front());
        return;
    }
    report(kernel, notFound(path));
}

void TSchemActions::SchemInfFBDExecute() {
    TSchemeCommandLink::Hit hit;
    if (!BlockUnderPointer(hit)) return;
    const TSchemeCommandLink kernel = Link();
    const std::string path = kernel.BlockPath(form_.GetSchemeName(), hit.blockIndex);
    // An empty path or a null picture ends the action without a message.
    if (path.empty()) return;
    const QImage picture = kernel.BlockInfoBitmap(path);
    if (picture.isNull()) return;
    // The window is parented to the owner and placed beside a 1×1 rectangle at the menu's
    // position.
    auto* window = new TFormShowBMP(&owner_);
    window->SetPicture(&picture, QString::fromUtf8("Описание блока"));
    window->ShowNear(QRect(popupAt_, QSize(1, 1)));
}

void TSchemActions::ShemHelpFBDExecute() {
    TSchemeCommandLink::Hit hit;
    if (!BlockUnderPointer(hit)) return;
    const TSchemeCommandLink kernel = Link();
    const std::string path = kernel.BlockPath(form_.GetSchemeName(), hit.blockIndex);
    if (path.empty()) {
        report(kernel, QString::fromUtf8("Не задан файл исходного кода."));
        return;
    }
    // The Windows-1251 path is converted to UTF-8 before encoding and appended as the help
    // parameter of the site address.
    const std::string encoded = platform::UrlEncode(platform::cp1251ToUtf8(path));
    platform::OpenUrlInBrowser(platform::SiteAddress() + "/FBD/index.php?help=" + QString::fromLatin1(encoded.c_str()));
}

QImage TSchemActions::StampedPicture(const QImage& view, const QString& sheetName, const QString& dateText) {
    // Painting is done on an RGB32 copy, so the view passed in is left unchanged.
    QImage picture = view.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPointSize(8);
    font.setBold(true);
    painter.setFont(font);
    const QString top = dateText + "   " + sheetName;
    QFontMetrics metrics(font);
    // The date and sheet line sits at the top right, 7 pixels in from the edge, on a grey box
    // exactly as wide as the text: with a picture 800 wide and a text 150 wide the box starts at x
    // = 643.
    QRect box(picture.width() - metrics.horizontalAdvance(top) - 7, 0, metrics.horizontalAdvance(top),
              metrics.height());
    painter.fillRect(box, QColor(0xC0, 0xC0, 0xC0));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, top);
    font.setItalic(true);
    painter.setFont(font);
    const QFontMetrics italic(font);
    const QString address = QString::fromLatin1(platform::kSiteHost);
    painter.setPen(QColor(0, 0, 0xFF));
    const int width = italic.horizontalAdvance(address);
    // The site host is drawn in blue bold italic at the bottom right, 7 pixels from the right edge
    // and 2 above the bottom.
    painter.drawText(QRect(picture.width() - width - 7, picture.height() - italic.height() - 2, width, italic.height()),
                     Qt::AlignLeft | Qt::AlignTop, address);
    painter.end();
    return picture;
}

void TSchemActions::SchemSaveAsExecute() {
    QFileDialog dialog(&owner_, QString::fromUtf8("Сохранить изображение схемы как"));
    dialog.setObjectName("SaveDialogImage");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new platform::ProgramLocaleFileList(&dialog));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("jpeg (*.jpg)");
    dialog.setDefaultSuffix("jpg");
    const std::string pictures = platform::GetSpecialFolderPath(39);
    if (!pictures.empty()) dialog.setDirectory(QString::fromStdString(platform::nativePath(pictures)));
    // The suggested name is the scheme name with ".jpg", passed through SafeFileName in
    // Windows-1251.
    dialog.selectFile(platform::cp1251ToQString(platform::SafeFileName(platform::qstringToCp1251(form_.GetSchemeName() + ".jpg"))));
    const TSchemeCommandLink kernel = Link();
    // The link is checked after the dialog is built but before it is shown, so an unbound link
    // shows no dialog.
    if (!kernel.Bound()) return;
    if (platform::runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString fileName = dialog.selectedFiles().first();
    const QImage picture = StampedPicture(form_.Bitmap(), form_.GetSchemeName(),
                                          QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    QString error;
    // The JPEG is written at quality 90; on failure the file name and error text are shown and
    // nothing is logged.
    if (!SaveJpeg(picture, fileName, 90, &error)) {
        platform::showMessage(fileName + "\r\n" + error, QString(), platform::MessageKind::Error);
        return;
    }
    kernel.Log(QString::fromUtf8("Создан файл: \"") + fileName + "\"", 1);
    // Only a saved file is logged, followed by a refresh of the scheme.
    form_.RefreshScheme();
}

}  // namespace zo::configurator
