// The decoder's hot loops come in a base build and, on x86-64, an AVX2 build
// that the first call chooses where the processor has it; both give the same
// samples. Tests turn the AVX2 builds off to hold the base ones to that.
#pragma once

// false: the base loops from the next granule on; true (the default): the
// widest the processor has. Returns whether AVX2 loops are in use after it.
bool kmpegUseAvx2Loops(bool allowed);
