/*
 * Tests for TMenObj, a growable array of fixed-size items indexed by uint16_t, whose size each
 * test sets before adding anything. They cover order kept across add, insert and delete, the
 * refusal of out-of-range indexes and of a 65536th item, FindName matching the leading bytes of an
 * item, and emptying on a change of item size. They also cover CloneTo and the move watcher, a
 * plain function that is called once before an edit relocates or frees items and is then
 * forgotten.
 */
#include "common/MenObj.h"

#include <gtest/gtest.h>

#include <cstring>

using zo::TMenObj;

namespace {
// The name comes first, since FindName compares the bytes at the start of each item.
struct Item {
    char name[8];
    int value;
};

// Zero-filling, then copying at most seven characters, keeps the name terminated.
Item make(const char* name, int value) {
    Item it{};
    std::strncpy(it.name, name, sizeof it.name - 1);
    it.value = value;
    return it;
}
}  // namespace

TEST(MenObj, AddInsertDeleteKeepOrder) {
    TMenObj a;
    a.SetItemSize(sizeof(Item));
    Item x = make("a", 1), y = make("b", 2), z = make("c", 3);
    // AddItem and InsertItem return 1 on success and 0 on refusal.
    ASSERT_EQ(a.AddItem(&x), 1);
    ASSERT_EQ(a.AddItem(&z), 1);
    // Inserting at 1 puts b between a and c, giving values 1, 2, 3.
    ASSERT_EQ(a.InsertItem(1, &y), 1);
    ASSERT_EQ(a.Count, 3);
    EXPECT_EQ(static_cast<Item*>(a.GetItem(1))->value, 2);
    EXPECT_EQ(static_cast<Item*>(a.GetItem(2))->value, 3);
    EXPECT_EQ(a.InsertItem(3, nullptr), 1);  // index = Count appends, zero-filled
    EXPECT_EQ(static_cast<Item*>(a.GetItem(3))->value, 0);
    EXPECT_EQ(a.InsertItem(5, &x), 0);  // past Count: refused
    EXPECT_EQ(a.Count, 4);
    // Deleting index 0 shifts the rest down, so b's value 2 is now first.
    a.DeleteItem(0);
    EXPECT_EQ(static_cast<Item*>(a.GetItem(0))->value, 2);
    a.DeleteItem(a.Count);  // nothing
    EXPECT_EQ(a.Count, 3);
    // An index equal to Count is out of range: GetItem gives nullptr and CopyItem gives 0.
    EXPECT_EQ(a.GetItem(a.Count), nullptr);
    Item out{};
    EXPECT_EQ(a.CopyItem(a.Count, &out), 0);
    EXPECT_EQ(a.CopyItem(0, &out), 1);
    EXPECT_EQ(out.value, 2);
    // Four adds grow the capacity 1, 2, 3, 4, and the delete does not shrink it.
    EXPECT_EQ(a.Capacity, 4);  // growth one item at a time, block kept by delete
}

TEST(MenObj, FindNameFoldsOnlyLatinCase) {
    TMenObj a;
    a.SetItemSize(sizeof(Item));
    const char cyrUpper[] = "\xC0\xC1";  // "АБ" in Windows-1251
    const char cyrLower[] = "\xE0\xE1";  // "аб"
    Item x = make("Sheet", 1), y = make(cyrUpper, 2);
    a.AddItem(&x);
    a.AddItem(&y);
    uint16_t idx = 99;
    // Latin letters match in either case; on a hit idx is the item's index.
    EXPECT_TRUE(a.FindName(idx, "sHEET"));
    EXPECT_EQ(idx, 0);
    EXPECT_TRUE(a.FindName(idx, cyrUpper));
    EXPECT_EQ(idx, 1);
    // The high bytes are compared exactly, so the lower-case pair misses. idx is then set to
    // Count, here 2.
    EXPECT_FALSE(a.FindName(idx, cyrLower));
    EXPECT_EQ(idx, a.Count);
    // The whole name must match; a prefix does not count.
    EXPECT_FALSE(a.FindName(idx, "Shee"));
}

// A four-byte item with no terminator is compared over at most four bytes. "ABCD" matches, and the
// longer "abcde" does not.
TEST(MenObj, FindNameReadsNoMoreThanItemSize) {
    TMenObj a;
    a.SetItemSize(4);
    const char full[4] = {'a', 'b', 'c', 'd'};  // no terminator inside the item
    a.AddItem(full);
    uint16_t idx = 0;
    EXPECT_TRUE(a.FindName(idx, "ABCD"));
    EXPECT_FALSE(a.FindName(idx, "abcde"));
}

// The same size keeps the item. A different size empties the list and frees its buffer.
TEST(MenObj, SetItemSizeEmptiesOnlyOnChange) {
    TMenObj a;
    a.SetItemSize(4);
    a.AddItem(nullptr);
    a.SetItemSize(4);
    EXPECT_EQ(a.Count, 1);
    a.SetItemSize(8);
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Capacity, 0);
    EXPECT_EQ(a.Data, nullptr);
}

// SetCount reaches 65535 with capacity exactly 65535. Past that, add and insert return 0 and
// change nothing.
TEST(MenObj, StopsAt65535Items) {
    TMenObj a;
    a.SetItemSize(1);
    a.SetCount(65535);
    ASSERT_EQ(a.Count, 65535);
    const char c = 'x';
    EXPECT_EQ(a.AddItem(&c), 0);
    EXPECT_EQ(a.InsertItem(0, &c), 0);
    EXPECT_EQ(a.Count, 65535);
    EXPECT_EQ(a.Capacity, 65535);
}

// With a null target CloneTo still creates an empty list of the same item size, but returns false
// because there was nothing to copy. Filled, it copies into a separate buffer, and the caller
// deletes the target.
TEST(MenObj, CloneToCopiesOrGivesEmptyTarget) {
    TMenObj a;
    a.SetItemSize(sizeof(Item));
    TMenObj* target = nullptr;
    EXPECT_FALSE(a.CloneTo(target));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Count, 0);
    EXPECT_EQ(target->ItemSize, sizeof(Item));
    Item x = make("k", 7);
    a.AddItem(&x);
    EXPECT_TRUE(a.CloneTo(target));
    ASSERT_EQ(target->Count, 1);
    EXPECT_EQ(static_cast<Item*>(target->GetItem(0))->value, 7);
    EXPECT_NE(target->Data, a.Data);
    delete target;
}

namespace {
// The watcher is a plain function pointer and cannot capture, so the count and the list it was
// given are kept in globals.
int g_told = 0;
const TMenObj* g_toldList = nullptr;
void told(const TMenObj& list) {
    ++g_told;
    g_toldList = &list;
}
}  // namespace

// A holder of an item's address is told before the items move or go, once,
// and not for an append into spare room, which moves nothing.
TEST(MenObj, MoveWatcherIsToldOnceBeforeItemsMoveOrGo) {
    struct Case {
        const char* edit;
        void (*act)(TMenObj& list);
        bool tells;
    };
    // Each case starts from three items appended one at a time, so capacity is 3 and the first
    // append must grow. For the spare-room case the watcher is taken away while SetCapacity(8)
    // moves the items, then set again before an append that moves nothing.
    const Case cases[] = {
        {"append that grows the buffer", [](TMenObj& l) { Item i = make("d", 4); l.AddItem(&i); }, true},
        {"append into spare room",
         [](TMenObj& l) {
             Item i = make("d", 4);
             l.SetMoveWatcher(nullptr);
             l.SetCapacity(8);
             l.SetMoveWatcher(told);
             l.AddItem(&i);
         },
         false},
        {"insert before the last", [](TMenObj& l) { Item i = make("d", 4); l.InsertItem(2, &i); }, true},
        {"delete", [](TMenObj& l) { l.DeleteItem(2); }, true},
        {"delete past the end", [](TMenObj& l) { l.DeleteItem(9); }, false},
        {"clear", [](TMenObj& l) { l.Clear(); }, true},
        {"fewer items", [](TMenObj& l) { l.SetCount(1); }, true},
        {"other capacity", [](TMenObj& l) { l.SetCapacity(40); }, true},
        {"free", [](TMenObj& l) { l.FreeBuffer(); }, true},
        {"other item size", [](TMenObj& l) { l.SetItemSize(4); }, true},
        {"read",
         [](TMenObj& l) {
             uint16_t at = 0;
             l.FindName(at, "a");
             l.GetItem(1);
         },
         false},
    };
    // After a telling edit the watcher is already cleared, so repeating the edit must not call it
    // again.
    for (const Case& c : cases) {
        TMenObj list;
        list.SetItemSize(sizeof(Item));
        for (int v = 1; v <= 3; ++v) {
            Item i = make("a", v);
            list.AddItem(&i);
        }
        g_told = 0;
        g_toldList = nullptr;
        list.SetMoveWatcher(told);
        c.act(list);
        EXPECT_EQ(g_told, c.tells ? 1 : 0) << c.edit;
        if (c.tells) {
            EXPECT_EQ(g_toldList, &list) << c.edit;
            EXPECT_EQ(list.MoveWatcher(), nullptr) << c.edit << ": forgotten once told";
            c.act(list);
            EXPECT_EQ(g_told, 1) << c.edit << ": told once";
        }
        // Clearing the watcher keeps the non-telling cases' lists from calling it when they are
        // destroyed.
        list.SetMoveWatcher(nullptr);
    }
    // A list that goes tells its watcher, and one without items as well.
    g_told = 0;
    {
        // The list has no items, yet its destruction still calls the watcher once.
        TMenObj list;
        list.SetMoveWatcher(told);
    }
    EXPECT_EQ(g_told, 1);
}
