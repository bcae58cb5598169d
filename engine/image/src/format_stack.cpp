/*
 * Turns a format number into a pixel descriptor and owns the descriptors it gives out. Small ids
 * index a lazily filled cache, while larger values are matched against a linked list whose entries
 * addCustom pushes at the front. The pointer from resolve is borrowed: it dies when release is
 * called for the same format or when the stack is destroyed.
 */
#include "format_stack.h"

#include <new>

namespace kimage {

TPixelDescriptor* makePredefined(int id) {
    switch (id) {
        case 1: return makeColorDescriptor(24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
        case 2: return makeColorDescriptor(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
        case 3: return makeColorDescriptor(24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        case 4: return makeColorDescriptor(8, 0x07, 0x38, 0xC0, 0);
        case 5: return makeColorDescriptor(16, 0x001F, 0x03E0, 0x7C00, 0);
        case 6: return makeColorDescriptor(16, 0x7C00, 0x03E0, 0x001F, 0);
        case 7: return makeColorDescriptor(16, 0x001F, 0x07E0, 0xF800, 0);
        case 8: return makeColorDescriptor(16, 0xF800, 0x07E0, 0x001F, 0);
        default: break;
    }
    if (id < 9 || id > KB_FORMAT_COUNT) return nullptr;
    // Ids 9 to 28 come in groups of four: 8, 4, 2 and 1 bits.
    static const int bitsOf[4] = {8, 4, 2, 1};
    // For id 18, (18 - 9) / 4 is group 2 and (18 - 9) % 4 is 1, so it gets 4 bits and the mask 0xF
    // in the first colour slot.
    int group = (id - 9) / 4;
    int bits = bitsOf[(id - 9) % 4];
    uint32_t mask = (1u << bits) - 1;
    switch (group) {
        case 0: return makeGreyDescriptor(bits, mask, 0);
        case 1: return makeColorDescriptor(bits, 0, 0, 0, mask);
        case 2: return makeColorDescriptor(bits, mask, 0, 0, 0);
        case 3: return makeColorDescriptor(bits, 0, mask, 0, 0);
        default: return makeColorDescriptor(bits, 0, 0, mask, 0);
    }
}

TFormatStack::~TFormatStack() {
    for (TPixelDescriptor*& d : predefined_) {
        delete d;
        d = nullptr;
    }
    while (custom_ != nullptr) {
        // The link is read before its node is deleted.
        Custom* next = custom_->next;
        delete custom_->descriptor;
        delete custom_;
        custom_ = next;
    }
}

const TPixelDescriptor* TFormatStack::resolve(KbFormat format) {
    if (format >= 1 && format <= KB_FORMAT_COUNT) {
        TPixelDescriptor*& d = predefined_[format];
        // A failed creation leaves the slot null, so the next call tries again.
        if (d == nullptr) d = makePredefined(int(format));
        return d;
    }
    if (format <= 0xFFFF) return nullptr;
    // Only formats we handed out are used: a stray pointer is refused, not read.
    for (Custom* c = custom_; c != nullptr; c = c->next)
        if (reinterpret_cast<KbFormat>(c->descriptor) == format) return c->descriptor;
    return nullptr;
}

void TFormatStack::release(KbFormat format) {
    if (format >= 1 && format <= KB_FORMAT_COUNT) {
        delete predefined_[format];
        predefined_[format] = nullptr;
        return;
    }
    // Walking the address of each link lets the head be unlinked like any other node; an unknown
    // value matches nothing and changes nothing.
    for (Custom** link = &custom_; *link != nullptr; link = &(*link)->next) {
        if (reinterpret_cast<KbFormat>((*link)->descriptor) == format) {
            Custom* gone = *link;
            *link = gone->next;
            delete gone->descriptor;
            delete gone;
            return;
        }
    }
}

// Takes ownership of the descriptor even on failure, when it is deleted and 0 returned. The handle
// is the descriptor's own address.
KbFormat TFormatStack::addCustom(TPixelDescriptor* descriptor) {
    if (descriptor == nullptr) return 0;
    Custom* c = new (std::nothrow) Custom{descriptor, custom_};
    if (c == nullptr) {
        delete descriptor;
        return 0;
    }
    custom_ = c;
    return reinterpret_cast<KbFormat>(descriptor);
}

TFormatStack& formatStack() {
    static TFormatStack stack;
    return stack;
}

}  // namespace kimage
