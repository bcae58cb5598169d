// The process-wide message queue: FIFO of posted and translated messages.
// Peeking an empty queue is the frame loop going round, which steps the
// virtual clock and the input script's frame count.
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "kplat/clock.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"
#include "window_internal.h"

namespace kplat {
namespace {

// Queues messages under one mutex and hands them to the frame loop, which peeks or takes them and
// passes them to dispatchMessage. The readers call pumpEvents before they lock, so that it can
// call queueMessage, which takes the same non-recursive mutex. Only peekMessage advances frames;
// takeMessage and waitMessage leave the count alone.
std::mutex g_queueMutex;
std::deque<Message> g_queue;

bool queueFront(Message* out) {
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty()) return false;
    if (out) *out = g_queue.front();
    return true;
}

}  // namespace

void queueMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Stamped with the time of queueing, not of reading.
    Message m{window, message, wParam, lParam, tickCount()};
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back(m);
}

// The messages stay in place with a null window, so order and count do not change and
// dispatchMessage ignores them instead of following a stale pointer.
void forgetWindowMessages(Window* window) {
    std::lock_guard lock(g_queueMutex);
    for (Message& m : g_queue)
        if (m.window == window) m.window = nullptr;
}

bool peekMessage(Message* out) {
    pumpEvents();
    if (queueFront(out)) return true;
    // Reached only on an empty queue: peeking and taking three messages and then peeking once more
    // counts one frame, not four.
    countScriptFrame();
    virtualFrameStep();
    return false;
}

bool takeMessage(Message* out) {
    pumpEvents();
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty()) return false;
    if (out) *out = g_queue.front();
    g_queue.pop_front();
    return true;
}

bool waitMessage(uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (;;) {
        pumpEvents();
        if (queueFront(nullptr)) return true;
        // Checked after the queue, so a timeout of 0 still pumps and looks once. The deadline runs
        // on real time even under the virtual clock.
        if (timeoutMs != WAIT_FOREVER && Clock::now() - start >= std::chrono::milliseconds(timeoutMs)) return false;
        uint32_t due = 0;
        if (isVirtualClock() && nextScriptTimeDue(&due)) {
            // Nothing else can happen in virtual time before the script's next event.
            sleepMs(due > 0 ? due : 1);
            continue;
        }
        // Poll every 5 ms, but never sleep past the deadline.
        auto nap = std::chrono::milliseconds(5);
        if (timeoutMs != WAIT_FOREVER) {
            // The cast below truncates, so 2.3 ms left becomes 2 and the added one makes it 3;
            // without it the last fraction would spin on zero-length sleeps.
            const auto left = start + std::chrono::milliseconds(timeoutMs) - Clock::now();
            if (left < nap)
                nap = std::chrono::duration_cast<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1);
        }
        std::this_thread::sleep_for(nap);
    }
}

void idleUntilMessage(uint32_t maxMs) {
    if (isVirtualClock() || maxMs == 0) return;
    waitMessage(maxMs);
}

intptr_t dispatchMessage(const Message& message) {
    // Messages without a window, such as MSG_QUIT, end here with 0, so the loop has to look for
    // them itself.
    if (!message.window || !isLiveWindow(message.window)) return 0;
    void* user = nullptr;
    WindowProc proc = windowProcOf(message.window, &user);
    if (!proc) return 0;
    return proc(message.window, message.message, message.wParam, message.lParam, user);
}

bool postMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window && !isLiveWindow(window)) return false;
    queueMessage(window, message, wParam, lParam);
    return true;
}

void postQuitMessage(int exitCode) {
    // Going through unsigned keeps -1 as 0xFFFFFFFF instead of sign-extending it to a 64-bit
    // wParam.
    queueMessage(nullptr, MSG_QUIT, static_cast<uintptr_t>(static_cast<unsigned>(exitCode)), 0);
}

void clearMessages() {
    std::lock_guard lock(g_queueMutex);
    g_queue.clear();
}

}  // namespace kplat
