// Opening and closing the display: the window, the pixel format and the GL
// context with its initial state, presenting, gamma and the display queries.
#include <cstdio>

#include "gamma_ramp.h"
#include "gl_state.h"
#include "kplat/system_font.h"
#include "message_loop.h"

namespace {

const char* const STEP_GL = "InitializeOpenGL";

// The shared data model and what the GL state adds to it.
void resetState() {
    GLState& s = gls();
    s.DisplayModel::resetToDefaults();
    s.format = kplat::GlFormatInfo{};
    s.maxTextureSize = 0;
    s.lastClearColor = 0;
    s.fontHeight = 0;
}

// Bitmaps and font lists go while the context is current, then the context,
// and the window last.
void releaseDisplayObjects() {
    GLState& s = gls();
    if (s.context != nullptr) {
        releaseAllBitmaps();
        deleteFontLists();
        kplat::destroyGlContext(s.context);
        s.context = nullptr;
    }
    if (s.ownWindow && s.window != nullptr) {
        kplat::hideWindow(s.window);
        kplat::destroyWindow(s.window);
    }
    s.window = nullptr;
}

// The bits of the format the set-up got, logged before its outcome: a set-up
// that fails writes them too (0 for what it never got).
void logFormatBits() {
    GLState& s = gls();
    s.log.writeNamedNumber("Color bits:", s.format.colorBits);
    s.log.writeNamedNumber("Alpha bits:", s.format.alphaBits);
    s.log.writeNamedNumber("Depth bits:", s.format.depthBits);
}

// Asks the desktop for the format before the window exists: the window's
// format is fixed when it is made.
bool chooseFormat() {
    GLState& s = gls();
    s.format = kplat::GlFormatInfo{};
    const int colorBits = s.fullscreen && s.use32Bit ? 32 : 16;
    if (!kplat::chooseGlFormat(kplat::GlFormatRequest{colorBits, 8, 32})) {
        logFormatBits();
        s.log.writeError(STEP_GL, "", "Can't create backbuffer");
        return false;
    }
    return true;
}

bool setUpContext() {
    GLState& s = gls();
    s.context = kplat::createGlContext(s.window, &s.format);
    logFormatBits();
    if (s.context == nullptr) {
        s.log.writeError(STEP_GL, "", "Can't create OpenGL resource context");
        return false;
    }
    // Frames wait for the display's refresh as the caller asked (the dialog's
    // vsync box); a driver that cannot leaves them unpaced.
    kplat::setGlVsync(s.context, s.vsync != 0);
    if (!s.format.doubleBuffer) {
        s.log.writeError(STEP_GL, "", "Can't create backbuffer");
        return false;
    }
    s.log.write(s.format.software ? "OpenGL: Software Acceleration" : "OpenGL: Hardware Acceleration");

    s.fontHeight = kplat::systemFontTextExtent("0").height;
    if (!buildFontLists()) {
        s.log.writeError(STEP_GL, "", "Can't create font display lists");
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    s.maxTextureSize = maxSize;
    s.log.writeNamedNumber("MaxTextureSize:", maxSize);

    glShadeModel(GL_FLAT);
    glDisable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    for (GLenum cap : {GL_DEPTH_TEST, GL_POLYGON_SMOOTH, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_ALPHA_TEST, GL_BLEND})
        glDisable(cap);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4ub(255, 255, 255, 255);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    klUpdateWindow();
    s.log.write("InitializeOpenGL: Ok");
    return true;
}

// Ends a failed initialization: what was made is released at once, since
// klRelease does nothing for a library that never became initialized.
int32_t abandon() {
    releaseDisplayObjects();
    resetState();
    return 0;
}

int32_t finishInit(kplat::Window* window) {
    GLState& s = gls();
    attachOwnWindow(s, window);
    if (window == nullptr) return abandon();
    if (!setUpContext()) return abandon();
    s.initialized = 1;
    return 1;
}

}  // namespace

void useLogicalViewport() {
    const GLState& s = gls();
    glViewport(0, 0, s.areaWidth(), s.areaHeight());
}

void useFrameViewport() {
    const kplat::GlViewport vp = kplat::glFrameViewport(gls().context);
    glViewport(vp.x, vp.y, vp.width, vp.height);
}

extern "C" {

KL_API int32_t klInitWindowMode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizable,
                                const KlCallbacks* callbacks) {
    GLState& s = gls();
    if (s.initialized || !s.imageLibraryBound || !DisplayModel::windowModeFits(x, y, width, height)) return 0;
    s.beginWindowMode(x, y, width, height, callbacks);
    if (!chooseFormat()) return abandon();
    return finishInit(
        kplat::createWindow(s.area.left, s.area.top, width, height, resizable != 0, "Game", kplat::WINDOW_OPENGL));
}

KL_API int32_t klInitFullscreenMode(uint16_t width, uint16_t height, int32_t use32Bit, const KlCallbacks* callbacks) {
    GLState& s = gls();
    if (s.initialized || !s.imageLibraryBound || width == 0 || height == 0) return 0;
    s.beginFullscreenMode(width, height, use32Bit, callbacks);
    // The frame keeps the asked size; kplat shows it scaled on the desktop,
    // so the desktop's own mode never changes.
    s.log.write("InitializeFullScreenMode: Ok");
    if (!chooseFormat()) return abandon();
    return finishInit(kplat::createFullscreenWindow(width, height, "Kestrel App", kplat::WINDOW_OPENGL));
}

// A caller's window must have been made with kplat::WINDOW_OPENGL after a
// matching format was chosen; a window without GL fails here.
KL_API int32_t klInitWindowModeEx(KlWindow window, int32_t reserved, int32_t software) {
    (void)reserved;
    GLState& s = gls();
    if (!s.imageLibraryBound || !s.adoptWindow(window, software)) return 0;
    if (!setUpContext()) return abandon();
    s.initialized = 1;
    return 1;
}

KL_API int32_t klRelease(void) {
    GLState& s = gls();
    if (!s.initialized) return 0;
    klSetGamma(0, 0, 0);
    releaseDisplayObjects();
    resetState();
    return 1;
}

KL_API int32_t klPrepareBuffer(int32_t clear, uint32_t color) {
    GLState& s = gls();
    if (!clear || s.context == nullptr) return 0;
    if (color != s.lastClearColor) {
        glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f, 0.0f);
        s.lastClearColor = color;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    return 1;
}

KL_API int32_t klShowBuffer(void) {
    GLState& s = gls();
    if (s.context == nullptr) return 0;
    kplat::swapGlBuffers(s.context);  // flushes first
    return 1;
}

KL_API int32_t klUpdateWindow(void) {
    GLState& s = gls();
    if (s.context == nullptr || s.window == nullptr) return 0;
    if (!s.fullscreen) {
        if (!s.readClientArea()) return 0;
        kplat::setLogicalSize(s.window, s.areaWidth(), s.areaHeight());
    }
    useFrameViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, s.areaWidth(), s.areaHeight(), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    return 1;
}

KL_API int32_t klSetGamma(int32_t red, int32_t green, int32_t blue) {
    GLState& s = gls();
    uint16_t ramp[3][256];
    buildGammaRamp(red, green, blue, ramp);
    if (s.context == nullptr) return 0;
    return kplat::setGlGammaRamp(s.context, ramp[0], ramp[1], ramp[2]) ? 1 : 0;
}

KL_API int32_t klGetDisplayMode(KlDisplayMode* mode) {
    const GLState& s = gls();
    return s.describe(mode, s.format.colorBits);
}

KL_API int32_t klSetWindowCaption(const char* text) { return gls().setCaption(text); }

KL_API int32_t klBeginMainLoop(void) { return runMainLoop(gls()); }

}  // extern "C"
