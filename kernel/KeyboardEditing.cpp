/*
 * Handles keys on a sheet in select mode. SheetKeyDown clears the repaint flag and passes to
 * keyDown, which logs the key, finds the sheet by name and runs the first row of kKeyActions that
 * matches the key and modifiers; that row's flag tells the host whether to repaint. The actions
 * call the selection, clipboard and move functions, and DeleteSelection removes selected blocks
 * and links. Key release is ignored.
 */
#include "kernel/KeyboardEditing.h"

#include "common/MenObj.h"
#include "common/abi/BlockRecord.h"
#include "common/abi/ConnectionRecord.h"
#include "common/abi/KeyCodes.h"
#include "kernel/BlockPrepare.h"
#include "kernel/Clipboard.h"
#include "kernel/KernelLog.h"
#include "kernel/KernelState.h"
#include "kernel/LinkMerge.h"
#include "kernel/ProjectTreeNodes.h"
#include "kernel/Selection.h"
#include "kernel/Sheets.h"
#include "platform/Cp1251.h"

#include <string>

namespace zo::kernel {

namespace {

// Blocks and links alike; a null list is skipped.
void setSelected(TSheetRecord* sheet, uint8_t selected) {
    for (uint16_t i = 0; sheet->Blocks && i < sheet->Blocks->Count; ++i)
        static_cast<TBlockRecord*>(sheet->Blocks->GetItem(i))->Selected = selected;
    for (uint16_t i = 0; sheet->Links && i < sheet->Links->Count; ++i)
        static_cast<TConnectionRecord*>(sheet->Links->GetItem(i))->Selected = selected;
}

std::string quotedName(const TSheetRecord* sheet) { return Q + sheet->Name + Q; }

// One row of the key table: the key, the shift bit it needs (0: any), what it
// does, and whether the host must repaint afterwards.
struct KeyAction {
    uint16_t key;
    uint8_t shiftBit;
    void (*act)(TSheetRecord* sheet);
    uint8_t changed;
};

// The inspector is emptied before the delete, the same order cutKey uses after copying.
void deleteKey(TSheetRecord* sheet) {
    EmptyInspector();
    DeleteSelection(sheet);
}

// Its row leaves changed at 0: copying does not alter the sheet.
void copyKey(TSheetRecord* sheet) {
    CopySelection(sheet);
    Log(ZO_RU("Скопировано"), kLogInformation);
}

void pasteKey(TSheetRecord* sheet) {
    PasteClipboard(sheet);
    Log(ZO_RU("Вставлено"), kLogInformation);
}

// Copied first so the clipboard holds what the delete removes.
void cutKey(TSheetRecord* sheet) {
    CopySelection(sheet);
    EmptyInspector();
    DeleteSelection(sheet);
    Log(ZO_RU("Вырезано"), kLogInformation);
}

// Both show the selection as it is now in the inspector: the block it showed
// may no longer be the selection, and its "Selected" row would be untrue.
void selectAllKey(TSheetRecord* sheet) {
    setSelected(sheet, 1);
    ShowSelectionProperties(sheet);
    Log(ZO_RU("Выделены все элементы листа ") + quotedName(sheet), kLogInformation);
}

void deselectAllKey(TSheetRecord* sheet) {
    setSelected(sheet, 0);
    ShowSelectionProperties(sheet);
    Log(ZO_RU("Сброшено выделение элементов листа ") + quotedName(sheet), kLogInformation);
}

// One cell per press; negative dy moves up, negative dx left.
void upKey(TSheetRecord* sheet) { MoveSelection(sheet, 0, -1); }
void downKey(TSheetRecord* sheet) { MoveSelection(sheet, 0, 1); }
void rightKey(TSheetRecord* sheet) { MoveSelection(sheet, 1, 0); }
void leftKey(TSheetRecord* sheet) { MoveSelection(sheet, -1, 0); }

// The first row that matches acts; Ctrl comes before Shift, so Ctrl+Shift+A selects all.
const KeyAction kKeyActions[] = {
    {kKeyDelete, 0, deleteKey, 1},
    {kKeyC, kShiftBitCtrl, copyKey, 0},
    {kKeyV, kShiftBitCtrl, pasteKey, 1},
    {kKeyX, kShiftBitCtrl, cutKey, 1},
    {kKeyA, kShiftBitCtrl, selectAllKey, 1},
    {kKeyA, kShiftBitShift, deselectAllKey, 1},
    {kKeyUp, kShiftBitCtrl, upKey, 1},
    {kKeyDown, kShiftBitCtrl, downKey, 1},
    {kKeyRight, kShiftBitCtrl, rightKey, 1},
    {kKeyLeft, kShiftBitCtrl, leftKey, 1},
};

// shiftBit 0 matches any modifiers, so Delete acts with or without them. Ctrl+Shift+A hits the
// Ctrl row first; Shift+A fails that row and takes the Shift row; a plain A matches none and gives
// nullptr.
const KeyAction* findAction(uint16_t key, uint8_t shift) {
    for (const KeyAction& a : kKeyActions)
        if (a.key == key && (a.shiftBit == 0 || (shift & a.shiftBit) != 0)) return &a;
    return nullptr;
}

// Logs the key before any check. No sheet gives kKeyNoSheet; another mode or an unmatched key
// returns kKeyDone with *changed untouched.
int32_t keyDown(const char* sheetName, uint16_t key, uint8_t shift, uint8_t* changed) {
    Log(ZO_RU("Нажата клавиша на ") + std::string(sheetName ? sheetName : "") + ZO_RU(" код-(") +
            std::to_string(key) + ")",
        kLogInformation);
    TSheetRecord* sheet = FindSheet(sheetName);
    if (!sheet) return kKeyNoSheet;
    if (State().mode != kModeSelect) return kKeyDone;
    const KeyAction* action = findAction(key, shift);
    if (!action) return kKeyDone;
    action->act(sheet);
    if (changed) *changed = action->changed;
    return kKeyDone;
}

}  // namespace

// Null sheet gives kKeyNoSheet; otherwise kKeyDone after MergeLinks and the tree refresh.
int DeleteSelection(TSheetRecord* sheet) {
    if (!sheet) return kKeyNoSheet;
    TMenObj* blocks = sheet->Blocks;
    // Counting down keeps the indices of unvisited items valid after each DeleteItem; the links
    // loop below does the same.
    for (uint16_t i = blocks ? blocks->Count : 0; i-- > 0;) {
        auto* block = static_cast<TBlockRecord*>(blocks->GetItem(i));
        if (!block->Selected) continue;
        // Out of the list first, then what it owns freed.
        TBlockRecord gone = *block;
        blocks->DeleteItem(i);
        ReleaseBlock(&gone);
    }
    TMenObj* links = sheet->Links;
    for (uint16_t i = links ? links->Count : 0; i-- > 0;)
        if (static_cast<TConnectionRecord*>(links->GetItem(i))->Selected) links->DeleteItem(i);
    // Runs even when nothing was selected.
    MergeLinks(sheet);
    RefreshProjectTree();
    return kKeyDone;
}

}  // namespace zo::kernel

using namespace zo::kernel;

// Cleared first so every early return reports no repaint.
extern "C" int32_t SheetKeyDown(const char* sheetName, uint16_t key, uint8_t shift, uint8_t* changed) {
    if (changed) *changed = 0;
    return keyDown(sheetName, key, shift, changed);
}

// Always kKeyDone.
extern "C" int32_t SheetKeyUp(const char*, uint16_t, uint8_t, uint8_t*) { return kKeyDone; }
