// Fuzz target of the input script reader: any text loads without a read past
// it, and it never queues more events than it has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kplat/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kplat::loadInputScriptText(text.c_str(), "fuzz");
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (kplat::inputScriptPending() > lines) std::abort();
    kplat::clearInputScript();
    return 0;
}
