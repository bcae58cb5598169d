/*
 * Handles input and drawing for the menu's buttons and sliders. A mouse move sets a widget's
 * highlight, and keys work only on a highlighted widget. Clicks and keys end in Activate, which
 * sends a command through Command to the owner: kind 0 from a button, kind 1 with the new value
 * from a slider. The picture classes take their size from the loaded bitmap, so Load must succeed
 * before clicks can hit them.
 */
#include "widgets.h"

#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr uint32_t MENU_COLOR_KEY = 0xFF00FF;

// Releases a widget's picture while the graphics library is still bound; once it
// has been released (at exit) it has freed the picture itself.
void releasePicture(KlBitmap*& image) {
    // The pointer is cleared in either case, so a second release does nothing.
    if (image && gGraphics.klReleaseBitmap) gGraphics.klReleaseBitmap(image);
    image = nullptr;
}

// One step right or left, in 64 bits so that no value and step can overflow:
// right stops at maximum, left at 0.
int32_t stepUp(int32_t value, int32_t step, int32_t maximum) {
    // With a maximum of 100, 98 + 5 gives 100; a value already above the maximum is brought down
    // to it.
    const int64_t next = static_cast<int64_t>(value) + step;
    return next < maximum ? static_cast<int32_t>(next) : maximum;
}

int32_t stepDown(int32_t value, int32_t step) {
    const int64_t next = static_cast<int64_t>(value) - step;
    return next > 0 ? static_cast<int32_t>(next) : 0;
}

KlBitmap* loadPicture(const char* file) {
    return gGraphics.klLoadBitmapFile ? gGraphics.klLoadBitmapFile(file, 0, 0, MENU_COLOR_KEY, 0) : nullptr;
}

}  // namespace

// ---- Widget ----

void Widget::Command(Widget* sender, int32_t kind, int32_t value, int32_t extra) {
    // A widget without an owner drops the command.
    if (owner) owner->Command(sender, kind, value, extra);
}

int32_t Widget::OnMouse(uint32_t, uint32_t, int32_t, int32_t) { return 0; }

int32_t Widget::OnKey(uint32_t, uint32_t) { return 0; }

// ---- Button ----

int32_t Button::OnMouse(uint32_t message, uint32_t, int32_t px, int32_t py) {
    if (message == kplat::MSG_MOUSEMOVE) {
        highlighted = contains(px, py) ? 1 : 0;
        return highlighted;
    }
    if (message == kplat::MSG_LBUTTONDOWN && contains(px, py)) {
        Activate(0, 0, 0);
        return 1;
    }
    return 0;
}

int32_t Button::OnKey(uint32_t message, uint32_t key) {
    if (highlighted && message == kplat::MSG_KEYDOWN && (key == kplat::VK_RETURN || key == kplat::VK_SPACE)) {
        Activate(0, 0, 0);
        return 1;
    }
    return 0;
}

// ---- ImageButton ----

void ImageButton::Release() {
    releasePicture(image);
    alpha = KL_ALPHA_OPAQUE;
    Button::Release();
}

bool ImageButton::Load(int32_t px, int32_t py, const char* file) {
    // Release also unlinks the widget, so it has to be put into a list after loading, not before.
    // A failed load leaves no picture but keeps the old position and size.
    Release();
    KlBitmap* picture = loadPicture(file);
    if (!picture) return false;
    image = picture;
    x = px;
    y = py;
    width = picture->width / 2;
    height = picture->height;
    return true;
}

void ImageButton::Draw() {
    if (!gGraphics.klDrawBitmap) return;
    // The highlighted frame is the right half of the picture, so its source begins at x = width.
    gGraphics.klDrawBitmap(x, y, image, highlighted ? width : 0, 0, width, height, alpha, 1, nullptr);
}

// ---- Slider ----

int32_t Slider::OnMouse(uint32_t message, uint32_t, int32_t px, int32_t py) {
    if (message == kplat::MSG_MOUSEMOVE) {
        highlighted = contains(px, py) ? 1 : 0;
        return highlighted;
    }
    if (message == kplat::MSG_LBUTTONDOWN && contains(px, py)) {
        Click(px - x, py - y);
        return 1;
    }
    return 0;
}

int32_t Slider::OnKey(uint32_t message, uint32_t key) {
    if (!highlighted || message != kplat::MSG_KEYDOWN) return 0;
    if (key == kplat::VK_RIGHT) {
        value = stepUp(value, step, maximum);
        // Sent even when the value was already at its limit and did not change.
        Activate(1, value, 0);
        return 1;
    }
    if (key == kplat::VK_LEFT) {
        value = stepDown(value, step);
        Activate(1, value, 0);
        return 1;
    }
    return 0;
}

void Slider::Click(int32_t, int32_t) {}

// ---- ImageSlider ----

void ImageSlider::Release() {
    releasePicture(image);
    alpha = KL_ALPHA_OPAQUE;
    Slider::Release();
}

// A picture of 400 x 100 gives width 200, bands of 20, a face 80 high and a track of (200 / 8) * 5
// = 125. The division comes first, so the track is a multiple of 5.
bool ImageSlider::Load(int32_t px, int32_t py, const char* file) {
    Release();
    KlBitmap* picture = loadPicture(file);
    if (!picture) return false;
    image = picture;
    x = px;
    y = py;
    width = picture->width / 2;
    bandHeight = picture->height / 5;
    height = 4 * bandHeight;
    trackLength = (width / 8) * 5;
    return true;
}

// The arrows are squares of bandHeight at the track's ends. In the 400 x 100 example the track's
// row is y 40 to 59, the left arrow x 37 to 56 and the right one x 142 to 161. A click between
// them keeps the value but still sends the command.
void ImageSlider::Click(int32_t localX, int32_t localY) {
    const int32_t half = height / 2;
    const int32_t left = (width - trackLength) / 2;
    if (localY < half || localY >= half + bandHeight) return;
    if (localX >= left && localX < left + bandHeight) {
        value = stepDown(value, step);
    } else if (localX >= left + trackLength - bandHeight && localX < left + trackLength) {
        value = stepUp(value, step, maximum);
    }
    Activate(1, value, 0);
}

void ImageSlider::Draw() {
    if (!gGraphics.klDrawBitmap) return;
    const int32_t half = height / 2;
    const int32_t left = (width - trackLength) / 2;
    gGraphics.klDrawBitmap(x, y, image, highlighted ? width : 0, 0, width, height, alpha, 1, nullptr);
    // The picture's fifth band, below the face, holds the empty track at x = 0 and the filling to
    // its right from x = trackLength.
    gGraphics.klDrawBitmap(x + left, y + half, image, 0, height, trackLength, bandHeight, alpha, 1, nullptr);
    // A maximum of 0 would divide by zero: such a slider shows no filling.
    const int32_t fill =
        maximum > 0 ? static_cast<int32_t>(static_cast<double>(value) / maximum * (trackLength - 2 * bandHeight)) : 0;
    // The filling covers the space between the arrows: in the same example, value 50 of 100 gives
    // 0.5 * (125 - 40) = 42.5, cut to 42 pixels.
    if (fill != 0) {
        gGraphics.klDrawBitmap(x + left + bandHeight, y + half, image, trackLength, height, fill, bandHeight, alpha, 1,
                               nullptr);
    }
}

}  // namespace bulwark
