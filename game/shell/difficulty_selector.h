// difficulty_selector.h - "Difficulty: Normal" in the menu's setup row: the
// difficulty the next campaign starts with, kept in config.ini.
#pragma once

#include "difficulty.h"
#include "menu_widgets.h"

namespace bulwark {

class MainMenu;

inline constexpr int32_t DIFFICULTY_SELECTOR_WIDTH = 150;

class DifficultySelector : public Selector {
public:
    DifficultySelector();
    // Shows the setting as it is now (config.ini is read after the menu is built).
    void Draw() override;
};

// Adds the selector to the menu's setup row.
void installDifficultySelector(MainMenu& menu);

// Sets the difficulty for the next campaign start and stores it in config.ini.
void chooseDifficulty(Difficulty difficulty);

}  // namespace bulwark
