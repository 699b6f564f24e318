/*
 * Shows the element library as a tree of groups and blocks, and is the drag source for new blocks.
 * TSourceForm reads the library through TLibraryLoader into library_, then mirrors it in a
 * QTreeWidget whose items keep each node's address under a custom role. TLibraryTreeView passes
 * pointer moves, leaving, right releases and drag starts to the form. The form updates the status
 * texts, fetches the block preview from SourceLink, shows the picture hint and fills the popup
 * menu. TLibraryItemDelegate paints nodes with children as shaded bars and leaves as framed rows.
 * Every rebuild first drops the form's pointers into the old nodes (current, popup and drag
 * selection), then recreates the items.
 */
#include "configurator/windows/SourceForm.h"

#include "configurator/link/SourceLink.h"
#include "configurator/windows/DragMimeType.h"
#include "configurator/windows/FormShowBMP.h"
#include "configurator/windows/GraphicHintWindow.h"
#include "platform/Web.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Paths.h"

namespace zo::configurator {

namespace {

// The role one above Qt::UserRole holds a node's address as quintptr: AddItems writes it and
// nodeOfIndex reads it back.
constexpr int kNodeRole = Qt::UserRole + 1;

const TLibraryNode* nodeOfIndex(const QModelIndex& index) {
    // An index without this role gives an empty QVariant, whose quintptr value is 0, so the result
    // is a null node.
    return reinterpret_cast<const TLibraryNode*>(index.data(kNodeRole).value<quintptr>());
}

// Counts the ancestors: a top-level item gives 0 and its child gives 1. The delegate multiplies
// this by kIndent to place the text.
int levelOf(const QModelIndex& index) {
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) ++level;
    return level;
}

// Where the picture hint opens: below and right of the pointer.
const QPoint kHintOffset(16, 16);

}  // namespace


// ---- the tree -------------------------------------------------------------------------------

TLibraryTreeView::TLibraryTreeView(TSourceForm& form) : QTreeWidget(&form), form_(form) {
    setObjectName("TreeView1");
    setHeaderHidden(true);
    // No branch arrows are drawn; the delegate paints the whole row itself.
    setRootIsDecorated(false);
    // The delegate indents the nodes itself (level x 18) so that a node's
    // rectangle is the whole row, as the bars need.
    setIndentation(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tracking delivers mouseMoveEvent with no button pressed, which the hover hint and the status
    // texts rely on.
    setMouseTracking(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // With a zero delay, dragging over a collapsed item opens it at once.
    setAutoExpandDelay(0);
    setExpandsOnDoubleClick(true);
    setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);
    // The context-menu event is turned off because a right release opens the popup in
    // mouseReleaseEvent; otherwise both would fire.
    setContextMenuPolicy(Qt::NoContextMenu);
}

// The offered actions are ignored; a library drag is always a copy.
void TLibraryTreeView::startDrag(Qt::DropActions) {
    QMimeData* data = form_.MakeDragData();
    // MakeDragData returns null unless the current item is a node with a record, and then no drag
    // starts.
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // (-1,-1) hits no item, so TreeView1MouseMove clears the status texts and hides the hint.
    form_.TreeView1MouseMove(QPoint(-1, -1));  // the hint goes while dragging
    const QPixmap picture = form_.DragPicture();
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        // The pointer holds the picture by its top-left corner.
        drag->setHotSpot(QPoint(0, 0));
    }
    // exec runs until the drop ends. The QDrag is parented to the tree and takes over the mime
    // data.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TLibraryTreeView::mouseMoveEvent(QMouseEvent* event) {
    // The form sees the move first; the base class still runs afterwards so that it can detect the
    // start of a drag.
    form_.TreeView1MouseMove(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

void TLibraryTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // A right release is handled here completely, and the base class never sees it.
    if (event->button() == Qt::RightButton) {
        const QPoint at = event->position().toPoint();
        // A release over empty space keeps the previous selection.
        if (QTreeWidgetItem* item = itemAt(at)) setCurrentItem(item);  // right click selects
        // This must come before popup(): TreeView1RightRelease stores popupNode_ and popupRow_,
        // which PopupMenuElementPopup reads when aboutToShow fires.
        form_.TreeView1RightRelease(at);
        form_.PopupMenuElement()->popup(viewport()->mapToGlobal(at));
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

// The tree itself takes no drop.
void TLibraryTreeView::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void TLibraryTreeView::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void TLibraryTreeView::dropEvent(QDropEvent* event) { event->ignore(); }

void TLibraryTreeView::leaveEvent(QEvent* event) {
    // Leaving the tree goes through the same off-item point as a drag start, so the hint and the
    // status texts go away.
    form_.TreeView1MouseMove(QPoint(-1, -1));
    QTreeWidget::leaveEvent(event);
}

// ---- drawing the nodes ------------------------------------------------------------------------

TLibraryItemDelegate::TLibraryItemDelegate(QTreeWidget& tree) : QStyledItemDelegate(&tree), tree_(tree) {}

// Fills the image grey, draws a rounded rectangle in the marker colour, then replaces each marker
// pixel with its row's shade. Only the inside of the rounded shape gets the gradient, and the
// corners stay grey.
QImage TLibraryItemDelegate::GroupBar(QSize size) {
    QImage bar(size, QImage::Format_RGB32);
    bar.fill(QColor(0xC0, 0xC0, 0xC0));
    // An empty size returns the plain fill without painting.
    if (size.isEmpty()) return bar;
    const QRgb marker = qRgb(0xFF, 0x00, 0x00);  // 0x0000FF as 0x00BBGGRR
    {
        QPainter p(&bar);
        p.setPen(QColor(marker));
        p.setBrush(QColor(marker));
        QPainterPath path;
        // Width and height are reduced by 1 so the outline stays inside the image.
        path.addRoundedRect(QRectF(0, 0, size.width() - 1, size.height() - 1), 3, 3);
        p.drawPath(path);
    }
    const int h = size.height();
    const double start = 0xAA, end = 0x99;
    for (int y = 0; y < h; ++y) {
        // The shade falls linearly down the rows. For h=20: y=0 gives 170, y=10 gives
        // lround(161.5)=162, and y=19 gives lround(153.85)=154, so the last row stays just above
        // 0x99.
        const int c = int(std::lround(start + (end - start) / h * y));
        const QRgb shade = qRgb(c, c, c);
        // In Format_RGB32 each pixel is one 32-bit word, so a scan line can be read as an array of
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(bar.scanLine(y));
        // Only the low 24 bits are compared, because RGB32 pixels carry 0xFF in the top byte.
        for (int x = 0; x < size.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (marker & 0xFFFFFF)) line[x] = shade;
    }
    return bar;
}

void TLibraryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QRect r = option.rect;
    const int level = levelOf(index);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setFont(tree_.font());
    // Any node with children is drawn as a group bar, whatever its depth.
    if (index.model()->hasChildren(index)) {
        // The text is drawn into the bar image in the bar's own coordinates, so x has no r.left();
        // the image is then copied to the row's corner.
        QImage bar = GroupBar(r.size());
        {
            QPainter bp(&bar);
            bp.setFont(tree_.font());
            bp.setPen(Qt::black);
            // The text starts at level x 18 + 5, so a second-level node's text begins 23 px into
            // the row.
            bp.drawText(QRect(level * TSourceForm::kIndent + 5, 0, r.width(), r.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->drawImage(r.topLeft(), bar);
    } else {
        // A focused block shows its text in blue instead of black.
        const bool focused = option.state & QStyle::State_HasFocus;
        painter->setBrush(tree_.palette().color(QPalette::Light));
        painter->setPen(tree_.palette().color(QPalette::Mid));
        // Antialiasing is off so that the 1-px frame stays sharp.
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The rectangle is shrunk by 1 on the right and bottom so the frame's far edges fall
        // inside the row.
        painter->drawRoundedRect(r.adjusted(0, 0, -1, -1), 3, 3);
        painter->setPen(focused ? QColor(0, 0, 0xFF) : QColor(Qt::black));
        painter->drawText(QRect(r.left() + level * TSourceForm::kIndent + 5, r.top(), r.width(), r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

QSize TLibraryItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least the font's height plus 4: a font 16 px high gives rows of at least 20 px.
    size.setHeight(std::max(size.height(), QFontMetrics(tree_.font()).height() + 4));
    return size;
}

// ---- the window -------------------------------------------------------------------------------

TSourceForm::TSourceForm(SourceLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    setObjectName("SourceForm");
    setWindowTitle(QString::fromUtf8("Элементы"));
    // Auto-filling the background with the palette's window colour paints the form grey behind the
    // tree.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);

    // The tree is a child of this form and the delegate a child of the tree, so Qt deletes both
    // with the form.
    tree_ = new TLibraryTreeView(*this);
    tree_->setItemDelegate(new TLibraryItemDelegate(*tree_));
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the tree fill the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);

    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenuElement");
    sourceInf_ = popup_->addAction(QString::fromUtf8("Описание блока "));
    sourceInf_->setObjectName("SourceInfFBD");
    // Every entry's visibility is decided again in PopupMenuElementPopup each time the menu opens.
    sourceInf_->setVisible(false);
    separator_ = popup_->addSeparator();
    separator_->setObjectName("N1");
    sourceFiles_ = popup_->addMenu(QString::fromUtf8("Файлы описания FBD блоков"));
    sourceFiles_->setObjectName("SourceFiles");
    sourceFiles_->menuAction()->setObjectName("SourceFilesAction");
    sourceReload_ = popup_->addAction(QString::fromUtf8("Обновить описание FBD блоков"));
    sourceReload_->setObjectName("SourceReload");
    // aboutToShow rebuilds the menu just before each showing, using the node stored by the right
    // release.
    connect(popup_, &QMenu::aboutToShow, this, &TSourceForm::PopupMenuElementPopup);
    connect(sourceInf_, &QAction::triggered, this, &TSourceForm::SourceInfFBDClick);
    connect(sourceReload_, &QAction::triggered, this, &TSourceForm::SourceReloadClick);

    // The preview picture starts as a small frame.
    preview_ = QImage(30, 30, QImage::Format_RGB32);
    preview_.fill(Qt::white);
    {
        QPainter p(&preview_);
        p.setPen(Qt::black);
        p.drawRect(5, 5, 10, 9);
    }
    // The class names are copied into the records' fixed ClassName arrays. dragObject_ points at
    // dragTree_, so a packed drag object refers to the record whose SelectedData MakeDragData
    // fills in.
    std::strcpy(dragObject_.ClassName, kDragObjectClassName);
    std::strcpy(dragTree_.ClassName, kDragTreeClassName);
    dragObject_.SourceTree = &dragTree_;

    // By default the native path becomes a file URL and is opened through the platform's browser
    // call.
    OpenFile = [](const QString& nativePath) { platform::OpenUrlInBrowser(QUrl::fromLocalFile(nativePath).toString()); };
    // The picture hint shows the preview of the block under the pointer.
    SetHintBitmap(&preview_);
}

TSourceForm::~TSourceForm() {
    // The hint is hidden first. If the hint bitmap still points at preview_, that pointer is
    // cleared, since preview_ is destroyed with the form.
    HideHint();
    if (HintBitmap() == &preview_) SetHintBitmap(nullptr);
    ClearSource();
}

// The caption passed on is empty, and the result is always 0.
int TSourceForm::ReloadSource(const std::string& path) {
    ClearSource();
    // Emptying the kernel's file list lets the loader register each file again through
    // addLibraryFile.
    link_.ClearLibraryFiles();
    LoadSource(std::string(), path);
    return 0;
}

void TSourceForm::ClearSource() {
    HideHint();  // its node goes
    // These three point into nodes and records of library_, which are freed by the clear two lines
    // below.
    current_ = nullptr;
    popupNode_ = nullptr;
    dragTree_.SelectedData = nullptr;
    // Guarded because tree_ may be null.
    if (tree_) tree_->clear();
    library_.Children.clear();
}

// The services let the loader reach SourceLink without knowing it. The repaint callback rebuilds
// the tree while loading is still in progress, and the final rebuild shows the finished library.
void TSourceForm::LoadSource(const std::string& caption, const std::string& path) {
    TLibraryServices services;
    services.programFolder = [this] { return link_.ProgramFolder(); };
    services.addLibraryFile = [this](const std::string& file) { return link_.AddLibraryFile(file); };
    services.log = [this](const QString& text, uint8_t level) { link_.Log(text, level); };
    services.repaint = [this] {
        RebuildTree();
        tree_->viewport()->update();
    };
    TLibraryLoader loader(library_, services);
    loader.LoadSource(caption, path);
    RebuildTree();
}

void TSourceForm::RebuildTree() {
    HideHint();  // its node goes
    current_ = nullptr;
    popupNode_ = nullptr;
    dragTree_.SelectedData = nullptr;
    // The old items are removed before new ones are made; each stored node address is only good
    // while library_ keeps that node.
    tree_->clear();
    // The root node is not shown; its children become the top-level items.
    for (const auto& child : library_.Children) AddItems(nullptr, *child);
    // Every group is shown open.
    tree_->expandAll();
}

// Depth-first and recursive, so the items keep the order of the library's children.
void TSourceForm::AddItems(QTreeWidgetItem* parent, const TLibraryNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, SourceLink::text(node.Text));
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    for (const auto& child : node.Children) AddItems(item, *child);
}

// The position is in viewport coordinates; a point on no item, such as (-1,-1), gives null.
const TLibraryNode* TSourceForm::NodeAt(const QPoint& position) const {
    const QTreeWidgetItem* item = tree_->itemAt(position);
    return item ? nodeOfIndex(tree_->indexFromItem(item)) : nullptr;
}

// All three status panels and the tooltip are cleared on every move, so they only show what is
// under the pointer now.
void TSourceForm::TreeView1MouseMove(const QPoint& position) {
    for (int panel = 0; panel < 3; ++panel) link_.SetStatusText(panel, QString());
    setToolTip(QString());
    current_ = NodeAt(position);
    // Only a leaf with a record gets a hint; a group, a node without a record or empty space hides
    // it.
    if (!current_ || !current_->Record || !current_->Children.empty()) {
        HideHint();
        return;
    }
    const TLibraryNodeRecord& r = *current_->Record;
    const QString caption = SourceLink::text(r.Caption);
    link_.SetStatusText(2, caption + " (" + SourceLink::text(r.Path) + ")");
    setToolTip(caption);
    // The preview is reset first, so a block without a picture leaves it null, and DragPicture
    // then returns an empty pixmap.
    preview_ = QImage();
    const QImage picture = link_.BlockPreview(r.Path);
    if (!picture.isNull()) preview_ = picture.convertToFormat(QImage::Format_ARGB32);
    // Whether hints show at all is decided by SourceLink; the preview is still refreshed for the
    // drag picture.
    if (link_.HintsShown()) ShowHint(position);
    else HideHint();
}

void TSourceForm::ShowHint(const QPoint& position) {
    // The hint's text (the block's caption) is only the condition for showing it.
    const QString caption = current_ ? SourceLink::text(current_->Record->Caption) : QString();
    // A hidden form, or a block whose caption is empty, shows no hint.
    if (!isVisible() || caption.isEmpty()) {
        HideHint();
        return;
    }
    // The hint window is created on the first hint and reused after that.
    if (!hint_) hint_ = std::make_unique<TGraphicHintWindow>();
    // A 1x1 rectangle at the pointer's screen position, shifted by kHintOffset, tells the hint
    // window where to open.
    hint_->ActivateHint(QRect(tree_->viewport()->mapToGlobal(position) + kHintOffset, QSize(1, 1)), caption);
}

void TSourceForm::HideHint() {
    if (hint_) hint_->hide();
}

bool TSourceForm::event(QEvent* event) {
    // Returning true marks the tooltip event handled, so the text set in TreeView1MouseMove never
    // pops up as a plain tooltip. All other events go to QWidget.
    if (event->type() == QEvent::ToolTip) return true;
    return QWidget::event(event);
}

void TSourceForm::TreeView1RightRelease(const QPoint& position) {
    HideHint();  // the menu opens over it
    // A right click over empty space keeps the node last hovered as the menu's node.
    if (const TLibraryNode* node = NodeAt(position)) current_ = node;
    popupNode_ = current_;
    const QTreeWidgetItem* item = tree_->itemAt(position);
    // Without an item, the row becomes a 1x1 rectangle at the pointer.
    const QRect row = item ? tree_->visualItemRect(item) : QRect(position, QSize(1, 1));
    // The row reaches to the tree's edge, past its scroll bar.
    const QPoint topLeft = tree_->viewport()->mapToGlobal(row.topLeft());
    const int right = tree_->mapToGlobal(QPoint(tree_->width() - 1, 0)).x();
    // std::max keeps the rectangle from turning inside out when the row's left edge lies right of
    // the tree's edge.
    popupRow_ = QRect(topLeft, QPoint(std::max(right, topLeft.x()), topLeft.y() + row.height() - 1));
}

void TSourceForm::PopupMenuElementPopup() {
    // Every entry is hidden first, so an unbound link leaves the menu with nothing shown.
    sourceInf_->setVisible(false);
    separator_->setVisible(false);
    sourceFiles_->menuAction()->setVisible(false);
    sourceReload_->setVisible(false);
    if (!link_.Bound()) return;
    const bool hasProgram = !link_.DeviceProgram().empty();
    // Reload and the separator appear only when the device has a program.
    if (hasProgram) {
        sourceReload_->setVisible(true);
        separator_->setVisible(true);
    }
    const int count = link_.LibraryFileCount();
    if (count > 0) {
        // The submenu is rebuilt on each showing. clear() deletes the old file actions together
        // with their connections.
        sourceFiles_->clear();
        for (int i = 0; i < count; ++i) {
            QAction* file = sourceFiles_->addAction(SourceLink::text(link_.LibraryFile(i)));
            file->setData(i);
            // The lambda captures the index, so each entry opens the file at its own place in the
            // list.
            connect(file, &QAction::triggered, this, [this, i] { SourceFilesClick(i); });
        }
        sourceFiles_->menuAction()->setVisible(true);
    }
    // The block description needs a node with a record and a device program. Its text joins the
    // node's text and the record's caption.
    if (popupNode_ && popupNode_->Record && hasProgram) {
        sourceInf_->setText(QString::fromUtf8("Описание блока ") + "\"" + SourceLink::text(popupNode_->Text) + "\" (" +
                            SourceLink::text(popupNode_->Record->Caption) + ")");
        sourceInf_->setVisible(true);
    }
}

void TSourceForm::SourceInfFBDClick() {
    // Works from the node stored at the right release, since the pointer leaving the tree for the
    // menu clears current_.
    if (!link_.Bound() || !popupNode_ || !popupNode_->Record) return;
    const QImage picture = link_.BlockInfoBitmap(popupNode_->Record->Path);
    if (picture.isNull()) return;
    auto* window = new TFormShowBMP(this);
    window->SetPicture(&picture, QString::fromUtf8("Описание блока"));
    // The picture window opens beside the row the menu was opened for.
    window->ShowNear(popupRow_);
}

void TSourceForm::SourceFilesClick(int index) {
    if (!link_.Bound()) return;
    const std::string file = link_.LibraryFile(index);
    // An empty file name opens nothing.
    if (file.empty()) return;
    // Only a path below the program folder (registered with a leading "\") gets
    // the folder put in front; a file from elsewhere keeps its own full path.
    const std::string path = file.front() == '\\' ? link_.ProgramFolder() + file : file;
    // An empty OpenFile function makes the click do nothing.
    if (OpenFile) OpenFile(QString::fromStdString(platform::nativePath(path)));
}

void TSourceForm::SourceReloadClick() {
    if (!link_.Bound() || link_.DeviceProgram().empty()) return;
    // Reloads from the device file, and only when a device program is present.
    ReloadSource(link_.DeviceFilePath());
}

QMimeData* TSourceForm::MakeDragData() {
    // Uses the current item rather than the pointer's position; a press selects the item before
    // the drag starts.
    const QTreeWidgetItem* item = tree_->currentItem();
    const TLibraryNode* node = item ? nodeOfIndex(tree_->indexFromItem(item)) : nullptr;
    if (!node || !node->Record) return nullptr;
    // The record is stored in the shared dragTree_, which dragObject_ points at, and then
    // dragObject_ is packed into the mime data.
    dragTree_.SelectedData = node->Record.get();
    // The caller takes ownership; startDrag hands the data to the QDrag.
    auto* data = new QMimeData;
    data->setData(kDragObjectMimeType, packDragObject(&dragObject_));
    return data;
}

// Built from the preview loaded at the last pointer move over a block; a null or zero-sized
// preview gives an empty pixmap.
QPixmap TSourceForm::DragPicture() const {
    if (preview_.isNull() || preview_.width() < 1 || preview_.height() < 1) return {};
    QPixmap picture = QPixmap::fromImage(preview_);
    // The colour of pixel (0,0) is transparent.
    picture.setMask(picture.createMaskFromColor(QColor(preview_.pixel(0, 0)), Qt::MaskInColor));
    return picture;
}

}  // namespace zo::configurator
