// message_box.h - the library's few message boxes.
#pragma once

// "Error..." box with an error icon: the image library is missing or wrong.
void showLibraryError(const char* text);
// "Error" box with a warning icon: the desktop's depth is unusable.
void showDepthWarning(const char* text);
