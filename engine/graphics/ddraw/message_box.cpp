/*
 * Both wrappers pass the caller's text through unchanged and differ in title and icon.
 */
#include "message_box.h"

#include "kplat/message_box.h"

void showLibraryError(const char* text) { kplat::showMessageBox("Error...", text, kplat::MessageBoxIcon::Error); }

void showDepthWarning(const char* text) { kplat::showMessageBox("Error", text, kplat::MessageBoxIcon::Warning); }
