// A stand-in audio library for the binding tests: every function of the
// interface, doing nothing. kaRelease counts its calls in kaDoubleReleases,
// kaGetVersion reports KA_VERSION_CODE, every other function answers 1 or
// nothing. A variant leaves one function out by renaming it on the command line
// (-DkaSetSoundManagerLimit=...): the library then lacks that name.
#include <string_view>
#include <type_traits>

#include "kaudio.h"

// The stand-ins take their parameters without using them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

KA_API int32_t kaDoubleReleases = 0;

}  // extern "C"

namespace {

template <typename Result>
Result standIn(std::string_view name) {
    if (name == "kaRelease") ++kaDoubleReleases;
    if constexpr (std::is_void_v<Result>)
        return;
    else if (name == "kaGetVersion")
        return KA_VERSION_CODE;
    else
        return 1;
}

}  // namespace

extern "C" {

#define KA_FUNCTION(result, name, ...) \
    KA_API result name(__VA_ARGS__) { return standIn<result>(#name); }
#include "kaudio_functions.h"

}  // extern "C"
