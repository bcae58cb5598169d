/*
 * Lays out a question box and turns keys and mouse messages into one answer. The height follows
 * the number of choices, the top follows the height and the buttons follow the top, so the
 * constructor has to set the count before it places them. Keys and mouse share one focus index,
 * and both end in answer(), whose done flag makes later input a no-op.
 */
#include "menu_prompt.h"

#include <utility>

#include "kplat/keys.h"
#include "kplat/messages.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr int32_t TEXT_TOP = 18;  // first question line below the box's top
constexpr int32_t LINE_HEIGHT = 18;
constexpr int32_t TEXT_LINES = 2;  // room kept for the question
constexpr int32_t BOTTOM_MARGIN = 16;

}  // namespace

MenuPrompt::MenuPrompt(std::string question, const std::vector<std::string>& choices, Answer answer)
    : text(std::move(question)), callback(std::move(answer)) {
    // Choices beyond the third are dropped. An empty list leaves Escape as the one way to answer.
    count = static_cast<int32_t>(choices.size() < MAX_CHOICES ? choices.size() : MAX_CHOICES);
    for (int32_t i = 0; i < count; ++i) {
        buttons[i].Place(BOX_X + (BOX_WIDTH - CHOICE_WIDTH) / 2, choiceY(i), CHOICE_WIDTH, CHOICE_HEIGHT,
                         choices[i].c_str());
    }
    focus(0);
}

int32_t MenuPrompt::boxHeight() const {
    const int32_t n = count;
    return TEXT_TOP + TEXT_LINES * LINE_HEIGHT + n * (CHOICE_HEIGHT + CHOICE_GAP) + BOTTOM_MARGIN;
}

// Centred on y 300. Two choices give a height of 18 + 36 + 72 + 16 = 142, so the top is 229 and
// the choices start at 283 and 319.
int32_t MenuPrompt::boxY() const { return 300 - boxHeight() / 2; }

int32_t MenuPrompt::choiceY(int32_t index) const {
    return boxY() + TEXT_TOP + TEXT_LINES * LINE_HEIGHT + index * (CHOICE_HEIGHT + CHOICE_GAP);
}

void MenuPrompt::focus(int32_t index) {
    focused = index;
    for (int32_t i = 0; i < count; ++i) buttons[i].highlighted = i == index;
}

void MenuPrompt::answer(int32_t choice) {
    if (done) return;
    // Set before the callback runs, so that a callback that leads back here cannot answer twice.
    done = true;
    gAudio.call(&AudioBinding::kaPlaySound, gClickSound, 0u, 0);
    if (callback) callback(choice);
}

void MenuPrompt::Draw() {
    const GraphicsBinding& g = gGraphics;
    drawMenuPanel(BOX_X, boxY(), BOX_WIDTH, boxHeight(), nullptr, false);
    if (g.klDrawTextGDI) {
        // The question, one or two lines, left-aligned inside the box.
        std::size_t start = 0;
        // After a trailing line break start equals the text's size, which substr accepts as an
        // empty line; beyond the size it would throw.
        for (int32_t line = 0; line < TEXT_LINES && start <= text.size(); ++line) {
            const std::size_t end = text.find('\n', start);
            const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            g.klDrawTextGDI(BOX_X + 20, boxY() + TEXT_TOP + line * LINE_HEIGHT, part.c_str(), MENU_PANEL_TEXT, nullptr);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (int32_t i = 0; i < count; ++i) buttons[i].Draw();
}

void MenuPrompt::OnKey(uint32_t message, uint32_t key) {
    if (done || message != kplat::MSG_KEYDOWN) return;
    const int32_t n = count;
    switch (key) {
        case kplat::VK_ESCAPE: answer(PROMPT_CANCELLED); break;
        case kplat::VK_RETURN:
        case kplat::VK_SPACE:
            if (n) answer(focused);
            break;
        case kplat::VK_UP:
        case kplat::VK_LEFT:
            // Adding n keeps the left side from going negative: of three choices, 0 moves to (0 +
            // 3 - 1) % 3 = 2.
            if (n) focus((focused + n - 1) % n);
            break;
        case kplat::VK_DOWN:
        case kplat::VK_RIGHT:
        case kplat::VK_TAB:
            if (n) focus((focused + 1) % n);
            break;
        default: break;
    }
}

void MenuPrompt::OnMouse(uint32_t message, int32_t x, int32_t y) {
    if (done) return;
    for (int32_t i = 0; i < count; ++i) {
        if (!buttons[i].contains(x, y)) continue;
        if (message == kplat::MSG_MOUSEMOVE) focus(i);
        if (message == kplat::MSG_LBUTTONDOWN) answer(i);
        return;
    }
}

}  // namespace bulwark
