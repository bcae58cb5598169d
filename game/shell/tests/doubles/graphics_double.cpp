// A stand-in graphics library for the binding tests: every entry point of the
// interface (one left out with KL_DOUBLE_OMIT_BACKUP), doing nothing, and a
// version of KL_DOUBLE_VERSION. klRelease counts its calls in klDoubleReleases.
#include "k2dlib.h"

extern "C" {

KL_API int32_t klDoubleReleases = 0;

KL_API int32_t klGetVersion(KlVersionInfo*) { return KL_DOUBLE_VERSION; }
KL_API int32_t klInitFullscreenMode(uint16_t, uint16_t, int32_t, const KlCallbacks*) { return 1; }
KL_API int32_t klInitWindowMode(int32_t, int32_t, int32_t, int32_t, int32_t, const KlCallbacks*) { return 1; }
KL_API int32_t klRelease(void) { return ++klDoubleReleases; }
KL_API int32_t klBeginMainLoop(void) { return 0; }
KL_API uint32_t klColor(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
KL_API int32_t klPrepareBuffer(int32_t, uint32_t) { return 1; }
KL_API int32_t klShowBuffer(void) { return 1; }
KL_API KlBitmap* klCreateBitmap(uint16_t, uint16_t, int32_t) { return nullptr; }
KL_API KlBitmap* klCreateBitmapAlpha(uint16_t, uint16_t, KlBitmap*) { return nullptr; }
KL_API int32_t klSetBitmapColorKey(KlBitmap*, uint32_t) { return 0; }
KL_API KlBitmap* klLoadBitmapFile(const char*, uint16_t, uint16_t, uint32_t, uint32_t) { return nullptr; }
KL_API KlBitmap* klLoadBitmapRes(const char*, int32_t, const char*, uint16_t, uint16_t, uint32_t, uint32_t) {
    return nullptr;
}
KL_API KlBitmap* klLoadBitmapAlphaFile(const char*, KlBitmap*, uint16_t, uint16_t) { return nullptr; }
KL_API KlBitmap* klLoadBitmapAlphaRes(const char*, int32_t, const char*, KlBitmap*, uint16_t, uint16_t) {
    return nullptr;
}
KL_API uint8_t* klLockBitmap(KlBitmap*) { return nullptr; }
KL_API void klUnlockBitmap(KlBitmap*, int32_t) {}
KL_API void klReleaseBitmap(KlBitmap*) {}
KL_API int32_t klDrawBitmapAlpha(int32_t, int32_t, KlBitmap*, KlBitmap*, int32_t, int32_t, int32_t, int32_t,
                                 KlBitmap*) {
    return 0;
}
KL_API int32_t klDrawBitmap(int32_t, int32_t, KlBitmap*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            KlBitmap*) {
    return 0;
}
KL_API void klDrawPoint(int32_t, int32_t, uint32_t, KlBitmap*) {}
KL_API void klDrawLine(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*) {}
KL_API void klDrawRect(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*) {}
KL_API void klDrawEllipse(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*) {}
KL_API void klDrawTextGDI(int32_t, int32_t, const char*, uint32_t, KlBitmap*) {}
KL_API int32_t klGetDisplayMode(KlDisplayMode*) { return 0; }
KL_API int32_t klGetProjectDir(char*, uint32_t) { return 0; }
KL_API void klWriteLog(const char*) {}
KL_API int32_t klSetWindowCaption(const char*) { return 1; }
KL_API int32_t klUpdateWindow(void) { return 1; }
KL_API int32_t klSetGamma(int32_t, int32_t, int32_t) { return 1; }
KL_API int32_t klInitWindowModeEx(KlWindow, int32_t, int32_t) { return 0; }
KL_API int32_t klGetState(void) { return 0; }
KL_API void klDrawText(int32_t, int32_t, const char*, KlBitmap*, int32_t, int32_t, KlBitmap*) {}
KL_API void klDrawTextEx(const KlTextBox*, int32_t, const char*, KlBitmap*, int32_t, int32_t, int32_t, KlBitmap*) {}
#ifndef KL_DOUBLE_OMIT_BACKUP
KL_API int32_t klBackupBitmap(KlBitmap*) { return 1; }
#endif

}  // extern "C"
