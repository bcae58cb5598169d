// export_count.h - what a built backend exports, read with nm.
#pragma once

#include <string>

struct ExportCount {
    bool listed = false;     // nm ran
    int functions = 0;       // defined text symbols named kl...
    int others = 0;          // anything but those and data symbols
    std::string unexpected;  // the names of the others, space-separated
};

ExportCount countExports(const std::string& libraryPath);
