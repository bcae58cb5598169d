// Sanitizer defaults of every test program, linked as an object so that the
// runtime finds these hooks even though nothing in the program calls them.
// Leaks inside system libraries that keep process-wide caches for the life of
// the process (fontconfig's configuration, X11, Mesa and D-Bus state). Our own
// allocations are never suppressed.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libX11.so\n"
           "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}

extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
