/*
 * Loads the image library and fills a KbitmapglApi with its functions, all or nothing. Binding
 * expands the same function list that declares the struct's fields, so one entry there both adds a
 * pointer and looks it up by name. The caller owns the filled table and gives it back through
 * unbindKbitmapgl.
 */
#include "kbitmapgl_binding.h"

#include "kplat/message_box.h"
#include "kplat/modules.h"

namespace {

void showLibraryError(const char* text) { kplat::showMessageBox("Error...", text, kplat::MessageBoxIcon::Error); }

}  // namespace

bool bindKbitmapgl(const std::string& engineFolder, KbitmapglApi* api) {
    *api = KbitmapglApi{};
    kplat::Module* module = kplat::loadModule(engineFolder + "\\kbitmapgl.dll");
    if (module == nullptr) {
        showLibraryError("Can't load kbitmap.dll");
        return false;
    }
    bool complete = true;
#define KB_FUNCTION(result, name, ...)                                            \
    api->name = reinterpret_cast<KB_FN_##name>(kplat::findSymbol(module, #name)); \
    complete = complete && api->name != nullptr;
#include "kbitmapgl_functions.h"
    // One missing symbol rejects the whole library: the pointers already found would dangle after
    // the unload, so the table is cleared too.
    if (!complete) {
        kplat::unloadModule(module);
        *api = KbitmapglApi{};
        showLibraryError("Invalid kbitmap.dll version.");
        return false;
    }
    // Stored only on success, so unbinding after a failed bind finds null and unloads nothing.
    api->module = module;
    return true;
}

void unbindKbitmapgl(KbitmapglApi* api) {
    if (api->module != nullptr) kplat::unloadModule(api->module);
    *api = KbitmapglApi{};
}
