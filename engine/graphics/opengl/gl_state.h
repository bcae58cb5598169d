// gl_state.h - the OpenGL backend's one process-wide state and its bitmap
// record. Everything runs on the window's thread; nothing is locked.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "bitmap_list.h"
#include "display_model.h"
#include "k2dlib.h"
#include "kbitmapgl_binding.h"
#include "kplat/gl_context.h"
#include "kplat/window.h"
#include "log_file.h"
#include "texture_layout.h"

// The record behind a KlBitmap handle; callers read width and height only.
struct GLBitmap : KlBitmap {
    TPixelMap* image = nullptr;  // the pixels, kept by the image library
    uint32_t flags = 0;          // the loaders' flags bit 1, stored and unused
    GLuint texture = 0;
    bool allocated = false;           // the texture name exists
    TextureLayout layout{};           // sizes, scaled flags, coordinate factors
    bool alphaOnly = false;           // the texture holds only alpha
    GLBitmap* alphaBitmap = nullptr;  // attached alpha bitmap (in the store too)
    GLBitmap* prev = nullptr;
    GLBitmap* next = nullptr;
};

inline GLBitmap* asRecord(KlBitmap* b) { return static_cast<GLBitmap*>(b); }

// The display data model (reset by klRelease) comes from DisplayModel.
struct GLState : DisplayModel {
    // Set when the library is loaded.
    bool imageLibraryBound = false;
    KbitmapglApi kb;
    std::string projectDir;
    std::string engineDir;
    LogFile log;

    // Display objects.
    kplat::GlContext* context = nullptr;
    kplat::GlFormatInfo format{};
    GLuint fontBase = 0;  // 256 display lists, one per byte value
    int fontHeight = 0;
    int maxTextureSize = 0;
    uint32_t lastClearColor = 0;

    BitmapList<GLBitmap> bitmaps;
};

GLState& gls();

// Rebuilds a bitmap's texture from its image (create, load, resample, colour
// key); without an image the texture is deleted and the result is 0.
int32_t buildTexture(GLBitmap* bitmap);
void deleteTexture(GLBitmap* bitmap);

// Frees one record: image, texture, and the record itself (already unlinked).
void freeBitmapRecord(GLBitmap* bitmap);
// Frees every bitmap of the store (klRelease).
void releaseAllBitmaps();

// The 256 system-font display lists.
bool buildFontLists();
void deleteFontLists();
// Text in the system font with its line's top-left corner at (x, y) of the
// current target (the frame, or the scratch corner).
void callFontLists(int x, int y, const char* text, uint32_t color);

// System-font text composed into a bitmap's texture at (x, y) of the bitmap.
void drawTextIntoBitmap(GLBitmap* dest, int x, int y, const char* text, uint32_t color);

// The scratch corner: the viewport as the logical frame, one pixel a pixel.
void useLogicalViewport();
// The viewport of the frame: one pixel a frame pixel (kplat scales a
// fullscreen frame into the letterbox when it is presented).
void useFrameViewport();
