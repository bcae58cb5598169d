// The file size signal, ignored so that an oversized write fails.
#include "file_signals.h"

#include <csignal>
#include <mutex>

namespace kplat::detail {

void keepFileSizeLimitFromKilling() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) != 0) return;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGXFSZ, &ignore, nullptr);
        }
    });
}

}  // namespace kplat::detail
