// The OpenGL context on the game window: choosing the closest pixel format,
// the context itself, presenting with frame capture, and the gamma ramp.
//
// kplat does not link the GL library: SDL loads it for the window, and the
// few GL calls needed here (reading and rewriting the back buffer for gamma
// and capture) are looked up through SDL.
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
    void (*drawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*) = nullptr;
    void (*pushAttrib)(GLbitfield) = nullptr;
    void (*popAttrib)() = nullptr;
    void (*disable)(GLenum) = nullptr;
    void (*matrixMode)(GLenum) = nullptr;
    void (*pushMatrix)() = nullptr;
    void (*popMatrix)() = nullptr;
    void (*loadIdentity)() = nullptr;
    void (*rasterPos2f)(GLfloat, GLfloat) = nullptr;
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

    bool load() {
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        getString = reinterpret_cast<decltype(getString)>(get("glGetString"));
        readPixels = reinterpret_cast<decltype(readPixels)>(get("glReadPixels"));
        drawPixels = reinterpret_cast<decltype(drawPixels)>(get("glDrawPixels"));
        pushAttrib = reinterpret_cast<decltype(pushAttrib)>(get("glPushAttrib"));
        popAttrib = reinterpret_cast<decltype(popAttrib)>(get("glPopAttrib"));
        disable = reinterpret_cast<decltype(disable)>(get("glDisable"));
        matrixMode = reinterpret_cast<decltype(matrixMode)>(get("glMatrixMode"));
        pushMatrix = reinterpret_cast<decltype(pushMatrix)>(get("glPushMatrix"));
        popMatrix = reinterpret_cast<decltype(popMatrix)>(get("glPopMatrix"));
        loadIdentity = reinterpret_cast<decltype(loadIdentity)>(get("glLoadIdentity"));
        rasterPos2f = reinterpret_cast<decltype(rasterPos2f)>(get("glRasterPos2f"));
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
        return getString && readPixels && drawPixels && pushAttrib && popAttrib && disable && matrixMode &&
               pushMatrix && popMatrix && loadIdentity && rasterPos2f && viewport && pixelStorei && colorMask &&
               flush && getIntegerv && genTextures && deleteTextures && bindTexture && texImage2D && texParameteri &&
               texEnvi && copyTexSubImage2D && enable && begin && end && texCoord2f && vertex2f && color4f &&
               clearColor && clear;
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

uint8_t rampByte(const uint16_t ramp[256], uint8_t v) { return static_cast<uint8_t>(ramp[v] >> 8); }

}  // namespace

struct GlContext {
    Window* window = nullptr;
    SDL_GLContext sdl = nullptr;
    GlCalls gl;
    uint16_t ramp[3][256];
    bool identityRamp = true;
    bool softwareGamma = false;
    std::vector<uint8_t> pixels;    // the frame read back, rows bottom-up, bytes B G R A
    std::vector<uint32_t> topDown;  // the frame for capture
    // The last presented frame, copied at each swap: fullscreen shows it scaled
    // from here, and an expose shows it again (keptW x keptH, 0 before the first).
    GLuint scaleTexture = 0;
    int scaleTextureW = 0;
    int scaleTextureH = 0;
    int keptW = 0;
    int keptH = 0;
};

namespace {
void representKeptFrame(void* user);
}  // namespace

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
        for (int i = 0; i < 256; ++i) c->ramp[ch][i] = static_cast<uint16_t>(i * 257);
    c->softwareGamma = true;
    // Without a compositor the desktop asks for the window again when it is
    // uncovered, also while the game draws nothing (inactive, paused).
    setWindowExposeHandler(window, representKeptFrame, c);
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
    setWindowExposeHandler(context->window, nullptr, nullptr);
    SDL_Window* sdl = sdlWindow(context->window);
    if (sdl != nullptr && context->scaleTexture != 0 && SDL_GL_MakeCurrent(sdl, context->sdl) == 0)
        context->gl.deleteTextures(1, &context->scaleTexture);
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

// Rewrites the frame's pixels through the ramp and draws them back into the
// back buffer, leaving every piece of the caller's GL state as it was.
void applyGammaToBackBuffer(GlContext* c, const GlViewport& vp) {
    const GlCalls& gl = c->gl;
    uint8_t* p = c->pixels.data();
    const std::size_t count = static_cast<std::size_t>(vp.width) * vp.height;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        p[0] = rampByte(c->ramp[2], p[0]);
        p[1] = rampByte(c->ramp[1], p[1]);
        p[2] = rampByte(c->ramp[0], p[2]);
    }
    gl.pushAttrib(GL_ALL_ATTRIB_BITS);
    GLint mode = GL_MODELVIEW;
    gl.getIntegerv(GL_MATRIX_MODE, &mode);
    gl.matrixMode(GL_PROJECTION);
    gl.pushMatrix();
    gl.loadIdentity();
    gl.matrixMode(GL_MODELVIEW);
    gl.pushMatrix();
    gl.loadIdentity();
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST})
        gl.disable(cap);
    gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.viewport(vp.x, vp.y, vp.width, vp.height);
    gl.rasterPos2f(-1.0f, -1.0f);
    gl.drawPixels(vp.width, vp.height, GL_BGRA, GL_UNSIGNED_BYTE, c->pixels.data());
    gl.matrixMode(GL_MODELVIEW);
    gl.popMatrix();
    gl.matrixMode(GL_PROJECTION);
    gl.popMatrix();
    gl.matrixMode(static_cast<GLenum>(mode));
    gl.popAttrib();
}

// The read-back pixels, top row first, as x8r8g8b8 words in c->topDown.
void turnReadPixels(GlContext* c, const GlViewport& vp) {
    const std::size_t w = static_cast<std::size_t>(vp.width);
    c->topDown.resize(w * vp.height);
    for (int y = 0; y < vp.height; ++y) {
        const uint8_t* in = c->pixels.data() + (static_cast<std::size_t>(vp.height - 1 - y) * w * 4);
        uint32_t* out = c->topDown.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x, in += 4) out[x] = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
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

// Copies the frame at the drawable's corner into the texture of the kept
// frame, keeping the caller's state (a GPU copy: nothing is read back).
void keepFrame(GlContext* c, const GlViewport& frame) {
    const GlCalls& gl = c->gl;
    gl.pushAttrib(GL_TEXTURE_BIT);
    if (c->scaleTexture == 0) gl.genTextures(1, &c->scaleTexture);
    gl.bindTexture(GL_TEXTURE_2D, c->scaleTexture);
    const int tw = powerOfTwoAtLeast(frame.width);
    const int th = powerOfTwoAtLeast(frame.height);
    if (tw != c->scaleTextureW || th != c->scaleTextureH) {
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        c->scaleTextureW = tw;
        c->scaleTextureH = th;
    }
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.x, frame.y, frame.width, frame.height);
    gl.popAttrib();
    c->keptW = frame.width;
    c->keptH = frame.height;
}

// The window's letterbox as a GL viewport (origin bottom-left).
GlViewport letterboxViewport(GlContext* c, int drawableH) {
    const Letterbox box = windowLetterbox(c->window);
    return {box.x, drawableH - box.y - box.h, box.w, box.h};
}

// Draws the kept frame into the GL viewport `to` of the drawable, sharp
// (nearest texel), after clearing the whole drawable to black when asked (the
// bars), keeping the caller's state.
void drawKeptFrame(GlContext* c, int drawableW, int drawableH, const GlViewport& to, bool clearFirst) {
    const GlCalls& gl = c->gl;
    gl.pushAttrib(GL_ALL_ATTRIB_BITS);
    GLint mode = GL_MODELVIEW;
    gl.getIntegerv(GL_MATRIX_MODE, &mode);
    gl.bindTexture(GL_TEXTURE_2D, c->scaleTexture);
    const GlViewport frame{0, 0, c->keptW, c->keptH};
    const int tw = c->scaleTextureW;
    const int th = c->scaleTextureH;
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST}) gl.disable(cap);
    gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (clearFirst) {
        gl.viewport(0, 0, drawableW, drawableH);
        gl.clearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.clear(GL_COLOR_BUFFER_BIT);
    }
    gl.viewport(to.x, to.y, to.width, to.height);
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
    gl.popAttrib();
}

// An expose: the kept frame shown once more as it was presented (after a swap
// the back buffer's contents are undefined), and handed to capture like a
// presented frame, as the software display does.
void representKeptFrame(void* user) {
    auto* c = static_cast<GlContext*>(user);
    SDL_Window* sdl = sdlWindow(c->window);
    if (sdl == nullptr || c->keptW == 0 || SDL_GL_MakeCurrent(sdl, c->sdl) != 0) return;
    int pw = 0, ph = 0, lw = 0, lh = 0;
    SDL_GL_GetDrawableSize(sdl, &pw, &ph);
    const bool scaled = scalesAtPresent(c, pw, ph, &lw, &lh);
    const GlViewport corner{0, 0, c->keptW, c->keptH};
    const bool capture = captureWantsNextFrame();
    if (!capture) skipCapturedFrame();
    // 1:1 at the corner: the picture of a window, and what capture reads back.
    if (!scaled || capture) drawKeptFrame(c, pw, ph, corner, !scaled);
    if (capture) {
        c->pixels.resize(static_cast<std::size_t>(corner.width) * corner.height * 4);
        GLint pack = 4;
        c->gl.getIntegerv(GL_PACK_ALIGNMENT, &pack);
        c->gl.pixelStorei(GL_PACK_ALIGNMENT, 4);
        c->gl.readPixels(0, 0, corner.width, corner.height, GL_BGRA, GL_UNSIGNED_BYTE, c->pixels.data());
        c->gl.pixelStorei(GL_PACK_ALIGNMENT, pack);
        turnReadPixels(c, corner);
        captureReadPixels(c, corner);
    }
    if (scaled) drawKeptFrame(c, pw, ph, letterboxViewport(c, ph), true);
    c->gl.flush();
    SDL_GL_SwapWindow(sdl);
}

}  // namespace

void swapGlBuffers(GlContext* context) {
    if (context == nullptr) return;
    SDL_Window* sdl = sdlWindow(context->window);
    if (sdl == nullptr) return;
    const bool gammaHere = context->softwareGamma && !context->identityRamp;
    // Frames capture only counts are not read back.
    const bool capture = captureWantsNextFrame();
    if (!capture) skipCapturedFrame();
    const bool screenshot = screenshotPending();
    if (gammaHere || capture || screenshot) {
        const GlViewport vp = glFrameViewport(context);
        if (vp.width > 0 && vp.height > 0) {
            context->pixels.resize(static_cast<std::size_t>(vp.width) * vp.height * 4);
            // Rows of 4-byte pixels are whole at any alignment up to 4; the
            // caller's own alignments are put back afterwards.
            GLint pack = 4, unpack = 4;
            context->gl.getIntegerv(GL_PACK_ALIGNMENT, &pack);
            context->gl.getIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
            context->gl.pixelStorei(GL_PACK_ALIGNMENT, 4);
            context->gl.pixelStorei(GL_UNPACK_ALIGNMENT, 4);
            context->gl.readPixels(vp.x, vp.y, vp.width, vp.height, GL_BGRA, GL_UNSIGNED_BYTE, context->pixels.data());
            // Capture shows what the player sees: the frame through the ramp,
            // whether the desktop or kplat applies it.
            if (!context->identityRamp) {
                if (gammaHere) {
                    applyGammaToBackBuffer(context, vp);
                } else {
                    uint8_t* p = context->pixels.data();
                    for (std::size_t i = 0; i < context->pixels.size(); i += 4) {
                        p[i] = rampByte(context->ramp[2], p[i]);
                        p[i + 1] = rampByte(context->ramp[1], p[i + 1]);
                        p[i + 2] = rampByte(context->ramp[0], p[i + 2]);
                    }
                }
            }
            context->gl.pixelStorei(GL_PACK_ALIGNMENT, pack);
            context->gl.pixelStorei(GL_UNPACK_ALIGNMENT, unpack);
            if (capture || screenshot) turnReadPixels(context, vp);
            if (screenshot) offerScreenshotFrame(context->topDown.data(), vp.width, vp.height, vp.width * 4);
            if (capture) captureReadPixels(context, vp);
        }
    }
    int pw = 0, ph = 0, lw = 0, lh = 0;
    SDL_GL_GetDrawableSize(sdl, &pw, &ph);
    const bool scaled = scalesAtPresent(context, pw, ph, &lw, &lh);
    keepFrame(context, scaled ? GlViewport{0, 0, lw, lh} : GlViewport{0, 0, pw, ph});
    if (scaled) drawKeptFrame(context, pw, ph, letterboxViewport(context, ph), true);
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
    for (int ch = 0; ch < 3 && context->identityRamp; ++ch)
        for (int i = 0; i < 256; ++i)
            if ((context->ramp[ch][i] >> 8) != i) {
                context->identityRamp = false;
                break;
            }
    // The ramp is applied to each presented frame here, never handed to the
    // desktop: a desktop ramp changes the whole monitor and stays changed when
    // the program dies.
    context->softwareGamma = true;
    return true;
}

bool isGlGammaInSoftware(GlContext* context) { return context != nullptr && context->softwareGamma; }

}  // namespace kplat
