/*
 * kbitmapgl.h - the Kestrel image library.
 *
 * Loads BMP, GIF and JPEG pictures from files, memory buffers and the program's
 * resources, converts between pixel formats, transforms and draws into images,
 * and saves BMP files. Callers load the library at run time and look the
 * functions of kbitmapgl_functions.h up by name; the KB_FN_* typedefs are the
 * pointer types they bind.
 *
 * Results: -1 (all bits set) for success and 0 for failure, or a handle that is
 * NULL on failure. A NULL image is accepted everywhere and makes the call fail.
 * Sizes and coordinates are 32-bit arguments of which the low 16 bits count.
 * Global settings ("values", kbSetValue/kbGetValue) steer row order,
 * alignment, dithering, colour byte order and drawing for all later calls.
 * Single-threaded: all calls belong to one thread.
 */
#ifndef KBITMAPGL_H
#define KBITMAPGL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KBITMAPGL_BUILD)
#define KB_API __attribute__((visibility("default")))
#else
#define KB_API
#endif

#define KB_TRUE (-1)
#define KB_FALSE 0

/* The image handle; created and freed only by the library. Pixels are 4 bytes
   each: red, green, blue and a fourth byte (alpha or the transparency mark of
   kbSetTransparentColor); row 0 is the bottom row of the picture. */
typedef struct TPixelMap {
    int32_t height;  /* rows */
    int32_t width;   /* pixels per row */
    int32_t size;    /* bytes of pixel memory, width * height * 4; 0 without pixels */
    uint8_t* pixels; /* the pixel memory */
    int32_t stride;  /* bytes per row, width * 4 */
} TPixelMap;

/* A pixel format: 1..28 for a predefined one, 0 for the operation's default
   (values 11 and 12), or a custom format made by kbCreateColorFormat or
   kbCreateGrayscaleFormat (any value above 0xFFFF). */
typedef uintptr_t KbFormat;

#define KB_FORMAT_DEFAULT 0
#define KB_FORMAT_RGB24 1  /* bytes red, green, blue */
#define KB_FORMAT_RGBA32 2 /* the library's own pixel layout */
#define KB_FORMAT_BGR24 3  /* bytes blue, green, red */
#define KB_FORMAT_RGB332 4
#define KB_FORMAT_RGB555 5 /* red in the low bits */
#define KB_FORMAT_BGR555 6 /* red in the high bits */
#define KB_FORMAT_RGB565 7
#define KB_FORMAT_BGR565 8
#define KB_FORMAT_GRAY8 9   /* 10, 11, 12: 4, 2 and 1 bit grey */
#define KB_FORMAT_ALPHA8 13 /* 14..16: 4, 2, 1 bit alpha */
#define KB_FORMAT_RED8 17   /* 18..20 */
#define KB_FORMAT_GREEN8 21 /* 22..24 */
#define KB_FORMAT_BLUE8 25  /* 26..28 */
#define KB_FORMAT_COUNT 28

/* File types. As an argument, KB_FILE_NONE asks for detection. */
#define KB_FILE_NONE 0
#define KB_FILE_BMP 1
#define KB_FILE_GIF 2
#define KB_FILE_JPEG 3

/* Resource types are names or small integer ids passed as pointers. */
#define KB_RESOURCE_RAWDATA ((const char*)(uintptr_t)10)

/* Value keys (kbSetValue, kbGetValue). */
#define KB_VALUE_VERSION 0        /* text "1.0.0", read only */
#define KB_VALUE_OPEN_FILTER 1    /* NUL-separated filter list, read only */
#define KB_VALUE_SAVE_FILTER 2    /* NUL-separated filter list, read only */
#define KB_VALUE_DETECT_BY_NAME 3 /* flag, default -1 */
#define KB_VALUE_OUT_ALIGN 4      /* 1, 2, 4 or 8; default 4 */
#define KB_VALUE_IN_ALIGN 5       /* 1, 2, 4 or 8; default 4 */
#define KB_VALUE_OUT_LSB_FIRST 6  /* sub-byte pixels: first in the low bits */
#define KB_VALUE_IN_LSB_FIRST 7
#define KB_VALUE_OUT_TOP_DOWN 8 /* written buffers start with the top row */
#define KB_VALUE_IN_TOP_DOWN 9
#define KB_VALUE_Y_FROM_TOP 10    /* y arguments count from the top row */
#define KB_VALUE_OUT_FORMAT 11    /* default 1 */
#define KB_VALUE_IN_FORMAT 12     /* default 1 */
#define KB_VALUE_DITHER 13        /* flag, default -1 */
#define KB_VALUE_DITHER_METHOD 14 /* 0..6, default 1 */
#define KB_VALUE_BMP_OPTIONS 15   /* address of a KbBmpOptions record */
#define KB_VALUE_THUMB_WIDTH 16   /* default 100 */
#define KB_VALUE_THUMB_HEIGHT 17  /* default 100 */
#define KB_VALUE_NEW_CONTENTS 20  /* 0 undefined, 1 bytes 0, 2 bytes 255, 3 as is */
#define KB_VALUE_ROTATE_DEGREES 21
#define KB_VALUE_ROTATE_REVERSE 22
#define KB_VALUE_FILL_COLOR 23   /* default 0xFFFFFFFF */
#define KB_VALUE_CHANNEL_MASK 24 /* 1 red, 2 green, 4 blue, 8 fourth byte; default 15 */
#define KB_VALUE_RECT_MODE 25    /* 0 outline, 1 outline + fill colour, 2 filled */
#define KB_VALUE_OPTIONS2 26     /* address of a 4-byte record */
#define KB_VALUE_COLOR_ORDER 27  /* 0 pixel value, 1 0x00RRGGBB, 2 rotate right 8, 3 reversed */

/* Error-diffusion methods (value 14, KbBmpOptions.method). */
#define KB_DITHER_NEAREST 0
#define KB_DITHER_FLOYD_STEINBERG 1
#define KB_DITHER_STUCKI 2
#define KB_DITHER_SIERRA 3
#define KB_DITHER_JARVIS 4
#define KB_DITHER_STEVENSON_ARCE 5
#define KB_DITHER_BURKES 6

/* BMP save options (6 bytes). */
typedef struct KbBmpOptions {
    uint8_t header;      /* 0 Windows (40-byte info header), 1 OS/2 (12-byte core header) */
    uint8_t depth;       /* 0 = 1 bit, 1 = 4, 2 = 8, 3 = 16, 4 = 24, 5 = 32 bits per pixel */
    uint8_t compression; /* 0 none, 1 bit fields, 2 RLE */
    uint8_t palette;     /* depths up to 8: 0 standard, 1 optimized, 2 greyscale */
    uint8_t dither;      /* 0 or 1 */
    uint8_t method;      /* 0..6 as value 14 */
} KbBmpOptions;

/* The functions (see kbitmapgl_functions.h for each one's meaning). */
#define KB_FUNCTION(result, name, ...) KB_API result name(__VA_ARGS__);
#include "kbitmapgl_functions.h"

/* Pointer types for binding by name: KB_FN_<name>. */
#define KB_FUNCTION(result, name, ...) typedef result (*KB_FN_##name)(__VA_ARGS__);
#include "kbitmapgl_functions.h"

#ifdef __cplusplus
}
#endif

#endif /* KBITMAPGL_H */
