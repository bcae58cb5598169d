// The signal side of writing files.
#pragma once

namespace kplat::detail {

// A write past the process's file size limit raises SIGXFSZ, which ends the
// process by default in the middle of a save. Ignored instead (once, and only
// while nobody chose another handler), the write fails with EFBIG and the
// writer keeps the old file.
void keepFileSizeLimitFromKilling();

}  // namespace kplat::detail
