/*
 * Links a selector in the menu to gSettings.difficulty: a choice goes through chooseDifficulty
 * into the setting and the configuration, and each draw takes the shown value back from the
 * setting.
 */
#include "difficulty_selector.h"

#include "ini_file.h"
#include "main_menu.h"
#include "shell_globals.h"

namespace bulwark {

DifficultySelector::DifficultySelector() {
    Setup("Difficulty", DIFFICULTY_NAMES, DIFFICULTY_COUNT, static_cast<int32_t>(gSettings.difficulty));
    action = [](int32_t choice) { chooseDifficulty(difficultyFromIndex(choice)); };
}

void DifficultySelector::Draw() {
    Show(static_cast<int32_t>(gSettings.difficulty));
    Selector::Draw();
}

void chooseDifficulty(Difficulty difficulty) {
    gSettings.difficulty = difficulty;
    // The name is stored rather than the index, so the entry does not depend on the order of the
    // names.
    gConfig.WriteString("Game", "Difficulty", difficultyName(difficulty));
}

void installDifficultySelector(MainMenu& menu) {
    menu.extras.addSetupItem(new DifficultySelector, DIFFICULTY_SELECTOR_WIDTH);
}

}  // namespace bulwark
