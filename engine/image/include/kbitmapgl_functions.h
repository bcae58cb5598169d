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

/* Drawing. Colours are converted by value 27 first, drawing writes only the
   channels of value 24, and y counts from the bottom row unless value 10 is
   set. Coordinates outside the image are clipped. */

/* Marks every pixel of color with 255 in its fourth byte and every other
   pixel with 0 (the mark the OpenGL backend's colour key tests). */
KB_FUNCTION(int32_t, kbSetTransparentColor, TPixelMap* image, uint32_t color)
/* The rectangle with corners (x1, y1) and (x2, y2), as value 25 says:
   outline, outline filled with value 23's colour, or filled with color. */
KB_FUNCTION(int32_t, kbDrawRect, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
/* Fills the ellipse inscribed in the rectangle with corners (x1, y1) and
   (x2, y2). */
KB_FUNCTION(int32_t, kbDrawEllipse, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
/* A line one pixel wide from (x1, y1) to (x2, y2). */
KB_FUNCTION(int32_t, kbDrawLine, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
/* Sets one pixel; 0 outside the image. */
KB_FUNCTION(int32_t, kbSetPixel, TPixelMap* image, int32_t x, int32_t y, uint32_t color)
/* The stored pixel value; 0 outside the image or for NULL. */
KB_FUNCTION(uint32_t, kbGetPixel, TPixelMap* image, int32_t x, int32_t y)
/* Copies source into destination with its lower-left pixel at (x, y). */
KB_FUNCTION(int32_t, kbDraw, TPixelMap* destination, TPixelMap* source, int32_t x, int32_t y)

/* Transforms. */
KB_FUNCTION(int32_t, kbEffect, TPixelMap* image, int32_t kind) /* 0 fill with value 23, 1 invert */
/* Turns every pixel into its grey level, in place. */
KB_FUNCTION(int32_t, kbGrayscale, TPixelMap* image)
KB_FUNCTION(int32_t, kbRotate, TPixelMap* image, float angle) /* radians, or degrees by value 21 */
KB_FUNCTION(int32_t, kbFlip, TPixelMap* image, int32_t mode)  /* 0 mirror, 1 upside down, 2 ccw, 3 cw, 4 half */
/* Resamples the image, filtered, to width x height (0 keeps that side). */
KB_FUNCTION(int32_t, kbResample, TPixelMap* image, int32_t width, int32_t height)

/* Files. kbSaveFile writes BMP for names ending in .bmp (other names: nothing,
   -1); both save functions give 0 when the file can't be written in full. */
/* Writes a BMP file when type is KB_FILE_BMP, with options (NULL: value 15);
   other types write nothing. */
KB_FUNCTION(int32_t, kbSaveFileEx, TPixelMap* image, const char* path, int32_t type, const KbBmpOptions* options)
KB_FUNCTION(int32_t, kbSaveFile, TPixelMap* image, const char* path)
/* Decodes the file into a new image (type KB_FILE_*, KB_FILE_NONE to
   detect it as kbDetectFileType does); NULL when it does not decode. The
   caller releases the image with kbRelease. */
KB_FUNCTION(TPixelMap*, kbLoadFile, const char* path, int32_t type)
/* The file's type by its name's extension (value 3 set) or by its first
   bytes; KB_FILE_NONE when unknown. */
KB_FUNCTION(int32_t, kbDetectFileType, const char* path)
/* The type of the bytes of a resource of module (a kplat module; NULL the
   program), by their contents; KB_FILE_NONE when not found or unknown. */
KB_FUNCTION(int32_t, kbDetectResourceType, void* module, const char* name, const char* resourceType)
/* As kbLoadFile from the bytes of a resource of module (type KB_FILE_NONE:
   detect from the bytes). */
KB_FUNCTION(TPixelMap*, kbLoadResource, void* module, const char* name, const char* resourceType, int32_t type)
/* A new image from a bitmap resource (a BMP without its file header) of
   module; NULL on any failure. */
KB_FUNCTION(TPixelMap*, kbLoadBitmapResource, void* module, const char* name)
/* As kbLoadFile from size bytes at data, which the caller keeps. */
KB_FUNCTION(TPixelMap*, kbLoadBuffer, const void* data, int32_t size, int32_t type)
/* The type of size bytes at data, by their contents; KB_FILE_NONE when
   unknown. */
KB_FUNCTION(int32_t, kbDetectBufferType, const void* data, int32_t size)

/* Buffers in a pixel format; the caller provides kbGetBufferSize bytes.
   Written buffers follow values 4, 6, 8, 13 and 14 (format 0: value 11). */

/* Writes the rectangle with corners (x1, y1) and (x2, y2) into buffer. */
KB_FUNCTION(int32_t, kbGetCrop, TPixelMap* image, void* buffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
            KbFormat format)
/* Makes the image the rectangle with corners (x1, y1) and (x2, y2). */
KB_FUNCTION(int32_t, kbCrop, TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
/* Writes the image stretched to width x height, nearest pixel, into buffer. */
KB_FUNCTION(int32_t, kbGetStretch, TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format)
/* Writes the image resampled, filtered, to width x height into buffer. */
KB_FUNCTION(int32_t, kbGetResample, TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format)
/* The image's own pixel memory (TPixelMap.pixels), valid until the image
   changes size or is released; NULL for NULL. */
KB_FUNCTION(void*, kbGetMemory, TPixelMap* image)
/* A new image of width x height pixels read from data in format (0: value
   12), rows as values 5, 7 and 9 say; NULL on failure. */
KB_FUNCTION(TPixelMap*, kbSet, const void* data, int32_t width, int32_t height, KbFormat format)
/* Writes the whole image into buffer. */
KB_FUNCTION(int32_t, kbGet, TPixelMap* image, void* buffer, KbFormat format)

/* Formats. */

/* Frees a custom format (or the cached descriptor of a predefined one, made
   again on next use); returns its argument. */
KB_FUNCTION(KbFormat, kbReleaseFormat, KbFormat format)
/* A custom grey format of bits per pixel with the given masks; the caller
   frees it with kbReleaseFormat. */
KB_FUNCTION(KbFormat, kbCreateGrayscaleFormat, int32_t bits, uint32_t grayMask, uint32_t alphaMask)
/* A custom colour format of bits per pixel with the given channel masks; the
   caller frees it with kbReleaseFormat. */
KB_FUNCTION(KbFormat, kbCreateColorFormat, int32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
            uint32_t alphaMask)

/* Images. */

/* The image's size scaled down, keeping its shape, to fit within values 16
   and 17 (a smaller image keeps its own); either pointer may be NULL. */
KB_FUNCTION(int32_t, kbGetThumbnailSize, TPixelMap* image, uint16_t* width, uint16_t* height)
/* Writes the image's width and height (either pointer may be NULL); returns
   the image, or NULL for NULL. */
KB_FUNCTION(TPixelMap*, kbGetSize, TPixelMap* image, uint16_t* width, uint16_t* height)
/* Bytes a written buffer of width x height in format needs (rows aligned by
   value 4). */
KB_FUNCTION(int32_t, kbGetBufferSize, int32_t width, int32_t height, KbFormat format)
/* A new copy of the image, or NULL for NULL. */
KB_FUNCTION(TPixelMap*, kbDuplicate, TPixelMap* image)
/* Frees the image; returns the (now freed) argument. */
KB_FUNCTION(TPixelMap*, kbRelease, TPixelMap* image)
/* A new image of width x height, its contents as value 20 says; NULL on
   failure. */
KB_FUNCTION(TPixelMap*, kbCreate, int32_t width, int32_t height)

/* Dialogs and values. */

/* kind 1: the BMP save options dialog over parent (may be NULL) for the
   KbBmpOptions record, -1 when it ends with OK. Other kinds: 0. */
KB_FUNCTION(int32_t, kbSelectOptions, void* parent, int32_t kind, void* record)
/* Sets value key (KB_VALUE_*); records are passed by address and copied.
   0 for a read-only or unknown key or a refused value. */
KB_FUNCTION(int32_t, kbSetValue, int32_t key, intptr_t value)
/* Value key; texts and records as addresses owned by the library. 0 for an
   unknown key. */
KB_FUNCTION(intptr_t, kbGetValue, int32_t key)

#undef KB_FUNCTION
