// The library's directories, found when it is loaded, and the path rule.
#include <cstring>

#include "kaudio_state.h"
#include "kplat/game_layout.h"
#include "kplat/modules.h"
#include "kplat/paths.h"

namespace {

// The state lives in a function so that it exists before anything uses it,
// whatever the order of static initialisation.
KAudioState& stateInstance() {
    static KAudioState state;
    return state;
}

// Runs when the library is loaded into a process and when it leaves it. The
// state and the stream slots are made first, so that they are destroyed after
// it: kaRelease at unload still finds them, and then they are freed.
struct LibraryLifetime {
    LibraryLifetime() {
        KAudioState& s = stateInstance();
        kaStream(0);
        s.dataDirectory = kplat::gameLayout().root + "/Data";
        kplat::Module* self = kplat::moduleContaining(reinterpret_cast<const void*>(&kaInitAudio));
        s.libraryDirectory = kplat::directoryOf(kplat::moduleFileName(self));
    }
    ~LibraryLifetime() { kaRelease(); }
};

LibraryLifetime g_lifetime;

}  // namespace

KAudioState& kaState() { return stateInstance(); }

bool kaResolvePath(const char* name, std::string& path) {
    if (!name) return false;
    if (name[0] == '\\')
        path = kaState().dataDirectory + kplat::nativePath(name);
    else
        path = name;
    return path.size() <= KA_MAX_PATH && !path.empty();
}
