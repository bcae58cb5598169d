// The Display and Sound pages of the options. Display writes the same keys of
// config.ini as the start-up dialog (writeDisplayOptions), so the two agree.
#include "ini_file.h"
#include "kplat/window.h"
#include "main_menu.h"
#include "options_page.h"
#include "options_widgets.h"
#include "picture_scaling.h"
#include "shell_globals.h"
#include "widgets.h"

namespace bulwark {

// drawPageNotes compares the page's vsync and Graphics choices with this, so a choice put back to
// its starting value drops the "from the next start" note again.
DisplayOptions gStartedDisplay;

namespace {

constexpr int32_t CHOICE_X = OPTIONS_LEFT, CHOICE_WIDTH = 360, CHOICE_HEIGHT = 30, CHOICE_STEP = 40;
constexpr int32_t NOTE_X = CHOICE_X + CHOICE_WIDTH + 16;
constexpr const char* OFF_ON[] = {"Off", "On"};
constexpr const char* DISPLAY_MODES[] = {"Window", "Fullscreen"};
// Shares its index with PICTURE_SCALINGS: scalingIndex finds a position there and the selector
// shows the text at the same position here, so both must keep one order. A missing name would
// leave a null text at the end.
constexpr const char* SCALINGS[PICTURE_SCALING_COUNT] = {"Fit", "Integer", "Stretch"};
constexpr const char* BACKENDS[] = {"Software", "OpenGL"};
constexpr uint32_t LATER_COLOR = 0xFFD080, DIM_COLOR = 0x98A8B8;

// Null when the graphics binding has no klGetDisplayMode or the call fails; both callers in
// buildDisplay then work from display_ alone.
kplat::Window* gameWindow() {
    KlDisplayMode mode{};
    if (!gGraphics.klGetDisplayMode || !gGraphics.klGetDisplayMode(&mode)) return nullptr;
    return static_cast<kplat::Window*>(mode.window);
}

// A scaling that is not in the table shows as the first choice, so the result can be used as an
// index without a check.
int32_t scalingIndex(kplat::PictureScaling scaling) {
    for (int32_t i = 0; i < PICTURE_SCALING_COUNT; ++i)
        if (PICTURE_SCALINGS[i] == scaling) return i;
    return 0;
}

// Rows are CHOICE_STEP apart from OPTIONS_ROW_Y, so row 3 lies at 82 + 3 * 40 = 202. The 0 given
// to Setup is a placeholder: LiveSelector::Draw asks current for the real choice before it draws.
LiveSelector* choice(int32_t row, const char* caption, const char* const* texts, int32_t count) {
    auto* selector = new LiveSelector;
    selector->Place(CHOICE_X, OPTIONS_ROW_Y + row * CHOICE_STEP, CHOICE_WIDTH, CHOICE_HEIGHT, "");
    selector->Setup(caption, texts, count, 0);
    return selector;
}

// No value is set here. build() calls syncSliders once the items are in the list, and the id
// decides there which setting the slider shows.
ImageSlider* slider(MainMenu& menu, int32_t id, const char* picture, int32_t y) {
    auto* s = new ImageSlider;
    s->Load(CHOICE_X, y, picture);
    s->id = id;
    s->owner = &menu;
    return s;
}

// Uses the same row numbers as choice(), so a note stays beside its selector. The black copy one
// pixel down and right goes first, or it would cover the coloured text.
void drawNote(int32_t row, const char* text, uint32_t color) {
    const GraphicsBinding& g = gGraphics;
    if (!g.klDrawTextGDI) return;
    const int32_t y = OPTIONS_ROW_Y + row * CHOICE_STEP + 8;
    g.klDrawTextGDI(NOTE_X + 1, y + 1, text, 0, nullptr);
    g.klDrawTextGDI(NOTE_X, y, text, color, nullptr);
}

}  // namespace

// Reads config.ini again each time the page is built, so display_ starts from what is stored now.
// The actions change one field and hand the whole of display_ to writeDisplayOptions.
void OptionsPage::buildDisplay() {
    display_ = readDisplayOptions(gConfig);
    auto* mode = choice(0, "Display", DISPLAY_MODES, 2);
    mode->current = [this] {
        kplat::Window* window = gameWindow();
        // The window's real state wins over the stored one, because Alt+Enter changes it without
        // passing through this selector. The stored choice is shown when there is no window.
        return window ? (kplat::isWindowFullscreen(window) ? 1 : 0) : (display_.fullscreen ? 1 : 0);
    };
    mode->action = [this](int32_t fullscreen) {
        kplat::Window* window = gameWindow();
        // toggleFullscreen flips the state rather than setting it, so it is called when the window
        // differs from the choice. Choosing Fullscreen in a window that is fullscreen already
        // would otherwise leave it.
        if (window && kplat::isWindowFullscreen(window) != (fullscreen == 1)) kplat::toggleFullscreen(window);
        display_.fullscreen = fullscreen == 1;
        writeDisplayOptions(gConfig, display_);
    };
    items_.append(mode);
    auto* scaling = choice(1, "Scaling", SCALINGS, PICTURE_SCALING_COUNT);
    // Asks kplat for the scaling in use and keeps no copy in the page, which is why neither lambda
    // captures this.
    scaling->current = [] { return scalingIndex(kplat::pictureScaling()); };
    scaling->action = [](int32_t index) { choosePictureScaling(gConfig, PICTURE_SCALINGS[index]); };
    items_.append(scaling);
    auto* vsync = choice(2, "Vsync", OFF_ON, 2);
    vsync->current = [this] { return display_.vsync ? 1 : 0; };
    // Stores the choice and leaves the running display as it is; the note beside the row tells the
    // player when it applies. Graphics below works the same way.
    vsync->action = [this](int32_t on) {
        display_.vsync = on == 1;
        writeDisplayOptions(gConfig, display_);
    };
    items_.append(vsync);
    auto* backend = choice(3, "Graphics", BACKENDS, 2);
    backend->current = [this] { return display_.openGl ? 1 : 0; };
    backend->action = [this](int32_t openGl) {
        display_.openGl = openGl == 1;
        writeDisplayOptions(gConfig, display_);
    };
    items_.append(backend);
    items_.append(slider(menu_, MENU_GAMMA, "\\UI\\Main\\btn02.bmp", OPTIONS_ROW_Y + 4 * CHOICE_STEP + 6));
}

// The places are offsets from OPTIONS_ROW_Y instead of choice() rows: the sliders at 82 and 146,
// the mute selector at 218. drawPageNotes repeats the 136 of the mute row, so the two must change
// together.
void OptionsPage::buildSound() {
    items_.append(slider(menu_, MENU_SOUND, "\\UI\\Main\\btn03.bmp", OPTIONS_ROW_Y));
    items_.append(slider(menu_, MENU_MUSIC, "\\UI\\Main\\btn04.bmp", OPTIONS_ROW_Y + 64));
    auto* mute = new LiveSelector;
    mute->Place(CHOICE_X, OPTIONS_ROW_Y + 136, CHOICE_WIDTH, CHOICE_HEIGHT, "");
    mute->Setup("Mute when inactive", OFF_ON, 2, 0);
    muteWhenInactive_ = gConfig.ReadBool("Audio", "MuteWhenInactive", false);
    mute->current = [this] { return muteWhenInactive_ ? 1 : 0; };
    mute->action = [this](int32_t on) {
        // The member changes first, since both the text written and the next Draw are taken from
        // it.
        muteWhenInactive_ = on == 1;
        gConfig.WriteString("Audio", "MuteWhenInactive", muteWhenInactive_ ? "True" : "False");
    };
    items_.append(mute);
}

void OptionsPage::drawPageNotes() const {
    if (tab_ == OptionsTab::Display) {
        drawNote(0, "Alt+Enter switches too", DIM_COLOR);
        drawNote(1, "how the picture fills the screen", DIM_COLOR);
        // Started with Vsync on and now set to off gives true and the brighter note; set to on
        // again gives false and the dim one.
        const bool vsyncLater = display_.vsync != gStartedDisplay.vsync;
        drawNote(2, vsyncLater ? "from the next start" : "applies at the next start",
                 vsyncLater ? LATER_COLOR : DIM_COLOR);
        const bool backendLater = display_.openGl != gStartedDisplay.openGl;
        drawNote(3,
                 backendLater ? (gStartedDisplay.openGl ? "from the next start (OpenGL now)"
                                                        : "from the next start (Software now)")
                              : "applies at the next start",
                 backendLater ? LATER_COLOR : DIM_COLOR);
    } else if (tab_ == OptionsTab::Sound) {
        const GraphicsBinding& g = gGraphics;
        if (g.klDrawTextGDI)
            g.klDrawTextGDI(NOTE_X, OPTIONS_ROW_Y + 136 + 8, "silent while the window is in the background", DIM_COLOR,
                            nullptr);
    }
}

}  // namespace bulwark
