/*
 * Keeps the settings in one shared object and gives access to it by integer key, with pointers
 * travelling in the same argument as plain numbers. A write checks or converts the value where its
 * key needs it and then changes one field, so a refused write leaves the old setting in place. The
 * colour conversions read their byte order from that same object, so changing key 27 affects every
 * later conversion, including the one made when the fill colour is read back.
 */
#include "values.h"

#include <cstring>

namespace kimage {

namespace {

const char VERSION_TEXT[] = "1.0.0";

// Filter lists: description and pattern pairs, each NUL-terminated, the list
// ending with an empty entry.
const char OPEN_FILTER[] =
    "Image files (*.bmp; *.gif; *.jpeg; *.jpg; *.jpe)\0*.bmp;*.gif;*.jpeg;*.jpg;*.jpe\0"
    "Windows bitmap (*.bmp)\0*.bmp\0"
    "CompuServe GIF (*.gif)\0*.gif\0"
    "JPEG image (*.jpeg; *.jpg; *.jpe)\0*.jpeg;*.jpg;*.jpe\0";
// The literal's own implied NUL follows the written one and forms the empty entry that ends the
// list, so the last written \0 has to stay.
const char SAVE_FILTER[] =
    "Windows bitmap (*.bmp)\0*.bmp\0"
    "CompuServe GIF (*.gif)\0*.gif\0";

// The low byte moves to the top: 0x11223344 becomes 0x44112233.
uint32_t rotateRight8(uint32_t v) { return (v >> 8) | (v << 24); }
uint32_t rotateLeft8(uint32_t v) { return (v << 8) | (v >> 24); }
// Bytes 1 and 3 stay and bytes 0 and 2 trade places, so 0x00102030 becomes 0x00302010 and a second
// call restores it.
uint32_t swapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF); }

}  // namespace

// Built with the defaults from the header on the first call; every caller then shares the same
// object.
Values& values() {
    static Values v;
    return v;
}

uint32_t colorToPixel(uint32_t color) {
    switch (values().colorOrder) {
        case 1: return swapRedBlue(color);
        case 2: return rotateRight8(color);
        case 3: return __builtin_bswap32(color);
        default: return color;
    }
}

// Orders 1 and 3 undo themselves, so only order 2 needs the opposite rotation here.
uint32_t pixelToColor(uint32_t pixel) {
    switch (values().colorOrder) {
        case 1: return swapRedBlue(pixel);
        case 2: return rotateLeft8(pixel);
        case 3: return __builtin_bswap32(pixel);
        default: return pixel;
    }
}

bool setValue(int32_t key, intptr_t value) {
    Values& v = values();
    // Where intptr_t has 64 bits this drops the upper half, so the pointer keys 15 and 26 must use
    // `value` itself.
    int32_t n = int32_t(value);
    auto isAlignment = [](int32_t a) { return a == 1 || a == 2 || a == 4 || a == 8; };
    switch (key) {
        case 3: v.detectByName = n; return true;
        case 4:
            if (!isAlignment(n)) return false;
            v.outAlign = n;
            return true;
        case 5:
            if (!isAlignment(n)) return false;
            v.inAlign = n;
            return true;
        case 6: v.outLsbFirst = n; return true;
        case 7: v.inLsbFirst = n; return true;
        case 8: v.outTopDown = n; return true;
        case 9: v.inTopDown = n; return true;
        case 10: v.yFromTop = n; return true;
        case 11: v.outFormat = KbFormat(value); return true;
        case 12: v.inFormat = KbFormat(value); return true;
        case 13: v.dither = n; return true;
        case 14:
            // The unsigned comparison refuses negatives too: -1 turns into 0xFFFFFFFF.
            if (uint32_t(n) > 6) return false;
            v.ditherMethod = n;
            return true;
        case 15:
            if (value == 0) return false;
            // The options are copied, so the caller's structure need not outlive the call.
            std::memcpy(&v.bmpOptions, reinterpret_cast<const void*>(value), sizeof v.bmpOptions);
            return true;
        case 16: v.thumbWidth = n; return true;
        case 17: v.thumbHeight = n; return true;
        case 20: v.newContents = n; return true;
        case 21: v.rotateDegrees = n; return true;
        case 22: v.rotateReverse = n; return true;
        // Converted with the order in force now; a later change of key 27 doesn't touch the stored
        // pixel.
        case 23: v.fillColor = colorToPixel(uint32_t(n)); return true;
        case 24: v.channelMask = uint32_t(n); return true;
        case 25: v.rectMode = n; return true;
        case 26:
            if (value == 0) return false;
            std::memcpy(v.options2, reinterpret_cast<const void*>(value), sizeof v.options2);
            return true;
        case 27: v.colorOrder = n; return true;
        default: return false;
    }
}

// Keys 0 to 2 can only be read, as setValue refuses them. A result of 0 may be a real setting as
// well as an unknown key.
intptr_t getValue(int32_t key) {
    const Values& v = values();
    switch (key) {
        case 0: return reinterpret_cast<intptr_t>(VERSION_TEXT);
        case 1: return reinterpret_cast<intptr_t>(OPEN_FILTER);
        case 2: return reinterpret_cast<intptr_t>(SAVE_FILTER);
        case 3: return v.detectByName;
        case 4: return v.outAlign;
        case 5: return v.inAlign;
        case 6: return v.outLsbFirst;
        case 7: return v.inLsbFirst;
        case 8: return v.outTopDown;
        case 9: return v.inTopDown;
        case 10: return v.yFromTop;
        case 11: return intptr_t(v.outFormat);
        case 12: return intptr_t(v.inFormat);
        case 13: return v.dither;
        case 14: return v.ditherMethod;
        // Points at the live settings, so a later write to key 15 shows through a pointer obtained
        // earlier.
        case 15: return reinterpret_cast<intptr_t>(&v.bmpOptions);
        case 16: return v.thumbWidth;
        case 17: return v.thumbHeight;
        case 20: return v.newContents;
        case 21: return v.rotateDegrees;
        case 22: return v.rotateReverse;
        // Going through int32_t keeps the sign: a colour of 0xFFFFFFFF comes back as -1 at either
        // pointer width.
        case 23: return intptr_t(int32_t(pixelToColor(v.fillColor)));
        case 24: return intptr_t(v.channelMask);
        case 25: return v.rectMode;
        case 26: return reinterpret_cast<intptr_t>(v.options2);
        case 27: return v.colorOrder;
        default: return 0;
    }
}

}  // namespace kimage
