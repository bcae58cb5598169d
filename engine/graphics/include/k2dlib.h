/*
 * k2dlib.h - the Kestrel 2D graphics interface.
 *
 * One flat C interface exported by name by both graphics backends: k2dlib (the
 * software "DirectDraw-like" backend) exports every function of
 * k2dlib_functions.h, k2dlibgl (OpenGL 1.1) all but the software-only one.
 * Callers load a backend at run time and look every function up by name; the
 * KL_FN_* typedefs below are the pointer types they bind.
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

/* The functions (see k2dlib_functions.h for each one's meaning). */
#define KL_FUNCTION(result, name, ...) KL_API result name(__VA_ARGS__);
#include "k2dlib_functions.h"

/* Pointer types for binding by name: KL_FN_<name>. */
#define KL_FUNCTION(result, name, ...) typedef result (*KL_FN_##name)(__VA_ARGS__);
#include "k2dlib_functions.h"

#ifdef __cplusplus
}
#endif

#endif /* K2DLIB_H */
