// The OpenGL context on the game window: choosing the closest pixel format,
// the context itself, presenting with frame capture, and the gamma ramp.
//
// kplat does not link the GL library: SDL loads it for the window, and the
// few GL calls needed here (reading the back buffer for gamma and capture,
// showing it through the ramp or scaled) are looked up through SDL.
#include "kplat/gl_context.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame_capture_internal.h"
#include "kplat/frame_capture.h"
#include "kplat/window.h"
#include "screenshot_internal.h"
#include "window_internal.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace kplat {

namespace {

struct GlCalls {
    const GLubyte* (*getString)(GLenum) = nullptr;
    void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*pushAttrib)(GLbitfield) = nullptr;
    void (*popAttrib)() = nullptr;
    void (*disable)(GLenum) = nullptr;
    void (*matrixMode)(GLenum) = nullptr;
    void (*pushMatrix)() = nullptr;
    void (*popMatrix)() = nullptr;
    void (*loadIdentity)() = nullptr;
    void (*viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*pixelStorei)(GLenum, GLint) = nullptr;
    void (*colorMask)(GLboolean, GLboolean, GLboolean, GLboolean) = nullptr;
    void (*flush)() = nullptr;
    void (*getIntegerv)(GLenum, GLint*) = nullptr;
    void (*genTextures)(GLsizei, GLuint*) = nullptr;
    void (*deleteTextures)(GLsizei, const GLuint*) = nullptr;
    void (*bindTexture)(GLenum, GLuint) = nullptr;
    void (*texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    void (*texParameteri)(GLenum, GLenum, GLint) = nullptr;
    void (*texEnvi)(GLenum, GLenum, GLint) = nullptr;
    void (*copyTexSubImage2D)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*enable)(GLenum) = nullptr;
    void (*begin)(GLenum) = nullptr;
    void (*end)() = nullptr;
    void (*texCoord2f)(GLfloat, GLfloat) = nullptr;
    void (*vertex2f)(GLfloat, GLfloat) = nullptr;
    void (*color4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*clearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*clear)(GLbitfield) = nullptr;
    void (*texSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) = nullptr;
    void (*pushClientAttrib)(GLbitfield) = nullptr;
    void (*popClientAttrib)() = nullptr;
    void (*scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;

    bool load() {
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        getString = reinterpret_cast<decltype(getString)>(get("glGetString"));
        readPixels = reinterpret_cast<decltype(readPixels)>(get("glReadPixels"));
        pushAttrib = reinterpret_cast<decltype(pushAttrib)>(get("glPushAttrib"));
        popAttrib = reinterpret_cast<decltype(popAttrib)>(get("glPopAttrib"));
        disable = reinterpret_cast<decltype(disable)>(get("glDisable"));
        matrixMode = reinterpret_cast<decltype(matrixMode)>(get("glMatrixMode"));
        pushMatrix = reinterpret_cast<decltype(pushMatrix)>(get("glPushMatrix"));
        popMatrix = reinterpret_cast<decltype(popMatrix)>(get("glPopMatrix"));
        loadIdentity = reinterpret_cast<decltype(loadIdentity)>(get("glLoadIdentity"));
        viewport = reinterpret_cast<decltype(viewport)>(get("glViewport"));
        pixelStorei = reinterpret_cast<decltype(pixelStorei)>(get("glPixelStorei"));
        colorMask = reinterpret_cast<decltype(colorMask)>(get("glColorMask"));
        flush = reinterpret_cast<decltype(flush)>(get("glFlush"));
        getIntegerv = reinterpret_cast<decltype(getIntegerv)>(get("glGetIntegerv"));
        genTextures = reinterpret_cast<decltype(genTextures)>(get("glGenTextures"));
        deleteTextures = reinterpret_cast<decltype(deleteTextures)>(get("glDeleteTextures"));
        bindTexture = reinterpret_cast<decltype(bindTexture)>(get("glBindTexture"));
        texImage2D = reinterpret_cast<decltype(texImage2D)>(get("glTexImage2D"));
        texParameteri = reinterpret_cast<decltype(texParameteri)>(get("glTexParameteri"));
        texEnvi = reinterpret_cast<decltype(texEnvi)>(get("glTexEnvi"));
        copyTexSubImage2D = reinterpret_cast<decltype(copyTexSubImage2D)>(get("glCopyTexSubImage2D"));
        enable = reinterpret_cast<decltype(enable)>(get("glEnable"));
        begin = reinterpret_cast<decltype(begin)>(get("glBegin"));
        end = reinterpret_cast<decltype(end)>(get("glEnd"));
        texCoord2f = reinterpret_cast<decltype(texCoord2f)>(get("glTexCoord2f"));
        vertex2f = reinterpret_cast<decltype(vertex2f)>(get("glVertex2f"));
        color4f = reinterpret_cast<decltype(color4f)>(get("glColor4f"));
        clearColor = reinterpret_cast<decltype(clearColor)>(get("glClearColor"));
        clear = reinterpret_cast<decltype(clear)>(get("glClear"));
        texSubImage2D = reinterpret_cast<decltype(texSubImage2D)>(get("glTexSubImage2D"));
        pushClientAttrib = reinterpret_cast<decltype(pushClientAttrib)>(get("glPushClientAttrib"));
        popClientAttrib = reinterpret_cast<decltype(popClientAttrib)>(get("glPopClientAttrib"));
        scissor = reinterpret_cast<decltype(scissor)>(get("glScissor"));
        return getString && readPixels && pushAttrib && popAttrib && disable && matrixMode && pushMatrix && popMatrix &&
               loadIdentity && viewport && pixelStorei && colorMask && flush && getIntegerv && genTextures &&
               deleteTextures && bindTexture && texImage2D && texParameteri && texEnvi && copyTexSubImage2D && enable &&
               begin && end && texCoord2f && vertex2f && color4f && clearColor && clear && texSubImage2D &&
               pushClientAttrib && popClientAttrib && scissor;
    }
};

// Sets SDL's attributes for one candidate format.
void setAttributes(int colorBits, int alphaBits, int depthBits) {
    SDL_GL_ResetAttributes();
    if (colorBits >= 24) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    } else {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    }
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

bool desktopOffersCurrentAttributes() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return false;
    SDL_DestroyWindow(probe);
    return true;
}

bool isSoftwareRenderer(const char* renderer) {
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};
    for (const char* name : kSoftware)
        if (std::strstr(renderer, name) != nullptr) return true;
    return false;
}

}  // namespace

struct GlContext {
    Window* window = nullptr;
    SDL_GLContext sdl = nullptr;
    GlCalls gl;
    uint16_t ramp[3][256];
    uint8_t rampBytes[3][256];  // the ramp's high bytes: what each 8-bit channel becomes
    bool identityRamp = true;
    bool softwareGamma = false;
    std::vector<uint32_t> pixels;   // the frame read back, rows bottom-up, a8r8g8b8 words
    std::vector<uint32_t> topDown;  // the frame for capture
    GLuint frameTexture = 0;        // the frame on its way to the window: through the ramp, or scaled
    int frameTextureW = 0;
    int frameTextureH = 0;
};

bool chooseGlFormat(const GlFormatRequest& request) {
    if (!ensureVideo()) return false;
    const int color = request.colorBits;
    const int alphas[] = {request.alphaBits, 0};
    const int depths[] = {request.depthBits, 24, 16, 0};
    for (int alpha : alphas) {
        if (alpha > request.alphaBits) continue;
        for (int depth : depths) {
            if (depth > request.depthBits) continue;
            setAttributes(color, alpha, depth);
            if (desktopOffersCurrentAttributes()) return true;
        }
    }
    std::fprintf(stderr, "kplat: no double-buffered GL pixel format: %s\n", SDL_GetError());
    return false;
}

GlContext* createGlContext(Window* window, GlFormatInfo* info) {
    SDL_Window* sdl = sdlWindow(window);
    if (sdl == nullptr) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (context == nullptr) {
        std::fprintf(stderr, "kplat: cannot create a GL context: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* c = new GlContext;
    c->window = window;
    c->sdl = context;
    if (SDL_GL_MakeCurrent(sdl, context) != 0 || !c->gl.load()) {
        std::fprintf(stderr, "kplat: the GL context is unusable: %s\n", SDL_GetError());
        SDL_GL_DeleteContext(context);
        delete c;
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 256; ++i) {
            c->ramp[ch][i] = static_cast<uint16_t>(i * 257);
            c->rampBytes[ch][i] = static_cast<uint8_t>(i);
        }
    c->softwareGamma = true;
    if (info != nullptr) {
        int r = 0, g = 0, b = 0, a = 0, depth = 0, dbl = 0;
        SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
        SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
        SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &dbl);
        info->colorBits = r + g + b + a;
        info->alphaBits = a;
        info->depthBits = depth;
        info->doubleBuffer = dbl != 0;
        const GLubyte* renderer = c->gl.getString(GL_RENDERER);
        std::snprintf(info->renderer, sizeof info->renderer, "%s",
                      renderer ? reinterpret_cast<const char*>(renderer) : "");
        info->software = isSoftwareRenderer(info->renderer);
    }
    return c;
}

void destroyGlContext(GlContext* context) {
    if (context == nullptr) return;
    SDL_Window* sdl = sdlWindow(context->window);
    if (sdl != nullptr && context->frameTexture != 0 && SDL_GL_MakeCurrent(sdl, context->sdl) == 0)
        context->gl.deleteTextures(1, &context->frameTexture);
    if (sdl != nullptr) SDL_GL_MakeCurrent(sdl, nullptr);
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

bool makeGlCurrent(GlContext* context) {
    if (context == nullptr) return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0;
    SDL_Window* sdl = sdlWindow(context->window);
    return sdl != nullptr && SDL_GL_MakeCurrent(sdl, context->sdl) == 0;
}

namespace {

// A drawable larger than the back buffer (fullscreen, a resized window, a
// high-DPI desktop): the frame is drawn 1:1 at the bottom-left corner and shown
// scaled at present time.
bool scalesAtPresent(GlContext* c, int drawableW, int drawableH, int* logicalW, int* logicalH) {
    logicalSize(c->window, logicalW, logicalH);
    return *logicalW > 0 && *logicalH > 0 && *logicalW <= drawableW && *logicalH <= drawableH &&
           (*logicalW != drawableW || *logicalH != drawableH);
}

}  // namespace

GlViewport glFrameViewport(GlContext* context) {
    if (context == nullptr) return {0, 0, 0, 0};
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(sdlWindow(context->window), &pw, &ph);
    int lw = 0, lh = 0;
    if (scalesAtPresent(context, pw, ph, &lw, &lh)) return {0, 0, lw, lh};
    return {0, 0, pw, ph};
}

namespace {

// The read-back frame through the ramp, in place.
void applyRamp(GlContext* c) {
    const uint8_t* red = c->rampBytes[0];
    const uint8_t* green = c->rampBytes[1];
    const uint8_t* blue = c->rampBytes[2];
    for (uint32_t& p : c->pixels)
        p = (p & 0xFF000000u) | (uint32_t(red[(p >> 16) & 0xFF]) << 16) | (uint32_t(green[(p >> 8) & 0xFF]) << 8) |
            blue[p & 0xFF];
}

// The read-back pixels, top row first, as x8r8g8b8 words in c->topDown.
void turnReadPixels(GlContext* c, const GlViewport& vp) {
    const std::size_t w = static_cast<std::size_t>(vp.width);
    c->topDown.resize(w * vp.height);
    for (int y = 0; y < vp.height; ++y) {
        const uint32_t* in = c->pixels.data() + static_cast<std::size_t>(vp.height - 1 - y) * w;
        uint32_t* out = c->topDown.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) out[x] = in[x] & 0x00FFFFFFu;
    }
}

void captureReadPixels(GlContext* c, const GlViewport& vp) {
    int pw = 0, ph = 0, lw = 0, lh = 0;
    SDL_GL_GetDrawableSize(sdlWindow(c->window), &pw, &ph);
    if (scalesAtPresent(c, pw, ph, &lw, &lh)) {
        captureShownFrame(c->topDown.data(), vp.width, vp.height, vp.width * 4, pw, ph, windowLetterbox(c->window));
    } else {
        captureFrame(c->topDown.data(), vp.width, vp.height, vp.width * 4, FrameFormat::XRGB8888);
    }
}

int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Black over the parts of the drawable outside the letterbox (GL rows count
// from the bottom): the frame, drawn 1:1 at the corner, and the caller's clear
// may have left anything there. The box itself is drawn over whole.
void clearOutside(const GlCalls& gl, const Letterbox& box, int drawableW, int drawableH) {
    const int top = drawableH - box.y - box.h;  // the box's first GL row
    const GlViewport bars[] = {{0, 0, drawableW, top},
                               {0, top + box.h, drawableW, drawableH - top - box.h},
                               {0, top, box.x, box.h},
                               {box.x + box.w, top, drawableW - box.x - box.w, box.h}};
    gl.enable(GL_SCISSOR_TEST);
    gl.clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (const GlViewport& bar : bars) {
        if (bar.width <= 0 || bar.height <= 0) continue;
        gl.scissor(bar.x, bar.y, bar.width, bar.height);
        gl.clear(GL_COLOR_BUFFER_BIT);
    }
    gl.disable(GL_SCISSOR_TEST);
}

// Puts the frame into the frame texture (the ramped pixels read back, or the
// back buffer's own frame copied on the GL side) and draws it over the frame's
// place 1:1 or, scaled, over the letterbox with black bars, sharp (nearest
// texel), in one pass. The caller's GL state is kept.
void showFrame(GlContext* c, const GlViewport& frame, bool fromPixels, bool scaled, int drawableW, int drawableH) {
    const GlCalls& gl = c->gl;
    gl.pushAttrib(GL_ALL_ATTRIB_BITS);
    gl.pushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLint mode = GL_MODELVIEW;
    gl.getIntegerv(GL_MATRIX_MODE, &mode);
    if (c->frameTexture == 0) gl.genTextures(1, &c->frameTexture);
    gl.bindTexture(GL_TEXTURE_2D, c->frameTexture);
    const int tw = powerOfTwoAtLeast(frame.width);
    const int th = powerOfTwoAtLeast(frame.height);
    if (tw != c->frameTextureW || th != c->frameTextureH) {
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        c->frameTextureW = tw;
        c->frameTextureH = th;
    }
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (fromPixels) {
        gl.pixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.pixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        gl.pixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl.pixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        gl.pixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_BYTE,
                         c->pixels.data());
    } else {
        gl.copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.x, frame.y, frame.width, frame.height);
    }
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST}) gl.disable(cap);
    gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (scaled) {
        const Letterbox box = windowLetterbox(c->window);
        clearOutside(gl, box, drawableW, drawableH);
        gl.viewport(box.x, drawableH - box.y - box.h, box.w, box.h);
    } else {
        gl.viewport(frame.x, frame.y, frame.width, frame.height);
    }
    gl.matrixMode(GL_PROJECTION);
    gl.pushMatrix();
    gl.loadIdentity();
    gl.matrixMode(GL_MODELVIEW);
    gl.pushMatrix();
    gl.loadIdentity();
    gl.enable(GL_TEXTURE_2D);
    gl.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float s = static_cast<float>(frame.width) / tw;
    const float t = static_cast<float>(frame.height) / th;
    gl.color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl.begin(GL_QUADS);
    gl.texCoord2f(0.0f, 0.0f);
    gl.vertex2f(-1.0f, -1.0f);
    gl.texCoord2f(s, 0.0f);
    gl.vertex2f(1.0f, -1.0f);
    gl.texCoord2f(s, t);
    gl.vertex2f(1.0f, 1.0f);
    gl.texCoord2f(0.0f, t);
    gl.vertex2f(-1.0f, 1.0f);
    gl.end();
    gl.matrixMode(GL_MODELVIEW);
    gl.popMatrix();
    gl.matrixMode(GL_PROJECTION);
    gl.popMatrix();
    gl.matrixMode(static_cast<GLenum>(mode));
    gl.popClientAttrib();
    gl.popAttrib();
}

// Reads the frame back into c->pixels (rows of 4-byte pixels are whole at any
// alignment up to 4; the caller's pixel-store state is put back).
void readFrame(GlContext* c, const GlViewport& vp) {
    const GlCalls& gl = c->gl;
    c->pixels.resize(static_cast<std::size_t>(vp.width) * vp.height);
    gl.pushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl.pixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.pixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.pixelStorei(GL_PACK_SKIP_ROWS, 0);
    gl.pixelStorei(GL_PACK_SKIP_PIXELS, 0);
    gl.pixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    gl.readPixels(vp.x, vp.y, vp.width, vp.height, GL_BGRA, GL_UNSIGNED_BYTE, c->pixels.data());
    gl.popClientAttrib();
}

}  // namespace

// One pass to the window: the frame is read back only where the ramp must be
// applied here or capture or a screenshot wants it; the ramped pixels go
// straight into the texture that shows them, scaled or not, and a frame that
// needs neither ramp nor scaling is swapped as it is.
void swapGlBuffers(GlContext* context) {
    if (context == nullptr) return;
    SDL_Window* sdl = sdlWindow(context->window);
    if (sdl == nullptr) return;
    const bool gammaHere = context->softwareGamma && !context->identityRamp;
    const bool capture = isCaptureEnabled();
    const bool screenshot = screenshotPending();
    int pw = 0, ph = 0, lw = 0, lh = 0;
    SDL_GL_GetDrawableSize(sdl, &pw, &ph);
    const bool scaled = scalesAtPresent(context, pw, ph, &lw, &lh);
    const GlViewport vp = scaled ? GlViewport{0, 0, lw, lh} : GlViewport{0, 0, pw, ph};
    const bool framed = vp.width > 0 && vp.height > 0;
    bool ramped = false;
    if (framed && (gammaHere || capture || screenshot)) {
        readFrame(context, vp);
        // Capture shows what the player sees: the frame through the ramp,
        // whether the desktop or kplat applies it.
        if (!context->identityRamp) {
            applyRamp(context);
            ramped = true;
        }
        if (capture || screenshot) turnReadPixels(context, vp);
        if (screenshot) offerScreenshotFrame(context->topDown.data(), vp.width, vp.height, vp.width * 4);
        if (capture) captureReadPixels(context, vp);
    }
    if (framed && ((gammaHere && ramped) || scaled)) showFrame(context, vp, gammaHere && ramped, scaled, pw, ph);
    context->gl.flush();
    SDL_GL_SwapWindow(sdl);
}

bool setGlVsync(GlContext* context, bool waitForVsync) {
    if (context == nullptr || !makeGlCurrent(context)) return false;
    return SDL_GL_SetSwapInterval(waitForVsync ? 1 : 0) == 0;
}

bool setGlGammaRamp(GlContext* context, const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256]) {
    if (context == nullptr || red == nullptr || green == nullptr || blue == nullptr) return false;
    std::memcpy(context->ramp[0], red, sizeof context->ramp[0]);
    std::memcpy(context->ramp[1], green, sizeof context->ramp[1]);
    std::memcpy(context->ramp[2], blue, sizeof context->ramp[2]);
    context->identityRamp = true;
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 256; ++i) {
            context->rampBytes[ch][i] = static_cast<uint8_t>(context->ramp[ch][i] >> 8);
            if (context->rampBytes[ch][i] != i) context->identityRamp = false;
        }
    // The ramp is applied to each presented frame here, never handed to the
    // desktop: a desktop ramp changes the whole monitor and stays changed when
    // the program dies.
    context->softwareGamma = true;
    return true;
}

bool isGlGammaInSoftware(GlContext* context) { return context != nullptr && context->softwareGamma; }

}  // namespace kplat
