/*
 * Runs nm on a built library through the shell and sorts each line it prints by symbol type and
 * name into functions, ignored data symbols and others.
 */
#include "export_count.h"

#include <cstdio>
#include <cstring>

ExportCount countExports(const std::string& libraryPath) {
    ExportCount count;
    const std::string command = "nm -D --defined-only '" + libraryPath + "'";
    std::FILE* nm = popen(command.c_str(), "r");
    if (nm == nullptr) return count;
    count.listed = true;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        char address[64], type[8], name[256];
        // Lines without an address, a type and a name are skipped; each field width leaves room
        // for the NUL.
        if (std::sscanf(line, "%63s %7s %255s", address, type, name) != 3) continue;
        if (std::strcmp(type, "T") == 0 && std::strncmp(name, "kl", 2) == 0)
            ++count.functions;
        else if (std::strcmp(type, "B") != 0 && std::strcmp(type, "D") != 0 && std::strcmp(type, "A") != 0) {
            ++count.others;
            count.unexpected += std::string(name) + " ";
        }
    }
    pclose(nm);
    return count;
}
