/*
 * Holds TMenObj's items in one block of Capacity slots of ItemSize bytes, of which the first Count
 * are items. Each change that can move or drop items calls itemsMoving first. That clears the
 * watcher and only then calls it, so a watcher hears at most once per setting.
 */
#include "common/MenObj.h"

#include <cstdlib>
#include <cstring>

namespace zo {

TMenObj::~TMenObj() {
    itemsMoving();
    FreeBuffer();
}

// The watcher is told once: it has let go of the addresses it held.
void TMenObj::itemsMoving() {
    if (TMoveWatcher watcher = watcher_) {
        watcher_ = nullptr;
        watcher(*this);
    }
}

void TMenObj::FreeBuffer() {
    if (Data) itemsMoving();
    std::free(Data);
    Data = nullptr;
}

void TMenObj::SetItemSize(uint16_t size) {
    // The same size keeps the items; any other size drops them all, as their bytes would no longer
    // line up.
    if (size == ItemSize) return;
    FreeBuffer();
    Count = 0;
    Capacity = 0;
    ItemSize = size;
}

bool TMenObj::SetCapacity(uint16_t n) {
    // Example: 10 items of 8 bytes need an 80-byte block. On a failed realloc the old block and
    // Capacity stay, and false is returned.
    const size_t bytes = size_t(n) * ItemSize;
    if (Data) itemsMoving();  // realloc may move the items, or free them
    if (bytes == 0) {
        FreeBuffer();
        Capacity = n;
        if (Count > n) Count = n;
        return true;
    }
    void* block = std::realloc(Data, bytes);
    if (!block) return false;
    Data = static_cast<uint8_t*>(block);
    Capacity = n;
    if (Count > n) Count = n;
    return true;
}

void TMenObj::SetCount(uint16_t n) {
    if (n < Count) itemsMoving();
    // Growing sets the capacity to exactly n, and the new items' bytes are left as realloc gave
    // them. A failed grow empties the list.
    if (n >= Count) {
        if (!SetCapacity(n)) {
            Count = 0;
            return;
        }
    }
    Count = n;
}

void* TMenObj::GetItem(uint16_t index) const {
    if (index >= Count || !Data) return nullptr;
    // Example: item 3 of 8-byte items starts 24 bytes in.
    return Data + size_t(index) * ItemSize;
}

int TMenObj::CopyItem(uint16_t index, void* destination) const {
    const void* item = GetItem(index);
    if (!item || !destination) return 0;
    std::memcpy(destination, item, ItemSize);
    return 1;
}

// One item at a time, as the callers expect; never past 65535 items.
bool TMenObj::growForOneMore() {
    if (Count < Capacity) return true;
    // Growth is by one slot, so each append past the capacity reallocates; at 65535 items Count +
    // 1 would wrap the 16-bit capacity.
    if (Count >= kMaxCount) return false;
    return SetCapacity(uint16_t(Count + 1));
}

int TMenObj::AddItem(const void* source) { return InsertItem(Count, source); }

int TMenObj::InsertItem(uint16_t index, const void* source) {
    if (index > Count) return 0;
    if (!growForOneMore()) return 0;
    // Appending (index == Count) moves no item; a grow that moved the block has told the watcher
    // already.
    if (index < Count) itemsMoving();
    uint8_t* at = Data + size_t(index) * ItemSize;
    std::memmove(at + ItemSize, at, size_t(Count - index) * ItemSize);
    if (source) std::memcpy(at, source, ItemSize);
    else std::memset(at, 0, ItemSize);
    ++Count;
    return 1;
}

void TMenObj::Clear() {
    if (Count > 0) itemsMoving();
    Count = 0;
}

void TMenObj::DeleteItem(uint16_t index) {
    if (index >= Count) return;
    itemsMoving();
    uint8_t* at = Data + size_t(index) * ItemSize;
    std::memmove(at, at + ItemSize, size_t(Count - index - 1) * ItemSize);
    --Count;
}

namespace {
char lowerLatin(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

bool TMenObj::FindName(uint16_t& index, const char* name) const {
    index = 0;
    if (Count == 0 || !name) return false;
    // Only ASCII letters compare without regard to case; a miss leaves index at Count, where an
    // insert would append.
    const size_t nameLen = std::strlen(name);
    for (uint16_t i = 0; i < Count; ++i) {
        const char* item = reinterpret_cast<const char*>(Data + size_t(i) * ItemSize);
        // An item's name ends at its terminator or at the end of the item.
        const size_t itemLen = strnlen(item, ItemSize);
        if (itemLen != nameLen) continue;
        bool equal = true;
        for (size_t k = 0; k < itemLen && equal; ++k) equal = lowerLatin(item[k]) == lowerLatin(name[k]);
        if (equal) {
            index = i;
            return true;
        }
    }
    index = Count;
    return false;
}

bool TMenObj::CloneTo(TMenObj*& target) const {
    delete target;
    target = new TMenObj;
    target->SetItemSize(ItemSize);
    // An empty source leaves target an empty list of the same item size and answers false; the
    // watcher is not copied.
    if (Count == 0) return false;
    target->SetCount(Count);
    if (target->Count == 0) {
        delete target;
        target = nullptr;
        return false;
    }
    std::memcpy(target->Data, Data, size_t(Count) * ItemSize);
    return true;
}

}  // namespace zo
