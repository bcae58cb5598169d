// kplat/api.h - export macro of the platform layer.
//
// kplat is one shared library; its public functions are marked KPLAT_API so
// that they stay visible while everything else is hidden.
#pragma once

#if defined(KPLAT_BUILD)
#define KPLAT_API __attribute__((visibility("default")))
#else
#define KPLAT_API
#endif
