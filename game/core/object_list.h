// object_list.h - a list that owns its elements.
//
// Elements are kept in insertion order; removing one moves `head` on when it is the
// first, calls the element's Release (which unlinks it), destroys it and counts it
// out. The list's own Release destroys every element from the head on.
#pragma once

#include "tagged_object.h"

namespace bulwark {

class ObjectList : public TaggedObject {
public:
    ObjectList() : TaggedObject(TAG_LIST) {}
    ~ObjectList() override { Release(); }

    // Destroys every element from the head on; the list is then empty.
    void Release() override;

    // Takes ownership of node and links it after the element at afterIndex (-1: after
    // the last). An empty list takes the node as its head whatever the index. Returns
    // false, leaving the node to the caller, when afterIndex is at or beyond count or
    // below -1 on a non-empty list.
    bool insert(ListNode* node, int32_t afterIndex);
    // Appends at the end (insert after -1).
    bool append(ListNode* node) { return insert(node, -1); }

    // The element at index; index < 0 gives the last element, index >= count none.
    ListNode* at(int32_t index) const;
    // The index of node in the list, or -1.
    int32_t indexOf(const ListNode* node) const;

    // Unlinks and destroys node, which must be an element of this list. Returns false
    // (doing nothing) when node is null or not in the list.
    bool remove(ListNode* node);

    ListNode* head = nullptr;
    int32_t count = 0;
};

}  // namespace bulwark
