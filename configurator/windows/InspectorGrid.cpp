/*
 * Builds the inspector's row list from the inspected records, finds the row under a point, and
 * paints the grid into a bitmap, reading everything through the inspector link. Rows lists the
 * group rows and field rows. InspectorHitTest, CutTextAt and PaintInspectorGrid all index that
 * same list, offset by TopRow. CutTextAt repeats the paint's cell layout to tell whether a text is
 * cut. The cell styles are mutable, so a const paint can switch their Enabled and Selected flags
 * for each row; Selected is cleared again at the end of each paint.
 */
#include "configurator/windows/InspectorGrid.h"

#include "common/Canvas.h"
#include "configurator/link/InspectorLink.h"
#include "configurator/windows/ReplacementLists.h"
#include "platform/Cp1251.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zo::configurator {

namespace {

// An absent edge colour leaves that edge undrawn, and an absent selected colour makes the selected
// brush the same as the plain one. The font size is set in pixels on the application's font.
TInspectorCellStyle style(int fontHeight, bool bold, int32_t fontColor, int32_t brush, std::optional<int32_t> selected,
                          std::optional<int32_t> top, std::optional<int32_t> bottom, std::optional<int32_t> left,
                          std::optional<int32_t> right) {
    TInspectorCellStyle s;
    s.Font = QGuiApplication::font();
    s.Font.setPixelSize(fontHeight);
    s.Font.setBold(bold);
    s.FontColor = ToQColor(fontColor);
    s.Brush = ToQColor(brush);
    s.SelectedBrush = selected ? ToQColor(*selected) : s.Brush;
    auto pen = [](std::optional<int32_t> c) { return c ? std::optional<QColor>(ToQColor(*c)) : std::nullopt; };
    s.TopPen = pen(top);
    s.BottomPen = pen(bottom);
    s.LeftPen = pen(left);
    s.RightPen = pen(right);
    return s;
}

// Compares byte by byte with tolower on unsigned chars, so only single-byte case folding applies.
// A text shorter than the prefix never matches.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

// Only clears the folded list the window supplies; without such a list, nothing is folded anyway.
void TInspectorGrid::InitInspectorGrid() {
    constexpr int32_t grey = 0x808080;
    HeaderStyle = style(14, true, 0x008000, 0xC8C8C8, std::nullopt, std::nullopt, grey, std::nullopt, std::nullopt);
    MarkerStyle = style(13, true, 0x0000FF, 0xCAD2D6, 0xF2D2D6, std::nullopt, grey, grey, std::nullopt);
    NameStyle = style(13, false, 0x000000, 0xCAD2D6, 0xF2D2D6, std::nullopt, grey, std::nullopt, grey);
    ValueStyle = style(13, false, 0xFF0000, 0xC8D0D4, 0xF0D0D4, std::nullopt, grey, 0xFFFFFF, grey);
    GroupStyle = style(13, true, 0x000080, 0xB6BEC2, std::nullopt, std::nullopt, grey, grey, grey);
    Grouped = 1;
    ShowCaptions = 0;
    if (Collapsed) Collapsed->clear();
}

bool TInspectorGrid::IsCollapsed(const std::string& structName) const {
    return Collapsed && std::find(Collapsed->begin(), Collapsed->end(), structName) != Collapsed->end();
}

// Example with Grouped set: the first record is folded and has three fields, the second has two.
// The rows are {0,-1}, {1,-1}, {1,0}, {1,1}. Without Grouped there are no group rows and folding
// is ignored.
std::vector<TInspectorRow> TInspectorGrid::Rows(const InspectorLink& link) const {
    std::vector<TInspectorRow> rows;
    if (Count <= 0 || !Items) return rows;
    for (int i = 0; i < Count; ++i) {
        const TStructInstance* instance = &Items[i];
        if (Grouped) {
            rows.push_back({i, -1});
            if (IsCollapsed(link.StructName(instance))) continue;
        }
        const int n = link.ItemCount(instance);
        for (int item = 0; item < n; ++item) rows.push_back({i, item});
    }
    return rows;
}

int TInspectorGrid::RowHeight() const { return QFontMetrics(NameStyle.Font).height() + 2; }

int TInspectorGrid::CaptionHeight() const { return QFontMetrics(HeaderStyle.Font).height(); }

// With Height 200, a caption of 16 and rows of 18, the free height is 183 and 10 whole rows fit. A
// partly visible last row is not counted.
int TInspectorGrid::VisibleRows() const {
    const int free = int(Height) - CaptionHeight() - 1;
    return free > 0 ? free / RowHeight() : 0;
}

// The result indexes the Rows list, not the screen. With a caption of 16, rows of 18 and TopRow 3,
// y 40 gives (40 - 17) / 18 = 1, so the row is 4. The caption cell is painted down to y = caption
// inclusive, hence the test y <= caption.
int TInspectorGrid::InspectorHitTest(int y, int rowCount) const {
    if (Count <= 0 || !Items) return -1;
    const int caption = CaptionHeight();
    if (y <= caption) return -2;
    const int row = (y - caption - 1) / RowHeight() + TopRow;
    return row >= rowCount ? -2 : row;
}

bool TInspectorGrid::IsPassword(const std::string& itemName, const std::string& typeName) {
    static const QStringList names = {"Password", "password", platform::ru("Пароль"), platform::ru("пароль")};
    // Each Windows-1251 byte is one character of the name, so the comparison is the records' own.
    const QString name = InspectorLink::text(itemName);
    // A name matches if it equals one of the four listed names or ends in "Password" with a
    // capital P; the ending test is case-sensitive.
    const bool named = names.contains(name) || name.endsWith("Password");
    // The shipped structures keep passwords in StringN fields.
    return named && (startsWithNoCase(typeName, "Char[") || startsWithNoCase(typeName, "String"));
}

// Translation comes first, so the mask has one asterisk per byte of the translated text, not of
// the stored value.
std::string TInspectorGrid::ShownValue(const InspectorLink& link, TReplacementLists& lists,
                                       const TStructInstance* instance, int item) const {
    std::string shown =
        lists.TranslateValue(link.StructPath(instance), link.ItemValue(instance, item), link.ItemList(instance, item));
    if (IsPassword(link.ItemName(instance, item), link.ItemType(instance, item)))
        shown.assign(shown.size(), '*');
    return shown;
}

// A right-aligned text that is as wide as its cell or wider gets an offset of 0 or less, so it
// starts two pixels in like left-aligned text. Centred offsets are clamped at 0 in the same way.
void TInspectorGrid::DrawInspectorCell(QPainter& painter, const QRect& rect, const TInspectorCellStyle& s,
                                       const QString& text, int alignment) {
    const QRect area(rect.topLeft(), rect.bottomRight());
    painter.save();
    painter.fillRect(area, s.Selected ? s.SelectedBrush : s.Brush);
    painter.setFont(s.Font);
    painter.setPen(s.Enabled ? s.FontColor : ToQColor(kGreyText));
    const QFontMetrics metrics(s.Font);
    const int textWidth = metrics.horizontalAdvance(text);
    int offset = 0;
    if (alignment == kAlignRight) {
        offset = area.width() - textWidth;
    } else if (alignment != kAlignLeft) {
        offset = std::max(0, (area.width() - textWidth) / 2);
    }
    const int x = offset > 0 ? area.left() + offset : area.left() + 2;
    const int y = area.top() + (area.height() - metrics.height()) / 2;
    // The text is clipped to the cell so a long value does not spill over its neighbours. Clipping
    // is turned off before the edges are drawn, since they lie on the cell's own border.
    painter.setClipRect(area);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.setClipping(false);
    auto edge = [&](const std::optional<QColor>& pen, QPoint a, QPoint b) {
        if (!pen) return;
        painter.setPen(QPen(*pen, 1, Qt::SolidLine));
        painter.drawLine(a, b);
    };
    edge(s.TopPen, area.topLeft(), area.topRight());
    edge(s.BottomPen, area.bottomLeft(), area.bottomRight());
    edge(s.LeftPen, area.topLeft(), area.bottomLeft());
    edge(s.RightPen, area.topRight(), area.bottomRight());
    painter.restore();
}

// Repeats PaintInspectorGrid's cell bounds, so a change to either layout must be made in both. The
// marker column (x 0 to 10) has no cell here, so pointing at it gives an empty result.
QString TInspectorGrid::CutTextAt(const QPoint& at, const InspectorLink& link, TReplacementLists& lists) const {
    const std::vector<TInspectorRow> rows = Rows(link);
    const int row = InspectorHitTest(at.y(), int(rows.size()));
    if (row < 0 || at.x() < 0 || at.x() >= Width) return {};
    const TStructInstance* instance = &Items[rows[size_t(row)].Instance];
    const int item = rows[size_t(row)].Item;
    // The cells as PaintInspectorGrid lays them out: left edge, right edge (inclusive), style, text.
    struct Cell {
        int left, right;
        const TInspectorCellStyle& style;
        std::string text;
    };
    std::vector<Cell> cells;
    if (item < 0) {
        const std::string name = link.StructName(instance);
        const std::string text =
            std::string(IsCollapsed(name) ? "  + " : "  - ") + name + " (" + link.StructCaption(instance) + ")";
        cells.push_back({0, Width - 1, GroupStyle, text});
    } else {
        const int valueWidth = ShowCaptions ? ValueWidth : Width - NameWidth;
        cells.push_back({11, NameWidth, NameStyle, link.ItemName(instance, item)});
        cells.push_back(
            {NameWidth + 1, NameWidth + valueWidth - 1, ValueStyle, ShownValue(link, lists, instance, item)});
        if (ShowCaptions)
            cells.push_back({NameWidth + valueWidth + 1, Width - 1, NameStyle, link.ItemCaption(instance, item)});
    }
    for (const Cell& cell : cells) {
        if (at.x() < cell.left || at.x() > cell.right) continue;
        const QString text = InspectorLink::text(cell.text);
        // A left-aligned text starts 2 pixels into its cell.
        const int room = cell.right - cell.left + 1 - 2;
        return QFontMetrics(cell.style.Font).horizontalAdvance(text) > room ? text : QString();
    }
    return {};
}

void TInspectorGrid::PaintInspectorGrid(QImage& bitmap, const InspectorLink& link, TReplacementLists& lists) const {
    // The bitmap is at least 1 x 1, so a zero-sized grid still gives a valid image. It is filled
    // with the header brush, which shows below the last row.
    bitmap = QImage(std::max<int>(Width, 1), std::max<int>(Height, 1), QImage::Format_RGB32);
    bitmap.fill(HeaderStyle.Brush);
    if (Count <= 0 || !Items || Width == 0 || Height == 0) return;
    QPainter p(&bitmap);
    const int caption = CaptionHeight();
    const int rowHeight = RowHeight();
    HeaderStyle.Enabled = 1;
    DrawInspectorCell(p, QRect(QPoint(0, 0), QPoint(Width - 1, caption)), HeaderStyle, InspectorLink::text(Caption),
                      kAlignCentre);
    // ValueWidth is mutable so that, with the caption column hidden, the value cell stretches to
    // the right edge; CutTextAt assumes the same width.
    if (!ShowCaptions) ValueWidth = int16_t(Width - NameWidth);
    const std::vector<TInspectorRow> rows = Rows(link);
    int y = caption + 1;
    for (size_t r = 0; r < rows.size() && y < Height; ++r) {
        // Rows above TopRow are skipped rather than sliced off, so r stays the Rows index that
        // SelectedRow and InspectorHitTest use.
        if (int(r) < TopRow) continue;
        const TStructInstance* instance = &Items[rows[r].Instance];
        const int bottom = y + rowHeight - 1;
        if (rows[r].Item < 0) {
            const std::string name = link.StructName(instance);
            const std::string text = std::string(IsCollapsed(name) ? "  + " : "  - ") + name + " (" +
                                     link.StructCaption(instance) + ")";
            GroupStyle.Enabled = 1;
            DrawInspectorCell(p, QRect(QPoint(0, y), QPoint(Width - 1, bottom)), GroupStyle, InspectorLink::text(text),
                              kAlignLeft);
        } else {
            const int item = rows[r].Item;
            const bool selected = int(r) == SelectedRow;
            MarkerStyle.Enabled = 1;
            MarkerStyle.Selected = NameStyle.Selected = ValueStyle.Selected = selected ? 1 : 0;
            DrawInspectorCell(p, QRect(QPoint(0, y), QPoint(selected ? 10 : 14, bottom)), MarkerStyle,
                              selected ? QStringLiteral(">") : QString(), kAlignLeft);
            NameStyle.Enabled = 1;
            DrawInspectorCell(p, QRect(QPoint(11, y), QPoint(NameWidth, bottom)), NameStyle,
                              InspectorLink::text(link.ItemName(instance, item)), kAlignLeft);
            // Only fields whose kind is VAR show their value in the font colour; every other kind
            // is drawn in the grey-text colour.
            ValueStyle.Enabled = link.ItemKind(instance, item) == "VAR" ? 1 : 0;
            DrawInspectorCell(p, QRect(QPoint(NameWidth + 1, y), QPoint(NameWidth + ValueWidth - 1, bottom)),
                              ValueStyle, InspectorLink::text(ShownValue(link, lists, instance, item)), kAlignLeft);
            if (ShowCaptions)
                DrawInspectorCell(p, QRect(QPoint(NameWidth + ValueWidth + 1, y), QPoint(Width - 1, bottom)),
                                  NameStyle, InspectorLink::text(link.ItemCaption(instance, item)), kAlignLeft);
        }
        y += rowHeight;
    }
    // Reset so that the next paint, or a direct DrawInspectorCell call, does not inherit the last
    // row's selection.
    MarkerStyle.Selected = NameStyle.Selected = ValueStyle.Selected = 0;
}

}  // namespace zo::configurator
