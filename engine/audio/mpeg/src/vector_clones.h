// Hot loops are built twice, for AVX2 processors and for any x86-64, and the
// loader picks one at start through an ifunc resolver. ThreadSanitizer cannot
// run such resolvers (they run before its runtime is set up), so its builds
// keep the one portable version.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define KMPEG_CLONES_AVX2
#define KMPEG_CLONES_HASWELL
#else
#define KMPEG_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
#define KMPEG_CLONES_HASWELL __attribute__((target_clones("arch=haswell", "default")))
#endif
