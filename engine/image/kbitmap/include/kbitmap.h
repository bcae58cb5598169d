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

/* The functions (see kbitmap_functions.h for each one's meaning). */
#define KBM_FUNCTION(result, name, ...) KBM_API result name(__VA_ARGS__);
#include "kbitmap_functions.h"

/* Pointer types for binding by name: KBM_FN_<name>. */
#define KBM_FUNCTION(result, name, ...) typedef result (*KBM_FN_##name)(__VA_ARGS__);
#include "kbitmap_functions.h"

#ifdef __cplusplus
}
#endif

#endif /* KBITMAP_H */
