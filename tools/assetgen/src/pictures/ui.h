// The menu, the help and credits screens and the mission panel.
#pragma once

#include "pictures/output_dir.h"

namespace pictures {

// UI/Main/background.jpg, campaign_sel.jpg, btn00-06.bmp; UI/help_bk.jpg;
// Screens/credits.jpg; UI/Panel/panel.jpg, icons.jpg, panel_tank.bmp, digits.jpg.
void makeUi(const OutputDir& out);

}  // namespace pictures
