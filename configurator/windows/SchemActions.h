#pragma once
// The scheme window's commands (ActionShem) and its context menu
// (PopupMenuSchem), rebuilt each time it opens from what lies under the
// pointer: the clipboard and selection operations passed to the kernel as
// keystrokes, the block's source file, description picture and online help,
// and saving the view as a JPEG picture with a date and an address stamp.

#include "configurator/link/SchemeCommandLink.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace zo::configurator {

// What the commands need of the scheme window they belong to (TSchemForm):
// its sheet, the pointer's place, its picture, the kernel it talks to while
// attached, and a new picture after a change.
class ISchemCommandsWindow {
public:
    virtual QString GetSchemeName() const = 0;
    // In picture coordinates, as the kernel's hit test takes it.
    virtual QPoint Pointer() const = 0;
    // The whole framed picture.
    virtual const QImage& Bitmap() const = 0;
    // The kernel while the window is attached to it, else an unbound link.
    virtual TSchemeCommandLink CommandLink() const = 0;
    virtual int LoadSchemeBitmap() = 0;
    virtual void FormPaint() = 0;
    virtual int RefreshScheme() = 0;
    // The context menu opened: the press that closes it does nothing else.
    virtual void NotePopupOpened() = 0;
    // The pointer's hint goes (a menu opens over it).
    virtual void HideHint() = 0;

protected:
    ~ISchemCommandsWindow() = default;
};

class TSchemActions : public QObject {
    Q_OBJECT
public:
    // owner holds the menu and the dialogs; a context-menu request on canvas opens the menu.
    TSchemActions(ISchemCommandsWindow& window, QWidget& owner, QWidget& canvas);

    // One of the twelve actions by name ("SchemCut" ... "ShemHelpFBD"), or nullptr.
    QAction* Action(const QString& name) const { return actions_.value(name, nullptr); }
    QMenu* PopupMenu() const { return popup_; }

    void PopupMenuSchemPopup();
    void SchemCodFBDExecute();
    void SchemInfFBDExecute();
    void ShemHelpFBDExecute();
    void SchemSaveAsExecute();

    // The picture as it is saved: the framed view with the date and sheet name
    // at the top right and the site's address at the bottom right, drawn on a copy.
    static QImage StampedPicture(const QImage& view, const QString& sheetName, const QString& dateText);

private:
    void EditKey(uint16_t key, uint8_t shift);
    bool BlockUnderPointer(TSchemeCommandLink::Hit& hit) const;
    TSchemeCommandLink Link() const;

    ISchemCommandsWindow& form_;
    QWidget& owner_;
    QHash<QString, QAction*> actions_;
    QMenu* popup_;
    QPoint popupAt_;  // where the menu was last opened, on the screen: at the block it is about
};

}  // namespace zo::configurator
