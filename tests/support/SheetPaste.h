#pragma once
// Every block and wire of a kernel's sheet copied and pasted where they lie,
// as a user does it: Ctrl+A, Ctrl+C, the pointer on the group's top-left cell,
// Ctrl+V. The paste's wires join the originals, so two outputs drive each net.

#include "common/MenObj.h"
#include "common/abi/BlockRecord.h"
#include "common/abi/KernelOptions.h"
#include "common/abi/KeyCodes.h"
#include "common/abi/SheetRecord.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zo::test {

// False when the kernel refuses one of the keys.
inline bool PasteSheetOverItself(TKernelOptions& k, TSheetRecord& sheet) {
    const std::string name = sheet.Name;
    uint8_t changed = 0;
    if (k.SheetKeyDown(name.c_str(), kKeyA, kShiftBitCtrl, &changed) != 0) return false;
    if (k.SheetKeyDown(name.c_str(), kKeyC, kShiftBitCtrl, &changed) != 0) return false;
    int32_t left = 0x7FFF, top = 0x7FFF;
    for (uint16_t i = 0; i < sheet.Blocks->Count; ++i) {
        const auto* b = static_cast<const TBlockRecord*>(sheet.Blocks->GetItem(i));
        const int32_t blockLeft = b->Left, blockTop = b->Top;  // packed fields, copied
        left = std::min(left, blockLeft);
        top = std::min(top, blockTop);
    }
    char status[261] = {}, hint[261] = {};
    int16_t cursor = 0;
    k.SheetMouseMove(name.c_str(), left * 12 + 1, top * 12 + 1, status, hint, &cursor, &changed);
    return k.SheetKeyDown(name.c_str(), kKeyV, kShiftBitCtrl, &changed) == 0;
}

}  // namespace zo::test
