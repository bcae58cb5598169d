// widgets.h - the main menu's widgets: buttons and sliders, plain and with pictures.
//
// Every widget is a list element (kind tag 7) owned by the menu's widget list and
// sends its commands to its owner. The virtual operations are declared in the
// order the widgets' interface fixes: destroy, Release, Command, OnMouse, OnKey,
// Hook, Draw, Activate; sliders add Click.
#pragma once

#include <cstdint>

#include "k2dlib.h"
#include "tagged_object.h"

namespace bulwark {

class MainMenu;

class Widget : public ListNode {
public:
    Widget() : ListNode(TAG_MENU_WIDGET) {}
    ~Widget() override = default;

    // Unlinks the widget from its neighbours.
    void Release() override { unlink(); }
    // Passes the command on to the owner, when there is one.
    virtual void Command(Widget* sender, int32_t kind, int32_t value, int32_t extra);
    virtual int32_t OnMouse(uint32_t message, uint32_t wParam, int32_t px, int32_t py);
    virtual int32_t OnKey(uint32_t message, uint32_t key);
    virtual void Hook() {}
    virtual void Draw() {}
    // Sends a command from the widget itself.
    virtual void Activate(int32_t kind, int32_t value, int32_t extra) { Command(this, kind, value, extra); }

    // x <= px < x + width and y <= py < y + height.
    bool contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t highlighted = 0;
    MainMenu* owner = nullptr;
};

class Button : public Widget {
public:
    int32_t OnMouse(uint32_t message, uint32_t wParam, int32_t px, int32_t py) override;
    int32_t OnKey(uint32_t message, uint32_t key) override;
};

// A button drawn from a picture of two frames side by side (normal, highlighted).
class ImageButton : public Button {
public:
    ~ImageButton() override = default;
    // Unlinks and releases the picture; alpha goes back to opaque.
    void Release() override;
    void Draw() override;
    // Release, then load the picture (colour key magenta) and place the button at
    // (px, py); a failed load keeps every field as it was.
    bool Load(int32_t px, int32_t py, const char* file);

    KlBitmap* image = nullptr;
    int32_t alpha = KL_ALPHA_OPAQUE;
};

class Slider : public Widget {
public:
    int32_t OnMouse(uint32_t message, uint32_t wParam, int32_t px, int32_t py) override;
    int32_t OnKey(uint32_t message, uint32_t key) override;
    // A click at (localX, localY) inside the slider.
    virtual void Click(int32_t localX, int32_t localY);

    int32_t value = 50;
    int32_t step = 5;
    int32_t maximum = 100;
};

// A slider drawn from a picture of five bands: four of the face (two frames side
// by side) and one of the track, with arrows at both ends of the track.
class ImageSlider : public Slider {
public:
    ~ImageSlider() override = default;
    void Release() override;
    void Draw() override;
    void Click(int32_t localX, int32_t localY) override;
    bool Load(int32_t px, int32_t py, const char* file);

    KlBitmap* image = nullptr;
    int32_t alpha = KL_ALPHA_OPAQUE;
    int32_t trackLength = 0;
    int32_t bandHeight = 0;
};

}  // namespace bulwark
