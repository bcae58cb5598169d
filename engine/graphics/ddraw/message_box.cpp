#include "message_box.h"

#include <cstdio>

// Until kplat's message boxes are available the texts go to standard error,
// which is what a box without a display does too.
void showLibraryError(const char* text) { std::fprintf(stderr, "Error...: %s\n", text); }
void showDepthWarning(const char* text) { std::fprintf(stderr, "Error: %s\n", text); }
