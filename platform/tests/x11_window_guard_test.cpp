// A game window that another X client destroys: the game gets the close message
// closing it would have sent and goes on to end as usual, instead of Xlib ending
// the process on the errors the dead window brings. Needs a real X display (Xvfb).
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool...) would clash with its names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "kplat/messages.h"
#include "kplat/window.h"

namespace {

constexpr const char* CAPTION = "kplat window guard test";

// The top-level window with the caption, searched from the root down.
::Window findByName(::Display* display, ::Window under) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool match = std::strcmp(name, CAPTION) == 0;
        XFree(name);
        if (match) return under;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = findByName(display, children[i]);
    if (children) XFree(children);
    return found;
}

TEST(X11WindowGuard, AWindowDestroyedFromOutsideIsClosedNotFatal) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);  // the suite runs headless by default
    kplat::Window* window = kplat::createWindow(10, 10, 64, 48, false, CAPTION, 0);
    ASSERT_NE(window, nullptr);
    kplat::showWindow(window);
    kplat::Message m{};
    while (kplat::peekMessage(&m)) kplat::takeMessage(&m);

    ::Display* other = XOpenDisplay(display);
    ASSERT_NE(other, nullptr);
    const ::Window target = findByName(other, DefaultRootWindow(other));
    ASSERT_NE(target, 0u);
    XDestroyWindow(other, target);
    XSync(other, False);
    XCloseDisplay(other);

    bool closed = false;
    for (int i = 0; i < 200 && !closed; ++i) {
        // A request on the dead window, as a frame loop makes them.
        kplat::setWindowCaption(window, CAPTION);
        if (kplat::waitMessage(10) && kplat::takeMessage(&m))
            closed = m.window == window && m.message == kplat::MSG_CLOSE;
    }
    EXPECT_TRUE(closed);
    kplat::destroyWindow(window);
    // Still here: the process was not ended by the X errors.
    while (kplat::peekMessage(&m)) kplat::takeMessage(&m);
    SUCCEED();
}

}  // namespace
