/*
 * Runs the main menu: it builds a column of widgets, paints it over the campaign map and turns
 * input into commands. Mouse and key messages go first to an open prompt, then to an open page,
 * then to the extra rows, and last to the map and column. Commands change the global settings, the
 * campaign and the shell state, while Update copies the settings back into the sliders. Finished
 * prompts and pages are closed after their handler has returned, never from inside it. Progress
 * loading can lock the save, and saving then refuses to write.
 */
#include "main_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "campaign.h"
#include "campaign_start.h"
#include "ini_file.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/paths.h"
#include "picture_screen.h"
#include "screen_timing.h"
#include "shell_globals.h"
#include "unsaved_files.h"
#include "widgets.h"

namespace bulwark {

namespace {

// One entry of the column. The place in the list and the id are separate numbers: the quit item
// has index 5 but id 4, and the resume item index 6 but id 5. Selection works with the index,
// Command with the id.
struct MenuItem {
    bool slider;
    const char* picture;
    int32_t x, y, id;
};

// In list order: the resume item stands at the top of the column but last in the
// list, so that the arrow keys reach it after the quit item.
constexpr MenuItem MENU_ITEMS[] = {
    {false, "\\UI\\Main\\btn01.bmp", 500, 100, MENU_START},   {true, "\\UI\\Main\\btn02.bmp", 500, 164, MENU_GAMMA},
    {true, "\\UI\\Main\\btn03.bmp", 500, 228, MENU_SOUND},    {true, "\\UI\\Main\\btn04.bmp", 500, 292, MENU_MUSIC},
    {false, "\\UI\\Main\\btn05.bmp", 500, 356, MENU_CREDITS}, {false, "\\UI\\Main\\btn06.bmp", 500, 420, MENU_QUIT},
    {false, "\\UI\\Main\\btn00.bmp", 500, 36, MENU_RESUME},
};

constexpr uint32_t VERSION_GREEN = 0x00AF00;
constexpr uint32_t ERROR_COLOR = 0xFF5040;

void sleep(uint32_t ms) { kplat::sleepMs(ms); }

// After a command that leaves the menu (start, resume, credits, quit) the menu
// waits this long, so the click is heard and the press is not taken again.
constexpr uint32_t COMMAND_PAUSE_MS = 500;

// A setting as a slider position: at most the slider's maximum and never below
// its left end (a gamma below -50 shows an empty slider).
int32_t clampTo(int32_t value, int32_t maximum) { return value < maximum ? (value > 0 ? value : 0) : maximum; }

}  // namespace

// A negative index is normal input: selected is -1 while the mouse is over no item of the column.
Widget* MainMenu::widgetAt(int32_t index) const {
    return index < 0 ? nullptr : static_cast<Widget*>(widgets.at(index));
}

Widget* MainMenu::widgetWithId(int32_t widgetId) const {
    for (ListNode* node = widgets.head; node; node = node->next) {
        Widget* widget = static_cast<Widget*>(node);
        if (widget->id == widgetId) return widget;
    }
    return nullptr;
}

// Expects an empty widgets list, since the column is appended to it. The extra rows are emptied
// first and installed last, when the column and its selection are already in place.
void MainMenu::Build() {
    extras.clear();
    for (const MenuItem& item : MENU_ITEMS) {
        Widget* widget;
        if (item.slider) {
            auto* slider = new ImageSlider;
            slider->Load(item.x, item.y, item.picture);
            widget = slider;
        } else {
            auto* button = new ImageButton;
            button->Load(item.x, item.y, item.picture);
            widget = button;
        }
        widget->id = item.id;
        widget->owner = this;
        widgets.append(widget);
    }
    selected = 0;
    int32_t index = 0;
    for (ListNode* node = widgets.head; node; node = node->next, ++index) {
        static_cast<Widget*>(node)->highlighted = index == 0 ? 1 : 0;
    }
    installMenuExtras(*this);
}

void MainMenu::OpenPage(std::unique_ptr<MenuPage> newPage) {
    queuedPrompt.reset();
    // A prompt that is answering (and so opened the page) closes once it returns.
    if (!(prompt && prompt->finished())) prompt.reset();
    // This destroys the old page at once. A page that names its successor in nextPage is replaced
    // in closeFinished instead, after its own handler has returned.
    page = std::move(newPage);
}

void MainMenu::Ask(std::string question, const std::vector<std::string>& choices, MenuPrompt::Answer answer) {
    auto next = std::make_unique<MenuPrompt>(std::move(question), choices, std::move(answer));
    // Asked from the answer of the prompt shown now: that prompt is still running
    // its callback, so the new one waits until it has closed.
    if (prompt && prompt->finished()) {
        // There is room for one waiting prompt, so a second question asked from the same answer
        // replaces the first.
        queuedPrompt = std::move(next);
        return;
    }
    prompt = std::move(next);
}

// Called after a prompt or page has handled something. A finished prompt gives way to the queued
// one, or to none; a finished page gives way to its nextPage, and when that is null the menu shows
// again.
void MainMenu::closeFinished(bool onEscape) {
    bool closed = false;
    if (prompt && prompt->finished()) prompt = std::move(queuedPrompt), closed = true;
    if (page && page->finished) {
        std::unique_ptr<MenuPage> next = std::move(page->nextPage);
        page = std::move(next);
        closed = true;
    }
    // Update reads the key state rather than messages, so without this mark the Escape that closed
    // a page would also resume the mission while still held down.
    if (closed && onEscape) escapeHeldOver = true;
}

void MainMenu::Update() {
    const bool escapeHeld = kplat::keyHeld(kplat::VK_ESCAPE);
    // The mark lasts until Escape is seen released; the next press can then resume.
    if (!escapeHeld) escapeHeldOver = false;
    if (page) {
        page->Update();
        closeFinished(false);
    }
    if (resumable && escapeHeld && !page && !prompt && !escapeHeldOver) {
        sleep(SCREEN_KEY_PAUSE_MS);
        resumable = 0;
        gShell.state = ShellState::Mission;
    }
    // Counts down from 15 to 0 and starts again, giving the 16 frames that Draw picks from the
    // marker strip.
    if (--markerFrame < 0) markerFrame = 15;
    // The settings are the source and the sliders follow on each update, so a change made
    // elsewhere shows too. Gamma is stored around zero: level -50 is position 0, level 0 is
    // position 50.
    if (auto* gamma = dynamic_cast<Slider*>(widgetWithId(MENU_GAMMA)))
        gamma->value = clampTo(gSettings.gammaLevel + 50, gamma->maximum);
    if (auto* sound = dynamic_cast<Slider*>(widgetWithId(MENU_SOUND)))
        sound->value = clampTo(gSettings.soundVolume, sound->maximum);
    if (auto* music = dynamic_cast<Slider*>(widgetWithId(MENU_MUSIC)))
        music->value = clampTo(gSettings.musicVolume, music->maximum);
}

void MainMenu::Draw() {
    const GraphicsBinding& g = gGraphics;
    if (!g.klDrawBitmap) return;
    g.klDrawBitmap(0, 0, gCatalogue.background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
    // An open page replaces everything but the background, including the save and campaign
    // notices.
    if (page) {
        page->Draw();
        if (prompt) prompt->Draw();  // a page's own question
        return;
    }
    // A selection outside the map falls back to the first area, as the start command does, so the
    // highlighted area is the one that would start.
    const CampaignArea& a =
        CAMPAIGN_AREAS[selectedCampaign >= 0 && selectedCampaign < CAMPAIGN_COUNT ? selectedCampaign : 0];
    // The source rectangle uses the area's own coordinates and the target adds the map's offset,
    // so the selection picture must be laid out exactly like the map.
    g.klDrawBitmap(a.x + MENU_MAP_X, a.y + MENU_MAP_Y, gCatalogue.campaignSel, a.x, a.y, a.width, a.height,
                   KL_ALPHA_OPAQUE, 0, nullptr);
    for (int32_t i = 0; i < CAMPAIGN_COUNT; ++i) {
        // Just the value 1 counts as won; another non-zero value read from the save draws no
        // marker.
        if (completed[i] != 1) continue;
        const CampaignArea& won = CAMPAIGN_AREAS[i];
        // The frames stand side by side, 20 pixels wide: frame 15 is read from x = 300.
        g.klDrawBitmap(won.x + won.width / 2 + 50, won.y + won.height / 2 + 25, gCatalogue.greenMarker,
                       markerFrame * 20, 0, 20, 20, KL_BLEND_ADD, 1, nullptr);
    }
    g.klDrawTextGDI(10, 580, "v1.0", VERSION_GREEN, nullptr);
    // Above the map, for as long as the run lasts: a save that failed.
    if (const char* notice = unsavedNotice(); notice[0]) {
        // Drawn first in colour 0 and one pixel lower right, as a shadow that keeps the text
        // readable over the picture.
        g.klDrawTextGDI(MENU_MAP_X + 1, UNSAVED_NOTICE_Y + 1, notice, 0, nullptr);
        g.klDrawTextGDI(MENU_MAP_X, UNSAVED_NOTICE_Y, notice, ERROR_COLOR, nullptr);
    }
    // The text is not erased when its time is up. It just stops being drawn, and the next
    // successful start empties it.
    if (campaignError[0] && kplat::tickCount() - campaignErrorTick < CAMPAIGN_ERROR_MS) {
        g.klDrawTextGDI(MENU_MAP_X + 1, 506, campaignError, 0, nullptr);
        g.klDrawTextGDI(MENU_MAP_X, 505, campaignError, ERROR_COLOR, nullptr);
    }
    for (ListNode* node = widgets.head; node; node = node->next) {
        Widget* widget = static_cast<Widget*>(node);
        // The hidden item keeps its place in the list, so indices do not shift and the arrow keys
        // can still select it. Command therefore checks resumable again.
        if (widget->id == MENU_RESUME && !resumable) continue;
        widget->Draw();
    }
    extras.Draw();
    if (prompt) prompt->Draw();
}

int32_t MainMenu::OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) {
    if (prompt) {
        prompt->OnMouse(message, x, y);
        closeFinished(false);
        return 1;
    }
    if (page) {
        page->OnMouse(message, wParam, x, y);
        closeFinished(false);
        return 1;
    }
    // Moves go on to the column even over an extra item, so that the column can drop its old
    // highlight. Other messages stop here.
    if (extras.OnMouse(message, wParam, x, y) && message != kplat::MSG_MOUSEMOVE) return 1;
    if (message == kplat::MSG_LBUTTONDOWN) {
        for (int32_t i = 0; i < CAMPAIGN_COUNT; ++i) {
            const CampaignArea& a = CAMPAIGN_AREAS[i];
            // Strict on all four sides: a click on an area's edge is no hit.
            if (a.x + MENU_MAP_X < x && x < a.x + a.width + MENU_MAP_X && a.y + MENU_MAP_Y < y &&
                y < a.y + a.height + MENU_MAP_Y) {
                // Clicking the area already selected starts it, by sending the command of the
                // start item, which must stay first in the list.
                if (i == selectedCampaign) Command(widgetAt(0), 0, 0, 0);
                selectedCampaign = i;
                return 1;
            }
        }
    } else if (message == kplat::MSG_MOUSEMOVE) {
        // Rebuilt on each move: off the column the selection becomes -1, and where items overlap
        // the last one in the list wins.
        selected = -1;
        int32_t index = 0;
        for (ListNode* node = widgets.head; node; node = node->next, ++index) {
            Widget* widget = static_cast<Widget*>(node);
            if (widget->contains(x, y)) selected = index;
            widget->highlighted = 0;
        }
    }
    if (Widget* widget = widgetAt(selected)) {
        widget->highlighted = 1;
        // Other messages leave the selection as it was, so a click is checked against the item's
        // bounds and ignored outside them.
        if (widget->contains(x, y)) return widget->OnMouse(message, wParam, x, y);
    }
    return 0;
}

int32_t MainMenu::OnKey(uint32_t message, uint32_t key) {
    const bool escapeDown = message == kplat::MSG_KEYDOWN && key == kplat::VK_ESCAPE;
    if (prompt) {
        prompt->OnKey(message, key);
        closeFinished(escapeDown);
        return 1;
    }
    if (page) {
        // The page is offered Escape first and can use it, for instance to leave an inner state,
        // by returning true. If it declines, the page closes.
        if (!page->OnKey(message, key) && escapeDown) page->finished = true;
        closeFinished(escapeDown);
        return 1;
    }
    if (extras.OnKey(*this, message, key)) return 1;
    if (message == kplat::MSG_KEYDOWN && (key == kplat::VK_UP || key == kplat::VK_DOWN)) {
        const int32_t last = widgets.count - 1;
        // Wraps at both ends: with seven items, up from 0 goes to 6. From -1, up selects the last
        // item and down the first.
        if (key == kplat::VK_UP) {
            selected = selected - 1 < 0 ? last : selected - 1;
        } else {
            selected = selected + 1 > last ? 0 : selected + 1;
        }
        int32_t index = 0;
        for (ListNode* node = widgets.head; node; node = node->next, ++index) {
            static_cast<Widget*>(node)->highlighted = index == selected ? 1 : 0;
        }
    }
    // An arrow key that moved the selection is also passed on, to the newly selected item.
    if (Widget* widget = widgetAt(selected)) return widget->OnKey(message, key);
    return 0;
}

void MainMenu::StartCampaign(int32_t index, int32_t level) {
    // An index off the map starts the first campaign here, whereas StartCampaignFolder accepts -1
    // as a campaign that is not on the map.
    if (index < 0 || index >= CAMPAIGN_COUNT) index = 0;
    StartCampaignFolder(CAMPAIGN_AREAS[index].folderName, index, level);
}

void MainMenu::StartCampaignFolder(const char* folder, int32_t index, int32_t level) {
    sleep(COMMAND_PAUSE_MS);
    // Cleared before loading is tried, because the new campaign uses the same gCampaign as the
    // interrupted mission. A failed start therefore also ends the chance to resume.
    resumable = 0;
    bool loaded = false;
    if (gCampaign.Open("Player", folder, index)) {
        // LoadLevel takes no argument and reads the level from here, so it is set first; a
        // negative level becomes 0.
        gCampaign.levelIndex = level > 0 ? level : 0;
        loaded = gCampaign.LoadLevel() != 0;
        // A level reached that is gone from the campaign starts it from the beginning.
        if (!loaded && gCampaign.levelIndex > 0) {
            gCampaign.levelIndex = 0;
            loaded = gCampaign.LoadLevel() != 0;
        }
    }
    if (loaded) {
        gShell.state = ShellState::Mission;
        campaignError[0] = '\0';
    } else {
        // Also reached when Open itself failed. The shell state is left alone, so the menu stays
        // up and shows the message.
        gCampaign.Close();
        std::snprintf(campaignError, sizeof campaignError, "Can't load campaign : '%s'", folder);
        campaignErrorTick = kplat::tickCount();
    }
}

void MainMenu::Command(Widget* sender, int32_t, int32_t value, int32_t) {
    // Comes before the sender check, so a command without a sender still clicks.
    gAudio.call(&AudioBinding::kaPlaySound, gClickSound, 0u, 0);
    if (!sender) return;
    switch (sender->id) {
        case MENU_START:
            requestCampaignStart(*this,
                                 selectedCampaign >= 0 && selectedCampaign < CAMPAIGN_COUNT ? selectedCampaign : 0);
            break;
        case MENU_GAMMA:
            // The reverse of the conversion in Update: position 50 gives level 0, position 0 gives
            // -50.
            gSettings.gammaLevel = value - 50;
            if (gGraphics.klSetGamma)
                gGraphics.klSetGamma(gammaOffset(gSettings.gammaLevel), gammaOffset(gSettings.gammaLevel),
                                     gammaOffset(gSettings.gammaLevel));
            gConfig.WriteInt("Display", "GammaLevel", gSettings.gammaLevel);
            break;
        case MENU_SOUND:
            gSettings.soundVolume = value;
            gAudio.call(&AudioBinding::kaSetGlobalVolume, value == 0 ? 0.0f : volumeGain(value));
            gConfig.WriteInt("Audio", "SoundVol", value);
            break;
        case MENU_MUSIC:
            // The stream starts or stops only when the volume crosses zero: 0 to 40 starts it, 40
            // to 0 stops it, 40 to 60 does neither. Both tests need the old volume, so they stand
            // before the assignment.
            if (value != 0 && gSettings.musicVolume == 0) gAudio.call(&AudioBinding::kaExecuteStream, 0u, 1);
            if (value == 0 && gSettings.musicVolume != 0) gAudio.call(&AudioBinding::kaStopStream, 0u);
            gSettings.musicVolume = value;
            gAudio.call(&AudioBinding::kaSetStreamVolume, 0u, volumeGain(value));
            gConfig.WriteInt("Audio", "MusicVol", value);
            break;
        case MENU_QUIT:
            sleep(COMMAND_PAUSE_MS);
            kplat::postQuitMessage(0);
            break;
        case MENU_RESUME:
            // The keyboard can reach this item while it is hidden, and then there is no mission to
            // go back to.
            if (!resumable) break;
            sleep(COMMAND_PAUSE_MS);
            gShell.state = ShellState::Mission;
            resumable = 0;
            break;
        case MENU_CREDITS:
            sleep(COMMAND_PAUSE_MS);
            showPicture("\\Screens\\credits.jpg");
            break;
        default: break;
    }
}

bool MainMenu::LoadProgress(const char* path) {
    // Each load decides the lock anew, so a problem found by an earlier call does not stick.
    progressLocked = false;
    progressProblem[0] = '\0';
    if (!path) return false;
    std::FILE* file = kplat::openFile(path, "rb");
    if (!file) {
        // Taken at once, before another call can change errno.
        const int error = errno;
        if (error == ENOENT) return false;  // no save yet: the first win makes one
        lockProgress(error);
        return false;
    }
    // One byte more than a save holds tells a longer file from a save.
    uint8_t bytes[PLAYER_SAVE_SIZE + 1];
    // With a save size of 20, a file of 500 bytes gives 21 here and a file of 12 gives 12, so one
    // read is enough to tell both from a proper save.
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    const bool failed = std::ferror(file) != 0;
    // Kept before fclose, which may set errno itself.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        lockProgress(error);
        return false;
    }
    if (got != PLAYER_SAVE_SIZE) {
        // Not a save this game wrote: whatever it holds stays for the player to see.
        progressLocked = true;
        if (got > PLAYER_SAVE_SIZE) {
            std::snprintf(progressProblem, sizeof progressProblem, "player.sav is longer than %zu bytes",
                          PLAYER_SAVE_SIZE);
        } else {
            std::snprintf(progressProblem, sizeof progressProblem, "player.sav is %zu bytes long, not %zu", got,
                          PLAYER_SAVE_SIZE);
        }
    }
    // A file of the wrong length still hands over the flags it holds and counts as loaded,
    // although it is locked against being replaced.
    applySaveBytes(bytes, got, completed);
    return true;
}

void MainMenu::lockProgress(int error) {
    progressLocked = true;
    if (error == EISDIR) {
        std::snprintf(progressProblem, sizeof progressProblem, "player.sav is a folder");
    } else if (error == EINVAL) {
        std::snprintf(progressProblem, sizeof progressProblem, "player.sav is no regular file");
    } else {
        std::snprintf(progressProblem, sizeof progressProblem, "player.sav cannot be read (%s)", std::strerror(error));
    }
}

bool MainMenu::SaveProgress(const char* path) const {
    if (!path) return false;
    // Refuses before anything is written. The log line needs the graphics library, so without it
    // the refusal is silent.
    if (progressLocked) {
        if (gGraphics.klWriteLog) gGraphics.klWriteLog("Not saved: player.sav is kept as it was found");
        return false;
    }
    uint8_t bytes[PLAYER_SAVE_SIZE];
    saveBytesOf(completed, bytes);
    if (kplat::replaceFileAtomically(path, bytes, sizeof bytes)) return true;
    // errno must still be the one from the failed replacement, so nothing may be called between
    // the two.
    reportUnsaved("player.sav", errno);
    return false;
}

}  // namespace bulwark
