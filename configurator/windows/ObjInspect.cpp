/*
 * Shows the properties of element records as a grid painted into a bitmap, with a line editor, a
 * list editor or a dialog button laid over the selected row. The host hands in records through
 * ShowElementProperties or ReplaceElementProperties, which copy them into items_. FormPaint then
 * sets the layout for mode_, sizes the scroll bar and paints grid_ into gridBitmap_, which
 * TInspectorImage draws. Pointer moves set the hovered row, a press selects a VAR row and opens
 * its editor, and key releases (through KeyUpFilter) check the text and store it through link_ on
 * Enter, calling onChange_. In mode 2 a tree of option blocks chooses which record is shown.
 */
#include "configurator/windows/ObjInspect.h"

#include "configurator/link/InspectorLink.h"
#include "configurator/link/KroLog.h"
#include "platform/Cp1251.h"
#include "platform/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zo::configurator {

using platform::ru;

namespace {

// The one code both Return and the keypad's Enter are folded into, so the key handlers compare
// against a single value.
constexpr int kEnterKey = 13;

// Any other key passes through as its Qt key value.
int keyCodeOf(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? kEnterKey : event->key();
}

// Key releases of an editor go to the window.
class KeyUpFilter : public QObject {
public:
    KeyUpFilter(QObject* parent, std::function<void(int)> handler) : QObject(parent), handler_(std::move(handler)) {}
    // The handler runs before the editor sees the release, and the base result is returned so the
    // editor still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) handler_(keyCodeOf(static_cast<QKeyEvent*>(event)));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> handler_;
};

}  // namespace

// ---- the grid area ------------------------------------------------------------------------------

TInspectorImage::TInspectorImage(TObjInspect& form) : QWidget(&form), form_(form) {
    setObjectName("Image1");
    setMouseTracking(true);
    // A press on a row takes the keyboard focus from the scheme window, so keys
    // pressed in the inspector never edit a sheet.
    setFocusPolicy(Qt::ClickFocus);
}

// An empty text at the point hides any tip already shown; the event counts as handled either way,
// so Qt shows no tip of its own.
bool TInspectorImage::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = form_.CutTextAt(help->pos());
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
}

void TInspectorImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The header brush fills first, so any part of the widget the bitmap does not reach shows the
    // header colour.
    p.fillRect(rect(), form_.Grid().HeaderStyle.Brush);
    p.drawImage(0, 0, form_.GridBitmap());
}

void TInspectorImage::mouseMoveEvent(QMouseEvent* event) { form_.FormMouseMove(event->position().toPoint()); }

void TInspectorImage::mousePressEvent(QMouseEvent* event) {
    // The hover state is brought up to the press point first, so a press with no move before it
    // still selects the row under the pointer.
    form_.FormMouseMove(event->position().toPoint());
    form_.FormMouseDown(event->position().toPoint());
}

// Deliberately empty: the window's own resizeEvent repaints the grid and hides the editors.
void TInspectorImage::resizeEvent(QResizeEvent*) {}

// ---- the list editor ---------------------------------------------------------------------------

TInspectorCombo::TInspectorCombo(QWidget* parent) : QComboBox(parent) {
    setObjectName("CB");
    setEditable(true);
    // Typed text is never added to the list; the list stays what FillValueList gave.
    setInsertPolicy(QComboBox::NoInsert);
    setFrame(false);
}

// The widest item's text plus 8 pixels. If the combo is already that wide, its own width is kept;
// otherwise a scroll bar's width is added when there are more items than fit. Example: widest 120
// and combo 100 gives 128, and with 15 items against 10 visible, 128 plus the scroll bar extent.
int TInspectorCombo::FitDropDownWidth() {
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    int width = widest + 8;
    if (this->width() >= width) return this->width();
    if (count() > maxVisibleItems()) width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return width;
}

void TInspectorCombo::showPopup() {
    // Set on the view before the base class opens it, so the popup opens at that width.
    view()->setMinimumWidth(FitDropDownWidth());
    QComboBox::showPopup();
}

void TInspectorCombo::mouseDoubleClickEvent(QMouseEvent* event) {
    // The window's handler runs before the base class's, and only when one is set.
    if (onDoubleClick) onDoubleClick();
    QComboBox::mouseDoubleClickEvent(event);
}

void TInspectorCombo::keyReleaseEvent(QKeyEvent* event) {
    QComboBox::keyReleaseEvent(event);
}

// ---- the window --------------------------------------------------------------------------------

TObjInspect::TObjInspect(InspectorLink& link, uint8_t mode, QWidget* parent)
    : QWidget(parent), link_(link), mode_(mode) {
    setObjectName("ObjInspect");
    setWindowTitle(QString::fromUtf8("Свойства"));
    setFocusPolicy(Qt::ClickFocus);  // also a press beside the rows (caption, scroll bar, buttons)
    // The grid reads the collapsed struct names through this pointer, so FormMouseDown's toggles
    // show on the next paint.
    grid_.Collapsed = &collapsed_;
    grid_.InitInspectorGrid();
    // No item is selected until a press picks a VAR row.
    grid_.SelectedItem = -1;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    splitter_ = new QWidget(this);
    splitter_->setObjectName("Splitter1");
    splitter_->setFixedWidth(3);
    image_ = new TInspectorImage(*this);
    body->addWidget(tree_);
    body->addWidget(splitter_);
    // The grid area takes every pixel the tree and the 3-pixel splitter leave over.
    body->addWidget(image_, 1);
    outer->addLayout(body, 1);

    panel_ = new QWidget(this);
    panel_->setObjectName("Panel1");
    auto* buttons = new QHBoxLayout(panel_);
    auto* button3 = new QPushButton(QString::fromUtf8("Востановить первоночальные  >>"), panel_);
    button3->setObjectName("Button3");
    auto* button2 = new QPushButton(QString::fromUtf8("Применить"), panel_);
    button2->setObjectName("Button2");
    auto* close = new QPushButton(QString::fromUtf8("Закрыть"), panel_);
    close->setObjectName("Close");
    closeButton_ = close;
    applyButton_ = button2;
    buttons->addWidget(button3);
    buttons->addStretch(1);
    buttons->addWidget(button2);
    buttons->addWidget(close);
    outer->addWidget(panel_);
    // Values are stored as they are entered: both buttons only close the window.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(button2, &QPushButton::clicked, this, &QWidget::hide);

    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName("SB");
    scroll_->hide();
    // A scroll repaints from the new top row and moves any open editor along with its row.
    connect(scroll_, &QScrollBar::valueChanged, this, [this] {
        FormPaint();
        PlaceEditors();
    });

    QFont editorFont(QStringLiteral("Tahoma"));
    editorFont.setPixelSize(13);
    editorFont.setBold(true);
    editValue_ = new QLineEdit(this);
    editValue_->setObjectName("EditValue");
    editValue_->setFrame(false);
    editValue_->setFont(editorFont);
    editValue_->hide();
    // The filter is parented to the editor, so it is deleted together with it.
    editValue_->installEventFilter(new KeyUpFilter(editValue_, [this](int key) { EditValueKeyUp(key); }));
    combo_ = new TInspectorCombo(this);
    combo_->setFont(editorFont);
    combo_->hide();
    combo_->onDoubleClick = [this] { CBDblClick(); };
    // Typed keys reach the combo's inner line edit, so the filter sits there rather than on the
    // combo.
    combo_->lineEdit()->installEventFilter(new KeyUpFilter(combo_, [this](int key) { CBKeyUp(key); }));
    // This fires both for a pick from the list and for each typed change, so CBChange stores as
    // the text changes.
    connect(combo_, &QComboBox::currentTextChanged, this, [this] { CBChange(); });
    dialogButton_ = new QToolButton(this);
    dialogButton_->setObjectName("BitBtndlg");
    dialogButton_->setText("...");
    QFont bold = dialogButton_->font();
    bold.setBold(true);
    dialogButton_->setFont(bold);
    dialogButton_->hide();
    connect(dialogButton_, &QToolButton::clicked, this, &TObjInspect::BitBtndlgClick);

    // The first paint sizes the bitmap before the window is shown.
    FormPaint();
}

TObjInspect::~TObjInspect() = default;

int TObjInspect::LoadReplacementLists(const std::string& source) {
    // Set before the load, so messages from reading the lists already reach the log.
    lists_.OnLog = [this](const QString& text, uint8_t level) { Report(text, level); };
    return lists_.LoadReplacementLists(lists_.GlobalLists, source);
}

void TObjInspect::Report(const QString& text, uint8_t level) const { LogLine(OnLog, text, level); }

// ---- the host callbacks ------------------------------------------------------------------------

void TObjInspect::RepaintInspector() { FormPaint(); }

// The editors hide first so none stays over a row that is being dropped, and the change callback
// is dropped with the records. grid_.SelectedItem is left for the callers to reset.
void TObjInspect::ClearItems() {
    HideEditors();
    combo_->clear();
    grid_.SelectedRow = -1;
    grid_.SelectedInstance = nullptr;
    items_.clear();
    onChange_ = nullptr;
}

// The count elements are copied into items_, so the caller's array need not outlive this call.
void TObjInspect::SetItems(const char* caption, int32_t count, const TStructInstance* items,
                           TPropertiesChangedProc onChange) {
    caption_ = caption;
    onChange_ = onChange;
    // The whole pairs, as this platform lays them out.
    items_.assign(items, items + count);
}

// Clears and repaints first, so a refused call leaves an empty grid. It returns -2 with no caption
// and -3 with no items (the caption is then still shown), and 0 otherwise. Geometry, mode and
// visibility stay as they are.
int32_t TObjInspect::ReplaceElementProperties(const char* caption, int32_t count, const TStructInstance* items,
                                              TPropertiesChangedProc onChange) {
    TObjInspect* self = this;
    self->ClearItems();
    self->FormPaint();
    if (!caption) {
        self->FormPaint();
        return -2;
    }
    self->caption_ = caption;
    if (count <= 0 || !items) {
        self->FormPaint();
        return -3;
    }
    self->SetItems(caption, count, items, onChange);
    self->FormPaint();
    return 0;
}

// Unlike ReplaceElementProperties it checks before clearing, so a refused call (-1 with no
// caption, -2 with no items) keeps the current rows. The window is placed at no less than 1×1:
// left 400 and right 300 give width 1. It always switches to mode 1.
int32_t TObjInspect::ShowElementProperties(const char* caption, int32_t count, const TStructInstance* items,
                                           TPropertiesChangedProc onChange, int32_t left, int32_t top, int32_t right,
                                           int32_t bottom) {
    TObjInspect* self = this;
    if (!caption) return -1;
    if (count <= 0 || !items) return -2;
    self->ClearItems();
    self->SetItems(caption, count, items, onChange);
    self->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
    self->setWindowTitle(InspectorLink::text(caption));
    self->mode_ = 1;
    self->grid_.SelectedItem = -1;
    self->FormPaint();
    self->show();
    self->raise();
    return 0;
}

// ---- painting ----------------------------------------------------------------------------------

std::vector<TInspectorRow> TObjInspect::Rows() const { return grid_.Rows(link_); }

void TObjInspect::FormPaint() {
    // The grid area's size also before the window is first shown.
    if (layout()) layout()->activate();
    grid_.Caption = caption_;
    const int imageWidth = image_->width();
    // Widths come from the grid area's width w. Mode 0 groups rows and gives names w/2 (400 gives
    // 200), leaving ValueWidth as it was. Mode 1 gives names and values (w/8)*2 each (400 gives
    // 100). Any other mode shows the tree, with no name column and values (w/5)*2 (400 gives 160).
    switch (mode_) {
    case 0:
        splitter_->hide();
        tree_->hide();
        panel_->hide();
        grid_.Grouped = 1;
        grid_.NameWidth = int16_t(imageWidth / 2);
        break;
    case 1:
        splitter_->hide();
        tree_->hide();
        panel_->show();
        grid_.Grouped = 0;
        grid_.ShowCaptions = 1;
        grid_.NameWidth = int16_t((imageWidth / 8) * 2);
        grid_.ValueWidth = grid_.NameWidth;
        break;
    default:
        splitter_->show();
        tree_->show();
        panel_->show();
        grid_.Grouped = 0;
        grid_.ShowCaptions = 1;
        grid_.NameWidth = 0;
        grid_.ValueWidth = int16_t((imageWidth / 5) * 2);
        break;
    }
    grid_.Left = int16_t(image_->x());
    grid_.Top = int16_t(image_->y());
    grid_.Width = uint16_t(std::max(0, imageWidth));
    grid_.Height = uint16_t(std::max(0, image_->height()));
    grid_.Count = int(items_.size());
    grid_.Items = items_.empty() ? nullptr : items_.data();

    const int visible = grid_.VisibleRows();
    const int all = int(Rows().size());
    // A scroll bar appears only when there are items and more rows than fit. With 30 rows and 12
    // visible, the range is 0..18 with a page of 12. The grid is narrowed by the bar's width plus
    // 1, so it paints nothing under the bar. The blocker keeps setRange from calling back into
    // FormPaint.
    if (grid_.Count > 0 && visible > 0 && visible < all) {
        const QSignalBlocker block(scroll_);
        scroll_->setRange(0, all - visible);
        scroll_->setPageStep(visible);
        const int barWidth = scroll_->sizeHint().width();
        scroll_->setGeometry(image_->x() + imageWidth - barWidth, image_->y(), barWidth, image_->height());
        scroll_->show();
        scroll_->raise();
        grid_.Width = uint16_t(std::max(0, imageWidth - barWidth - 1));
        grid_.TopRow = scroll_->value();
    } else {
        const QSignalBlocker block(scroll_);
        scroll_->hide();
        // Back to 0 while hidden, so the next time the bar appears it starts at the top row.
        scroll_->setValue(0);
        grid_.TopRow = 0;
    }
    // Paints into the bitmap only; update makes TInspectorImage draw it on its next paint.
    grid_.PaintInspectorGrid(gridBitmap_, link_, lists_);
    image_->update();
}

void TObjInspect::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The editors' rectangles were worked out from the old sizes, so they hide rather than move.
    HideEditors();
    FormPaint();
}

void TObjInspect::changeEvent(QEvent* event) {
    // Only while the inspector is a window of its own: losing activation closes the editors, and a
    // docked inspector keeps them.
    if (event->type() == QEvent::ActivationChange && isWindow() && !isActiveWindow()) HideEditors();
    QWidget::changeEvent(event);
}

// ---- pointer -----------------------------------------------------------------------------------

const TStructInstance* TObjInspect::HoverInstance() const {
    // A hover index outside items_, including -1, gives null.
    return hoverInstance_ >= 0 && size_t(hoverInstance_) < items_.size() ? &items_[size_t(hoverInstance_)] : nullptr;
}

// Clears status parts 0 and 1 and the hover state, then hit-tests the point against the current
// rows. A row with Item below 0 is a struct's header row. Part 2 shows "name (type)  caption" of
// the hovered item, or nothing.
void TObjInspect::FormMouseMove(const QPoint& position) {
    link_.SetStatusText(0, QString());
    link_.SetStatusText(1, QString());
    hoverInstance_ = -1;
    hoverItem_ = -1;
    const std::vector<TInspectorRow> rows = Rows();
    hoverRow_ = grid_.InspectorHitTest(position.y(), int(rows.size()));
    if (hoverRow_ >= 0) {
        hoverInstance_ = rows[size_t(hoverRow_)].Instance;
        hoverItem_ = rows[size_t(hoverRow_)].Item;
    }
    const TStructInstance* instance = HoverInstance();
    if (instance && hoverItem_ >= 0) {
        link_.SetStatusText(2, InspectorLink::text(link_.ItemName(instance, hoverItem_) + " (" +
                                                   link_.ItemType(instance, hoverItem_) + ")  " +
                                                   link_.ItemCaption(instance, hoverItem_)));
    } else {
        link_.SetStatusText(2, QString());
    }
}

QRect TObjInspect::GetEditorRect() const {
    // An empty rectangle means the selected row is scrolled out of view.
    if (grid_.SelectedRow < grid_.TopRow || grid_.SelectedRow >= grid_.TopRow + grid_.VisibleRows()) return {};
    // Example: Top 0, caption height 20, row height 18, SelectedRow 5 and TopRow 2 give top 75,
    // and the rectangle spans y 76 to 92.
    const int top = grid_.Top + grid_.CaptionHeight() + 1 + (grid_.SelectedRow - grid_.TopRow) * grid_.RowHeight();
    const int left = grid_.Left + grid_.NameWidth + 1;
    const int right = grid_.Left + grid_.NameWidth + grid_.ValueWidth - 1;
    return QRect(QPoint(left, top + 1), QPoint(right, top + grid_.RowHeight() - 1));
}

void TObjInspect::HideEditors() {
    // A hidden editor would hand the focus on to the next widget in the chain,
    // which may be any scheme window: it stays in the inspector.
    const QWidget* focused = QApplication::focusWidget();
    for (const QWidget* editor : {static_cast<QWidget*>(editValue_), static_cast<QWidget*>(combo_),
                                  static_cast<QWidget*>(dialogButton_)})
        if (focused && (focused == editor || editor->isAncestorOf(focused))) image_->setFocus(Qt::OtherFocusReason);
    editValue_->hide();
    combo_->hide();
    dialogButton_->hide();
}

// The combo is emptied with its signals blocked, so clearing the list raises no CBChange.
void TObjInspect::FormMouseDown(const QPoint&) {
    HideEditors();
    {
        const QSignalBlocker block(combo_);
        combo_->clear();
    }
    grid_.SelectedRow = -1;
    grid_.SelectedInstance = nullptr;
    const TStructInstance* instance = HoverInstance();
    // A press on a header row toggles that struct's name in collapsed_, so every struct of the
    // same name folds or opens together.
    if (instance && hoverItem_ < 0) {
        const std::string name = link_.StructName(instance);
        const auto found = std::find(collapsed_.begin(), collapsed_.end(), name);
        if (found == collapsed_.end()) {
            collapsed_.push_back(name);
        } else {
            collapsed_.erase(found);
        }
    }
    const std::string type = instance && hoverItem_ >= 0 ? link_.ItemType(instance, hoverItem_) : std::string();
    // Only VAR items with a type get an editor; any other press leaves nothing selected.
    if (!instance || hoverItem_ < 0 || link_.ItemKind(instance, hoverItem_) != "VAR" || type.empty()) {
        grid_.SelectedItem = -1;
        FormPaint();
        return;
    }
    grid_.SelectedRow = hoverRow_;
    grid_.SelectedItem = hoverItem_;
    grid_.SelectedInstance = instance;
    const std::string path = link_.StructPath(instance);
    const std::string name = link_.ItemName(instance, hoverItem_);
    const std::string value = link_.ItemValue(instance, hoverItem_);
    const std::string list = link_.ItemList(instance, hoverItem_);
    // A result of 1 or more from the call without a value counts as the type having a dialog.
    hasTypeDialog_ = link_.OpenDialogOfType(type, nullptr) >= 1 ? 1 : 0;
    // Painted before GetEditorRect, so the row shows as selected and the grid's sizes are current.
    FormPaint();
    QRect rect = GetEditorRect();
    editValue_->setEchoMode(TInspectorGrid::IsPassword(name, type) ? QLineEdit::Password : QLineEdit::Normal);
    std::vector<std::string> entries;
    // With entries from a list the combo edits the value, otherwise the line editor does.
    if (!list.empty()) lists_.FillValueList(path, list, entries);
    // The text shown is the value as the list translates it, and it is also the combo entry sought
    // below.
    const QString shown = InspectorLink::text(lists_.TranslateValue(path, value, list));
    QPalette pal;
    pal.setColor(QPalette::Base, grid_.ValueStyle.SelectedBrush);
    pal.setColor(QPalette::Text, grid_.ValueStyle.FontColor);
    if (entries.empty()) {
        // The button is a square of the row's height at the right end; the text field gives up
        // that width. A 200×16 rectangle leaves 184 pixels for the text.
        if (hasTypeDialog_ && rect.width() > rect.height()) {
            dialogButton_->setGeometry(rect.right() - rect.height() + 1, rect.top(), rect.height(), rect.height());
            dialogButton_->show();
            dialogButton_->raise();
            rect.setRight(rect.right() - rect.height());
        }
        editValue_->setPalette(pal);
        editValue_->setGeometry(rect);
        editValue_->setText(shown);
        editValue_->selectAll();
        editValue_->show();
        editValue_->raise();
        editValue_->setFocus();
    } else {
        const QSignalBlocker block(combo_);
        for (const std::string& entry : entries) combo_->addItem(InspectorLink::text(entry));
        // With no entry matching, findText gives -1 and no entry is current; setEditText still
        // shows the value.
        combo_->setCurrentIndex(combo_->findText(shown, Qt::MatchExactly));
        combo_->setPalette(pal);
        // The combo is grown past the row and masked back, so only its text area shows over the
        // grid.
        const QRect wider = rect.adjusted(-1, -3, 4, 3);
        combo_->setGeometry(wider);
        combo_->setMask(QRegion(QRect(QPoint(2, 3), QPoint(wider.width(), wider.height() - 4))));
        combo_->setEditText(shown);
        combo_->lineEdit()->selectAll();
        combo_->show();
        combo_->raise();
        combo_->setFocus();
    }
}

// Follows a scroll: an editor whose row scrolled out of view hides and stays hidden when the row
// returns. The button keeps its x and only moves down or up with the row.
void TObjInspect::PlaceEditors() {
    if (grid_.SelectedRow < 0) return;
    const QRect rect = GetEditorRect();
    if (rect.isEmpty()) {
        HideEditors();
        return;
    }
    if (!editValue_->isHidden()) {
        QRect text = rect;
        if (!dialogButton_->isHidden()) {
            dialogButton_->move(dialogButton_->x(), rect.top());
            text.setRight(rect.right() - rect.height());
        }
        editValue_->setGeometry(text);
    }
    if (!combo_->isHidden()) combo_->setGeometry(rect.adjusted(-1, -3, 4, 3));
}

// ---- editing -----------------------------------------------------------------------------------

// The selected row, never the row under the pointer, is the one edited.
bool TObjInspect::StoreText(const std::string& stored) {
    const TStructInstance* instance = grid_.SelectedInstance;
    const int item = grid_.SelectedItem;
    // A text the type refuses stores nothing and calls no onChange_; the callers have already
    // checked that an item is selected.
    if (!link_.TextIsValue(link_.ItemType(instance, item), stored)) return false;
    link_.SetItemValue(instance, item, stored);
    if (onChange_) onChange_();
    return true;
}

void TObjInspect::EditValueKeyUp(int key) { EditorKeyUp(key, *editValue_, editValue_->text()); }

void TObjInspect::CBKeyUp(int key) { EditorKeyUp(key, *combo_, combo_->currentText()); }

// stored is always filled: the text in Windows-1251 translated from the shown form to the stored
// form through the item's list. It returns false when a character had no Windows-1251 code.
bool TObjInspect::StoredText(const QString& text, std::string& stored) const {
    const TStructInstance* instance = grid_.SelectedInstance;
    bool lossless = true;
    const std::string typed = platform::qstringToCp1251(text, &lossless);
    stored = lists_.TranslateToStored(link_.StructPath(instance), typed, link_.ItemList(instance, grid_.SelectedItem));
    return lossless;
}

// Enter stores the editor's text; any other key tints the editor by whether
// its text would be a value of the row's type. A text with a character the
// record's Windows-1251 lacks is no value: stored, it would lose it.
void TObjInspect::EditorKeyUp(int key, QWidget& editor, const QString& text) {
    const TStructInstance* instance = grid_.SelectedInstance;
    // Nothing happens with no selected item, or when link_ cannot convert.
    if (!instance || grid_.SelectedItem < 0 || !link_.CanConvert()) return;
    std::string stored;
    const bool encodable = StoredText(text, stored);
    if (key == kEnterKey) {
        const QString field = platform::quotedWord(link_.ItemName(instance, grid_.SelectedItem));
        // A text the field cannot hold is dropped; the log says why.
        if (!encodable)
            Report(ru("Значение \"") + platform::readable(text) + ru("\" поля ") + field +
                       ru(" содержит символы, которых нет в кодировке Windows-1251, не сохранено"),
                   3);
        else if (!StoreText(stored))
            Report(ru("Значение \"") + InspectorLink::text(stored) + ru("\" не допустимо для поля ") + field + " (" +
                       InspectorLink::text(link_.ItemType(instance, grid_.SelectedItem)) + ru("), не сохранено"),
                   3);
        // After Enter the editors close whether or not the value was stored.
        HideEditors();
        FormPaint();
        return;
    }
    const bool valid = encodable && link_.TextIsValue(link_.ItemType(instance, grid_.SelectedItem), stored);
    QPalette pal = editor.palette();
    // A text that is no value turns the field a light red; any valid text gives back the
    // selected-row colour.
    pal.setColor(QPalette::Base, valid ? grid_.ValueStyle.SelectedBrush : QColor(0xFF, 0xDE, 0xDE));
    editor.setPalette(pal);
}

// A combo stores each change at once instead of waiting for Enter, and repaints only when
// something was stored.
void TObjInspect::CBChange() {
    const TStructInstance* instance = grid_.SelectedInstance;
    if (!instance || grid_.SelectedItem < 0 || !link_.CanConvert() || combo_->isHidden()) return;
    std::string stored;
    // A text typed with a character the record cannot hold waits for Enter, which refuses it.
    if (StoredText(combo_->currentText(), stored) && StoreText(stored)) FormPaint();
}

void TObjInspect::BitBtndlgClick() {
    const TStructInstance* instance = grid_.SelectedInstance;
    const int item = grid_.SelectedItem;
    if (!hasTypeDialog_ || !instance || item < 0 || !link_.CanConvert()) return;
    // The dialog edits the value in the record directly through this pointer.
    void* value = link_.ItemPtr(instance, item);
    if (!value) {
        // The record is shorter than its description says: nothing to edit in place.
        ReportNoValue(instance, item);
        // The box is shown only when there is no log to take the report.
        if (!OnLog) platform::showMessage(NoValueText(instance, item), QString());
        return;
    }
    link_.OpenDialogOfType(link_.ItemType(instance, item), value);
    if (onChange_) onChange_();
    // The change may have refilled the inspector: the row edited is then gone.
    if (grid_.SelectedInstance != instance) return;
    FormPaint();
    // The line editor shows the value the dialog left.
    editValue_->setText(InspectorLink::text(link_.ItemValue(instance, item)));
}

QString TObjInspect::NoValueText(const TStructInstance* instance, int item) const {
    return ru("Нет значения поля ") + platform::quotedWord(link_.ItemName(instance, item));
}

void TObjInspect::ReportNoValue(const TStructInstance* instance, int item) const {
    Report(NoValueText(instance, item) + ru(": запись блока не совпадает с описанием"), 5);
}

// Like BitBtndlgClick, but with no box when the record lacks the value. The edit text is set under
// a blocker, so CBChange does not store the shown text back over what the dialog wrote.
void TObjInspect::CBDblClick() {
    const TStructInstance* instance = grid_.SelectedInstance;
    const int item = grid_.SelectedItem;
    if (!hasTypeDialog_ || !instance || item < 0 || !link_.CanConvert()) return;
    void* value = link_.ItemPtr(instance, item);
    if (!value) {
        ReportNoValue(instance, item);
        return;
    }
    link_.OpenDialogOfType(link_.ItemType(instance, item), value);
    {
        const QSignalBlocker block(combo_);
        combo_->setEditText(InspectorLink::text(
            lists_.TranslateValue(link_.StructPath(instance), link_.ItemValue(instance, item),
                                  link_.ItemList(instance, item))));
    }
    if (onChange_) onChange_();
}

// ---- the options tree (mode 2) ----------------------------------------------------------------

void TObjInspect::SetOptionBlocks(const TOptionsLink* descriptions, TOptionBlockLookup lookup) {
    descriptions_ = descriptions;
    blockLookup_ = lookup;
    // Earlier connections are dropped first, so repeated calls do not run TreeView1Click several
    // times per click.
    disconnect(tree_, nullptr, this, nullptr);
    // A click, a key moving the selection and a selection made by the program.
    connect(tree_, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Click(); });
}

void TObjInspect::TreeView1Click() {
    ClearItems();
    grid_.SelectedItem = -1;
    caption_.clear();
    const QTreeWidgetItem* node = tree_->currentItem();
    // A node's block path is kept in its data under kDescriptionPathRole; a group node has none.
    const QByteArray path = node ? node->data(0, kDescriptionPathRole).toByteArray() : QByteArray();
    void* structRef = nullptr;
    int32_t descriptionSize = 0;
    // A node without a block (a group) shows nothing: the kernel is not asked
    // for the description of an empty path, which it could only refuse.
    if (path.isEmpty() || !descriptions_ || !blockLookup_ ||
        descriptions_->GetStructDescription(path.toStdString(), &structRef, &descriptionSize) != 0 || !structRef) {
        FormPaint();
        return;
    }
    // A pair with no record, used only to ask link_ for the struct's name.
    const TStructInstance described{structRef, nullptr};
    void* data = nullptr;
    int32_t blockSize = 0;
    int32_t reserved = 0;
    // The block is looked up by that name; any result other than 0 leaves the grid empty.
    if (blockLookup_(link_.StructName(&described).c_str(), &data, &blockSize, &reserved) != 0) {
        FormPaint();
        return;
    }
    if (blockSize != descriptionSize) data = nullptr;  // the rows then have no record behind them
    const TStructInstance instance{structRef, data};
    // One item with no change callback, so edits in the options tree call no onChange_.
    SetItems(link_.StructCaption(&instance).c_str(), 1, &instance, nullptr);
    FormPaint();
}

}  // namespace zo::configurator
