/*
 * A docked tree window whose view reports left-click releases, double clicks and key releases to
 * the form, which reads the current node as a sheet name and block index and passes them to the
 * kernel through ProjectTreeLink. The link is given the tree on construction and loses it on close
 * and on destruction, so it holds the tree only while the window is open. Each handler reads the
 * selection afresh and does nothing when the link is unbound or no node is selected.
 */
#include "configurator/windows/ProjectForm.h"

#include "common/abi/KeyCodes.h"
#include "common/abi/ProjectTreeHost.h"
#include "configurator/link/ProjectTreeLink.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zo::configurator {


TProjectTreeView::TProjectTreeView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("TreeView1");
    setHeaderHidden(true);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
}

void TProjectTreeView::keyReleaseEvent(QKeyEvent* event) {
    QTreeWidget::keyReleaseEvent(event);
    // Auto-repeated releases are skipped, so a held key reaches the form once, on its final
    // release.
    if (!event->isAutoRepeat() && onKeyUp) onKeyUp(event->key());
}

void TProjectTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // Only the left button counts as a click; the base handler runs first, so the view finishes
    // its own release handling before the form reads the selection.
    if (event->button() == Qt::LeftButton && onClick) onClick();
}

void TProjectTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onDblClick) onDblClick();
}

TProjectForm::TProjectForm(ProjectTreeLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    setObjectName("ProjectForm");
    setWindowTitle(QString::fromUtf8("Схемы"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    tree_ = new TProjectTreeView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->onClick = [this] { TreeView1Click(); };
    tree_->onDblClick = [this] { TreeView1DblClick(); };
    // Keys the kernel has no code for arrive as 0 and are still passed on.
    tree_->onKeyUp = [this](int key) { TreeView1KeyUp(KeyCode(key)); };
    // The kernel fills this tree through the link; the pointer is cleared again in closeEvent and
    // the destructor.
    link_.SetTree(tree_);
}

TProjectForm::~TProjectForm() {
    // Also cleared here, for a form destroyed without a close event.
    link_.SetTree(nullptr);
}

void TProjectForm::closeEvent(QCloseEvent* event) {
    // After closing, the kernel finds no tree to fill.
    link_.SetTree(nullptr);
    QWidget::closeEvent(event);
}

uint16_t TProjectForm::KeyCode(int qtKey) {
    // Letters map onto the kernel's letter codes by offset (Qt::Key_C gives kKeyA + 2); digits map
    // to the characters '0' to '9'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint16_t(kKeyA + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint16_t('0' + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    // Return and Enter give the same code.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Alt: return kKeyAlt;
    default: return 0;
    }
}

bool TProjectForm::Selection(std::string& sheetName, uint32_t& blockIndex) const {
    if (!link_.Bound()) return false;
    const QTreeWidgetItem* item = tree_->currentItem();
    if (!item || !item->isSelected()) return false;
    // A node with a parent is taken as a block under its sheet; a top-level node is the sheet
    // itself.
    const QTreeWidgetItem* sheet = item->parent() ? item->parent() : item;
    sheetName = ProjectTreeLink::Cp1251(sheet->text(0));
    const QVariant data = item->data(0, ProjectTreeLink::kDataRole);
    // A node without data (a sheet) reports kProjectTreeSheetData as its index.
    blockIndex = data.isValid() ? data.value<uint32_t>() : kProjectTreeSheetData;
    return true;
}

void TProjectForm::TreeView1Click() {
    std::string sheet;
    uint32_t index = 0;
    if (!Selection(sheet, index)) return;
    link_.Click(sheet, index);
    // The kernel brings the sheet's window forward, which takes the keyboard
    // focus with it; the keys still belong to the tree the user clicked.
    tree_->setFocus(Qt::OtherFocusReason);
}

void TProjectForm::TreeView1DblClick() {
    std::string sheet;
    uint32_t index = 0;
    if (Selection(sheet, index)) link_.DoubleClick(sheet);
}

void TProjectForm::TreeView1KeyUp(uint16_t key) {
    // Copied before the call: a Delete makes the kernel remove the very node.
    std::string sheet;
    uint32_t index = 0;
    if (Selection(sheet, index)) link_.KeyUp(sheet, index, key);
}

}  // namespace zo::configurator
