// menu_widgets.h - the main menu's text widgets: buttons and selectors drawn as
// simple framed panels with the system font, in the colours of the game's message
// boxes. They need no picture files, so new menu items cost no new content.
#pragma once

#include <cstdint>
#include <functional>

#include "widgets.h"

namespace bulwark {

// Panel colours: the frame, the frame while highlighted, the fill and the label.
inline constexpr uint32_t MENU_PANEL_FRAME = 0x6688AA;
inline constexpr uint32_t MENU_PANEL_FRAME_LIT = 0xFFB040;
inline constexpr uint32_t MENU_PANEL_FILL = 0x203050;
inline constexpr uint32_t MENU_PANEL_TEXT = 0xE8ECF0;

// Draws a framed panel (frame 2 pixels wide) with `label` centred in it.
void drawMenuPanel(int32_t x, int32_t y, int32_t width, int32_t height, const char* label, bool lit);

// A button with a text label; Enter, Space or a click activates it (as every
// Button). With an action set, its commands play the menu's click and call the
// action with the command's value; without one they go to the owner's Command.
class TextButton : public Button {
public:
    using Action = std::function<void(int32_t value)>;

    // Places the button and sets its label (cut to fit the label buffer).
    void Place(int32_t px, int32_t py, int32_t w, int32_t h, const char* text);
    void Draw() override;
    void Command(Widget* sender, int32_t kind, int32_t value, int32_t extra) override;

    char label[64] = {};
    Action action;
};

// A button that steps through a fixed list of choices, shown as
// "<caption>: <choice>". Each activation moves to the next choice (after the last
// comes the first) and sends Command (sender, MENU_KIND_CHOICE, new choice, 0).
class Selector : public TextButton {
public:
    // choices must outlive the selector (static tables of texts).
    void Setup(const char* caption, const char* const* choices, int32_t count, int32_t current);
    void Activate(int32_t kind, int32_t value, int32_t extra) override;
    // Shows choice (clamped into range) without sending anything.
    void Show(int32_t choice);

    const char* caption = "";
    const char* const* choices = nullptr;
    int32_t choiceCount = 0;
    int32_t choice = 0;
};

// The kind value of a selector's command.
inline constexpr int32_t MENU_KIND_CHOICE = 2;

}  // namespace bulwark
