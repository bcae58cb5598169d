#include "bitmap_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Node {
    int id;
    Node* prev = nullptr;
    Node* next = nullptr;
};

TEST(BitmapList, AppendsAtTheTailAndReleasesLastFirst) {
    Node a{1}, b{2}, c{3}, foreign{4};
    BitmapList<Node> list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    ASSERT_EQ(list.count(), 3u);
    list.unlink(&foreign);  // not ours: ignored
    list.unlink(&b);
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.prev, &a);
    list.append(&b);
    std::vector<int> order;
    list.releaseAll([&](Node* n) {
        order.push_back(n->id);
        list.unlink(n);
    });
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.head(), nullptr);
}

// The backends' free functions look at the rest of the store (the GL one
// clears references to the record), so the record must be out of it already.
TEST(BitmapList, FreeAllHandsOverUnlinkedRecordsLastFirst) {
    Node a{1}, b{2}, c{3};
    BitmapList<Node> list;
    for (Node* n : {&a, &b, &c}) list.append(n);
    std::vector<int> order;
    list.freeAll([&](Node* n) {
        order.push_back(n->id);
        EXPECT_FALSE(list.contains(n));
        EXPECT_EQ(n->prev, nullptr);
        EXPECT_EQ(list.count(), static_cast<std::size_t>(3 - order.size()));
    });
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
}

}  // namespace
