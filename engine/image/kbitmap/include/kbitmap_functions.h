/*
 * kbitmap_functions.h - every function of the kbitmap interface, each written
 * once: result, name and parameters.
 *
 * kbitmap.h expands this list into the prototypes and the KBM_FN_* pointer
 * types; the software graphics backend's binding and the tests expand it into
 * whatever needs one entry per function. Define
 * KBM_FUNCTION(result, name, parameters...) and include this file; it
 * undefines KBM_FUNCTION at its end. No include guard: the file is meant to be
 * included once per expansion.
 */
#ifndef KBITMAP_H
#error "include kbitmap.h before kbitmap_functions.h"
#endif

/* Decodes `name` (a path for KBM_SOURCE_FILE, else a resource name of the
   program) and makes it the current image; writes its width and height.
   `reserved` is 0; `resourceType` is NULL for files. */
KBM_FUNCTION(int32_t, kbLoadBitmap, const char* name, int32_t reserved, int32_t source, const char* resourceType,
             uint16_t* width, uint16_t* height)
/* Copies the current image into `buffer` (kbComputeBufferSize bytes). */
KBM_FUNCTION(int32_t, kbGetBitmap, void* buffer, int32_t format)
/* The same, stretched to width x height (0 keeps the image's own). */
KBM_FUNCTION(int32_t, kbGetBitmapEx, void* buffer, int32_t format, int32_t width, int32_t height, int32_t reserved)
/* Releases the current image. */
KBM_FUNCTION(void, kbFreeBitmap, void)
/* Bytes of a buffer of that size in the format; 0 for an unknown format. */
KBM_FUNCTION(int32_t, kbComputeBufferSize, int32_t width, int32_t height, int32_t format)
/* Makes the current image from a buffer in one of the formats. */
KBM_FUNCTION(int32_t, kbSetBitmap, const void* buffer, int32_t format, int32_t width, int32_t height)

#undef KBM_FUNCTION
