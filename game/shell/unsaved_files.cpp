/*
 * Turns the error number of a failed write into words, logs them and keeps the first failure as
 * the menu's notice. reportUnsaved takes its text from describeUnsaved and then updates two static
 * buffers, the last logged reason and the notice. clearUnsavedNotice empties both, so the next
 * failure is logged and shown again.
 */
#include "unsaved_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell_globals.h"

namespace bulwark {

namespace {

char gNotice[UNSAVED_NOTICE_SIZE] = {};
// The last reason logged: a slider dragged over a read-only config.ini logs
// its reason once, not at every step.
char gLastLogged[UNSAVED_NOTICE_SIZE] = {};

}  // namespace

void describeUnsaved(char (&reason)[UNSAVED_NOTICE_SIZE], const char* fileName, int error) {
    const char* name = fileName && *fileName ? fileName : "a file";
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: std::snprintf(reason, sizeof reason, "%s is read-only", name); break;
        case ENOSPC:
        case EDQUOT: std::snprintf(reason, sizeof reason, "the disk is full (%s)", name); break;
        case EISDIR: std::snprintf(reason, sizeof reason, "a folder is in the place of %s", name); break;
        case EINVAL: std::snprintf(reason, sizeof reason, "%s is no regular file", name); break;
        case EFBIG: std::snprintf(reason, sizeof reason, "%s is too large", name); break;
        // Stands for a failure that left no error number, where strerror would have nothing useful
        // to say.
        case 0: std::snprintf(reason, sizeof reason, "%s could not be written", name); break;
        default: std::snprintf(reason, sizeof reason, "%s: %s", name, std::strerror(error)); break;
    }
}

void reportUnsaved(const char* fileName, int error) {
    char reason[UNSAVED_NOTICE_SIZE];
    describeUnsaved(reason, fileName, error);
    // Only the latest reason is compared, so failures alternating between two files are logged
    // each time.
    if (std::strcmp(reason, gLastLogged) != 0) {
        std::memcpy(gLastLogged, reason, sizeof reason);
        char line[UNSAVED_NOTICE_SIZE + 32];
        std::snprintf(line, sizeof line, "Not saved: %s", reason);
        if (gGraphics.klWriteLog) gGraphics.klWriteLog(line);
    }
    if (gNotice[0] == '\0') {
        // The reason is cut to what the notice's line can hold.
        static constexpr char LEAD[] = "Progress cannot be saved: ";
        std::memcpy(gNotice, LEAD, sizeof LEAD - 1);
        std::size_t length = std::strlen(reason);
        // LEAD has 26 characters and its sizeof is 27, so at most 160 - 27 = 133 characters of the
        // reason fit, leaving the last byte for the terminator.
        if (length > sizeof gNotice - sizeof LEAD) length = sizeof gNotice - sizeof LEAD;
        std::memcpy(gNotice + sizeof LEAD - 1, reason, length);
        gNotice[sizeof LEAD - 1 + length] = '\0';
    }
}

const char* unsavedNotice() { return gNotice; }

void clearUnsavedNotice() {
    gNotice[0] = '\0';
    gLastLogged[0] = '\0';
}

}  // namespace bulwark
