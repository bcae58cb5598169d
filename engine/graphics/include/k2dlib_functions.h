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
 * The order is the interface's numbering, which both backends keep (the
 * OpenGL backend's is the same without the software-only entry); the
 * bindings, name tables and tests expanded from the list follow it. New
 * functions go at the end, so that no function changes its number.
 */
#ifndef K2DLIB_H
#error "include k2dlib.h before k2dlib_functions.h"
#endif

#ifndef KL_SOFTWARE_FUNCTION
#define KL_SOFTWARE_FUNCTION(result, name, ...) KL_FUNCTION(result, name, __VA_ARGS__)
#endif

/* ---- library, display and frame loop ---- */

/* The interface version, KL_VERSION (512); callers accept a backend reporting
   at least that. info may be NULL; given, it is filled with the version record
   (KlVersionInfo). */
KL_FUNCTION(int32_t, klGetVersion, KlVersionInfo* info)
/* Takes over the screen at width x height pixels with a window of the
   library's own; use32Bit nonzero asks for 32 bits per pixel, 0 for 16 (the
   OpenGL backend always uses 800 x 600). callbacks is copied (NULL: no
   callbacks and the default options). 1 on success; 0 when already
   initialized or the display could not be set up (the reason is logged). */
KL_FUNCTION(int32_t, klInitFullscreenMode, uint16_t width, uint16_t height, int32_t use32Bit,
            const KlCallbacks* callbacks)
/* Opens a window of the library's own whose drawing area is width x height
   pixels at screen position (x, y); resizable nonzero lets the player resize
   it. callbacks as for klInitFullscreenMode. 1 on success, 0 on failure. */
KL_FUNCTION(int32_t, klInitWindowMode, int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizable,
            const KlCallbacks* callbacks)
/* Releases every bitmap, the display and the window the library created, and
   restores the default options; does nothing when not initialized. Software
   backend: 1 when something was released, else 0; callers ignore the result. */
KL_FUNCTION(int32_t, klRelease, void)
/* Runs the message loop: window messages go to the callbacks, and onFrame is
   called with the tick count in milliseconds whenever no message waits while
   the window is active. Returns the quit code (Escape with no onKey, the close
   box or onFrame returning 0 give 0), or -1 at once when the caller owns the
   window (klInitWindowModeEx). */
KL_FUNCTION(int32_t, klBeginMainLoop, void)
/* The colour 0x00RRGGBB made of the low 8 bits of red, green and blue. */
KL_FUNCTION(uint32_t, klColor, uint32_t red, uint32_t green, uint32_t blue)
/* Starts a frame: with clear nonzero fills the back buffer with color; with 0
   does nothing. The result is the backend's status; callers ignore it. */
KL_FUNCTION(int32_t, klPrepareBuffer, int32_t clear, uint32_t color)
/* Presents the back buffer (a flip in fullscreen, paced by the retrace when
   vsync is set; a copy into the window otherwise). The backend's status. */
KL_FUNCTION(int32_t, klShowBuffer, void)

/* ---- bitmaps ---- (handles owned by the library: released by
   klReleaseBitmap or, all at once, by klRelease; invalid after klRelease) */

/* An empty bitmap of width x height pixels (contents undefined); NULL when
   either is 0, when not initialized or on failure. videoMemory nonzero asks
   for display memory with a system-memory backup (software backend only).
   The software backend sets black as its colour key. */
KL_FUNCTION(KlBitmap*, klCreateBitmap, uint16_t width, uint16_t height, int32_t videoMemory)
/* An alpha map of width x height levels (0 to 31, contents undefined), sized
   like target when target is given. With target, the map replaces target's
   own and target is returned; without, a new alpha-only bitmap. NULL when the
   size is 0; the OpenGL backend always gives NULL. */
KL_FUNCTION(KlBitmap*, klCreateBitmapAlpha, uint16_t width, uint16_t height, KlBitmap* target)
/* Makes color (0x00RRGGBB) the bitmap's colour key: pixels of that colour are
   skipped by draws with useColorKey set. 1 on success, 0 for NULL or failure. */
KL_FUNCTION(int32_t, klSetBitmapColorKey, KlBitmap* bitmap, uint32_t color)
/* Loads a BMP, GIF or JPEG file into a new bitmap. A path starting with a
   backslash is relative to the Data folder of the project directory; any
   other path is used as it stands. A nonzero width or height stretches the
   picture to it (0 keeps the picture's own). colorKey as klSetBitmapColorKey.
   flags: 1 display memory with a backup (software backend), 4 dither in
   16-bit display formats (software backend); 2 is stored by the OpenGL
   backend without effect. NULL on failure (logged with the full path). */
KL_FUNCTION(KlBitmap*, klLoadBitmapFile, const char* path, uint16_t width, uint16_t height, uint32_t colorKey,
            uint32_t flags)
/* As klLoadBitmapFile from a resource of the game program: name is the
   resource's name; rawResource nonzero takes a raw-data resource of the given
   type, 0 a bitmap resource. NULL for a NULL name or type and on failure. */
KL_FUNCTION(KlBitmap*, klLoadBitmapRes, const char* name, int32_t rawResource, const char* type, uint16_t width,
            uint16_t height, uint32_t colorKey, uint32_t flags)
/* Loads an alpha map from a grey picture file (path as klLoadBitmapFile):
   grey 0..255 becomes level 0..31. With target, the map is sized like target
   (the picture stretched) and attached to it; without, width and height
   (0 keeps the picture's own) size a new alpha-only bitmap. Returns target
   or the new bitmap (OpenGL: always the new alpha bitmap, attached to target
   when given), NULL on failure. */
KL_FUNCTION(KlBitmap*, klLoadBitmapAlphaFile, const char* path, KlBitmap* target, uint16_t width, uint16_t height)
/* As klLoadBitmapAlphaFile from a resource of the game program (name,
   rawResource and type as klLoadBitmapRes). */
KL_FUNCTION(KlBitmap*, klLoadBitmapAlphaRes, const char* name, int32_t rawResource, const char* type, KlBitmap* target,
            uint16_t width, uint16_t height)
/* A copy of the bitmap's pixels to read or change: width x height x 4 bytes,
   rows top-down, bytes red, green, blue, alpha level (0..31 when the bitmap
   has an alpha map). The copy is the library's; it stays valid until
   klUnlockBitmap. NULL for NULL, on failure, and always in the OpenGL
   backend. */
KL_FUNCTION(uint8_t*, klLockBitmap, KlBitmap* bitmap)
/* Ends a klLockBitmap: writeBack nonzero writes the copy back into the bitmap
   (and its alpha map); then the copy is freed. Nothing without a lock. */
KL_FUNCTION(void, klUnlockBitmap, KlBitmap* bitmap, int32_t writeBack)
/* Releases one bitmap; NULL, or a handle the library does not hold, does
   nothing. */
KL_FUNCTION(void, klReleaseBitmap, KlBitmap* bitmap)

/* ---- drawing ---- (dest NULL: the back buffer; width or height
   KL_SIZE_FULL: the whole source; results are statuses callers ignore) */

/* Copies the rectangle (srcX, srcY, width, height) of source to (x, y) with
   the per-pixel levels of alphaMap's alpha map (NULL: the source's own),
   which must be exactly the source's size; no colour key. */
KL_FUNCTION(int32_t, klDrawBitmapAlpha, int32_t x, int32_t y, KlBitmap* source, KlBitmap* alphaMap, int32_t srcX,
            int32_t srcY, int32_t width, int32_t height, KlBitmap* dest)
/* Copies the rectangle (srcX, srcY, width, height) of source to (x, y),
   clipped to the destination. alpha: KL_ALPHA_NONE draws nothing, 1..30 a
   constant level/31, KL_ALPHA_OPAQUE a plain copy, or one of the KL_BLEND_*
   modes; 32..255 are invalid, above 259 draws nothing. useColorKey nonzero
   skips the source's colour-key pixels. */
KL_FUNCTION(int32_t, klDrawBitmap, int32_t x, int32_t y, KlBitmap* source, int32_t srcX, int32_t srcY, int32_t width,
            int32_t height, int32_t alpha, int32_t useColorKey, KlBitmap* dest)
/* Sets the pixel (x, y) to color. */
KL_FUNCTION(void, klDrawPoint, int32_t x, int32_t y, uint32_t color, KlBitmap* dest)
/* A line one pixel wide from (x1, y1) to (x2, y2), the end point excluded. */
KL_FUNCTION(void, klDrawLine, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, KlBitmap* dest)
/* Fills the rectangle from (left, top) to (right, bottom), right and bottom
   excluded; no outline. */
KL_FUNCTION(void, klDrawRect, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest)
/* Fills the ellipse inscribed in the rectangle (left, top, right, bottom). */
KL_FUNCTION(void, klDrawEllipse, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color,
            KlBitmap* dest)
/* Writes text in the system font and color on a transparent background, its
   top-left corner at (x, y); NULL text draws nothing. */
KL_FUNCTION(void, klDrawTextGDI, int32_t x, int32_t y, const char* text, uint32_t color, KlBitmap* dest)

/* ---- display state, log and project ---- */

/* Fills mode (may be NULL) with the window, the mode, the depth and the
   drawing area's size. 1 when initialized, else 0. */
KL_FUNCTION(int32_t, klGetDisplayMode, KlDisplayMode* mode)
/* Copies the project directory (the game's folder, without a trailing
   separator) with its NUL into buffer of size bytes. 1 on success; 0, with
   buffer unchanged, when buffer is NULL or size is not above its length. */
KL_FUNCTION(int32_t, klGetProjectDir, char* buffer, uint32_t size)
/* Appends text as one line to the library's log file (NULL: nothing); the
   line is on disk when the call returns. A log that cannot be written is
   skipped silently. */
KL_FUNCTION(void, klWriteLog, const char* text)
/* Sets the window's title to text. Nonzero on success. */
KL_FUNCTION(int32_t, klSetWindowCaption, const char* text)
/* Re-reads the window's drawing area after a move or resize (a side of 0 or
   less counts as 10) and rebuilds what depends on it; the window procedure
   calls it itself. 1 on success, 0 without a window or back buffer. */
KL_FUNCTION(int32_t, klUpdateWindow, void)
/* Sets the display's gamma ramp: each level is an offset of each channel in
   percent of full brightness (0 the identity, 100 or more all white, -100 or
   less all black). The backend's status; 0 when the display has no ramp. */
KL_FUNCTION(int32_t, klSetGamma, int32_t red, int32_t green, int32_t blue)
/* Draws into window, which the caller created and keeps: its client area
   becomes the drawing area. reserved is ignored; software nonzero avoids
   display hardware. The callbacks are never called and klBeginMainLoop
   returns -1 in this mode. 1 on success; 0 for NULL or when initialized. */
KL_FUNCTION(int32_t, klInitWindowModeEx, KlWindow window, int32_t reserved, int32_t software)
/* 1 between a successful init call and klRelease, else 0. */
KL_FUNCTION(int32_t, klGetState, void)

/* ---- bitmap-font text, backup ---- */

/* One line of text with the bitmap font (31 x 5 glyph cells: codes 32..122
   then 192..255; any other code is a space), its first cell's top-left corner
   at (x, y); each cell is drawn with klDrawBitmap(alpha, useColorKey). No line
   breaks; NULL or empty text or a NULL font draws nothing. */
KL_FUNCTION(void, klDrawText, int32_t x, int32_t y, const char* text, KlBitmap* font, int32_t alpha,
            int32_t useColorKey, KlBitmap* dest)
/* Lays text out in box (cell columns x rows at pixel (x, y); NULL: the whole
   destination), starting on line firstLine of the box. Line feeds break
   lines; a line longer than the box is cut, or with wordWrap nonzero broken
   at its last space. Drawn line by line with klDrawText. */
KL_FUNCTION(void, klDrawTextEx, const KlTextBox* box, int32_t firstLine, const char* text, KlBitmap* font,
            int32_t wordWrap, int32_t alpha, int32_t useColorKey, KlBitmap* dest)
/* Copies a display-memory bitmap into its system-memory backup, so that what
   was drawn into it survives a lost display. 1, or 0 for NULL; the OpenGL
   backend returns 1 and does nothing. */
KL_FUNCTION(int32_t, klBackupBitmap, KlBitmap* bitmap)

/* ---- software backend only ---- */

/* The software backend's display objects, owned by the library:
   KL_PARAM_DEVICE, KL_PARAM_PRIMARY, KL_PARAM_BACKBUFFER or
   KL_PARAM_BACKBUFFER2 (both the back buffer, a kplat surface); NULL for any
   other value or when not initialized. */
KL_SOFTWARE_FUNCTION(void*, klDX7GetParam, uint32_t which)

#undef KL_FUNCTION
#undef KL_SOFTWARE_FUNCTION
