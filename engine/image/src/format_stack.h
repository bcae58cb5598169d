// TFormatStack: the 28 predefined formats, made on first use and cached for
// the process, and the registry of custom formats handed out to callers.
#pragma once

#include "kbitmapgl.h"
#include "pixel_format.h"

namespace kimage {

class TFormatStack {
public:
    ~TFormatStack();
    // The descriptor of a format argument: 1..28 or a live custom format;
    // NULL for anything else (0 must be resolved to a default first).
    const TPixelDescriptor* resolve(KbFormat format);
    // Frees a predefined descriptor (made again on next use) or a custom one.
    void release(KbFormat format);
    KbFormat addCustom(TPixelDescriptor* descriptor);

private:
    TPixelDescriptor* predefined_[KB_FORMAT_COUNT + 1] = {};
    struct Custom {
        TPixelDescriptor* descriptor;
        Custom* next;
    };
    Custom* custom_ = nullptr;
};

TFormatStack& formatStack();

// A new descriptor of a predefined format id (1..28), or NULL.
TPixelDescriptor* makePredefined(int id);

}  // namespace kimage
