// menu_prompt.h - a question over the main menu with two or three choices
// ("Continue from level 3" / "Start from level 1" / "Cancel"). The choices are
// stacked text buttons in a box in the middle of the screen: Up and Down (or Left
// and Right) move between them, Enter or Space or a click picks one, Escape
// cancels. The answer is handed to a callback once; then the prompt is finished.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "menu_widgets.h"

namespace bulwark {

class MenuPrompt {
public:
    // choice: the index of the picked choice, or PROMPT_CANCELLED.
    using Answer = std::function<void(int32_t choice)>;
    static constexpr int32_t PROMPT_CANCELLED = -1;

    // question may hold one line break; at most three choices are shown.
    MenuPrompt(std::string question, const std::vector<std::string>& choices, Answer answer);

    void Draw();
    void OnKey(uint32_t message, uint32_t key);
    void OnMouse(uint32_t message, int32_t x, int32_t y);

    bool finished() const { return done; }
    int32_t focusedChoice() const { return focused; }

    // The box's frame and the choices' places (for tests and the mouse).
    static constexpr int32_t BOX_X = 190, BOX_WIDTH = 420;
    static constexpr int32_t CHOICE_WIDTH = 300, CHOICE_HEIGHT = 28, CHOICE_GAP = 8;
    int32_t boxY() const;
    int32_t boxHeight() const;
    int32_t choiceY(int32_t index) const;

private:
    void answer(int32_t choice);
    void focus(int32_t index);

    std::string text;
    static constexpr int32_t MAX_CHOICES = 3;
    TextButton buttons[MAX_CHOICES];
    int32_t count = 0;
    Answer callback;
    int32_t focused = 0;
    bool done = false;
};

}  // namespace bulwark
