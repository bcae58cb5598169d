/*
 * kbitmapgl_functions.h - every function of the kbitmapgl interface, each
 * written once: result, name and parameters.
 *
 * kbitmapgl.h expands this list into the prototypes and the KB_FN_* pointer
 * types; the OpenGL graphics backend's binding and the tests expand it into
 * whatever needs one entry per function. Define
 * KB_FUNCTION(result, name, parameters...) and include this file; it undefines
 * KB_FUNCTION at its end. No include guard: the file is meant to be included
 * once per expansion.
 */
#ifndef KBITMAPGL_H
#error "include kbitmapgl.h before kbitmapgl_functions.h"
#endif

/* Drawing; colours are converted by value 27 first. */
KB_FUNCTION(int32_t, kbSetTransparentColor, TPixelMap* image, uint32_t color)
KB_FUNCTION(int32_t, kbDrawRect, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
KB_FUNCTION(int32_t, kbDrawEllipse, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
KB_FUNCTION(int32_t, kbDrawLine, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
KB_FUNCTION(int32_t, kbSetPixel, TPixelMap* image, int32_t x, int32_t y, uint32_t color)
/* The stored pixel value; 0 outside the image or for NULL. */
KB_FUNCTION(uint32_t, kbGetPixel, TPixelMap* image, int32_t x, int32_t y)
/* Copies source into destination with its lower-left pixel at (x, y). */
KB_FUNCTION(int32_t, kbDraw, TPixelMap* destination, TPixelMap* source, int32_t x, int32_t y)

/* Transforms. */
KB_FUNCTION(int32_t, kbEffect, TPixelMap* image, int32_t kind) /* 0 fill with value 23, 1 invert */
KB_FUNCTION(int32_t, kbGrayscale, TPixelMap* image)
KB_FUNCTION(int32_t, kbRotate, TPixelMap* image, float angle) /* radians, or degrees by value 21 */
KB_FUNCTION(int32_t, kbFlip, TPixelMap* image, int32_t mode)  /* 0 mirror, 1 upside down, 2 ccw, 3 cw, 4 half */
KB_FUNCTION(int32_t, kbResample, TPixelMap* image, int32_t width, int32_t height)

/* Files. kbSaveFile writes BMP for names ending in .bmp (other names: nothing,
   -1); both save functions give 0 when the file can't be written in full. */
KB_FUNCTION(int32_t, kbSaveFileEx, TPixelMap* image, const char* path, int32_t type, const KbBmpOptions* options)
KB_FUNCTION(int32_t, kbSaveFile, TPixelMap* image, const char* path)
KB_FUNCTION(TPixelMap*, kbLoadFile, const char* path, int32_t type)
KB_FUNCTION(int32_t, kbDetectFileType, const char* path)
KB_FUNCTION(int32_t, kbDetectResourceType, void* module, const char* name, const char* resourceType)
KB_FUNCTION(TPixelMap*, kbLoadResource, void* module, const char* name, const char* resourceType, int32_t type)
KB_FUNCTION(TPixelMap*, kbLoadBitmapResource, void* module, const char* name)
KB_FUNCTION(TPixelMap*, kbLoadBuffer, const void* data, int32_t size, int32_t type)
KB_FUNCTION(int32_t, kbDetectBufferType, const void* data, int32_t size)

/* Buffers in a pixel format; the caller provides kbGetBufferSize bytes. */
KB_FUNCTION(int32_t, kbGetCrop, TPixelMap* image, void* buffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
            KbFormat format)
KB_FUNCTION(int32_t, kbCrop, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
KB_FUNCTION(int32_t, kbGetStretch, TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format)
KB_FUNCTION(int32_t, kbGetResample, TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format)
KB_FUNCTION(void*, kbGetMemory, TPixelMap* image)
KB_FUNCTION(TPixelMap*, kbSet, const void* data, int32_t width, int32_t height, KbFormat format)
KB_FUNCTION(int32_t, kbGet, TPixelMap* image, void* buffer, KbFormat format)

/* Formats. */
KB_FUNCTION(KbFormat, kbReleaseFormat, KbFormat format)
KB_FUNCTION(KbFormat, kbCreateGrayscaleFormat, int32_t bits, uint32_t grayMask, uint32_t alphaMask)
KB_FUNCTION(KbFormat, kbCreateColorFormat, int32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
            uint32_t alphaMask)

/* Images. */
KB_FUNCTION(int32_t, kbGetThumbnailSize, TPixelMap* image, uint16_t* width, uint16_t* height)
KB_FUNCTION(TPixelMap*, kbGetSize, TPixelMap* image, uint16_t* width, uint16_t* height)
KB_FUNCTION(int32_t, kbGetBufferSize, int32_t width, int32_t height, KbFormat format)
KB_FUNCTION(TPixelMap*, kbDuplicate, TPixelMap* image)
KB_FUNCTION(TPixelMap*, kbRelease, TPixelMap* image) /* returns the (now freed) argument */
KB_FUNCTION(TPixelMap*, kbCreate, int32_t width, int32_t height)

/* Dialogs and values. */
KB_FUNCTION(int32_t, kbSelectOptions, void* parent, int32_t kind, void* record)
KB_FUNCTION(int32_t, kbSetValue, int32_t key, intptr_t value)
KB_FUNCTION(intptr_t, kbGetValue, int32_t key)

#undef KB_FUNCTION
