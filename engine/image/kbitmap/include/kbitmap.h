/*
 * kbitmap.h - the small image library of the software graphics backend.
 *
 * A stateful library holding one current image: kbLoadBitmap decodes a picture
 * (BMP, GIF or JPEG) from a file or from the program's resources and makes it
 * current; kbGetBitmap and kbGetBitmapEx copy it out in one of two formats;
 * kbFreeBitmap releases it. Results: nonzero for success, 0 for failure.
 * Single-threaded.
 */
#ifndef KBITMAP_H
#define KBITMAP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KBITMAP_BUILD)
#define KBM_API __attribute__((visibility("default")))
#else
#define KBM_API
#endif

/* Sources of kbLoadBitmap. */
#define KBM_SOURCE_FILE 0
#define KBM_SOURCE_RAW_RESOURCE 2    /* a resource of the type named by resourceType */
#define KBM_SOURCE_BITMAP_RESOURCE 3 /* a bitmap resource (a BMP without its file header) */

/* Buffer formats. */
#define KBM_FORMAT_BGR24 2  /* rows top-down, bytes blue, green, red; rows padded to 4 bytes */
#define KBM_FORMAT_GREY8 19 /* rows top-down, one grey byte per pixel, width bytes per row */

/* Decodes `name` (a path for KBM_SOURCE_FILE, else a resource name of the
   program) and makes it the current image; writes its width and height.
   `reserved` is 0; `resourceType` is NULL for files. */
KBM_API int32_t kbLoadBitmap(const char* name, int32_t reserved, int32_t source, const char* resourceType,
                             uint16_t* width, uint16_t* height);
/* Copies the current image into `buffer` (kbComputeBufferSize bytes). */
KBM_API int32_t kbGetBitmap(void* buffer, int32_t format);
/* The same, stretched to width x height (0 keeps the image's own). */
KBM_API int32_t kbGetBitmapEx(void* buffer, int32_t format, int32_t width, int32_t height, int32_t reserved);
/* Releases the current image. */
KBM_API void kbFreeBitmap(void);
/* Bytes of a buffer of that size in the format; 0 for an unknown format. */
KBM_API int32_t kbComputeBufferSize(int32_t width, int32_t height, int32_t format);
/* Makes the current image from a buffer in one of the formats. */
KBM_API int32_t kbSetBitmap(const void* buffer, int32_t format, int32_t width, int32_t height);

typedef int32_t (*KBM_FN_kbLoadBitmap)(const char*, int32_t, int32_t, const char*, uint16_t*, uint16_t*);
typedef int32_t (*KBM_FN_kbGetBitmap)(void*, int32_t);
typedef int32_t (*KBM_FN_kbGetBitmapEx)(void*, int32_t, int32_t, int32_t, int32_t);
typedef void (*KBM_FN_kbFreeBitmap)(void);
typedef int32_t (*KBM_FN_kbComputeBufferSize)(int32_t, int32_t, int32_t);
typedef int32_t (*KBM_FN_kbSetBitmap)(const void*, int32_t, int32_t, int32_t);

#ifdef __cplusplus
}
#endif

#endif /* KBITMAP_H */
