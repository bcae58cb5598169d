/*
 * k2dlib.h - the Kestrel 2D graphics interface.
 *
 * One flat C interface exported by name by both graphics backends: k2dlib (the
 * software "DirectDraw-like" backend, 37 functions) and k2dlibgl (OpenGL 1.1,
 * the first 36). Callers load a backend at run time and look every function up
 * by name; the KL_FN_* typedefs below are the pointer types they bind.
 *
 * Results: 1 success / 0 failure, or a handle that is NULL on failure. A NULL
 * handle or text is accepted everywhere and makes the call do nothing.
 * Colours are 0x00RRGGBB. Coordinates are pixels from the top-left corner.
 * A NULL destination bitmap means the back buffer (the frame being built).
 * All calls belong to the thread that runs the message loop.
 */
#ifndef K2DLIB_H
#define K2DLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(K2DLIB_BUILD)
#define KL_API __attribute__((visibility("default")))
#else
#define KL_API
#endif

/* Width or height argument meaning "the whole source bitmap". */
#define KL_SIZE_FULL 33333

/* The alpha argument of klDrawBitmap, klDrawText and klDrawTextEx. */
#define KL_ALPHA_NONE 0         /* nothing is drawn */
#define KL_ALPHA_OPAQUE 31      /* 1..30: constant alpha level/31; 31: plain copy */
#define KL_BLEND_ALPHAMAP 256   /* per-pixel alpha from the source's alpha map */
#define KL_BLEND_ADD 257        /* additive */
#define KL_BLEND_MULTIPLY 258   /* multiply */
#define KL_BLEND_MULTIPLY2X 259 /* doubled multiply */

/* klGetVersion's result; callers accept a backend reporting at least this. */
#define KL_VERSION 512

/* klDX7GetParam selectors (software backend only). */
#define KL_PARAM_DEVICE 0
#define KL_PARAM_PRIMARY 1
#define KL_PARAM_BACKBUFFER 2
#define KL_PARAM_BACKBUFFER2 3

/* The bitmap handle. Owned by the library; callers read width and height only. */
typedef struct KlBitmap {
    uint16_t width;
    uint16_t height;
    /* backend-specific data follows; opaque to callers */
} KlBitmap;

/* A platform window handle (a kplat window). */
typedef void* KlWindow;

typedef int32_t (*KlFrameCallback)(uint32_t tickCount);
typedef int32_t (*KlMouseCallback)(uint32_t message, uint32_t wParam, int32_t x, int32_t y);
typedef int32_t (*KlKeyCallback)(uint32_t message, uint32_t wParam);
typedef int32_t (*KlMessageCallback)(KlWindow window, uint32_t message, uint32_t wParam, uint32_t lParam);

/* Callbacks and options of the display-mode calls, in this field order. */
typedef struct KlCallbacks {
    KlFrameCallback onFrame;     /* result 0 ends the main loop; NULL: built-in, returns 1 */
    KlMouseCallback onMouse;     /* nonzero result: handled */
    KlKeyCallback onKey;         /* nonzero result: handled */
    KlMessageCallback onMessage; /* every window message; nonzero result: handled */
    int32_t showCursor;          /* nonzero keeps the system cursor over the window */
    int32_t vsync;               /* nonzero: flips wait for the vertical retrace */
    int32_t software;            /* nonzero: avoid display hardware */
} KlCallbacks;

typedef struct KlDisplayMode {
    KlWindow window;
    int32_t fullscreen;    /* 1 fullscreen, 0 window */
    uint16_t bitsPerPixel; /* back buffer depth (software) or colour bits (OpenGL) */
    uint16_t width;        /* drawing area */
    uint16_t height;
} KlDisplayMode;

/* Version record: fixed byte layout. */
typedef struct KlVersionInfo {
    uint32_t version; /* offset 0: 512 */
    char tag[4];      /* offset 4: "K2DL" */
    uint32_t word;    /* offset 8: 0x07000700 */
    char name[64];    /* offset 12: "Kestrel2D Library" */
    char detail[180]; /* offset 76: a second NUL-terminated line */
} KlVersionInfo;

/* Text box of klDrawTextEx: first character's pixel position, size in cells. */
typedef struct KlTextBox {
    int32_t x;
    int32_t y;
    int32_t columns;
    int32_t rows;
} KlTextBox;

/* ---- the interface, in export-ordinal order ---- */
KL_API int32_t klGetVersion(KlVersionInfo* info);
KL_API int32_t klInitFullscreenMode(uint16_t width, uint16_t height, int32_t use32Bit, const KlCallbacks* callbacks);
KL_API int32_t klInitWindowMode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizable,
                                const KlCallbacks* callbacks);
KL_API int32_t klRelease(void);
KL_API int32_t klBeginMainLoop(void);
KL_API uint32_t klColor(uint32_t red, uint32_t green, uint32_t blue);
KL_API int32_t klPrepareBuffer(int32_t clear, uint32_t color);
KL_API int32_t klShowBuffer(void);
KL_API KlBitmap* klCreateBitmap(uint16_t width, uint16_t height, int32_t videoMemory);
KL_API KlBitmap* klCreateBitmapAlpha(uint16_t width, uint16_t height, KlBitmap* target);
KL_API int32_t klSetBitmapColorKey(KlBitmap* bitmap, uint32_t color);
KL_API KlBitmap* klLoadBitmapFile(const char* path, uint16_t width, uint16_t height, uint32_t colorKey, uint32_t flags);
KL_API KlBitmap* klLoadBitmapRes(const char* name, int32_t rawResource, const char* type, uint16_t width,
                                 uint16_t height, uint32_t colorKey, uint32_t flags);
KL_API KlBitmap* klLoadBitmapAlphaFile(const char* path, KlBitmap* target, uint16_t width, uint16_t height);
KL_API KlBitmap* klLoadBitmapAlphaRes(const char* name, int32_t rawResource, const char* type, KlBitmap* target,
                                      uint16_t width, uint16_t height);
KL_API uint8_t* klLockBitmap(KlBitmap* bitmap);
KL_API void klUnlockBitmap(KlBitmap* bitmap, int32_t writeBack);
KL_API void klReleaseBitmap(KlBitmap* bitmap);
KL_API int32_t klDrawBitmapAlpha(int32_t x, int32_t y, KlBitmap* source, KlBitmap* alphaMap, int32_t srcX, int32_t srcY,
                                 int32_t width, int32_t height, KlBitmap* dest);
KL_API int32_t klDrawBitmap(int32_t x, int32_t y, KlBitmap* source, int32_t srcX, int32_t srcY, int32_t width,
                            int32_t height, int32_t alpha, int32_t useColorKey, KlBitmap* dest);
KL_API void klDrawPoint(int32_t x, int32_t y, uint32_t color, KlBitmap* dest);
KL_API void klDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, KlBitmap* dest);
KL_API void klDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest);
KL_API void klDrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest);
KL_API void klDrawTextGDI(int32_t x, int32_t y, const char* text, uint32_t color, KlBitmap* dest);
KL_API int32_t klGetDisplayMode(KlDisplayMode* mode);
KL_API int32_t klGetProjectDir(char* buffer, uint32_t size);
KL_API void klWriteLog(const char* text);
KL_API int32_t klSetWindowCaption(const char* text);
KL_API int32_t klUpdateWindow(void);
KL_API int32_t klSetGamma(int32_t red, int32_t green, int32_t blue);
KL_API int32_t klInitWindowModeEx(KlWindow window, int32_t reserved, int32_t software);
KL_API int32_t klGetState(void);
KL_API void klDrawText(int32_t x, int32_t y, const char* text, KlBitmap* font, int32_t alpha, int32_t useColorKey,
                       KlBitmap* dest);
KL_API void klDrawTextEx(const KlTextBox* box, int32_t firstLine, const char* text, KlBitmap* font, int32_t wordWrap,
                         int32_t alpha, int32_t useColorKey, KlBitmap* dest);
KL_API int32_t klBackupBitmap(KlBitmap* bitmap);
KL_API void* klDX7GetParam(uint32_t which); /* software backend only */

/* Pointer types for binding by name. */
typedef int32_t (*KL_FN_klGetVersion)(KlVersionInfo*);
typedef int32_t (*KL_FN_klInitFullscreenMode)(uint16_t, uint16_t, int32_t, const KlCallbacks*);
typedef int32_t (*KL_FN_klInitWindowMode)(int32_t, int32_t, int32_t, int32_t, int32_t, const KlCallbacks*);
typedef int32_t (*KL_FN_klRelease)(void);
typedef int32_t (*KL_FN_klBeginMainLoop)(void);
typedef uint32_t (*KL_FN_klColor)(uint32_t, uint32_t, uint32_t);
typedef int32_t (*KL_FN_klPrepareBuffer)(int32_t, uint32_t);
typedef int32_t (*KL_FN_klShowBuffer)(void);
typedef KlBitmap* (*KL_FN_klCreateBitmap)(uint16_t, uint16_t, int32_t);
typedef KlBitmap* (*KL_FN_klCreateBitmapAlpha)(uint16_t, uint16_t, KlBitmap*);
typedef int32_t (*KL_FN_klSetBitmapColorKey)(KlBitmap*, uint32_t);
typedef KlBitmap* (*KL_FN_klLoadBitmapFile)(const char*, uint16_t, uint16_t, uint32_t, uint32_t);
typedef KlBitmap* (*KL_FN_klLoadBitmapRes)(const char*, int32_t, const char*, uint16_t, uint16_t, uint32_t, uint32_t);
typedef KlBitmap* (*KL_FN_klLoadBitmapAlphaFile)(const char*, KlBitmap*, uint16_t, uint16_t);
typedef KlBitmap* (*KL_FN_klLoadBitmapAlphaRes)(const char*, int32_t, const char*, KlBitmap*, uint16_t, uint16_t);
typedef uint8_t* (*KL_FN_klLockBitmap)(KlBitmap*);
typedef void (*KL_FN_klUnlockBitmap)(KlBitmap*, int32_t);
typedef void (*KL_FN_klReleaseBitmap)(KlBitmap*);
typedef int32_t (*KL_FN_klDrawBitmapAlpha)(int32_t, int32_t, KlBitmap*, KlBitmap*, int32_t, int32_t, int32_t, int32_t,
                                           KlBitmap*);
typedef int32_t (*KL_FN_klDrawBitmap)(int32_t, int32_t, KlBitmap*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                      KlBitmap*);
typedef void (*KL_FN_klDrawPoint)(int32_t, int32_t, uint32_t, KlBitmap*);
typedef void (*KL_FN_klDrawLine)(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*);
typedef void (*KL_FN_klDrawRect)(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*);
typedef void (*KL_FN_klDrawEllipse)(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*);
typedef void (*KL_FN_klDrawTextGDI)(int32_t, int32_t, const char*, uint32_t, KlBitmap*);
typedef int32_t (*KL_FN_klGetDisplayMode)(KlDisplayMode*);
typedef int32_t (*KL_FN_klGetProjectDir)(char*, uint32_t);
typedef void (*KL_FN_klWriteLog)(const char*);
typedef int32_t (*KL_FN_klSetWindowCaption)(const char*);
typedef int32_t (*KL_FN_klUpdateWindow)(void);
typedef int32_t (*KL_FN_klSetGamma)(int32_t, int32_t, int32_t);
typedef int32_t (*KL_FN_klInitWindowModeEx)(KlWindow, int32_t, int32_t);
typedef int32_t (*KL_FN_klGetState)(void);
typedef void (*KL_FN_klDrawText)(int32_t, int32_t, const char*, KlBitmap*, int32_t, int32_t, KlBitmap*);
typedef void (*KL_FN_klDrawTextEx)(const KlTextBox*, int32_t, const char*, KlBitmap*, int32_t, int32_t, int32_t,
                                   KlBitmap*);
typedef int32_t (*KL_FN_klBackupBitmap)(KlBitmap*);
typedef void* (*KL_FN_klDX7GetParam)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif /* K2DLIB_H */
