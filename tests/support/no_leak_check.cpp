// For test programs that render through Mesa's software rasteriser: the leak
// checker's tracer stops every thread at exit to scan them, and on llvmpipe's
// worker threads it now and then crashes itself ("Tracer caught signal 11"),
// failing a test that passed. These programs keep every other AddressSanitizer
// check; their code's leaks are covered by the same code's software tests.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() { return "detect_leaks=0"; }
