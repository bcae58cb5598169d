// bitmap_list.h - the graphics backends' store of bitmap records.
//
// A doubly linked list with a count; records are appended at the tail and
// released all at once from the tail (the last one first), which is how the
// libraries free what callers never released. The list links live in the
// record (fields prev and next), so appending and unlinking never allocate.
#pragma once

#include <cstddef>

template <typename Record>
class BitmapList {
public:
    void append(Record* r) {
        r->prev = tail_;
        r->next = nullptr;
        if (tail_ != nullptr)
            tail_->next = r;
        else
            head_ = r;
        tail_ = r;
        ++count_;
    }

    // Unlinks a record of this list (null or a foreign record is ignored).
    void unlink(Record* r) {
        if (r == nullptr || !contains(r)) return;
        if (r->prev != nullptr)
            r->prev->next = r->next;
        else
            head_ = r->next;
        if (r->next != nullptr)
            r->next->prev = r->prev;
        else
            tail_ = r->prev;
        r->prev = r->next = nullptr;
        --count_;
    }

    bool contains(const Record* r) const {
        for (const Record* p = head_; p != nullptr; p = p->next)
            if (p == r) return true;
        return false;
    }

    // Calls release(record) for every record, last first; release must unlink it.
    template <typename Release>
    void releaseAll(Release release) {
        while (tail_ != nullptr) {
            Record* last = tail_;
            release(last);
            if (tail_ == last) unlink(last);  // keep going even if release forgot to unlink
        }
    }

    // Unlinks every record, last first, and hands it to free(record).
    template <typename Free>
    void freeAll(Free free) {
        releaseAll([this, free](Record* r) {
            unlink(r);
            free(r);
        });
    }

    template <typename Visit>
    void forEach(Visit visit) const {
        for (Record* p = head_; p != nullptr; p = p->next) visit(p);
    }

    Record* head() const { return head_; }
    Record* tail() const { return tail_; }
    std::size_t count() const { return count_; }

private:
    Record* head_ = nullptr;
    Record* tail_ = nullptr;
    std::size_t count_ = 0;
};
