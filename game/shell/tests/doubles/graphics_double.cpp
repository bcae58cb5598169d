// A stand-in graphics library for the binding tests: every function of the
// interface, doing nothing. klGetVersion reports KL_DOUBLE_VERSION, klRelease
// counts its calls in klDoubleReleases, every other function answers 1 or
// nothing. A variant leaves one function out by renaming it on the command line
// (-DklBackupBitmap=...): the library then lacks that name.
#include <string_view>
#include <type_traits>

#include "k2dlib.h"

// The stand-ins take their parameters without using them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

KL_API int32_t klDoubleReleases = 0;

}  // extern "C"

namespace {

template <typename Result>
Result standIn(std::string_view name) {
    if (name == "klRelease") ++klDoubleReleases;
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else if (name == "klGetVersion")
        return KL_DOUBLE_VERSION;
    else if (name == "klRelease")
        return klDoubleReleases;
    else
        return 1;
}

}  // namespace

extern "C" {

#define KL_FUNCTION(result, name, ...) \
    KL_API result name(__VA_ARGS__) { return standIn<result>(#name); }
#include "k2dlib_functions.h"

}  // extern "C"
