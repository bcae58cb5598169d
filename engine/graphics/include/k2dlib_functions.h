/*
 * k2dlib_functions.h - every function of the k2dlib interface, each written
 * once: result, name and parameters.
 *
 * k2dlib.h expands this list into the prototypes and the KL_FN_* pointer
 * types; bindings, test doubles and tests expand it into whatever needs one
 * entry per function. Define
 *   KL_FUNCTION(result, name, parameters...)
 *   KL_SOFTWARE_FUNCTION(result, name, parameters...)  (optional)
 * and include this file; it undefines both at its end. KL_SOFTWARE_FUNCTION
 * marks what only the software backend k2dlib exports (the OpenGL backend
 * k2dlibgl exports all the others); left undefined it expands as KL_FUNCTION.
 * No include guard: the file is meant to be included once per expansion.
 *
 * The order is the interface's numbering, function 1 to 37, which both
 * backends keep (k2dlibgl's list ends at 36). New functions go at the end, so
 * that no function changes its number and the software-only one stays last.
 */
#ifndef K2DLIB_H
#error "include k2dlib.h before k2dlib_functions.h"
#endif

#ifndef KL_SOFTWARE_FUNCTION
#define KL_SOFTWARE_FUNCTION(result, name, ...) KL_FUNCTION(result, name, __VA_ARGS__)
#endif

KL_FUNCTION(int32_t, klGetVersion, KlVersionInfo* info)
KL_FUNCTION(int32_t, klInitFullscreenMode, uint16_t width, uint16_t height, int32_t use32Bit,
            const KlCallbacks* callbacks)
KL_FUNCTION(int32_t, klInitWindowMode, int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizable,
            const KlCallbacks* callbacks)
KL_FUNCTION(int32_t, klRelease, void)
KL_FUNCTION(int32_t, klBeginMainLoop, void)
KL_FUNCTION(uint32_t, klColor, uint32_t red, uint32_t green, uint32_t blue)
KL_FUNCTION(int32_t, klPrepareBuffer, int32_t clear, uint32_t color)
KL_FUNCTION(int32_t, klShowBuffer, void)
KL_FUNCTION(KlBitmap*, klCreateBitmap, uint16_t width, uint16_t height, int32_t videoMemory)
KL_FUNCTION(KlBitmap*, klCreateBitmapAlpha, uint16_t width, uint16_t height, KlBitmap* target)
KL_FUNCTION(int32_t, klSetBitmapColorKey, KlBitmap* bitmap, uint32_t color)
KL_FUNCTION(KlBitmap*, klLoadBitmapFile, const char* path, uint16_t width, uint16_t height, uint32_t colorKey,
            uint32_t flags)
KL_FUNCTION(KlBitmap*, klLoadBitmapRes, const char* name, int32_t rawResource, const char* type, uint16_t width,
            uint16_t height, uint32_t colorKey, uint32_t flags)
KL_FUNCTION(KlBitmap*, klLoadBitmapAlphaFile, const char* path, KlBitmap* target, uint16_t width, uint16_t height)
KL_FUNCTION(KlBitmap*, klLoadBitmapAlphaRes, const char* name, int32_t rawResource, const char* type, KlBitmap* target,
            uint16_t width, uint16_t height)
KL_FUNCTION(uint8_t*, klLockBitmap, KlBitmap* bitmap)
KL_FUNCTION(void, klUnlockBitmap, KlBitmap* bitmap, int32_t writeBack)
KL_FUNCTION(void, klReleaseBitmap, KlBitmap* bitmap)
KL_FUNCTION(int32_t, klDrawBitmapAlpha, int32_t x, int32_t y, KlBitmap* source, KlBitmap* alphaMap, int32_t srcX,
            int32_t srcY, int32_t width, int32_t height, KlBitmap* dest)
KL_FUNCTION(int32_t, klDrawBitmap, int32_t x, int32_t y, KlBitmap* source, int32_t srcX, int32_t srcY, int32_t width,
            int32_t height, int32_t alpha, int32_t useColorKey, KlBitmap* dest)
KL_FUNCTION(void, klDrawPoint, int32_t x, int32_t y, uint32_t color, KlBitmap* dest)
KL_FUNCTION(void, klDrawLine, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, KlBitmap* dest)
KL_FUNCTION(void, klDrawRect, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest)
KL_FUNCTION(void, klDrawEllipse, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color,
            KlBitmap* dest)
KL_FUNCTION(void, klDrawTextGDI, int32_t x, int32_t y, const char* text, uint32_t color, KlBitmap* dest)
KL_FUNCTION(int32_t, klGetDisplayMode, KlDisplayMode* mode)
KL_FUNCTION(int32_t, klGetProjectDir, char* buffer, uint32_t size)
KL_FUNCTION(void, klWriteLog, const char* text)
KL_FUNCTION(int32_t, klSetWindowCaption, const char* text)
KL_FUNCTION(int32_t, klUpdateWindow, void)
KL_FUNCTION(int32_t, klSetGamma, int32_t red, int32_t green, int32_t blue)
KL_FUNCTION(int32_t, klInitWindowModeEx, KlWindow window, int32_t reserved, int32_t software)
KL_FUNCTION(int32_t, klGetState, void)
KL_FUNCTION(void, klDrawText, int32_t x, int32_t y, const char* text, KlBitmap* font, int32_t alpha,
            int32_t useColorKey, KlBitmap* dest)
KL_FUNCTION(void, klDrawTextEx, const KlTextBox* box, int32_t firstLine, const char* text, KlBitmap* font,
            int32_t wordWrap, int32_t alpha, int32_t useColorKey, KlBitmap* dest)
KL_FUNCTION(int32_t, klBackupBitmap, KlBitmap* bitmap)
KL_SOFTWARE_FUNCTION(void*, klDX7GetParam, uint32_t which)

#undef KL_FUNCTION
#undef KL_SOFTWARE_FUNCTION
