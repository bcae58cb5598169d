/*
 * kbitmapgl.h - the Kestrel image library.
 *
 * Loads BMP, GIF and JPEG pictures from files, memory buffers and the program's
 * resources, converts between pixel formats, transforms and draws into images,
 * and saves BMP files. Callers load the library at run time and look the 40
 * functions up by name; the KB_FN_* typedefs are the pointer types they bind.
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

/* Drawing; colours are converted by value 27 first. */
KB_API int32_t kbSetTransparentColor(TPixelMap* image, uint32_t color);
KB_API int32_t kbDrawRect(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
KB_API int32_t kbDrawEllipse(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
KB_API int32_t kbDrawLine(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
KB_API int32_t kbSetPixel(TPixelMap* image, int32_t x, int32_t y, uint32_t color);
/* The stored pixel value; 0 outside the image or for NULL. */
KB_API uint32_t kbGetPixel(TPixelMap* image, int32_t x, int32_t y);
/* Copies source into destination with its lower-left pixel at (x, y). */
KB_API int32_t kbDraw(TPixelMap* destination, TPixelMap* source, int32_t x, int32_t y);

/* Transforms. */
KB_API int32_t kbEffect(TPixelMap* image, int32_t kind); /* 0 fill with value 23, 1 invert */
KB_API int32_t kbGrayscale(TPixelMap* image);
KB_API int32_t kbRotate(TPixelMap* image, float angle); /* radians, or degrees by value 21 */
KB_API int32_t kbFlip(TPixelMap* image, int32_t mode);  /* 0 mirror, 1 upside down, 2 ccw, 3 cw, 4 half */
KB_API int32_t kbResample(TPixelMap* image, int32_t width, int32_t height);

/* Files. kbSaveFile writes BMP for names ending in .bmp (other names: nothing,
   -1); both save functions give 0 when the file can't be written in full. */
KB_API int32_t kbSaveFileEx(TPixelMap* image, const char* path, int32_t type, const KbBmpOptions* options);
KB_API int32_t kbSaveFile(TPixelMap* image, const char* path);
KB_API TPixelMap* kbLoadFile(const char* path, int32_t type);
KB_API int32_t kbDetectFileType(const char* path);
KB_API int32_t kbDetectResourceType(void* module, const char* name, const char* resourceType);
KB_API TPixelMap* kbLoadResource(void* module, const char* name, const char* resourceType, int32_t type);
KB_API TPixelMap* kbLoadBitmapResource(void* module, const char* name);
KB_API TPixelMap* kbLoadBuffer(const void* data, int32_t size, int32_t type);
KB_API int32_t kbDetectBufferType(const void* data, int32_t size);

/* Buffers in a pixel format; the caller provides kbGetBufferSize bytes. */
KB_API int32_t kbGetCrop(TPixelMap* image, void* buffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         KbFormat format);
KB_API int32_t kbCrop(TPixelMap* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
KB_API int32_t kbGetStretch(TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format);
KB_API int32_t kbGetResample(TPixelMap* image, void* buffer, int32_t width, int32_t height, KbFormat format);
KB_API void* kbGetMemory(TPixelMap* image);
KB_API TPixelMap* kbSet(const void* data, int32_t width, int32_t height, KbFormat format);
KB_API int32_t kbGet(TPixelMap* image, void* buffer, KbFormat format);

/* Formats. */
KB_API KbFormat kbReleaseFormat(KbFormat format);
KB_API KbFormat kbCreateGrayscaleFormat(int32_t bits, uint32_t grayMask, uint32_t alphaMask);
KB_API KbFormat kbCreateColorFormat(int32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                    uint32_t alphaMask);

/* Images. */
KB_API int32_t kbGetThumbnailSize(TPixelMap* image, uint16_t* width, uint16_t* height);
KB_API TPixelMap* kbGetSize(TPixelMap* image, uint16_t* width, uint16_t* height);
KB_API int32_t kbGetBufferSize(int32_t width, int32_t height, KbFormat format);
KB_API TPixelMap* kbDuplicate(TPixelMap* image);
KB_API TPixelMap* kbRelease(TPixelMap* image); /* returns the (now freed) argument */
KB_API TPixelMap* kbCreate(int32_t width, int32_t height);

/* Dialogs and values. */
KB_API int32_t kbSelectOptions(void* parent, int32_t kind, void* record);
KB_API int32_t kbSetValue(int32_t key, intptr_t value);
KB_API intptr_t kbGetValue(int32_t key);

typedef int32_t (*KB_FN_kbSetTransparentColor)(TPixelMap*, uint32_t);
typedef int32_t (*KB_FN_kbDrawRect)(TPixelMap*, int32_t, int32_t, int32_t, int32_t, uint32_t);
typedef int32_t (*KB_FN_kbDrawEllipse)(TPixelMap*, int32_t, int32_t, int32_t, int32_t, uint32_t);
typedef int32_t (*KB_FN_kbDrawLine)(TPixelMap*, int32_t, int32_t, int32_t, int32_t, uint32_t);
typedef int32_t (*KB_FN_kbSetPixel)(TPixelMap*, int32_t, int32_t, uint32_t);
typedef uint32_t (*KB_FN_kbGetPixel)(TPixelMap*, int32_t, int32_t);
typedef int32_t (*KB_FN_kbDraw)(TPixelMap*, TPixelMap*, int32_t, int32_t);
typedef int32_t (*KB_FN_kbEffect)(TPixelMap*, int32_t);
typedef int32_t (*KB_FN_kbGrayscale)(TPixelMap*);
typedef int32_t (*KB_FN_kbRotate)(TPixelMap*, float);
typedef int32_t (*KB_FN_kbFlip)(TPixelMap*, int32_t);
typedef int32_t (*KB_FN_kbResample)(TPixelMap*, int32_t, int32_t);
typedef int32_t (*KB_FN_kbSaveFileEx)(TPixelMap*, const char*, int32_t, const KbBmpOptions*);
typedef int32_t (*KB_FN_kbSaveFile)(TPixelMap*, const char*);
typedef TPixelMap* (*KB_FN_kbLoadFile)(const char*, int32_t);
typedef int32_t (*KB_FN_kbDetectFileType)(const char*);
typedef int32_t (*KB_FN_kbDetectResourceType)(void*, const char*, const char*);
typedef TPixelMap* (*KB_FN_kbLoadResource)(void*, const char*, const char*, int32_t);
typedef TPixelMap* (*KB_FN_kbLoadBitmapResource)(void*, const char*);
typedef TPixelMap* (*KB_FN_kbLoadBuffer)(const void*, int32_t, int32_t);
typedef int32_t (*KB_FN_kbDetectBufferType)(const void*, int32_t);
typedef int32_t (*KB_FN_kbGetCrop)(TPixelMap*, void*, int32_t, int32_t, int32_t, int32_t, KbFormat);
typedef int32_t (*KB_FN_kbCrop)(TPixelMap*, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*KB_FN_kbGetStretch)(TPixelMap*, void*, int32_t, int32_t, KbFormat);
typedef int32_t (*KB_FN_kbGetResample)(TPixelMap*, void*, int32_t, int32_t, KbFormat);
typedef void* (*KB_FN_kbGetMemory)(TPixelMap*);
typedef TPixelMap* (*KB_FN_kbSet)(const void*, int32_t, int32_t, KbFormat);
typedef int32_t (*KB_FN_kbGet)(TPixelMap*, void*, KbFormat);
typedef KbFormat (*KB_FN_kbReleaseFormat)(KbFormat);
typedef KbFormat (*KB_FN_kbCreateGrayscaleFormat)(int32_t, uint32_t, uint32_t);
typedef KbFormat (*KB_FN_kbCreateColorFormat)(int32_t, uint32_t, uint32_t, uint32_t, uint32_t);
typedef int32_t (*KB_FN_kbGetThumbnailSize)(TPixelMap*, uint16_t*, uint16_t*);
typedef TPixelMap* (*KB_FN_kbGetSize)(TPixelMap*, uint16_t*, uint16_t*);
typedef int32_t (*KB_FN_kbGetBufferSize)(int32_t, int32_t, KbFormat);
typedef TPixelMap* (*KB_FN_kbDuplicate)(TPixelMap*);
typedef TPixelMap* (*KB_FN_kbRelease)(TPixelMap*);
typedef TPixelMap* (*KB_FN_kbCreate)(int32_t, int32_t);
typedef int32_t (*KB_FN_kbSelectOptions)(void*, int32_t, void*);
typedef int32_t (*KB_FN_kbSetValue)(int32_t, intptr_t);
typedef intptr_t (*KB_FN_kbGetValue)(int32_t);

#ifdef __cplusplus
}
#endif

#endif /* KBITMAPGL_H */
