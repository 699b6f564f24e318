/*
 * Shows a modal message box whose buttons are chosen by a set of flags and whose texts come from a
 * list of captions. The result is the result code of the button clicked. The captions are handed
 * out in the order of the button table, not in the order the flags were written. When no flag
 * matches, a single OK button is shown. The box is run through the dialog hook.
 */
#include "configurator/shell/MessageDlgWithCaptions.h"

#include "platform/DialogHook.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>

#include <vector>

namespace zo::configurator {

namespace {

// One row links a button flag to its object name, its standard button and the result it returns.
struct ButtonKind {
    TMsgDlgBtn button;
    const char* name;
    QMessageBox::StandardButton standard;
    int result;
};

// The row order decides both the order the buttons are added and which caption each one takes. For
// example, mbYes|mbCancel with "Да,Отмена" labels Yes "Да" and Cancel "Отмена". Help answers
// mrNone.
constexpr ButtonKind kButtons[] = {
    {mbYes, "Yes", QMessageBox::Yes, mrYes},
    {mbNo, "No", QMessageBox::No, mrNo},
    {mbOK, "OK", QMessageBox::Ok, mrOk},
    {mbCancel, "Cancel", QMessageBox::Cancel, mrCancel},
    {mbAbort, "Abort", QMessageBox::Abort, mrAbort},
    {mbRetry, "Retry", QMessageBox::Retry, mrRetry},
    {mbIgnore, "Ignore", QMessageBox::Ignore, mrIgnore},
    {mbAll, "All", QMessageBox::NoButton, mrAll},
    {mbNoToAll, "NoToAll", QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, "YesToAll", QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, "Help", QMessageBox::Help, mrNone},
};

QMessageBox::Icon iconOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtWarning: return QMessageBox::Warning;
        case TMsgDlgType::mtError: return QMessageBox::Critical;
        case TMsgDlgType::mtInformation: return QMessageBox::Information;
        case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
        case TMsgDlgType::mtCustom: return QMessageBox::NoIcon;
    }
    // Reached only for a value outside the listed cases.
    return QMessageBox::NoIcon;
}

// Room beside the title for the title bar's icon and buttons.
constexpr int kTitleBarRoom = 120;

// A window manager cuts a title wider than its window ("Загрузить о...программы?"):
// the box is made at least as wide as its title, in the bold a title bar takes.
void fitTitle(QMessageBox& box, const QString& title) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || title.isEmpty()) return;
    QFont bold = box.font();
    bold.setBold(true);
    // The width needed is the title's advance in bold plus the room for the title bar's icon and
    // buttons.
    const int width = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
    // An invisible spacer in a new last row, spanning every column, sets a minimum width without
    // moving the box's other items.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

int MessageDlgWithCaptions(const QString& message, const QString& caption, TMsgDlgType dialogType,
                           const QString& buttonCaptions, TMsgDlgButtons buttons) {
    QMessageBox box;
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.setWindowTitle(caption);
    box.setText(message);
    box.setIcon(iconOf(dialogType));
    fitTitle(box, caption);

    QString captionText = buttonCaptions;
    // Commas count as spaces and empty parts are dropped. So "Да, Нет" and "Да Нет" both give two
    // captions, and doubled separators never give an empty caption.
    captionText.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList captions = captionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    std::vector<std::pair<QAbstractButton*, int>> made;
    int next = 0;
    for (const ButtonKind& kind : kButtons) {
        if (!(buttons & DlgButton(kind.button))) continue;
        // "All" has no standard button of its own; it is added with its role.
        QPushButton* button = kind.button == mbAll ? box.addButton(QMessageBox::tr("All"), QMessageBox::YesRole)
                                                   : box.addButton(kind.standard);
        if (!button) continue;
        button->setObjectName(QString::fromLatin1(kind.name));
        // Captions beyond the buttons are ignored; buttons beyond the captions keep their standard
        // text.
        if (next < captions.size()) button->setText(captions[next++]);
        made.emplace_back(button, kind.result);
    }
    // No flag matched any row: a lone OK button, labelled with the first caption if there is one.
    if (made.empty()) {
        QPushButton* ok = box.addButton(QMessageBox::Ok);
        ok->setObjectName(QStringLiteral("OK"));
        if (!captions.isEmpty()) ok->setText(captions.front());
        made.emplace_back(ok, mrOk);
    }
    // The default button is OK, else Yes; Escape answers Cancel, else No, else OK.
    auto find = [&box](const char* name) { return box.findChild<QPushButton*>(QString::fromLatin1(name)); };
    for (const char* name : {"OK", "Yes"})
        if (QPushButton* b = find(name)) {
            box.setDefaultButton(b);
            break;
        }
    for (const char* name : {"Cancel", "No", "OK"})
        if (QPushButton* b = find(name)) {
            box.setEscapeButton(b);
            break;
        }

    platform::runDialog(box);
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, result] : made)
        if (button == clicked) return result;
    // A button not among those made, or no click at all, answers mrCancel.
    return mrCancel;
}

}  // namespace zo::configurator
