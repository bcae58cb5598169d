// knode.h - the intrusive lists that hold the library's sound buffers and
// sounds. A node is created by its owner and appended after the newest;
// a list releases and deletes its nodes from the newest to the oldest.
#pragma once

#include <cstdint>

class KNode {
public:
    virtual ~KNode() = default;
    // Frees what the object holds (PCM, platform buffers). Called once by the
    // list before the node is deleted.
    virtual void release() {}

    KNode* next = nullptr;
    KNode* prev = nullptr;
};

class KNodeList {
public:
    virtual ~KNodeList() { releaseAll(); }

    void append(KNode* node) {
        node->next = nullptr;
        node->prev = last_;
        if (last_)
            last_->next = node;
        else
            first = node;
        last_ = node;
        ++count;
    }

    // The node of type T whose address is `handle`, or null: handles from the
    // caller are compared, never followed, until they are found here.
    template <class T>
    T* find(uintptr_t handle) const {
        if (handle == 0) return nullptr;
        for (KNode* n = first; n; n = n->next)
            if (reinterpret_cast<uintptr_t>(static_cast<T*>(n)) == handle) return static_cast<T*>(n);
        return nullptr;
    }

    // Releases the node, unlinks it and deletes it.
    void destroy(KNode* node) {
        node->release();
        if (node->prev)
            node->prev->next = node->next;
        else
            first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            last_ = node->prev;
        --count;
        delete node;
    }

    void releaseAll() {
        while (last_) destroy(last_);
    }

    KNode* first = nullptr;
    uint32_t count = 0;

private:
    KNode* last_ = nullptr;
};
