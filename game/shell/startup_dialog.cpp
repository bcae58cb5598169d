/*
 * Moves the display options between config.ini, a DisplayOptions and the check boxes of the
 * start-up dialog. runStartupDialog builds the controls and passes a DialogContext through the
 * callbacks' user pointer. initControls ticks the boxes from the options; controlChanged reads
 * them back and saves them when Play is reported. Leaving the dialog another way changes neither
 * the options nor config.ini.
 */
#include "startup_dialog.h"

#include "ini_file.h"
#include "kplat/dialog.h"
#include "kplat/resources.h"

namespace bulwark {

namespace {

// Carries runStartupDialog's arguments to the callbacks by pointer, so that changes to the options
// reach its caller. It owns neither object; both must outlive the dialog.
struct DialogContext {
    const IniFile* config;
    DisplayOptions* options;
};

void initControls(kplat::Dialog* dialog, void* user) {
    const DisplayOptions& o = *static_cast<DialogContext*>(user)->options;
    kplat::setDialogControlState(dialog, STARTUP_USE32BIT, o.use32Bit ? 1 : 0);
    // The box asks for a window while the option stores full screen, so the value is inverted here
    // and again in controlChanged. Both places must change together.
    kplat::setDialogControlState(dialog, STARTUP_WINDOWED, o.fullscreen ? 0 : 1);
    kplat::setDialogControlState(dialog, STARTUP_VSYNC, o.vsync ? 1 : 0);
    kplat::setDialogControlState(dialog, STARTUP_NO_HARDWARE, o.disableHardware ? 1 : 0);
    kplat::setDialogControlState(dialog, STARTUP_OPENGL, o.openGl ? 1 : 0);
}

void controlChanged(kplat::Dialog* dialog, int32_t id, void* user) {
    // Ticking a box stores nothing yet. The boxes are read together on Play, which is why Exit
    // discards the changes.
    if (id != STARTUP_PLAY) return;
    auto* context = static_cast<DialogContext*>(user);
    DisplayOptions& o = *context->options;
    o.use32Bit = kplat::dialogControlState(dialog, STARTUP_USE32BIT) == 1;
    o.fullscreen = kplat::dialogControlState(dialog, STARTUP_WINDOWED) != 1;
    o.vsync = kplat::dialogControlState(dialog, STARTUP_VSYNC) == 1;
    o.disableHardware = kplat::dialogControlState(dialog, STARTUP_NO_HARDWARE) == 1;
    o.openGl = kplat::dialogControlState(dialog, STARTUP_OPENGL) == 1;
    writeDisplayOptions(*context->config, o);
}

const char* trueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// The defaults repeat the member initialisers of DisplayOptions and should stay equal to them. An
// empty config.ini gives 32-bit full screen, vsync off, hardware acceleration not disabled and the
// software library.
DisplayOptions readDisplayOptions(IniFile& config) {
    DisplayOptions o;
    o.use32Bit = config.ReadBool("Display", "Use32Bit", true);
    o.fullscreen = config.ReadBool("Display", "Fullscreen", true);
    o.vsync = config.ReadBool("Display", "EnableVSync", false);
    o.disableHardware = config.ReadBool("Display", "DisableHardware", false);
    o.openGl = config.ReadBool("Display", "EnableOpenGL", false);
    return o;
}

void writeDisplayOptions(const IniFile& config, const DisplayOptions& o) {
    config.WriteString("Display", "Use32Bit", trueFalse(o.use32Bit));
    config.WriteString("Display", "Fullscreen", trueFalse(o.fullscreen));
    config.WriteString("Display", "EnableVSync", trueFalse(o.vsync));
    config.WriteString("Display", "DisableHardware", trueFalse(o.disableHardware));
    config.WriteString("Display", "EnableOpenGL", trueFalse(o.openGl));
}

int32_t runStartupDialog(const IniFile& config, DisplayOptions& options) {
    using kplat::ControlKind;
    const kplat::ResourceData banner = kplat::findResource(nullptr, kplat::resourceNumber(STARTUP_BANNER_RESOURCE),
                                                           kplat::resourceNumber(kplat::RESOURCE_BITMAP));
    // The picture must stay first, because the banner is attached to controls[0] below. Controls
    // with id -1 are never looked up by the callbacks.
    kplat::DialogControl controls[] = {
        {ControlKind::Picture, -1, 0, 0, 267, 41, nullptr},
        {ControlKind::CheckBox, STARTUP_OPENGL, 6, 46, 107, 10, "OpenGL version"},
        {ControlKind::DefaultPushButton, STARTUP_PLAY, 3, 61, 110, 45, "Play"},
        {ControlKind::PushButton, STARTUP_EXIT, 3, 111, 110, 24, "Exit"},
        {ControlKind::GroupBox, -1, 122, 57, 141, 50, "Options"},
        {ControlKind::CheckBox, STARTUP_USE32BIT, 127, 68, 127, 10, "32 bit display mode (fullscreen only)"},
        {ControlKind::CheckBox, STARTUP_WINDOWED, 127, 80, 70, 10, "Windowed (slow)"},
        {ControlKind::CheckBox, STARTUP_VSYNC, 127, 92, 59, 10, "Enable Vsync"},
        {ControlKind::GroupBox, -1, 122, 108, 141, 26, "Troubleshooting"},
        {ControlKind::CheckBox, STARTUP_NO_HARDWARE, 128, 119, 110, 10, "Disable hardware acceleraton"},
    };
    controls[0].bitmap = banner.bytes;
    controls[0].bitmapSize = banner.size;
    // The control count is taken from the array, 10 as it stands, so adding a control needs no
    // second edit.
    const kplat::DialogTemplate dialogTemplate{nullptr, 267, 138, controls,
                                               static_cast<int32_t>(sizeof controls / sizeof controls[0])};
    DialogContext context{&config, &options};
    kplat::DialogCallbacks callbacks;
    callbacks.init = initControls;
    callbacks.changed = controlChanged;
    callbacks.user = &context;
    const int32_t result = kplat::runDialog(dialogTemplate, &callbacks);
    // Every result other than Play becomes Exit, so the caller has only two values to handle.
    return result == STARTUP_PLAY ? STARTUP_PLAY : STARTUP_EXIT;
}

}  // namespace bulwark
