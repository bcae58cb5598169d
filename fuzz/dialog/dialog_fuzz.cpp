// Fuzz target of the dialog answers (KPLAT_DIALOG_ANSWER): each '|'-separated
// answer of the input is played on a fresh dialog like the start-up dialog.
// Whatever the steps, check boxes and radio buttons stay 0 or 1, one radio
// button of the group stays set, the list's selection stays one of its rows
// (or none) and a dialog ends only with one of its buttons.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialog_answer.h"
#include "dialog_model.h"

namespace {

using kplat::ControlKind;

const char* const ROWS[] = {"640 x 480", "800 x 600", "1024 x 768"};

const kplat::DialogControl CONTROLS[] = {
    {ControlKind::CheckBox, 1004, 6, 46, 107, 10, "&OpenGL version"},
    {ControlKind::DefaultPushButton, 1, 3, 61, 110, 45, "&Play"},
    {ControlKind::PushButton, 2, 3, 111, 110, 24, "E&xit"},
    {ControlKind::GroupBox, -1, 122, 57, 141, 50, "&Options"},
    {ControlKind::CheckBox, 1000, 127, 68, 127, 10, "&32 bit display mode"},
    {ControlKind::CheckBox, 1001, 127, 80, 70, 10, "&Windowed (slow)"},
    {ControlKind::RadioButton, 1002, 127, 92, 60, 10, "&Low", true},
    {ControlKind::RadioButton, 1003, 190, 92, 60, 10, "&High"},
    {ControlKind::Text, -1, 6, 140, 60, 10, "&Resolution"},
    {ControlKind::ListBox, 1010, 6, 150, 110, 30, nullptr, false, ROWS, 3},
};

const kplat::DialogTemplate TEMPLATE = {"Fuzz", 270, 190, CONTROLS, int32_t(sizeof CONTROLS / sizeof CONTROLS[0])};

void play(const std::string& answer) {
    kplat::DialogModel model(TEMPLATE, 6, 13);
    model.setState(1002, 1);
    model.focusFirst();
    kplat::playDialogAnswer(model, answer, "fuzz");
    for (int32_t id : {1000, 1001, 1002, 1003, 1004}) {
        const int32_t state = model.state(id);
        if (state != 0 && state != 1) std::abort();
    }
    if (model.state(1002) + model.state(1003) != 1) std::abort();
    const int32_t row = model.state(1010);
    if (row < -1 || row > 2) std::abort();
    if (model.ended() && model.result() != 1 && model.result() != 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const std::size_t cut = input.find('|');
        play(std::string(input.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        input.remove_prefix(cut + 1);
    }
    return 0;
}
