/*
 * Rebuilds the options menu from the session's options file each time it is about to show, and
 * opens the options dialog at the item clicked. The object is a child of the menu, so it goes when
 * the menu does. After the dialog closes, the scheme windows are repainted only when handing the
 * visible options to the kernel reports a change.
 */
#include "configurator/shell/MenuOptions.h"

#include "configurator/link/HostSlots.h"
#include "configurator/link/KroLog.h"
#include "configurator/shell/MenuXml.h"
#include "configurator/shell/Options.h"
#include "configurator/shell/OptionsMenu.h"
#include "platform/Cp1251.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace zo::configurator {

TMenuOptions::TMenuOptions(QMenu* menu, TProjectSession& session, IHostServices& host, QWidget* dialogParent)
    : QObject(menu), menu_(menu), session_(session), host_(host), dialogParent_(dialogParent) {
    link_.SetDialogOpener(InspectorLink::DialogsLibraryOpener(&WriteLog));
    connect(menu_, &QMenu::aboutToShow, this, &TMenuOptions::MenuOptionsClick);
}

void TMenuOptions::MenuOptionsClick() {
    // Cleared first, or each showing would append a second copy of every item.
    menu_->clear();
    LoadMenuFromXml(OptionsDialogFile(session_), menu_, [this](QAction* item) { OptinsClick(item); });
    if (updatePart_) updatePart_(menu_);
}

void TMenuOptions::OptinsClick(QAction* sender) {
    // With no sender the tag is -1.
    const int tag = sender ? MenuItemTag(sender) : -1;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the dialog is placed as if on a 1024×768 one.
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    const TOptionsRect rect = OptionsDialogRect(size.width(), size.height());
    link_.Bind(session_);
    // The dialog's entry takes the caption as Windows-1251, as its library's does.
    const std::string caption = platform::qstringToCp1251(platform::ru("Параметры Configurator"));
    ShowOptionsDialog(caption.c_str(), OptionsDialogFile(session_).c_str(), tag,
                      &GetOptionBlock, rect.Left, rect.Top, rect.Right, rect.Bottom, link_, dialogParent_);
    if (HandVisibleOptionsToKernel(session_)) host_.RepaintSchemeWindows();
}

}  // namespace zo::configurator
