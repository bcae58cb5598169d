// options_widgets.h - the widgets of the Options page beyond the menu's own:
// the row of page names, a selector that shows a setting as it is now, and a
// row of the Controls page (an action, its key and its pad button).
#pragma once

#include <cstdint>
#include <functional>

#include "key_bindings.h"
#include "menu_widgets.h"

namespace bulwark {

class OptionsPage;

// "Controls", "Display", "Sound" side by side; the current one lit.
class OptionsTabBar : public Widget {
public:
    explicit OptionsTabBar(OptionsPage& page);
    void Draw() override;
    int32_t OnMouse(uint32_t message, uint32_t wParam, int32_t px, int32_t py) override;

private:
    OptionsPage& page_;
};

// A selector that shows, each time it is drawn, the choice `current` gives.
class LiveSelector : public Selector {
public:
    void Draw() override;
    std::function<int32_t()> current;
};

// One action of the Controls page; activating it waits for the new key or button.
class ActionRow : public Button {
public:
    ActionRow(OptionsPage& page, const KeyAction& action) : action_(action), page_(page) {}
    void Draw() override;
    void Activate(int32_t kind, int32_t value, int32_t extra) override;
    const KeyAction& action() const { return action_; }

    // Columns of the key and the pad button, from the row's left edge.
    static constexpr int32_t KEY_COLUMN = 300, PAD_COLUMN = 500;

private:
    const KeyAction& action_;
    OptionsPage& page_;
};

}  // namespace bulwark
