// tagged_object.h - the common base of the game's classes and the list element.
//
// Every game object carries a small integer kind tag so that code holding a base
// pointer can tell what it is. `Release` drops what an object holds (a path, list
// links, a bitmap, list elements) without destroying it; the virtual destructor is
// the object's "destroy".
#pragma once

#include <cstdint>

namespace bulwark {

// Kind tags of TaggedObject.
enum TaggedKind : int32_t {
    TAG_NONE = 0,
    TAG_INI_FILE = 2,
    TAG_LIST_ELEMENT = 3,
    TAG_LIST = 4,
    TAG_MENU_WIDGET = 7,
    TAG_MAIN_MENU = 8,
};

class TaggedObject {
public:
    explicit TaggedObject(int32_t kindTag = TAG_NONE) : kindTag(kindTag) {}
    virtual ~TaggedObject() = default;
    // Drops what the object holds; the object stays usable and can be destroyed.
    virtual void Release() {}

    TaggedObject(const TaggedObject&) = delete;
    TaggedObject& operator=(const TaggedObject&) = delete;

    int32_t kindTag;
};

// An element of an ObjectList: doubly linked, not circular (the first element's
// prev and the last element's next are null).
class ListNode : public TaggedObject {
public:
    explicit ListNode(int32_t kindTag = TAG_LIST_ELEMENT) : TaggedObject(kindTag) {}
    // Unlinks the node from its neighbours, leaving them linked to each other.
    void Release() override { unlink(); }

    void unlink() {
        if (prev) prev->next = next;
        if (next) next->prev = prev;
        prev = nullptr;
        next = nullptr;
    }

    ListNode* next = nullptr;
    ListNode* prev = nullptr;
};

}  // namespace bulwark
