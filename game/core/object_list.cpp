/*
 * Keeps a doubly linked chain whose nodes the list owns and deletes, with count held in step with
 * the links. Insertion finds its neighbour through at, and removal first confirms membership
 * through indexOf, so both walk the chain from head. A removed node must be unlinked before it is
 * deleted, since its neighbours still point at it.
 */
#include "object_list.h"

namespace bulwark {

void ObjectList::Release() {
    ListNode* node = head;
    while (node) {
        ListNode* next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
        delete node;
        node = next;
    }
    head = nullptr;
    count = 0;
}

bool ObjectList::insert(ListNode* node, int32_t afterIndex) {
    if (!node) return false;
    if (!head) {
        node->prev = nullptr;
        node->next = nullptr;
        head = node;
        count = 1;
        return true;
    }
    if (afterIndex >= count || afterIndex < -1) return false;
    // Index -1 passes the check above and makes at return the last element.
    ListNode* after = at(afterIndex);
    if (!after) return false;
    node->prev = after;
    node->next = after->next;
    if (after->next) after->next->prev = node;
    after->next = node;
    ++count;
    return true;
}

ListNode* ObjectList::at(int32_t index) const {
    if (index >= count) return nullptr;
    ListNode* node = head;
    if (index < 0) {
        while (node && node->next) node = node->next;
        return node;
    }
    for (int32_t i = 0; node && i < index; ++i) node = node->next;
    return node;
}

int32_t ObjectList::indexOf(const ListNode* node) const {
    int32_t index = 0;
    for (const ListNode* n = head; n; n = n->next, ++index) {
        if (n == node) return index;
    }
    return -1;
}

bool ObjectList::remove(ListNode* node) {
    if (!node || indexOf(node) < 0) return false;
    // Must come before Release, which clears node->next.
    if (node == head) head = node->next;
    node->Release();
    delete node;
    --count;
    return true;
}

}  // namespace bulwark
