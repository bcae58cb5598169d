// dialog_model.h - a dialog's controls, their states, the focus and the
// player's input, without any drawing (internal). The view draws it and feeds
// it events; the answer switch feeds it the same events without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dib.h"
#include "kplat/dialog.h"

namespace kplat {

struct PixelRect {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct DialogItem {
    ControlKind kind;
    int32_t id;
    std::string label;       // text without the '&' marks
    int mnemonicIndex = -1;  // index into label of the marked character
    char mnemonic = 0;       // that character in upper case
    PixelRect rect;
    int32_t state = 0;
    bool enabled = true;
    int group = -1;  // radio group number
    std::vector<std::string> items;
    int listTop = 0;  // first visible list row
    DecodedImage image;
};

constexpr int32_t DIALOG_RUNNING = INT32_MIN;

class DialogModel {
public:
    // baseX, baseY: the font's average character width and height in pixels.
    DialogModel(const DialogTemplate& t, int baseX, int baseY);

    std::function<void(int32_t id)> onChanged;  // the template's `changed` callback

    int width() const { return width_; }
    int height() const { return height_; }
    int rowHeight() const { return rowHeight_; }
    const std::vector<DialogItem>& items() const { return items_; }
    int focus() const { return focus_; }
    int pressed() const { return pressed_; }  // push button held down by the mouse, or -1
    int32_t result() const { return result_; }
    bool ended() const { return result_ != DIALOG_RUNNING; }

    // The callbacks' operations.
    int find(int32_t id) const;
    int32_t state(int32_t id) const;
    bool setState(int32_t id, int32_t state);
    bool enable(int32_t id, bool enabled);
    bool isEnabled(int32_t id) const;
    void end(int32_t result);

    // Input. vk is a virtual-key code.
    void keyDown(int vk, bool shift, bool alt);
    void mouseDown(int x, int y);
    void mouseUp(int x, int y);
    // What a click or Space does to the control at index: toggle, select, press.
    void activate(int index);
    // Sets a list's selection as the player would (notifies when it changes).
    void selectListItem(int index, int item);
    // The close box or Escape.
    void cancel();
    // Sets the focus to the first control that takes it (done once at start).
    void focusFirst();
    int visibleRows(int index) const;

private:
    bool takesFocus(int index) const;
    void moveFocus(int step);
    void setFocus(int index);
    void notify(int index);
    void press(int index);
    void checkRadio(int index);
    void keepListSelectionVisible(int index);
    int defaultButton() const;
    bool mnemonic(char letter);

    std::vector<DialogItem> items_;
    int width_ = 0, height_ = 0, rowHeight_ = 16;
    int focus_ = -1;
    int pressed_ = -1;
    int32_t result_ = DIALOG_RUNNING;
};

}  // namespace kplat
