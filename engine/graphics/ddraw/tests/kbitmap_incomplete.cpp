// An image library of the right name that lacks five of its six functions.
#include "kbitmap.h"

extern "C" KBM_API int32_t kbLoadBitmap(const char*, int32_t, int32_t, const char*, uint16_t*, uint16_t*) { return 0; }
